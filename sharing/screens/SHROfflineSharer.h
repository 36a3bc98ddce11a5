#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"
#include "sharing/core/SHR.h"
#include "sharing/screens/SHRSharer.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

// The replay of one share of the offline queue: a job of the presenter's operation queue that does its
// share on the main thread, through a fresh, quiet sharer of the entry's class, and waits until that share
// has ended. Only a finished send counts as sent, and its entry leaves the queue file the moment the
// service's reply says so, before the job or anyone else hears of it. A share the service refused, or that
// the sharer declines to send at all, has failed for good; one whose sharer has no login needs one, and one
// whose login the service refused needs a new one; one offline again, whose service has no address or
// cannot be reached, or that was cancelled or cut short waits as it is.
class SHROfflineSharer : public SHRSharerDelegate {
public:
    // Lets the presenter replay its queue through the registered sharers.
    static void install();
    // The job of a queue entry; none when the entry names no sharer this run registered: the entry then
    // waits for a run that can replay it. An entry whose item cannot be read back gets a job that fails at
    // once ("it cannot be read back"), so that it leaves the queue.
    static std::optional<SHR::OfflineJob> jobForEntry(const platform::PropertyValue::Dictionary& entry);

    // `entry` is the queue's entry as stored, which the job takes off the queue once sent.
    SHROfflineSharer(RefPtr<SHRItem> item, std::string sharerId, platform::PropertyValue::Dictionary entry);

    // On the queue's thread: has the share run on the main thread and waits until it has ended.
    SHR::OfflineResult main();
    // On the main thread.
    void share();
    // Ends the job with its outcome.
    void finish(SHR::OfflineResult::Outcome outcome, const std::string& error = {});
    // Ends a job that has not finished, without a send.
    void cancel();
    bool shouldRun() const;

    SHRItem* item() const { return _item.get(); }
    const std::string& sharerId() const { return _sharerId; }
    SHRSharer* sharer() const { return _sharer.get(); }

    void sharerFinishedSending(SHRSharer* sharer) override;
    void sharer(SHRSharer* sharer, const std::optional<SHRError>& error, bool shouldRelogin) override;
    void sharerCancelledSending(SHRSharer* sharer) override;
    void sharerShowBadCredentialsAlert(SHRSharer*) override {}
    void sharerShowOtherAuthorizationErrorAlert(SHRSharer*) override {}

    // Asks the player to log in to the sharer (its login page or form, as a share would); once the login
    // has succeeded, the game's replay (SHR::replayOfflineQueueWhenOnline) sends the queue.
    static void logInToReplay(const std::string& sharerId);

private:
    RefPtr<SHRItem> _item;
    const std::string _sharerId;
    const platform::PropertyValue::Dictionary _entry;
    RefPtr<SHRSharer> _sharer;
    std::string _sharerTitle;
    mutable std::mutex _mutex;
    std::condition_variable _finished;
    bool _readyToFinish = false;
    SHR::OfflineResult _result;
};

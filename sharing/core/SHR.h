#pragma once

#include "platform/core/DispatchQueue.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"
#include "sharing/core/SHRError.h"
#include "sharing/core/SHRScreenHost.h"
#include "sharing/core/SHRViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SHRItem;

namespace platform {
class OperationQueue;
}

// The sharing kit's presenter and store. Its one instance (`currentHelper`) shows the kit's screens over
// the game one at a time through the screen host the shell sets at start-up: asked to show a second
// screen while one is up, it dismisses the first and shows the second 0.02 s after the first has gone
// ("SHRHideCurrentViewFinished" is posted as it goes); one asked for within those 0.02 s is shown at once,
// in place of the one that waited. A screen that closes itself asks `hideCurrentViewController`.
//
// Its class operations keep what outlives a screen: the favourite sharers of each kind of item in the
// defaults store ("SHR_FAVS_<type>", "SHR_FAVS_<MIME type>" for files, with the player's hidden sharers in
// "SHRExcluded"), the sharers' credentials in the keychain (service "SHR_AUTH_" + sharer id, account = the
// key) and the list of known sharers ("SHRSharers.plist" of the bundle: arrays of sharer ids, "services"
// being those that log in).
//
// Shares made offline, or whose service could not be reached, wait in the offline queue,
// "SHR/SHROfflineQueue.plist" of the caches (an array, oldest first, of {"item": the item's dictionary form,
// "sharer": the sharer id}), until a flush while online replays them, one at a time and oldest first, in
// jobs of the presenter's operation queue. An entry stays in the file, with its attachments, until its job
// has sent it or it has failed for good (the service refused it, or it cannot be sent at all); a share
// whose service still cannot be reached, that needs a login, whose sharer this run does not know or whose
// replay was cut short waits for the next flush. A sent entry leaves the file inside the handling of the
// service's reply, before anything else is done with it, so a game stopped after that never sends it again.
// Stopped between sending a share and handling its reply, it sends that one share again at the next flush:
// the service gives no way to tell a repeated share, so a share goes at least once rather than perhaps never.
// `replayOfflineQueueWhenOnline` flushes at start, whenever the network comes back and after each login a
// sharer reports as made (SHRSharer::authDidFinish: an OAuth sharer's, by its login page or its xAuth form;
// the base sharer's login form, which only stores what was typed, reports none). How each replay ended is
// posted (the presenter is the sender), so that the game can tell the player: "SHROfflineShareSent",
// "SHROfflineShareFailed" and "SHROfflineShareNeedsLogin", each with the user info {"sharer": the sharer id,
// "title": its name for the player, "error": why, for a failure, "loginRefused": for a share that needs a
// login, whether the service refused the stored one (else the player has none)}. A share whose sharer this
// run does not know is logged once a run.
class SHR : public Ref {
public:
    static constexpr const char* kHideCurrentViewFinished = "SHRHideCurrentViewFinished";
    static constexpr const char* kExcludedKey = "SHRExcluded";
    static constexpr double kPendingViewDelay = 0.02;
    static constexpr const char* kErrorDomain = "sharing";
    // The code of the kit's error for a share that waits in the offline queue instead of being sent.
    static constexpr int kErrorQueued = 2;
    static constexpr const char* kOfflineShareSent = "SHROfflineShareSent";
    static constexpr const char* kOfflineShareFailed = "SHROfflineShareFailed";
    static constexpr const char* kOfflineShareNeedsLogin = "SHROfflineShareNeedsLogin";

    static SHR* currentHelper();
    // Forgets the presenter (its offline jobs cancelled and their thread ended) and the loaded sharer list:
    // as a program ends, and for tests.
    static void purgeCurrentHelper();

    // Where screens are shown; null shows nothing.
    static void setScreenHost(SHRScreenHost* host);
    SHRScreenHost* screenHost() const { return _host.get(); }

    // ---- Presentation (main thread)

    // Shows the screen inside a navigation controller (unless it is one) with the configured bar style and
    // tint.
    void showViewController(SHRViewController* controller);
    // Shows the screen as it is (a system compose sheet).
    void showStandaloneViewController(SHRViewController* controller);
    void presentVC(SHRViewController* controller);
    // Makes the screen pending and dismisses the current one; false when none is up.
    bool hidePreviousView(SHRViewController* controller);
    void hideCurrentViewController() { hideCurrentViewControllerAnimated(true); }
    void hideCurrentViewControllerAnimated(bool animated);
    void viewWasDismissed();
    void showPendingView();

    SHRViewController* currentView() const { return _currentView.get(); }
    SHRViewController* pendingView() const { return _pendingView.get(); }
    bool isDismissingView() const { return _isDismissingView; }

    // ---- Styles from the configuration's texts

    // "UIBarStyleBlack" and "UIBarStyleBlackOpaque" 1, "UIBarStyleBlackTranslucent" 2, else 0.
    static int barStyle();
    static int modalPresentationStyleForController(const SHRViewController* controller);
    static int modalTransitionStyleForController(const SHRViewController* controller);

    // ---- Favourites

    static std::vector<std::string> favoriteSharersForItem(const SHRItem* item);
    static void pushOnFavorites(const std::string& sharerId, const SHRItem* item);
    static void setFavorites(const std::vector<std::string>& favorites, const SHRItem* item);
    static std::string favoritesKeyForItem(const SHRItem* item);
    // "SHRExcluded" as stored: an array of ids, or a dictionary whose keys are the ids; anything else none.
    static std::vector<std::string> excludedSharers();

    // ---- Credentials (keychain errors are ignored: reading gives nothing, writing fails quietly)

    static std::optional<std::string> getAuthValueForKey(const std::string& key, const std::string& sharerId);
    static void setAuthValue(const std::string& value, const std::string& key, const std::string& sharerId);
    static void removeAuthValueForKey(const std::string& key, const std::string& sharerId);
    static std::string authServiceForSharer(const std::string& sharerId);
    // Logs out of every sharer of the list's "services".
    static void logoutOfAll();
    // Logs out as the sharer's class does (its credentials, and whatever else its login left, such as the
    // service's cookies); a sharer no class answers for is logged as an error and nothing is removed.
    static void logoutOfService(const std::string& sharerId);
    // Logs out of the service of the class named by the id; false when no class answers to it. Only the
    // share screens know the sharer classes: they set it as they register them.
    using ServiceLogout = std::function<bool(const std::string& sharerId)>;
    static void setServiceLogout(ServiceLogout logout);

    // ---- The rest

    // The folder of the kit's resources: the game's bundle.
    static std::string sharingLibraryBundlePath();
    // The list of known sharers, loaded once: the configured file in the library folder, else in the
    // bundle, else the name as a path; empty (logged) when none can be read.
    static platform::PropertyValue::Dictionary sharersDictionary();
    // Every sharer id the list names.
    static std::vector<std::string> knownSharers();
    // Whether the internet can be reached.
    static bool connected();
    // An error of the kit (domain "sharing", code 1) with the text for the player, when there is one.
    static SHRError error(const std::optional<std::string>& text = std::nullopt);

    // ---- Offline queue (main thread)

    // One queued share replayed: `run` works on the queue's thread until the share has ended and tells
    // how; `cancel` makes a running `run` return at once.
    struct OfflineResult {
        enum class Outcome {
            Waiting,      // not sent for now (offline, unreachable, cut short): the entry stays
            Sent,         // the entry goes
            Failed,       // refused or unsendable for good: the entry goes
            NeedsLogin,   // the player has no login to the service: the entry stays
            LoginRefused, // the service refused the stored login: the entry stays
        };
        Outcome outcome = Outcome::Waiting;
        std::string sharerTitle;
        std::string error;
    };
    struct OfflineJob {
        std::function<OfflineResult()> run;
        std::function<void()> cancel;
    };
    // Makes the job of an entry; none for an entry this run cannot replay (a sharer it has not
    // registered), which then waits for a run that can. The share screens install it, as only they know
    // the sharers. An entry of another shape is dropped as failed.
    using OfflineJobMaker =
        std::function<std::optional<OfflineJob>(const platform::PropertyValue::Dictionary&)>;
    static void setOfflineJobMaker(OfflineJobMaker maker);

    // The queue's folder, created with its parents when missing.
    static std::string offlineQueuePath();
    static std::string offlineQueueListPath();
    // The queued entries; a missing file is an empty queue, and so is a damaged one, which is moved aside.
    static platform::PropertyValue::Array getOfflineQueueList();
    static bool saveOfflineQueueList(const platform::PropertyValue::Array& list);
    // Whether a queue entry has the shape of one: a sharer id and an item dictionary.
    static bool isOfflineQueueEntry(const platform::PropertyValue& entry);
    // Queues the share; false when the configuration forbids offline shares or the file cannot be written.
    static bool addToOfflineQueue(const SHRItem* item, const std::string& sharerId);
    // While online: one job for each queued entry that has none running yet. Entries of another shape
    // leave the file, their attachments only once it is written.
    static void flushOfflineQueue();
    // The service has taken the entry's share: the entry leaves the file at once (replaced whole, flushed
    // to disk), then its attachments. For the replaying sharer, as it handles the reply.
    static void offlineShareSent(const platform::PropertyValue::Dictionary& entry);
    // Flushes on the main queue once the caller's set-up is over, and again at each change of the network
    // the kit's reachability hears and after each login a sharer reports as made (loginSucceeded), until
    // `stopReplayingOfflineQueue`.
    static void replayOfflineQueueWhenOnline();
    // A sharer has logged in to its service: while the queue is replayed, the shares that waited for that
    // login go now. For the sharers, as their login ends.
    static void loginSucceeded();
    static void stopReplayingOfflineQueue();
    // The jobs' queue; null before the first flush.
    platform::OperationQueue* offlineQueue() const { return _offlineQueue.get(); }
    // Whether a replay is under way: a job has started whose end the presenter has not yet handled (a job
    // that ends wanting a login made meanwhile goes again, and so is still under way).
    bool isReplayingOfflineQueue() const { return !_runningOfflineJobs.empty(); }

    SHR();
    ~SHR() override;

private:
    struct RunningOfflineJob {
        platform::PropertyValue::Dictionary entry;
        std::function<void()> cancel;
        // The logins of the run as the job started: a job that ends wanting a login made since goes again.
        std::uint64_t loginsBefore = 0;
    };
    void cancelPendingShow();
    void startOfflineJob(const platform::PropertyValue::Dictionary& entry, OfflineJob job);
    // Whether the entry, waiting for a sharer this run does not know, is new to the log: true the first
    // time, after which it is remembered. `claimed` marks the remembered entries met in this flush.
    bool firstSeenWithoutSharer(const platform::PropertyValue& entry, std::vector<bool>& claimed);
    static void offlineJobEnded(const platform::PropertyValue::Dictionary& entry,
                                const OfflineResult& result);
    // Tells how a replay ended (see the class comment).
    void postOfflineOutcome(const platform::PropertyValue& entry, const OfflineResult& result);

    enum class ShowMethod { ShowViewController, PresentVC };

    bool _isDismissingView = false;
    RefPtr<SHRViewController> _currentView;
    RefPtr<SHRViewController> _pendingView;
    RefPtr<SHRScreenHost> _host;
    ShowMethod _showMethod = ShowMethod::ShowViewController;
    // The pending screen's delayed show, while it is due; 0 when none.
    platform::DispatchQueue::TaskId _pendingShow = 0;
    std::vector<RunningOfflineJob> _runningOfflineJobs;
    std::uint64_t _logins = 0;
    // The entries found waiting for a sharer this run does not know, each once (so a share queued twice is
    // there twice): the log has told of them.
    std::vector<platform::PropertyValue> _entriesWithoutSharer;
    // Last, so that it goes first: its destruction waits for the jobs, which the destructor has cancelled.
    std::unique_ptr<platform::OperationQueue> _offlineQueue;
};

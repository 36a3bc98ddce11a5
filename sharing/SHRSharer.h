#pragma once

#include "platform/Ref.h"
#include "platform/RefPtr.h"
#include "sharing/SHRItem.h"

#include <string>

// The base of the sharers, one class per service: it holds the item being shared and tells how the share
// went through the notification centre, with the sharer as the notification's sender. Until the services
// are built, a share is logged and reported finished.
//
//     RefPtr<SHRSharer> sharer = RefPtr<SHRTwitter>::make();
//     sharer->setItem(item);
//     auto done = NotificationCenter::defaultCenter().observe(SHRSharer::kSendDidFinish, ..., sharer.get());
//     sharer->share();
class SHRSharer : public Ref {
public:
    static constexpr const char* kSendDidFinish = "SHRSendDidFinish";

    SHRSharer();
    ~SHRSharer() override;

    // The service's name as the player reads it.
    virtual std::string sharerTitle() const { return ""; }
    // The sharer's class name.
    virtual std::string sharerId() const { return "SHRSharer"; }

    SHRItem* item() const { return mItem.get(); }
    // Null leaves the sharer with an empty item.
    void setItem(SHRItem* item);

    // Logs the item and posts kSendDidFinish from the main queue, at its next drain: never within the call,
    // so that an observer registered after share() still hears it. The sharer stays alive until then.
    void share();
    // Posts kSendDidFinish now, on the calling thread, from this sharer.
    void sendDidFinish();

private:
    RefPtr<SHRItem> mItem;
};

#include "sharing/SHRSharer.h"

#include "platform/AutoreleasePool.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "sharing/SHRMail.h"
#include "sharing/SHRTwitter.h"

#include <gtest/gtest.h>

namespace {

using platform::NotificationCenter;

// A share reports its end from the main queue, never within the call, with its own sharer as the sender:
// an observer of another sharer hears nothing, and the sharer lives until it has posted.
TEST(SHRSharer, AShareFinishesLaterFromItsOwnSharer) {
    AutoreleasePool pool;
    WeakRef<SHRSharer> gone;
    int heard = 0;
    int heardOther = 0;
    RefPtr<SHRSharer> other = RefPtr<SHRMail>::make();
    auto otherDone = NotificationCenter::defaultCenter().observe(
        SHRSharer::kSendDidFinish, [&](const platform::Notification&) { ++heardOther; }, other.get());
    NotificationCenter::Subscription done;
    {
        RefPtr<SHRSharer> sharer = RefPtr<SHRTwitter>::make();
        gone = sharer.get();
        SHRItem* item = SHRItem::image(platform::PngImage(2, 2), "Title");
        item->setText("text");
        sharer->setItem(item);
        done = NotificationCenter::defaultCenter().observe(
            SHRSharer::kSendDidFinish, [&](const platform::Notification&) { ++heard; }, sharer.get());
        sharer->share();
        EXPECT_EQ(heard, 0) << "not within the call";
    }
    EXPECT_TRUE(gone.get()) << "kept until it has posted";
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(heardOther, 0);
    pool.drain();
    EXPECT_FALSE(gone.get());
}

} // namespace

/*
 * Checks when a repeating timer fires, on simulated time. The fixture's queue runs on a manual
 * clock, so time passes only through advance, and the timer's block counts its firings in an
 * atomic that the tests read between steps.
 */
#include "betatest/BKTimer.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>

using platform::DispatchQueue;
using platform::ManualClock;

namespace {

struct TimerFixture : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<DispatchQueue> queue = DispatchQueue::serial("timer-test", clock);
    std::atomic<int> fired{0};

    // Moves the clock and lets the queue run what fell due.
    void advance(double seconds) {
        clock->advanceSeconds(seconds);
        // The first sync waits for work already queued; the second also waits for anything that
        // work queued behind it.
        queue->sync([] {});
        queue->sync([] {});
    }
    RefPtr<BKTimer> timer(double seconds) {
        return BKTimer::initWithInterval(seconds, queue, [this] { ++fired; });
    }
};

} // namespace

TEST_F(TimerFixture, RefusesWhatCannotRun) {
    EXPECT_FALSE(timer(0));
    EXPECT_FALSE(timer(-1));
    EXPECT_FALSE(BKTimer::initWithInterval(1, nullptr, [] {}));
    EXPECT_FALSE(BKTimer::initWithInterval(1, queue, nullptr));
}

TEST_F(TimerFixture, RepeatsEveryIntervalAndNeverEarly) {
    RefPtr<BKTimer> t = timer(10);
    advance(9.9);
    EXPECT_EQ(fired, 0);
    advance(0.1);
    EXPECT_EQ(fired, 1);
    advance(10);
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerFixture, AnInvalidatedTimerNeverFires) {
    RefPtr<BKTimer> t = timer(10);
    t->invalidate();
    EXPECT_FALSE(t->isValid());
    t->restart();
    t->fire();
    advance(60);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(t->block());
    // Releasing a timer invalidates it too.
    RefPtr<BKTimer> released = timer(5);
    // The test holds the only reference it was given, so this reset is the release.
    released.reset();
    advance(60);
    EXPECT_EQ(fired, 0);
}

TEST_F(TimerFixture, ANewIntervalCountsFromTheCall) {
    RefPtr<BKTimer> t = timer(60);
    advance(30);
    // Set at 30 s, the timer is now due at 75 s. The next step reaches 74 s, past the old due time
    // of 60 s.
    t->setInterval(45);
    advance(44);
    EXPECT_EQ(fired, 0) << "neither the old 60 s nor 45 s from the start";
    advance(1);
    EXPECT_EQ(fired, 1) << "45 s after the call";
}

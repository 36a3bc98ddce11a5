/*
 * Drives a scheduler by hand with fixed time steps and compares the calls its targets write into
 * one shared journal, so order and number are checked together. The fixture keeps every target it
 * hands out alive until teardown, which lets a test read a retain count after the scheduler has
 * let go. A timer spends its first update arming itself and can fire from the next one on, so the
 * timer tests run one update more than the firings need. Teardown releases scheduler, targets and
 * pool in that order and then expects the live object count it started with.
 */
#include "engine/core/time/VLScheduler.h"

#include "engine/core/base/VLDescription.h"
#include "engine/core/time/VLTimerBlock.h"
#include "engine/core/time/VLTimerTargetSelector.h"
#include "platform/core/AutoreleasePool.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A target whose calls land in a journal; onCall runs inside each call.
class Target : public Ref {
public:
    // The journal is borrowed and must outlive the target; the fixture owns both and clears the
    // targets first.
    Target(std::vector<std::string>* journal, std::string name) : _journal(journal), _name(std::move(name)) {}
    void update(float dt) {
        _journal->push_back(_name);
        lastDt = dt;
        // Runs last, so a callback that unschedules its own target still leaves this call in the
        // journal.
        if (onCall)
            onCall();
    }
    void tick(float elapsed) {
        _journal->push_back(_name + ".tick");
        lastElapsed = elapsed;
        ++ticks;
        if (onCall)
            onCall();
    }
    // Ignores onCall, so a test can give one target a second timer without running the callback
    // twice.
    void tock(float) { _journal->push_back(_name + ".tock"); }
    std::string description() const override { return "<target " + _name + ">"; }

    // Both start at -1, a value no step in these tests produces, so a target that was never called
    // can be told apart.
    float lastDt = -1;
    float lastElapsed = -1;
    int ticks = 0;
    std::function<void()> onCall;

private:
    std::vector<std::string>* _journal;
    std::string _name;
};

// A timer call compiles only with the repeat count and the delay in their own types, so arguments that trade
// places (or plain numbers that would convert into each other) are refused by the compiler.
template <class... Args>
constexpr bool schedulable = requires(VLScheduler& s, Args... args) {
    s.scheduleSelector(args...);
};
// The two accepted forms, a member function with its own class and a ready selector with a plain
// Ref, take the repeat count before the delay.
static_assert(schedulable<void (Target::*)(float), Target*, float, VLRepeatCount, VLDelay, bool>);
static_assert(schedulable<VLSelector, Ref*, float, VLRepeatCount, VLDelay, bool>);
static_assert(!schedulable<void (Target::*)(float), Target*, float, VLDelay, VLRepeatCount, bool>);
static_assert(!schedulable<VLSelector, Ref*, float, VLDelay, VLRepeatCount, bool>);
// Plain numbers are refused even in the right order, so a caller has to name VLRepeatCount and
// VLDelay.
static_assert(!schedulable<VLSelector, Ref*, float, std::uint32_t, float, bool>);
static_assert(!schedulable<VLSelector, Ref*, float, bool, float, std::uint32_t>);
static_assert(!schedulable<VLSelector, Ref*, float, bool, VLDelay, VLRepeatCount>);

class VLSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before the scheduler is made, so the scheduler itself has to be gone again at the
        // end as well.
        _liveAtStart = Ref::liveObjectCount();
        _scheduler = RefPtr<VLScheduler>::make();
    }
    void TearDown() override {
        // The callbacks capture locals of the finished test body by reference, so none may run
        // from here on.
        for (auto& target : _targets)
            target->onCall = nullptr;
        _scheduler.reset();
        _targets.clear();
        // Autoreleased objects go here; counted before the drain, they would look like leaks.
        _pool.drain();
        EXPECT_EQ(Ref::liveObjectCount(), _liveAtStart) << "objects leaked or freed twice";
    }

    Target* target(const std::string& name) {
        // The fixture's reference keeps the returned pointer valid for the whole test. When the
        // vector grows, only the references move, not the targets.
        _targets.push_back(RefPtr<Target>::make(&journal, name));
        return _targets.back().get();
    }

    AutoreleasePool _pool;
    long _liveAtStart = 0;
    std::vector<std::string> journal;
    std::vector<RefPtr<Target>> _targets;
    RefPtr<VLScheduler> _scheduler;
};

TEST_F(VLSchedulerTest, UpdatesRunByPriorityThenTimersByTargetArrival) {
    VLScheduler& s = *_scheduler;
    Target* timerB = target("B");
    Target* timerA = target("A");
    // The timers are scheduled before any update and B before A, so the expected order can come
    // neither from the order of all the calls nor from the names.
    s.scheduleSelector(&Target::tick, timerB, 0, false);
    s.scheduleSelector(&Target::tick, timerA, 0, false);
    s.scheduleUpdateForTarget(target("pos5"), 5, false);
    s.scheduleUpdateForTarget(target("zero1"), 0, false);
    s.scheduleUpdateForTarget(target("neg1"), -1, false);
    s.scheduleUpdateForTarget(target("pos1"), 1, false);
    s.scheduleUpdateForTarget(target("neg10"), -10, false);
    s.scheduleUpdateForTarget(target("neg1b"), -1, false);
    s.scheduleUpdateForTarget(target("zero2"), 0, false);
    s.update(0.1f); // arms the timers
    s.update(0.1f);
    // Lower priorities run first, negative ones before zero, and equal ones keep the order in
    // which they were scheduled: neg1 before neg1b, zero1 before zero2.
    const std::vector<std::string> frame = {"neg10", "neg1", "neg1b", "zero1", "zero2", "pos1", "pos5"};
    std::vector<std::string> expected = frame;
    expected.insert(expected.end(), frame.begin(), frame.end());
    // One round of ticks for two updates, because the first update only armed the timers.
    expected.insert(expected.end(), {"B.tick", "A.tick"});
    EXPECT_EQ(journal, expected);
}

TEST_F(VLSchedulerTest, TimersFireByIntervalRepeatAndDelay) {
    struct Case {
        const char* name;
        float interval;
        // Counts the firings after the first, so 2 makes three in all.
        std::uint32_t repeat;
        float delay;
        // The first step only arms the timer; n steps give it n - 1 steps of time.
        std::vector<float> steps;
        int fired;
    };
    // In the last case ten of the eleven steps count. Three steps of 0.1 are needed to pass 0.25,
    // so it fires on the third, sixth and ninth; three firings, not four, means the time beyond
    // the interval is not carried over. In the delay case the five counted steps reach 0.25 on the
    // third, and the remaining two must not fire it again.
    const Case cases[] = {
        {"interval 0 fires from the second tick", 0, VLTimer::RepeatForever.times, 0, {0.1f, 0.1f, 0.1f}, 2},
        {"once fires when the delay is reached", 0, 0, 0.25f, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, 1},
        {"repeat 0 fires once", 0.1f, 0, 0, {0.1f, 0.1f, 0.1f, 0.1f}, 1},
        {"repeat 2 fires three times", 0.1f, 2, 0, std::vector<float>(10, 0.1f), 3},
        {"repeat 3 after a delay fires four times", 0.1f, 3, 0.2f, std::vector<float>(12, 0.1f), 4},
        {"interval 0.25 forever", 0.25f, VLTimer::RepeatForever.times, 0, std::vector<float>(11, 0.1f), 3},
    };
    for (const Case& c : cases) {
        // A fresh scheduler for each case, so no endless timer of an earlier case runs on into the
        // next.
        auto scheduler = RefPtr<VLScheduler>::make();
        Target* t = target(c.name);
        scheduler->scheduleSelector(&Target::tick, t, c.interval, VLRepeatCount(c.repeat), VLDelay(c.delay),
                                    false);
        for (float step : c.steps)
            scheduler->update(step);
        EXPECT_EQ(t->ticks, c.fired) << c.name;
    }
}

// And so does each one scheduled after it, on the same target or another, on the timer the last one left.
TEST_F(VLSchedulerTest, OnceFiresOnTheTickThatReachesTheDelay) {
    Target* first = target("t");
    // The third round goes back to the first target, whose timer has already finished, so a
    // finished timer left behind would show up here.
    for (Target* t : {first, target("u"), first}) {
        // Counted from here because the first target comes back in the third round with one tick
        // already made.
        const int before = t->ticks;
        _scheduler->scheduleSelector(&Target::tick, t, 0, VLRepeatCount(0), VLDelay(0.25f), false);
        _scheduler->update(1.0f); // arms only: the first tick's time does not count
        EXPECT_EQ(t->ticks, before);
        _scheduler->update(0.2f);
        EXPECT_EQ(t->ticks, before);
        // 0.2 + 0.1 passes the delay of 0.25, while the 0.2 before it fell short.
        _scheduler->update(0.1f);
        EXPECT_EQ(t->ticks, before + 1);
        _scheduler->update(1.0f);
        EXPECT_EQ(t->ticks, before + 1) << "once only";
    }
}

TEST_F(VLSchedulerTest, TimeScaleScalesWhatUpdatesAndTimersSee) {
    Target* u = target("u");
    Target* t = target("t");
    _scheduler->setTimeScale(0.5f);
    _scheduler->scheduleUpdateForTarget(u, 0, false);
    _scheduler->scheduleSelector(&Target::tick, t, 0.1f, false);
    // Arms the timer. The next two updates bring 0.05 each, so the timer stands at 0.05 after the
    // second update and reaches its interval of 0.1 on the third.
    _scheduler->update(0.1f);
    _scheduler->update(0.1f);
    EXPECT_FLOAT_EQ(u->lastDt, 0.05f);
    EXPECT_EQ(t->ticks, 0) << "half of 0.1 s has not reached the interval";
    _scheduler->update(0.1f);
    EXPECT_EQ(t->ticks, 1);
}

TEST_F(VLSchedulerTest, AnUpdateThatUnschedulesItselfIsNotCalledAgain) {
    Target* self = target("self");
    Target* after = target("after");
    self->onCall = [&] { _scheduler->unscheduleUpdateForTarget(self); };
    _scheduler->scheduleUpdateForTarget(self, 0, false);
    _scheduler->scheduleUpdateForTarget(after, 0, false);
    // Read after scheduling, so it includes the reference the scheduler holds.
    const unsigned retainsWhileScheduled = self->retainCount();
    _scheduler->update(0.1f);
    EXPECT_EQ(self->retainCount(), retainsWhileScheduled - 1) << "removed at the end of the tick";
    _scheduler->update(0.1f);
    // The removal in the middle of the first tick must not make the walk skip the target behind
    // it, so "after" appears in both ticks.
    EXPECT_EQ(journal, (std::vector<std::string>{"self", "after", "after"}));
}

TEST_F(VLSchedulerTest, UnschedulingEverythingFromInsideATickIsSafe) {
    Target* a = target("A");
    Target* b = target("B");
    Target* c = target("C");
    // A and B share a priority, so A runs first and its callback acts while B is still waiting in
    // the same tick.
    _scheduler->scheduleUpdateForTarget(a, 0, false);
    _scheduler->scheduleUpdateForTarget(b, 0, false);
    _scheduler->scheduleSelector(&Target::tick, c, 0, false);
    _scheduler->scheduleSelector(&Target::tock, c, 0, false);
    a->onCall = [&] { _scheduler->unscheduleAll(); };
    _scheduler->update(0.1f);
    _scheduler->update(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"A"})) << "B was marked before its turn";
    // Both timers of C must have gone as well; one left over would still hold the target.
    EXPECT_EQ(c->retainCount(), 1u) << "only the test's reference is left";
}

TEST_F(VLSchedulerTest, ATimerRemovedDuringItsOwnCallLivesUntilItReturns) {
    Target* t = target("t");
    // The timer for tick comes first, so its callback removes tock before tock has had a turn.
    _scheduler->scheduleSelector(&Target::tick, t, 0, false);
    _scheduler->scheduleSelector(&Target::tock, t, 0, false);
    t->onCall = [&] {
        // Removes the running timer and, with it, the whole target; the sanitizer build proves no freed
        // timer is touched after this.
        _scheduler->unscheduleAllForTarget(t);
    };
    _scheduler->update(0.1f);
    _scheduler->update(0.1f);
    _scheduler->update(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"t.tick"}));
    // A target the scheduler no longer knows counts as not paused.
    EXPECT_FALSE(_scheduler->isTargetPaused(t));
    EXPECT_EQ(t->retainCount(), 1u);
}

TEST_F(VLSchedulerTest, ARepeatingTimerCancelsItselfAfterItsLastFiring) {
    Target* t = target("t");
    // A repeat count of 1 means two firings. Of the five updates below one arms, two fire, and the
    // last two must find nothing left to call.
    _scheduler->scheduleSelector(&Target::tick, t, 0, VLRepeatCount(1), VLDelay(0), false);
    const unsigned retainsWhileScheduled = t->retainCount();
    for (int i = 0; i < 5; ++i)
        _scheduler->update(0.1f);
    EXPECT_EQ(t->ticks, 2);
    EXPECT_EQ(t->retainCount(), retainsWhileScheduled - 1) << "the scheduler let go of the target";
}

TEST_F(VLSchedulerTest, SchedulingAgainKeepsPriorityAndOnlyChangesTheInterval) {
    Target* late = target("late");
    Target* early = target("early");
    _scheduler->scheduleUpdateForTarget(late, 10, false);
    _scheduler->scheduleUpdateForTarget(early, 5, false);
    // The priority given here is ignored: had -10 replaced 10, "late" would have run before
    // "early".
    _scheduler->scheduleUpdateForTarget(late, -10, false);
    _scheduler->update(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"early", "late"}));

    Target* t = target("t");
    // An interval of 10 is out of reach in this test, so the tick below can only come from the
    // changed interval.
    _scheduler->scheduleSelector(&Target::tick, t, 10, false);
    _scheduler->update(0.1f);
    _scheduler->scheduleSelector(&Target::tick, t, 0, false);
    // A new timer would spend this update arming itself and leave the count at 0.
    _scheduler->update(0.1f);
    EXPECT_EQ(t->ticks, 1) << "the same timer, still armed, with the new interval";
}

TEST_F(VLSchedulerTest, PausedTargetsAreSkippedUntilResumed) {
    Target* u = target("u");
    Target* t = target("t");
    _scheduler->scheduleUpdateForTarget(u, 0, true);
    // Only the timer's target is running, so the first update arms the timer and leaves u alone.
    _scheduler->scheduleSelector(&Target::tick, t, 0, false);
    EXPECT_TRUE(_scheduler->isTargetPaused(u));
    _scheduler->update(0.1f);
    // The set also holds u, which was paused before the call, so resuming the set starts u too.
    const VLScheduler::TargetSet paused = _scheduler->pauseAllTargets();
    EXPECT_EQ(paused.size(), 2u);
    _scheduler->update(0.1f);
    EXPECT_TRUE(journal.empty());
    _scheduler->resumeTargets(paused);
    // The timer fires at once because it kept its armed state through the pause.
    _scheduler->update(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"u", "t.tick"}));
}

TEST_F(VLSchedulerTest, BlocksAreFoundByKeyAndTarget) {
    Target* t = target("t");
    int calls = 0;
    _scheduler->scheduleBlockForKey("k", t, 0, VLTimer::RepeatForever, VLDelay(0), false,
                                    [&](float) { ++calls; });
    // Same key and same target, so this block is dropped; adding 100 would give it away if it ever
    // ran.
    _scheduler->scheduleBlockForKey("k", t, 0, VLTimer::RepeatForever, VLDelay(0), false,
                                    [&](float) { calls += 100; });
    _scheduler->update(0.1f);
    _scheduler->update(0.1f);
    EXPECT_EQ(calls, 1) << "the second scheduling only set the interval";
    _scheduler->unscheduleBlockForKey("k", t);
    _scheduler->update(0.1f);
    EXPECT_EQ(calls, 1);
}

TEST_F(VLSchedulerTest, TimersDescribeTheirTargetAndSelectorOrTheirBlock) {
    auto head = [](const Ref* timer) {
        std::string text = vlDescribe(timer);
        // Drops the last character of the short form, because the full description carries on from
        // there and closes with its own bracket.
        text.pop_back();
        return text;
    };
    Target* a = target("a");
    auto* bySelector = VLTimerTargetSelector::timerWithTarget(a, vlSelector(&Target::tick));
    const std::string text = bySelector->description();
    // A result of 0 from rfind with start 0 means the text begins with this prefix. The digits
    // after 0x can differ from run to run, so only the two ends are compared.
    EXPECT_EQ(text.rfind(head(bySelector) + " | target:<target a> selector:(0x", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with(")>")) << text;
    auto* byBlock = VLTimerBlock::timerWithTarget(a, 0, "key", [](float) {});
    EXPECT_EQ(byBlock->description(), head(byBlock) + " | block>");
}

} // namespace

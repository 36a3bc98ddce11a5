/*
 * Drives the shared director through scene changes, pauses, frame observers, statistics and
 * shutdown. Most tests use JournalNode scenes, which append lines such as "a:enter" to the one
 * journal of the fixture, and compare what take() returns with an expected list. A push, pop or
 * replace changes the scene stack at once, but the running scene is switched in the next
 * stepFrame, so tests step a frame before they look at the callbacks. Time is passed in as the
 * argument of stepFrame, which makes the results independent of the clock.
 */
#include "engine/core/ActionProbe.h"
#include "engine/core/EngineTest.h"

#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "engine/core/scene/VLStatsDisplay.h"
#include "engine/core/scene/VLTransitionSceneProtocol.h"
#include "engine/core/time/VLScheduler.h"

namespace {

// Adds the transition protocol to a journalling node and no behaviour of its own, so a difference
// in the calls can come only from the director recognising the type.
class Transition : public JournalNode, public VLTransitionSceneProtocol {
public:
    using JournalNode::JournalNode;
};

class VLDirectorTest : public EngineTest {
protected:
    // The node is autoreleased and the caller gets no ownership: it has to be handed to the
    // director or to a parent to outlive the pool.
    JournalNode* scene(const std::string& name) { return newAutoreleased<JournalNode>(&journal, name); }
    // The journal without draw lines, cleared afterwards.
    std::vector<std::string> take() {
        std::vector<std::string> calls;
        // Draw lines appear once per drawn frame and would tie the expected lists to the number of
        // frames stepped.
        for (const std::string& line : journal)
            if (!line.ends_with(":draw"))
                calls.push_back(line);
        journal.clear();
        return calls;
    }
    void TearDown() override {
        // Scenes that exit during the purge still write to the journal, a member of this fixture,
        // so the purge has to come while the fixture is alive.
        VLDirector::purgeSharedDirector();
        EngineTest::TearDown();
    }
    std::vector<std::string> journal;
};

TEST_F(VLDirectorTest, TheFirstSceneOnlyEntersAndRunsFromTheNextFrame) {
    JournalNode* first = scene("first");
    director()->runWithScene(first);
    EXPECT_EQ(director()->runningScene(), nullptr) << "scene changes wait for the next frame";
    director()->stepFrame(1.0f / 60);
    EXPECT_EQ(director()->runningScene(), first);
    EXPECT_EQ(take(), (std::vector<std::string>{"first:enter", "first:enterDone"}));
    // drawScene counts as a frame as well, so with the stepFrame above the total is 2.
    director()->drawScene();
    EXPECT_EQ(director()->totalFrames(), 2u);
}

TEST_F(VLDirectorTest, SeveralChangesInOneFrameApplyOnlyTheLast) {
    JournalNode* a = scene("a");
    director()->runWithScene(a);
    director()->stepFrame(0.1f);
    take();
    // The stack goes from a to a b, a c, a c d and back to a c. Neither b nor d is ever the scene
    // at a frame, so they leave no line in the journal.
    director()->pushScene(scene("b"));
    director()->replaceScene(scene("c"));
    director()->pushScene(scene("d"));
    director()->popScene();
    EXPECT_EQ(director()->sceneStackCount(), 2u) << "a, then c in place of b";
    director()->stepFrame(0.1f);
    EXPECT_EQ(take(),
              (std::vector<std::string>{"a:exitStart", "a:exit", "a:cleanup", "c:enter", "c:enterDone"}));
}

TEST_F(VLDirectorTest, APushedOverSceneIsKeptAndThePoppedOneCleanedUp) {
    director()->runWithScene(scene("a"));
    director()->stepFrame(0.1f);
    director()->pushScene(scene("b"));
    director()->stepFrame(0.1f);
    // The scene that is pushed over exits but gets no cleanup, which is why it can enter again
    // after the pop below.
    EXPECT_EQ(take(), (std::vector<std::string>{"a:enter", "a:enterDone", "a:exitStart", "a:exit", "b:enter",
                                                "b:enterDone"}));
    director()->popScene();
    director()->stepFrame(0.1f);
    EXPECT_EQ(take(),
              (std::vector<std::string>{"b:exitStart", "b:exit", "b:cleanup", "a:enter", "a:enterDone"}));
}

TEST_F(VLDirectorTest, PoppingToAStackLevel) {
    JournalNode* root = scene("root");
    director()->runWithScene(root);
    // All three scenes are stacked before the first frame, so c is the only one that has run when
    // the popping starts.
    director()->pushScene(scene("b"));
    director()->pushScene(scene("c"));
    director()->stepFrame(0.1f);
    take();
    // Level 3 equals the count and 7 lies above it. Neither may queue a switch, which the null
    // nextScene shows.
    director()->popToSceneStackLevel(3);
    director()->popToSceneStackLevel(7);
    EXPECT_EQ(director()->sceneStackCount(), 3u) << "a level at or above the count changes nothing";
    EXPECT_EQ(director()->nextScene(), nullptr);
    director()->popToRootScene();
    EXPECT_EQ(director()->sceneStackCount(), 1u);
    director()->stepFrame(0.1f);
    // The scenes leave from the top of the stack down. b never ran, so it is cleaned up without an
    // exit, and root enters here for the first time.
    EXPECT_EQ(take(), (std::vector<std::string>{"c:exitStart", "c:exit", "c:cleanup", "b:cleanup",
                                                "root:enter", "root:enterDone"}))
        << "the running scene exits once, not again at the switch";
    EXPECT_EQ(director()->runningScene(), root);
}

TEST_F(VLDirectorTest, PoppingTheLastSceneEndsAndBadRequestsAreHarmless) {
    // With an empty stack a pop has nothing to take, and null scenes are turned down, so the count
    // stays 0.
    director()->popScene();
    director()->runWithScene(nullptr);
    director()->pushScene(nullptr);
    director()->replaceScene(nullptr);
    EXPECT_EQ(director()->sceneStackCount(), 0u);
    director()->replaceScene(scene("only"));
    EXPECT_EQ(director()->sceneStackCount(), 1u) << "replacing on an empty stack pushes";
    director()->stepFrame(0.1f);
    take();
    director()->popScene();
    // No frame is stepped between the pop and this check: popping the last scene ends the director
    // at once instead of waiting for a switch.
    EXPECT_EQ(take(), (std::vector<std::string>{"only:exitStart", "only:exit", "only:cleanup"}));
    EXPECT_EQ(director()->runningScene(), nullptr);
    EXPECT_EQ(director()->sceneStackCount(), 0u);
    // A frame without any scene and a pop on the empty stack only have to return without crashing.
    director()->stepFrame(0.1f);
    director()->popToSceneStackLevel(0);
}

TEST_F(VLDirectorTest, ATransitionTakesOverTheExitAndEnterCalls) {
    director()->runWithScene(scene("a"));
    director()->stepFrame(0.1f);
    take();
    // The two switches cover both roles of a transition: first it is the incoming scene, then the
    // outgoing one.
    auto* transition = newAutoreleased<Transition>(&journal, "t");
    director()->replaceScene(transition);
    director()->stepFrame(0.1f);
    EXPECT_EQ(take(), (std::vector<std::string>{"t:enter", "t:enterDone"})) << "a is left to the transition";
    director()->replaceScene(scene("b"));
    director()->stepFrame(0.1f);
    EXPECT_EQ(take(), (std::vector<std::string>{"t:exitStart", "t:exit", "t:cleanup"}))
        << "b is entered by the transition";
}

TEST_F(VLDirectorTest, PausingStopsOnlyTheScheduler) {
    JournalNode* a = scene("a");
    director()->runWithScene(a);
    a->scheduleUpdate();
    director()->stepFrame(0.1f);
    take();
    director()->pause();
    director()->pushScene(scene("b"));
    director()->stepFrame(0.1f);
    EXPECT_EQ(take(), (std::vector<std::string>{"a:exitStart", "a:exit", "b:enter", "b:enterDone"}))
        << "scene changes still apply while paused";
    director()->popScene();
    director()->stepFrame(0.1f);
    take();
    // The switch back to a was applied in the frame before and its lines were dropped, so the only
    // line that could appear now is an update of a.
    director()->stepFrame(0.1f);
    EXPECT_TRUE(take().empty()) << "no update while paused";
    director()->resume();
    // The step reads 0 right after resuming, until the next frame brings its own 0.25.
    EXPECT_EQ(director()->deltaTime(), 0.0f);
    director()->stepFrame(0.25f);
    EXPECT_EQ(take(), (std::vector<std::string>{"a:update"}));
    EXPECT_EQ(a->lastDt, 0.25f);
}

TEST_F(VLDirectorTest, FrameObserversRunEveryFramePausedOrNotAndMayChangeTheList) {
    std::vector<std::string> calls;
    // The ids are declared ahead because the lambdas capture them by reference: once is filled in
    // when addFrameObserver returns, before the first frame calls the observer that uses it.
    std::uint64_t once = 0, late = 0;
    const std::uint64_t steady = director()->addFrameObserver([&](float dt) {
        calls.push_back("steady " + std::to_string(int(dt * 10)));
        // The second frame adds another observer, which runs in that same round.
        if (int(dt * 10) == 2)
            late = director()->addFrameObserver([&](float) { calls.push_back("late"); });
    });
    once = director()->addFrameObserver([&](float) {
        calls.push_back("once");
        // The observer takes itself off while the director is going through the list, which must
        // not upset the round.
        director()->removeFrameObserver(once);
    });
    director()->stepFrame(0.1f);
    director()->pause();
    director()->stepFrame(0.2f);
    director()->removeFrameObserver(late);
    // An id that was never handed out is ignored.
    director()->removeFrameObserver(12345);
    director()->stepFrame(0.3f);
    director()->removeFrameObserver(steady);
    director()->stepFrame(0.4f);
    // Frame one gives "steady 1" and "once", the paused frame two "steady 2" and "late", frame
    // three "steady 3", and frame four nothing because no observer is left.
    EXPECT_EQ(calls, (std::vector<std::string>{"steady 1", "once", "steady 2", "late", "steady 3"}));
}

TEST_F(VLDirectorTest, TheNotificationNodeIsVisitedAfterTheScene) {
    director()->runWithScene(scene("scene"));
    auto* overlay = newAutoreleased<JournalNode>(&journal, "overlay");
    director()->setNotificationNode(overlay);
    director()->stepFrame(0.1f);
    // The journal is compared whole, not through take(), because the draw lines are what shows the
    // order.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"scene:enter", "scene:enterDone", "scene:draw", "overlay:draw"}));
}

TEST_F(VLDirectorTest, EndingRemovesTouchDelegatesAndClearsTheStack) {
    // Deriving from Ref gives the delegate a retain count, from which the test can tell who still
    // holds it.
    class Delegate : public Ref, public VLTouchOneByOneDelegate {
        bool vlTouchBegan(VLTouch*, VLEvent*) override { return true; }
    };
    auto delegate = RefPtr<Delegate>::make();
    director()->touchDispatcher()->addTargetedDelegate(delegate.get(), 0, true);
    director()->runWithScene(scene("a"));
    director()->stepFrame(0.1f);
    director()->end();
    EXPECT_TRUE(director()->touchDispatcher()->targetedHandlers().empty());
    EXPECT_EQ(director()->sceneStackCount(), 0u);
    // A count of 1 is the local RefPtr alone, so the dispatcher has given up its hold.
    EXPECT_EQ(delegate->retainCount(), 1u);
}

TEST_F(VLDirectorTest, StatisticsRefreshAtMostEveryTenthOfASecond) {
    class Display : public VLStatsDisplay {
    public:
        void refresh(float frameRate, float, std::uint32_t drawCalls) override {
            rates.push_back(frameRate);
            draws.push_back(drawCalls);
        }
        void draw() override { ++drawn; }
        std::vector<float> rates;
        std::vector<std::uint32_t> draws;
        int drawn = 0;
    };
    auto display = RefPtr<Display>::make();
    director()->setStatsDisplay(display.get());
    for (int i = 0; i < 3; ++i)
        director()->stepFrame(0.04f);
    EXPECT_EQ(display->drawn, 0) << "statistics are off";
    director()->setDisplayStats(true);
    for (int i = 0; i < 6; ++i) {
        // The sum of 0.04 s steps passes 0.1 s at the third frame and again at the sixth. Each
        // refresh then reports 3 / 0.12 = 25 frames a second.
        VLDirector::addDrawCalls(2);
        director()->stepFrame(0.04f);
    }
    // The display is drawn in each of the six frames, though its numbers are refreshed in only two
    // of them.
    EXPECT_EQ(display->drawn, 6);
    ASSERT_EQ(display->rates.size(), 2u) << "after 0.12 s and after the next 0.12 s";
    EXPECT_NEAR(display->rates[0], 25, 1e-3);
    EXPECT_EQ(display->draws[0], 2u) << "the count is reset every frame";
    EXPECT_EQ(VLDirector::drawCallCount(), 0u);
}

TEST_F(VLDirectorTest, ActionsAndTimersFollowTheChosenTimeSteps) {
    JournalNode* a = scene("a");
    director()->runWithScene(a);
    int fired = 0;
    director()->scheduler()->scheduleBlockForKey("k", a, 0.5f, VLTimer::RepeatForever, VLDelay(0), false,
                                                 [&](float) { ++fired; });
    // The leading 0 adds no time, three steps of 0.2 make 0.6 and pass the interval of 0.5 once,
    // and the last two add only 0.4, so no second firing is due.
    for (float step : {0.0f, 0.2f, 0.2f, 0.2f, 0.3f, 0.1f})
        director()->stepFrame(step);
    EXPECT_EQ(fired, 1);
    director()->stepFrame(-1);
    EXPECT_EQ(director()->deltaTime(), 0.0f) << "never a negative step";
    // The block refers to the local variable fired, so the timer is taken off before the test
    // returns.
    a->cleanup();
}

} // namespace

namespace {

TEST_F(VLDirectorTest, ScenesLeavingAtThePurgeStillReachTheEndingDirector) {
    class Probe : public VLNode {
    public:
        void onExit() override {
            // If the shared pointer were cleared before the scenes leave, this call would create
            // another director and seen would differ from ending.
            seen = VLDirector::sharedDirector();
            VLNode::onExit();
        }
        VLDirector* seen = nullptr;
    };
    // The test holds the probe itself so that seen can still be read after the director has let go
    // of the scene.
    auto probe = RefPtr<Probe>::make();
    VLDirector* ending = director();
    ending->runWithScene(probe.get());
    ending->stepFrame(0.1f);
    VLDirector::purgeSharedDirector();
    EXPECT_EQ(probe->seen, ending) << "no fresh director is made while the old one ends";
}

TEST_F(VLDirectorTest, APurgedDirectorLetsGoOfNodesLeftRunningOutsideTheScene) {
    // A node taken off its scene without a cleanup, with an action and a timer still going.
    WeakRef<VLNode> left;
    {
        // The inner scope ends this RefPtr, so that afterwards only the engine's own holds can
        // keep the node alive.
        RefPtr<VLNode> node = RefPtr<VLNode>::make();
        director()->runWithScene(scene("a"));
        director()->stepFrame(0.1f);
        director()->runningScene()->addChild(node.get());
        node->runAction(newAutoreleased<ActionProbe>(100.0f));
        node->scheduleUpdate();
        // Passing false skips the cleanup, so the action of 100 seconds and the update stay
        // registered for a node that has no parent any more.
        node->removeFromParentAndCleanup(false);
        left = node.get();
    }
    ASSERT_TRUE(left.get()) << "its action manager holds it";
    VLDirector::purgeSharedDirector();
    // The weak reference turns null when the node is destroyed, so the purge must have released
    // the last hold on it.
    EXPECT_EQ(left.get(), nullptr);
}

} // namespace

/*
 * Runs the transition variants through the same checks by way of one table of makers, then looks
 * closer at a few. The table gives each variant a name and a function with a common signature, so
 * the loops need not know the classes. The common checks are that the incoming scene ends up
 * running and at rest, that no grid or helper node is left, and that the scenes and the transition
 * can be freed midway. The closer tests pin scene order, grid sizes, start positions and timing.
 */
#include "SceneTestSupport.h"
#include "engine/core/render/VLGridBase.h"
#include "engine/core/scene/VLCamera.h"
#include "engine/nodes/VLProgressTimer.h"
#include "engine/nodes/VLTransitionCrossFade.h"
#include "engine/nodes/VLTransitionFlipX.h"
#include "engine/nodes/VLTransitionMoveInL.h"
#include "engine/nodes/VLTransitionPageTurn.h"
#include "engine/nodes/VLTransitionProgress.h"
#include "engine/nodes/VLTransitionRotoZoom.h"
#include "engine/nodes/VLTransitionTurnOffTiles.h"

#include <functional>

namespace {

using Make = std::function<VLTransitionScene*(float, VLScene*)>;

// The name serves as trace text and as the key by which some tests find their variant.
struct Variant {
    const char* name;
    Make make;
};

// Built on first use and shared by the tests. The lambdas hide the differences between the
// factories, such as the orientation of the flips or the direction of the page turn, each fixed
// here to one value. An entry added here is picked up by the tests that loop over the whole table.
const std::vector<Variant>& variants() {
    static const std::vector<Variant> all = {
        {"RotoZoom", [](float d, VLScene* s) { return VLTransitionRotoZoom::transitionWithDuration(d, s); }},
        {"JumpZoom", [](float d, VLScene* s) { return VLTransitionJumpZoom::transitionWithDuration(d, s); }},
        {"MoveInL", [](float d, VLScene* s) { return VLTransitionMoveInL::transitionWithDuration(d, s); }},
        {"MoveInR", [](float d, VLScene* s) { return VLTransitionMoveInR::transitionWithDuration(d, s); }},
        {"MoveInT", [](float d, VLScene* s) { return VLTransitionMoveInT::transitionWithDuration(d, s); }},
        {"MoveInB", [](float d, VLScene* s) { return VLTransitionMoveInB::transitionWithDuration(d, s); }},
        {"SlideInL", [](float d, VLScene* s) { return VLTransitionSlideInL::transitionWithDuration(d, s); }},
        {"SlideInR", [](float d, VLScene* s) { return VLTransitionSlideInR::transitionWithDuration(d, s); }},
        {"SlideInT", [](float d, VLScene* s) { return VLTransitionSlideInT::transitionWithDuration(d, s); }},
        {"SlideInB", [](float d, VLScene* s) { return VLTransitionSlideInB::transitionWithDuration(d, s); }},
        {"ShrinkGrow",
         [](float d, VLScene* s) { return VLTransitionShrinkGrow::transitionWithDuration(d, s); }},
        {"FlipX", [](float d, VLScene* s) { return VLTransitionFlipX::transitionWithDuration(d, s, 1); }},
        {"FlipY", [](float d, VLScene* s) { return VLTransitionFlipY::transitionWithDuration(d, s, 0); }},
        {"FlipAngular",
         [](float d, VLScene* s) { return VLTransitionFlipAngular::transitionWithDuration(d, s, 1); }},
        {"ZoomFlipX",
         [](float d, VLScene* s) { return VLTransitionZoomFlipX::transitionWithDuration(d, s, 0); }},
        {"ZoomFlipY",
         [](float d, VLScene* s) { return VLTransitionZoomFlipY::transitionWithDuration(d, s, 1); }},
        {"ZoomFlipAngular",
         [](float d, VLScene* s) { return VLTransitionZoomFlipAngular::transitionWithDuration(d, s, 0); }},
        {"CrossFade",
         [](float d, VLScene* s) { return VLTransitionCrossFade::transitionWithDuration(d, s); }},
        {"TurnOffTiles",
         [](float d, VLScene* s) { return VLTransitionTurnOffTiles::transitionWithDuration(d, s); }},
        {"SplitCols",
         [](float d, VLScene* s) { return VLTransitionSplitCols::transitionWithDuration(d, s); }},
        {"SplitRows",
         [](float d, VLScene* s) { return VLTransitionSplitRows::transitionWithDuration(d, s); }},
        {"FadeTR", [](float d, VLScene* s) { return VLTransitionFadeTR::transitionWithDuration(d, s); }},
        {"FadeBL", [](float d, VLScene* s) { return VLTransitionFadeBL::transitionWithDuration(d, s); }},
        {"FadeUp", [](float d, VLScene* s) { return VLTransitionFadeUp::transitionWithDuration(d, s); }},
        {"FadeDown", [](float d, VLScene* s) { return VLTransitionFadeDown::transitionWithDuration(d, s); }},
        {"PageTurn",
         [](float d, VLScene* s) { return VLTransitionPageTurn::transitionWithDuration(d, s, false); }},
        {"PageTurnBack",
         [](float d, VLScene* s) { return VLTransitionPageTurn::transitionWithDuration(d, s, true); }},
        {"ProgressRadialCCW",
         [](float d, VLScene* s) { return VLTransitionProgressRadialCCW::transitionWithDuration(d, s); }},
        {"ProgressRadialCW",
         [](float d, VLScene* s) { return VLTransitionProgressRadialCW::transitionWithDuration(d, s); }},
        {"ProgressHorizontal",
         [](float d, VLScene* s) { return VLTransitionProgressHorizontal::transitionWithDuration(d, s); }},
        {"ProgressVertical",
         [](float d, VLScene* s) { return VLTransitionProgressVertical::transitionWithDuration(d, s); }},
        {"ProgressInOut",
         [](float d, VLScene* s) { return VLTransitionProgressInOut::transitionWithDuration(d, s); }},
        {"ProgressOutIn",
         [](float d, VLScene* s) { return VLTransitionProgressOutIn::transitionWithDuration(d, s); }},
        // The base class wipes nothing and ends at once.
        {"Progress", [](float d, VLScene* s) { return VLTransitionProgress::transitionWithDuration(d, s); }},
    };
    return all;
}

class VLTransitionVariantsTest : public SceneTest {
protected:
    // A node without a grid counts as inactive, so callers need no null check.
    static bool gridActive(VLNode* node) { return node->grid() && node->grid()->isActive(); }

    // Runs frames of 0.1 s until the running scene is `until`, at most `frames` of them; the count run.
    int runUntil(VLNode* until, int frames) {
        for (int i = 1; i <= frames; ++i) {
            director()->stepFrame(0.1f);
            if (director()->runningScene() == until)
                return i;
        }
        return -1;
    }
};

// One director serves all variants in turn, so each round starts by putting a fresh "a" in place
// of whatever the last round left running.
TEST_F(VLTransitionVariantsTest, EveryVariantEndsWithTheIncomingSceneRunningAtRestAndNoGridLeft) {
    for (const Variant& v : variants()) {
        SCOPED_TRACE(v.name);
        JournalScene* a = scene("a");
        director()->replaceScene(a);
        director()->stepFrame(0.1f);
        ASSERT_EQ(director()->runningScene(), a);
        JournalScene* b = scene("b");
        // The RefPtr keeps the transition alive after the hand-over, when the director has let go
        // of it; its grid and children are read then.
        RefPtr<VLTransitionScene> t = v.make(1.0f, b);
        ASSERT_TRUE(t);
        director()->replaceScene(t.get());
        director()->stepFrame(0.1f);
        // This holds for the plain Progress entry too: although it wipes nothing, it does not hand
        // over within its first frame.
        EXPECT_FALSE(director()->touchDispatcher()->isDispatchEvents()) << "touches off while it runs";
        // Twenty frames are 2 s, twice the transition's duration, which leaves room for the frames
        // that start it and hand over.
        const int frames = runUntil(b, 20);
        EXPECT_GT(frames, 0) << "the transition never handed over";
        EXPECT_EQ(director()->runningScene(), b);
        EXPECT_TRUE(director()->touchDispatcher()->isDispatchEvents());
        EXPECT_TRUE(b->visible());
        // Position, scale, rotation and camera are what the variants animate, so each must be back
        // at its resting value whichever variant ran.
        EXPECT_EQ(b->position(), (CGPoint{0, 0}));
        EXPECT_EQ(b->scale(), 1);
        EXPECT_EQ(b->rotation(), 0);
        EXPECT_FALSE(b->camera()->dirty());
        // The outgoing scene may have been hidden or put in a grid on the way, and it must come
        // back usable.
        EXPECT_TRUE(a->visible());
        EXPECT_FALSE(gridActive(a));
        EXPECT_FALSE(gridActive(b));
        EXPECT_FALSE(gridActive(t.get()));
        EXPECT_TRUE(t->children().empty()) << "the transition's own layers and timers are gone";
        // Lets one more frame pass and empties the journal, so that nothing carries over to the
        // next variant.
        director()->stepFrame(0.1f);
        take();
    }
}

TEST_F(VLTransitionVariantsTest, WithNothingRunningEveryVariantStillEnds) {
    for (const Variant& v : variants()) {
        SCOPED_TRACE(v.name);
        // The purge has to come before the transition is made, so that no scene is running and
        // outScene() is null. A variant that animates the outgoing scene must then cope without
        // one.
        VLDirector::purgeSharedDirector();
        JournalScene* b = scene("b");
        RefPtr<VLTransitionScene> t = v.make(0.5f, b);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->outScene(), nullptr);
        director()->runWithScene(t.get());
        EXPECT_GT(runUntil(b, 20), 0);
        EXPECT_TRUE(director()->touchDispatcher()->isDispatchEvents());
    }
}

TEST_F(VLTransitionVariantsTest, EndingTheDirectorMidwayLeavesNoTransitionAlive) {
    // Midway, the scenes' actions hold the transition and the transition holds both scenes; ending the
    // director must let all three go.
    for (const char* name : {"MoveInL", "SlideInR", "FlipX", "TurnOffTiles", "ProgressRadialCW"}) {
        SCOPED_TRACE(name);
        JournalScene* a = scene("a");
        JournalScene* b = scene("b");
        // Weak references do not keep their objects alive, so they show afterwards whether
        // anything else still does.
        WeakRef<VLScene> outgoing(a), incoming(b);
        WeakRef<VLTransitionScene> transition;
        director()->runWithScene(a);
        director()->stepFrame(0.1f);
        // Finds the variant by name. Were a name missing from the table, transition would stay
        // empty and the ASSERT below would stop the test.
        for (const Variant& v : variants())
            if (std::string(v.name) == name) {
                transition = v.make(1, b);
                director()->replaceScene(transition.get());
            }
        // The first frame starts the transition and the second takes it 0.3 s further, well short
        // of its 1 s, so its actions are still running when the director goes.
        director()->stepFrame(0.1f);
        director()->stepFrame(0.3f);
        ASSERT_TRUE(transition);
        EXPECT_EQ(director()->runningScene(), transition.get()) << "still midway";
        VLDirector::purgeSharedDirector();
        // The pool still holds references to autoreleased objects. They must go before the weak
        // references are read, or the objects would look leaked. The raw pointers a and b must not
        // be used from here on.
        _pool.drain();
        EXPECT_FALSE(transition);
        EXPECT_FALSE(outgoing);
        EXPECT_FALSE(incoming);
    }
}

// The order is fixed when a transition is made, so none of them is run here. Opposite directions
// can differ: SlideInL draws the incoming scene below, SlideInR on top.
TEST_F(VLTransitionVariantsTest, SceneOrderPerVariant) {
    JournalScene* a = scene("a");
    director()->runWithScene(a);
    director()->stepFrame(0.1f);
    struct Case {
        const char* name;
        bool inOnTop;
    };
    // The names must be spelled as in variants(), since that is how a case finds its maker.
    const std::vector<Case> cases = {
        {"RotoZoom", true},       {"MoveInL", true},           {"SlideInL", false},
        {"SlideInR", true},       {"SlideInT", false},         {"SlideInB", true},
        {"TurnOffTiles", false},  {"FadeTR", false},           {"FadeDown", false},
        {"SplitCols", true},      {"PageTurn", false},         {"PageTurnBack", true},
        {"ProgressInOut", false}, {"ProgressRadialCW", false}, {"CrossFade", true}};
    for (const Case& c : cases)
        for (const Variant& v : variants())
            if (std::string(v.name) == c.name) {
                EXPECT_EQ(v.make(1, scene("b"))->isInSceneOnTop(), c.inOnTop) << c.name;
            }
}

// The tile grid is 12 high and as wide as the screen's shape asks: 12 * 480 / 320 = 18, 12 * 320 /
// 480 = 8. The page grid has just two forms, 16 x 12 for a screen wider than high and 12 x 16
// otherwise, so a square screen gets the upright one.
TEST_F(VLTransitionVariantsTest, TileAndPageGridSizesFollowTheScreen) {
    struct Case {
        CGSize screen, tiles, page;
    };
    for (const Case& c : {Case{{480, 320}, {18, 12}, {16, 12}}, Case{{320, 480}, {8, 12}, {12, 16}},
                          Case{{400, 400}, {12, 12}, {12, 16}}}) {
        // Both sizes are worked out from the director's current screen, so the reshape has to come
        // first.
        director()->reshapeProjection(c.screen);
        EXPECT_EQ(VLTransitionTurnOffTiles::tilesGridSize(), c.tiles)
            << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(VLTransitionPageTurn::pageGridSize(), c.page) << c.screen.width << "x" << c.screen.height;
    }
}

TEST_F(VLTransitionVariantsTest, MoveInBStartsOneScreenBelowAndTheOutgoingSceneStays) {
    JournalScene* a = scene("a");
    director()->runWithScene(a);
    director()->stepFrame(0.1f);
    JournalScene* b = scene("b");
    director()->replaceScene(VLTransitionMoveInB::transitionWithDuration(1, b));
    director()->stepFrame(0.1f);
    // The frame that starts the transition puts "b" one screen height down and does not move it
    // yet.
    EXPECT_EQ(b->position(), (CGPoint{0, -320}));
    director()->stepFrame(0);
    director()->stepFrame(0.5f);
    // Checks only that "b" has left its start, so the easing of the movement is not pinned.
    EXPECT_GT(b->position().y, -320);
    EXPECT_EQ(a->position(), (CGPoint{0, 0}));
    // Runs the transition to its end, so that the test does not finish midway.
    runUntil(b, 20);
}

// Each half lasts 0.5 s. The frames after the start add 0 and 0.45 s, still within the wait, and
// then 0.1 s more makes 0.55 s, just into the turn of the incoming scene.
TEST_F(VLTransitionVariantsTest, FlipXWithOrientationOneWaitsHalfThenTurnsTheIncomingCameraFrom270) {
    JournalScene* a = scene("a");
    director()->runWithScene(a);
    director()->stepFrame(0.1f);
    JournalScene* b = scene("b");
    director()->replaceScene(VLTransitionFlipX::transitionWithDuration(1, b, 1));
    director()->stepFrame(0.1f);
    EXPECT_FALSE(b->visible());
    director()->stepFrame(0);
    director()->stepFrame(0.45f);
    EXPECT_FALSE(b->visible()) << "still waiting";
    // The camera must stay untouched during the wait, not merely out of sight.
    EXPECT_FALSE(b->camera()->dirty());
    director()->stepFrame(0.1f);
    EXPECT_TRUE(b->visible());
    // At angle Z 270 the eye sits to the left of the scene.
    float x, y, z;
    b->camera()->eyeX(&x, &y, &z);
    // Early in the turn the camera is still close to 270 degrees, whose sine is -1, so x is
    // negative.
    EXPECT_LT(x, 0.0f);
    runUntil(b, 20);
}

TEST_F(VLTransitionVariantsTest, ARadialWipeIsAtHalfAtHalfTimeAndItsTimerGoesOnExit) {
    JournalScene* a = scene("a");
    director()->runWithScene(a);
    director()->stepFrame(0.1f);
    JournalScene* b = scene("b");
    // Held so that the timer's tag can still be looked up after the hand-over.
    RefPtr<VLTransitionScene> t = VLTransitionProgressRadialCCW::transitionWithDuration(1, b);
    director()->replaceScene(t.get());
    director()->stepFrame(0.1f);
    auto* timer = dynamic_cast<VLProgressTimer*>(t->getChildByTag(VLTransitionProgress::kSceneRadial));
    ASSERT_TRUE(timer);
    EXPECT_FALSE(a->visible()) << "its picture lives on in the timer";
    director()->stepFrame(0.0f);
    director()->stepFrame(0.5f);
    // The frame of 0.1 s that started the transition does not count towards the wipe: 0.5 s of a
    // duration of 1 s is 50 percent, where counting it would give 60.
    EXPECT_NEAR(timer->percentage(), 50, 0.01);
    runUntil(b, 20);
    // The timer is a child of the transition and must be removed on exit; the raw pointer timer is
    // not used after that.
    EXPECT_FALSE(t->getChildByTag(VLTransitionProgress::kSceneRadial));
}

} // namespace

/*
 * Runs scene transitions frame by frame and checks them through the journal in which scenes and
 * touch layers note their events. take() returns what was noted since the last call and empties
 * the journal, so each expected list covers just the frames in between. A transition is the
 * running scene while it lasts, holds touches back and then hands over to the incoming scene. The
 * tests cover that hand-over for replaced, pushed and interrupted transitions, and the arguments
 * that are refused.
 */
#include "SceneTestSupport.h"
#include "engine/nodes/VLLayer.h"
#include "engine/nodes/VLLayerColor.h"
#include "engine/nodes/VLTransitionFade.h"
#include "engine/nodes/VLTransitionSceneOriented.h"

namespace {

// A layer that notes the touches it is handed, all at once.
class TouchLog : public VLLayer {
public:
    // The journal is borrowed, so it must outlive the layer.
    explicit TouchLog(std::vector<std::string>* journal, std::string name)
        : _journal(journal), _name(std::move(name)) {}
    // Only the beginning of a touch is noted, so a Began and Ended pair leaves one entry.
    void vlTouchesBegan(const VLTouchSet&, VLEvent*) override { _journal->push_back(_name + ":touch"); }

private:
    std::vector<std::string>* _journal;
    std::string _name;
};

class VLTransitionSceneTest : public SceneTest {
protected:
    // Gives the scene a layer that takes touches; the raw pointer stays good as long as something,
    // here the scene, holds the layer. The check is an EXPECT because a fatal ASSERT needs a
    // function returning void.
    TouchLog* touchLayer(VLScene* scene, const std::string& name) {
        auto* layer = newAutoreleased<TouchLog>(&journal, name);
        EXPECT_TRUE(layer->init());
        layer->setTouchEnabled(true);
        scene->addChild(layer);
        return layer;
    }

    // One frame of 0.1 s, and what it showed.
    struct Frame {
        int opacity; // of the fade's colour layer, -1 once it is gone
        bool outVisible, inVisible;
        VLNode* running;
    };
    // Advances first and reads afterwards, so a Frame describes the state after its update. It
    // reads both scenes through the fade, so the fade must have an outgoing scene and still be
    // alive, even in the frame that hands over.
    Frame step(VLTransitionFade* fade) {
        director()->stepFrame(0.1f);
        auto* layer = dynamic_cast<VLLayerColor*>(fade->getChildByTag(VLTransitionFade::kSceneFade));
        return {layer ? layer->opacity() : -1, fade->outScene()->visible(), fade->inScene()->visible(),
                director()->runningScene()};
    }
};

TEST_F(VLTransitionSceneTest, AFadeCoversSwapsUncoversAndHandsOverOnALaterUpdate) {
    JournalScene* a = scene("a");
    // These lines bring "a" to rest as the running scene and empty the journal, so that the fade's
    // events stand alone below.
    director()->runWithScene(a);
    director()->stepFrame(0.1f);
    take();
    JournalScene* b = scene("b");
    // Whatever a variant does to the scenes, the incoming one ends at rest.
    b->setPosition({40, 10});
    b->setScale(2);
    b->setRotation(30);
    VLTransitionFade* fade = VLTransitionFade::transitionWithDuration(1.0f, b);
    ASSERT_NE(fade, nullptr);
    director()->replaceScene(fade);

    // The replacement takes effect in this frame: "a" starts to leave and "b" enters while the
    // fade becomes the running scene. This frame is not part of frames.
    Frame frame = step(fade);
    EXPECT_EQ(take(), (std::vector<std::string>{"a:exitStart", "b:enter"}));
    EXPECT_FALSE(director()->touchDispatcher()->isDispatchEvents());
    EXPECT_EQ(frame.running, fade);

    // The limit of 30 frames, 3 s for a fade of 1 s, ends the loop if the hand-over never comes.
    std::vector<Frame> frames;
    while (frames.size() < 30 && director()->runningScene() == fade)
        frames.push_back(step(fade));
    ASSERT_EQ(director()->runningScene(), b) << "the fade never handed over";

    // The swap happens under the full colour; the colour only rises before it and only falls after it.
    std::size_t swap = 0;
    while (swap < frames.size() && !frames[swap].inVisible)
        ++swap;
    ASSERT_LT(swap, frames.size());
    EXPECT_EQ(frames[swap].opacity, 255);
    EXPECT_FALSE(frames[swap].outVisible);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        // The colour layer is gone from here on, so there is no opacity left to compare.
        if (frames[i].opacity < 0)
            break;
        if (i < swap) {
            EXPECT_GE(frames[i].opacity, frames[i - 1].opacity);
        } else if (i > swap) {
            EXPECT_LE(frames[i].opacity, frames[i - 1].opacity);
        }
    }
    // Uncovered at the end, and still the running scene for at least that frame: the hand-over is a
    // scheduled step on a later update.
    std::size_t uncovered = swap;
    while (uncovered < frames.size() && frames[uncovered].opacity != 0)
        ++uncovered;
    // A further frame must follow the uncovered one, since the hand-over comes on a later update.
    ASSERT_LT(uncovered + 1, frames.size());
    EXPECT_EQ(frames[uncovered].running, fade);

    // "b:enter" is absent because "b" entered when the fade began; the hand-over only completes
    // its entry.
    EXPECT_EQ(take(), (std::vector<std::string>{"a:exit", "b:enterDone", "a:cleanup"}));
    EXPECT_TRUE(director()->touchDispatcher()->isDispatchEvents());
    EXPECT_EQ(fade->getChildByTag(VLTransitionFade::kSceneFade), nullptr);
    EXPECT_TRUE(b->visible());
    EXPECT_EQ(b->position(), (CGPoint{0, 0}));
    EXPECT_EQ(b->scale(), 1.0f);
    EXPECT_EQ(b->rotation(), 0.0f);
    EXPECT_TRUE(a->visible()) << "the outgoing scene is visible again after the hand-over";
    director()->stepFrame(0.1f);
    EXPECT_TRUE(take().empty()) << "b is entered once only";
}

// Runs the same fade once as a replacement and once pushed. A pushed fade leaves "a" on the stack
// to be returned to, so "a" exits but is not cleaned up and the stack holds two scenes.
TEST_F(VLTransitionSceneTest, OnlyAReplacingTransitionCleansUpTheOutgoingScene) {
    struct Case {
        bool push;
        std::vector<std::string> end;
        std::size_t stack;
    };
    const Case cases[] = {
        {false, {"a:exit", "b:enterDone", "a:cleanup"}, 1},
        {true, {"a:exit", "b:enterDone"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.push ? "push" : "replace");
        director()->runWithScene(scene("a"));
        director()->stepFrame(0.1f);
        VLTransitionFade* fade = VLTransitionFade::transitionWithDuration(0.2f, scene("b"));
        if (c.push)
            director()->pushScene(fade);
        else
            director()->replaceScene(fade);
        director()->stepFrame(0.1f);
        take();
        for (int i = 0; i < 10 && director()->runningScene() == fade; ++i)
            director()->stepFrame(0.1f);
        std::vector<std::string> end = take();
        // Drops the events of the start, whichever frame they fell in, so that just the ending is
        // compared.
        std::erase_if(end, [](const std::string& e) { return e == "a:exitStart" || e == "b:enter"; });
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(director()->sceneStackCount(), c.stack);
        // The next case calls runWithScene again, which needs a director without scenes and an
        // empty journal.
        director()->end();
        take();
    }
}

TEST_F(VLTransitionSceneTest, TouchesReachNoHandlerWhileATransitionRuns) {
    JournalScene* a = scene("a");
    touchLayer(a, "a");
    director()->runWithScene(a);
    director()->stepFrame(0.1f);
    // Shows first that a touch does reach the layer when no transition runs; without this the
    // silence below would prove nothing.
    touch(VLTouchType::Began, {10, 10});
    touch(VLTouchType::Ended, {10, 10});
    EXPECT_EQ(take(), (std::vector<std::string>{"a:enter", "a:enterDone", "a:touch"}));

    JournalScene* b = scene("b");
    touchLayer(b, "b");
    VLTransitionFade* fade = VLTransitionFade::transitionWithDuration(0.4f, b);
    director()->replaceScene(fade);
    // The touch follows the frame, so in the round that hands over "b" is already running and gets
    // it. Touches in the earlier rounds must leave no entry.
    while (director()->runningScene() != b) {
        director()->stepFrame(0.1f);
        touch(VLTouchType::Began, {10, 10});
        touch(VLTouchType::Ended, {10, 10});
        // Ends the test if the hand-over never comes; the loop itself has no limit.
        ASSERT_LT(director()->totalFrames(), 20u);
    }
    std::vector<std::string> during = take();
    EXPECT_EQ(std::count_if(during.begin(), during.end(),
                            [](const std::string& e) { return e.ends_with(":touch"); }),
              1)
        << "only the touch of the frame that handed over, to b";
    EXPECT_EQ(during.back(), "b:touch");
}

TEST_F(VLTransitionSceneTest, ABadTransitionIsRefused) {
    JournalScene* a = scene("a");
    director()->runWithScene(a);
    director()->stepFrame(0.1f);
    EXPECT_EQ(VLTransitionFade::transitionWithDuration(1, nullptr), nullptr);
    EXPECT_EQ(VLTransitionFade::transitionWithDuration(1, a), nullptr) << "the running scene itself";
    EXPECT_EQ(VLTransitionScene::transitionWithDuration(-1, scene("b")), nullptr);
    // NaN compares false with everything, so a plain test for a negative duration would let it
    // through.
    EXPECT_EQ(VLTransitionScene::transitionWithDuration(NAN, scene("b")), nullptr);
}

TEST_F(VLTransitionSceneTest, InitialisersKeepTheirValues) {
    VLTransitionFade* black = VLTransitionFade::transitionWithDuration(1, scene("b"));
    // The alpha is 0 for the default black and for vlWHITE alike; only the colour part differs.
    EXPECT_EQ(black->color(), (vlColor4B{0, 0, 0, 0}));
    EXPECT_EQ(black->outScene(), nullptr) << "nothing was running";
    EXPECT_TRUE(black->isInSceneOnTop());
    VLTransitionFade* white = VLTransitionFade::transitionWithDuration(1, scene("b"), vlWHITE);
    EXPECT_EQ(white->color(), (vlColor4B{255, 255, 255, 0}));
    VLTransitionSceneOriented* oriented = VLTransitionSceneOriented::transitionWithDuration(2, scene("c"), 1);
    EXPECT_EQ(oriented->orientation(), 1);
    EXPECT_EQ(oriented->duration(), 2.0f);
}

// There is no outgoing scene here, so step() cannot be used, as it reads outScene(). The journal
// must hold the events of "b" alone.
TEST_F(VLTransitionSceneTest, AFadeFromNothingRunsToTheEnd) {
    JournalScene* b = scene("b");
    director()->runWithScene(VLTransitionFade::transitionWithDuration(0.2f, b));
    for (int i = 0; i < 10 && director()->runningScene() != b; ++i)
        director()->stepFrame(0.1f);
    EXPECT_EQ(director()->runningScene(), b);
    EXPECT_EQ(take(), (std::vector<std::string>{"b:enter", "b:enterDone"}));
}

} // namespace

namespace {

// Stops a fade of 1 s after two frames of 0.1 s. "b" has entered by then but never finished
// entering, and it must still get its full exit and clean-up, as must "a".
TEST_F(VLTransitionSceneTest, ATransitionEndedBeforeItsHandOverLetsTheIncomingSceneGo) {
    struct Case {
        const char* name;
        std::function<void()> interrupt;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {"the director ends",
         [] { director()->end(); },
         {"a:exit", "b:exitStart", "b:exit", "b:cleanup", "a:cleanup"}},
        {"another scene replaces it",
         [this] {
             // A replacement waits for the next frame, so one has to run before the journal is
             // read.
             director()->replaceScene(scene("c"));
             director()->stepFrame(0.1f);
         },
         {"a:exit", "b:exitStart", "b:exit", "c:enter", "c:enterDone", "b:cleanup", "a:cleanup"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director()->runWithScene(scene("a"));
        director()->stepFrame(0.1f);
        JournalScene* b = scene("b");
        TouchLog* layer = touchLayer(b, "b");
        director()->replaceScene(VLTransitionFade::transitionWithDuration(1, b));
        director()->stepFrame(0.1f);
        director()->stepFrame(0.1f);
        take();
        c.interrupt();
        EXPECT_EQ(take(), c.journal);
        // Touch handling has to be undone as well: the layer of "b" is unregistered and
        // dispatching is on again, though no hand-over took place.
        EXPECT_EQ(director()->touchDispatcher()->findHandler(layer), nullptr)
            << "b's layer left the dispatcher";
        EXPECT_TRUE(director()->touchDispatcher()->isDispatchEvents());
        director()->end();
        take();
    }
}

} // namespace

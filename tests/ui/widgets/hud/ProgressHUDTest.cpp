/*
 * Drives the overlay through its public calls and checks what it shows, when it hides and on which
 * thread its work runs. The fixture puts overlays on `root`, moves time on with `step` and runs
 * what was posted to the main queue with a drain, so fades and timers advance when a test asks for
 * it. `Task` stands on the overlay's own thread until the test lets it go, which gives the test a
 * fixed moment to look at a running task. The end of a task reaches the overlay through the main
 * queue, so a test must let the task go and then drain before it checks the result.
 */
#include "ui/widgets/hud/ProgressHUD.h"

#include "engine/core/base/VLException.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLLayer.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/DispatchQueue.h"
#include "ui/widgets/UiTest.h"
#include "ui/widgets/hud/ActivityIndicatorView.h"
#include "ui/widgets/hud/RoundProgressView.h"
#include "ui/widgets/hud/TranslucentDrawNode.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using platform::DispatchQueue;

// Notes when the overlay has hidden.
class HiddenReport : public Ref, public ProgressHUDDelegate {
public:
    // Counts instead of setting a flag, so a second report for the same hide would fail the checks
    // for exactly 1.
    void hudWasHidden() override { ++hidden; }
    int hidden = 0;
};

// A task for the overlay's thread that waits until the test lets it go, and notes where it ran.
class Task : public Ref {
public:
    // Runs on the overlay's thread. It notes its surroundings under the mutex before it sets
    // `started`, so a test returning from `waitUntilStarted` sees those notes complete.
    void run(Ref* object) {
        std::unique_lock lock(mutex);
        ranOnMain = DispatchQueue::isMainThread();
        hadPool = AutoreleasePool::current() != nullptr;
        argument = object;
        started = true;
        changed.notify_all();
        // The wait gives the mutex up, which lets `waitUntilStarted` and `letGo` take it.
        // `released` is tested before sleeping, so a task let go before it was started passes
        // straight through.
        changed.wait(lock, [this] { return released; });
        if (fail)
            throw std::runtime_error("the store is closed");
    }
    // May be called before or after `run` has begun: the flag stays set, so the wake-up cannot be
    // lost.
    void letGo() {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    void waitUntilStarted() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return started; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
    bool fail = false;
    // Starts at the value the tests do not expect, as does `hadPool`, so a task that never ran
    // cannot pass for one that ran off the main thread with a pool.
    bool ranOnMain = true;
    bool hadPool = false;
    Ref* argument = nullptr;
};

// A layer under the overlay that notes the touches it is given.
class Below : public VLLayer {
public:
    bool vlTouchBegan(VLTouch*, VLEvent*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

class ProgressHUDTest : public UiTest {
protected:
    void TearDown() override {
        // Blocks still in the main queue may refer to this test's overlay and nodes, so they run
        // here, before the base class takes the scene apart, and do not leak into the next test.
        DispatchQueue::main().drain();
        UiTest::TearDown();
    }

    // Without animation the overlay is at full alpha on return, with no frame to step. The pointer
    // is not an owning one: a test that looks at the overlay after it has left `root` holds it in
    // a RefPtr.
    ProgressHUD* show(bool animated = false) { return ProgressHUD::showHUDAddedTo(root, animated); }

    // Cuts the time into frames of at most 0.05 s, so timers and actions see a realistic frame
    // rate: 0.25 s makes five frames. The 1e-4 limit swallows the rounding left by repeated
    // subtraction, which would otherwise add a tiny extra frame.
    void step(float seconds) {
        for (; seconds > 1e-4f; seconds -= 0.05f)
            director()->stepFrame(std::min(seconds, 0.05f));
    }

    // Drains the main queue until `done` holds, for the overlay's own thread.
    template <class Done>
    static void drainUntil(Done done) {
        // Polls because the worker finishes at a time the test cannot know; the sleep leaves it
        // room to run. There is no time limit, so a condition that never comes true hangs the
        // test.
        while (!done()) {
            DispatchQueue::main().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // A null node counts as no child, so a WeakRef whose node has been destroyed gives the same
    // answer as a node that was merely taken off.
    static bool isChild(const VLNode* parent, const VLNode* node) { return node && node->parent() == parent; }
};

TEST_F(ProgressHUDTest, AMissingViewIsRefusedWithTheNamedException) {
    auto* hud = newAutoreleased<ProgressHUD>();
    try {
        (void)hud->initWithView(nullptr);
        // Reached if the call returns normally; without it a missing exception would let the test
        // pass unnoticed.
        FAIL() << "no exception";
    } catch (const VLException& e) {
        EXPECT_EQ(e.name(), "ProgressHUDViewIsNillException");
        EXPECT_EQ(e.reason(), "The view used in the ProgressHUD initializer is nil.");
    }
    EXPECT_THROW((void)ProgressHUD::showHUDAddedTo(nullptr, false), VLException);
}

TEST_F(ProgressHUDTest, HidingForAViewHidesTheOverlayAddedLastAndTakesItOff) {
    EXPECT_FALSE(ProgressHUD::hideHUDForView(root, true));
    // Both overlays are held, since their state is read after `root` has dropped them.
    const RefPtr<ProgressHUD> first = show();
    const RefPtr<ProgressHUD> second = show(true);
    EXPECT_EQ(first->contentSize(), (CGSize{480, 320})) << "the view's bounds";
    EXPECT_EQ(first->alpha(), 1);
    // The call answers at once, while the removal waits for the fade. The 0.4 s stepped below
    // outlast the fade and the one frame that starts it.
    EXPECT_TRUE(ProgressHUD::hideHUDForView(root, true));
    EXPECT_TRUE(isChild(root, second.get())) << "still fading out";
    step(0.4f);
    EXPECT_FALSE(isChild(root, second.get()));
    EXPECT_TRUE(second->isFinished());
    EXPECT_TRUE(isChild(root, first.get()));
    // Hiding for a view marks for removal just the overlay it picks, so the older one keeps its
    // setting until its own turn.
    EXPECT_FALSE(first->removeFromSuperViewOnHide());
    EXPECT_EQ(first->alpha(), 1);
    EXPECT_TRUE(ProgressHUD::hideHUDForView(root, false));
    EXPECT_FALSE(isChild(root, first.get()));
    EXPECT_FALSE(ProgressHUD::hideHUDForView(root, false));
}

TEST_F(ProgressHUDTest, EachModeHasItsIndicatorAndOnlyTheSpinnerIsRebuiltForTheSameMode) {
    ProgressHUD* hud = show();
    // A weak reference, so the test does not keep the old spinner alive: after the mode change it
    // may be destroyed or just detached, and `isChild` is false either way.
    const WeakRef<VLNode> spinner = hud->indicator();
    ASSERT_NE(dynamic_cast<ActivityIndicatorView*>(spinner.get()), nullptr);
    EXPECT_TRUE(static_cast<ActivityIndicatorView*>(spinner.get())->isAnimating());

    hud->setMode(ProgressHUD::kModeDeterminate);
    const RefPtr<VLNode> pie = hud->indicator();
    EXPECT_NE(dynamic_cast<RoundProgressView*>(pie.get()), nullptr);
    EXPECT_FALSE(isChild(hud, spinner.get()));
    hud->setMode(ProgressHUD::kModeDeterminate);
    EXPECT_EQ(hud->indicator(), pie.get()) << "mode 1 again rebuilds nothing";
    EXPECT_TRUE(isChild(hud, pie.get()));

    hud->setMode(ProgressHUD::kModeIndeterminate);
    // Held so that its address stays taken. Were it freed, the new spinner could land at the same
    // address and the comparison would fail by chance.
    const RefPtr<VLNode> firstSpinner = hud->indicator();
    hud->setMode(ProgressHUD::kModeIndeterminate);
    EXPECT_NE(hud->indicator(), firstSpinner.get()) << "mode 0 again makes a new spinner";
    EXPECT_NE(dynamic_cast<ActivityIndicatorView*>(hud->indicator()), nullptr);

    hud->setMode(ProgressHUD::kModeCustomView);
    EXPECT_NE(dynamic_cast<ActivityIndicatorView*>(hud->indicator()), nullptr) << "no custom view: a spinner";
    auto* tick = VLNode::node();
    tick->setContentSize({20, 20});
    hud->setCustomView(tick);
    // Leaves the custom mode and returns to it, so the indicator is chosen anew now that a custom
    // view is set.
    hud->setMode(ProgressHUD::kModeDeterminate);
    hud->setMode(ProgressHUD::kModeCustomView);
    EXPECT_EQ(hud->indicator(), tick);
    EXPECT_TRUE(isChild(hud, tick));
}

TEST_F(ProgressHUDTest, AnOverlayShownTooBrieflyStaysForItsMinimumTime) {
    auto* hud = newAutoreleased<ProgressHUD>();
    ASSERT_TRUE(hud->initWithView(root));
    root->addChild(hud);
    // The minimum runs from the show. Hidden at 0.25 s, the overlay owes another 0.75 s: it still
    // stands at 0.95 s and is gone at 1.05 s.
    hud->setMinShowTime(1);
    hud->show(false);
    step(0.25f);
    hud->hide(false);
    // The early hide is put off, not dropped: it leaves a timer running that carries it out later.
    EXPECT_TRUE(hud->minShowTimer());
    step(0.7f);
    EXPECT_EQ(hud->alpha(), 1) << "0.95 s after showing";
    step(0.1f);
    EXPECT_EQ(hud->alpha(), 0) << "hidden 0.75 s after the hide, within a frame";
    EXPECT_FALSE(hud->minShowTimer());
    EXPECT_TRUE(hud->isFinished());

    // Shown for longer than the minimum, it hides at once.
    hud->show(false);
    // Just past the minimum of 1 s, so nothing is owed and the hide below takes effect without
    // another frame.
    step(1.1f);
    hud->hide(false);
    EXPECT_EQ(hud->alpha(), 0);
}

TEST_F(ProgressHUDTest, AGraceTimeShowsTheOverlayOnlyForATaskStillRunning) {
    auto* hud = newAutoreleased<ProgressHUD>();
    ASSERT_TRUE(hud->initWithView(root));
    root->addChild(hud);
    hud->setGraceTime(0.5f);
    hud->show(false);
    // Runs well past the 0.5 s, so the grace timer has fired and found no task to show the overlay
    // for.
    step(1);
    EXPECT_EQ(hud->alpha(), 0) << "no task: never shown";
    EXPECT_FALSE(hud->graceTimer());

    const RefPtr<Task> task = RefPtr<Task>::make();
    // One object serves both as the delegate and as the task's argument; its address shows that
    // the argument arrives unchanged, its count that the hide was reported.
    const RefPtr<HiddenReport> argument = RefPtr<HiddenReport>::make();
    hud->setDelegate(argument.get());
    hud->showWhileExecuting(&Task::run, task.get(), argument.get(), false);
    // Without this the checks below could run before the worker reached the task, and would read
    // its starting values.
    task->waitUntilStarted();
    EXPECT_TRUE(hud->taskInProgress());
    EXPECT_EQ(hud->alpha(), 0) << "inside the grace time";
    step(0.6f);
    EXPECT_EQ(hud->alpha(), 1) << "the task outlasted the grace time";
    EXPECT_FALSE(task->ranOnMain);
    EXPECT_TRUE(task->hadPool) << "the task has an autorelease pool of its own";
    EXPECT_EQ(task->argument, argument.get());
    // The test's own RefPtr accounts for one reference, so a greater count means the overlay holds
    // another. The last check wants it back at 1, which shows that the clean-up released it.
    EXPECT_GT(task->retainCount(), 1u) << "the overlay keeps the target while the task runs";
    task->letGo();
    // The overlay clears its progress flag in the clean-up on the main queue, so waiting for the
    // flag also waits for the hide and the report to the delegate.
    drainUntil([&] { return !hud->taskInProgress(); });
    EXPECT_EQ(hud->alpha(), 0) << "hidden by the clean-up";
    EXPECT_EQ(argument->hidden, 1);
    EXPECT_EQ(task->retainCount(), 1u) << "and let go of";
}

TEST_F(ProgressHUDTest, AFailingTaskIsLoggedAndStillCleanedUp) {
    ProgressHUD* hud = show();
    const RefPtr<Task> task = RefPtr<Task>::make();
    task->fail = true;
    // Let go beforehand, so the task does not block and throws as soon as it runs. The exception
    // has to be caught on the worker, as one leaving a thread's function ends the whole process.
    task->letGo();
    hud->showWhileExecuting(&Task::run, task.get(), nullptr, false);
    drainUntil([&] { return !hud->taskInProgress(); });
    EXPECT_EQ(hud->alpha(), 0);
}

// Off the main thread the settings are stored at once and drawn at the main queue's next drain, never on
// the calling thread.
TEST_F(ProgressHUDTest, SettingsFromAnotherThreadAreDrawnAtTheNextMainQueueDrain) {
    ProgressHUD* hud = show();
    VLNode* spinner = hud->indicator();
    // The main thread sits in `join` meanwhile and cannot drain, so whatever changes before the
    // drain below was done by the setters themselves.
    std::thread([hud] {
        hud->setMode(ProgressHUD::kModeDeterminate);
        hud->setLabelText("Buying");
        hud->setDetailsLabelText("Large Toolbox");
        hud->setProgress(0.5f);
    }).join();
    EXPECT_EQ(hud->mode(), ProgressHUD::kModeDeterminate);
    EXPECT_EQ(hud->labelText(), "Buying");
    EXPECT_EQ(hud->progress(), 0.5f);
    // The stored mode and the drawn indicator differ on purpose here: the getters answer with the
    // new values while the node tree still has the old spinner and no label.
    EXPECT_EQ(hud->indicator(), spinner) << "nothing drawn yet";
    EXPECT_FALSE(isChild(hud, hud->label()));

    DispatchQueue::main().drain();
    auto* pie = dynamic_cast<RoundProgressView*>(hud->indicator());
    ASSERT_NE(pie, nullptr);
    // Mode and progress were posted separately, yet one drain brings the tree level with all of
    // the stored values.
    EXPECT_EQ(pie->progress(), 0.5f);
    ASSERT_TRUE(isChild(hud, hud->label()));
    EXPECT_EQ(hud->label()->string(), "Buying");
    EXPECT_EQ(hud->detailsLabel()->string(), "Large Toolbox");

    // An overlay gone before the drain is not touched.
    std::thread([hud] { hud->setLabelText("Done"); }).join();
    hud->removeFromParent();
    DispatchQueue::main().drain();
}

TEST_F(ProgressHUDTest, TheProgressIsKeptAsGivenAndDrawnClamped) {
    ProgressHUD* hud = show();
    // Set while a spinner shows, so the value has nowhere to be drawn; it must survive until a pie
    // is made.
    hud->setProgress(0.7f);
    EXPECT_NE(dynamic_cast<ActivityIndicatorView*>(hud->indicator()), nullptr) << "mode 0 shows no progress";
    hud->setMode(ProgressHUD::kModeDeterminate);
    auto* pie = static_cast<RoundProgressView*>(hud->indicator());
    EXPECT_EQ(pie->progress(), 0.7f) << "a new pie starts at the stored value";

    // Sets the pie directly, past the overlay, and takes its vertex count as the measure of how
    // much is drawn. This gives the counts for empty and full that the out-of-range values are
    // compared with.
    auto verticesAt = [pie](float progress) {
        pie->setProgress(progress);
        return pie->bufferCount();
    };
    const int empty = verticesAt(0);
    const int full = verticesAt(1);
    EXPECT_GT(full, empty);
    EXPECT_GT(verticesAt(0.5f), empty);
    for (const float outside : {1.7f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        hud->setProgress(outside);
        const int drawn = pie->bufferCount();
        // Comparing NaN with 1 is false, so NaN is expected to draw as empty, like -0.5, while 1.7
        // draws as full.
        EXPECT_EQ(drawn, outside > 1 ? full : empty) << outside;
    }
    hud->setProgress(1.7f);
    EXPECT_EQ(hud->progress(), 1.7f);
}

TEST_F(ProgressHUDTest, TheBoxHoldsTheIndicatorAndItsLinesAndTooWideALineIsCut) {
    ProgressHUD* hud = show();
    // The smallest box: the spinner's side with a margin on both sides. The heights checked below
    // build on it.
    const float bare = ActivityIndicatorView::kSide + 2 * ProgressHUD::kDefaultMargin;
    EXPECT_EQ(hud->width(), bare);
    EXPECT_EQ(hud->height(), bare);

    hud->setLabelText("Loading");
    const CGSize text = hud->label()->contentSize();
    ASSERT_GT(text.height, 0);
    // A short line fits within the bare box and leaves its width alone; a longer one widens it to
    // the text plus a margin of 20 on each side.
    EXPECT_EQ(hud->width(), std::max(bare, text.width + 40));
    // Each line adds its own height and a gap of 4, so with the details the two gaps come to 8.
    EXPECT_EQ(hud->height(), bare + text.height + 4);
    // The y axis points up, so a smaller y is lower on the screen.
    EXPECT_LT(hud->label()->position().y, hud->indicator()->position().y) << "the line under the indicator";

    hud->setDetailsLabelText("Please wait");
    const CGSize details = hud->detailsLabel()->contentSize();
    EXPECT_EQ(hud->height(), bare + text.height + 4 + details.height + 4);
    EXPECT_LT(hud->detailsLabel()->position().y, hud->label()->position().y);
    EXPECT_LT(hud->detailsLabel()->fontSize(), hud->label()->fontSize());

    // Wider than the view less two margins: laid out at the view's width less four.
    hud->setLabelText(std::string(120, 'W'));
    // 480 - 80 leaves 400 for the line, and the box adds its two margins of 20 around it, giving
    // 440.
    EXPECT_EQ(hud->label()->contentSize().width, 480 - 4 * 20);
    EXPECT_EQ(hud->width(), 480 - 4 * 20 + 40);

    // An empty text takes the label off, and the details go with it although their own text is
    // still set; the box shrinks back to the bare height.
    hud->setLabelText("");
    EXPECT_FALSE(isChild(hud, hud->label()));
    EXPECT_FALSE(isChild(hud, hud->detailsLabel())) << "the details need the label";
    EXPECT_EQ(hud->height(), bare);
}

TEST_F(ProgressHUDTest, ItZoomsAndFadesInAndOutAndTellsTheDelegateAfterwards) {
    ProgressHUD* hud = show();
    hud->setAnimationType(ProgressHUD::kAnimationZoom);
    const RefPtr<HiddenReport> report = RefPtr<HiddenReport>::make();
    hud->setDelegate(report.get());
    // Reads the alpha from the box's first vertex, the value that is really drawn, not a property
    // of the node.
    auto boxAlpha = [hud] { return static_cast<int>(hud->box()->QVbuffer()[0].colors.a); };

    // The overlay already stands at full alpha; showing it again with animation starts over from
    // alpha 0 and scale 1.5.
    hud->show(true);
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_FLOAT_EQ(hud->scale(), 1.5f);
    // An action's first frame only starts it: 0.15 s of the 0.3 s have passed.
    step(0.2f);
    EXPECT_NEAR(hud->alpha(), 0.5f, 0.05f);
    // 0.8 * 0.5 * 255 is 102. The tolerance of 8 allows for the same spread in alpha as the check
    // above.
    EXPECT_NEAR(boxAlpha(), 0.8 * 0.5 * 255, 8) << "the box at its opacity times the overlay's alpha";
    step(0.2f);
    EXPECT_EQ(hud->alpha(), 1);
    EXPECT_FLOAT_EQ(hud->scale(), 1);
    // At full alpha the box's own opacity is what remains: 0.8 * 255 = 204.
    EXPECT_EQ(boxAlpha(), 204);

    hud->hide(true);
    // Five frames, the first of which starts the action, so 0.2 s of the 0.3 s have passed and the
    // overlay is still partly visible. The three frames further down bring it to 0.35 s, past the
    // end.
    step(0.25f);
    EXPECT_EQ(report->hidden, 0) << "not before the hide completes";
    EXPECT_GT(hud->alpha(), 0.02f);
    step(0.15f);
    EXPECT_EQ(report->hidden, 1);
    // Zooming out goes on shrinking to 0.5 and does not return to the 1.5 it came in from.
    EXPECT_FLOAT_EQ(hud->scale(), 0.5f);
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_FALSE(hud->visible());
}

TEST_F(ProgressHUDTest, WhileItShowsNothingUnderItCanBeTouched) {
    auto* below = newAutoreleased<Below>();
    ASSERT_TRUE(below->init());
    below->setTouchMode(VLLayer::kVLTouchesOneByOne);
    below->setTouchEnabled(true);
    // Added before the overlay, so it lies beneath it and gets a touch if the overlay lets it
    // through.
    root->addChild(below);
    ProgressHUD* hud = show();
    // A point by the view's corner, to show that the overlay holds back touches over the whole
    // view. Each touch is ended before the next begins, so the second one after the hide is a
    // fresh touch.
    touch(VLTouchType::Began, {10, 10});
    touch(VLTouchType::Ended, {10, 10});
    EXPECT_EQ(below->touches, 0);
    hud->hide(false);
    touch(VLTouchType::Began, {10, 10});
    touch(VLTouchType::Ended, {10, 10});
    EXPECT_EQ(below->touches, 1);
}

} // namespace

/*
 * Drives the activity box through showing, completing and hiding, without waiting in real time.
 * The fixture puts a bare node in place as the director's notification node, where the box
 * attaches itself, and gives the main queue a manual clock. Tests then step time with pass(),
 * which runs due queue tasks and the scheduler together, and look at the box's parent, opacity,
 * labels and spinner.
 */
#include "sharing/screens/SHRActivityIndicator.h"

#include "PrivateHome.h"
#include "engine/core/TextureTestSupport.h"
#include "engine/core/scene/VLRGBAProtocol.h"
#include "engine/core/time/VLScheduler.h"
#include "engine/nodes/VLLabelTTF.h"
#include "platform/core/ManualClock.h"

#include <algorithm>
#include <cstdint>

namespace {

class SHRActivityIndicatorTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        platform::DispatchQueue::main().setClock(_clock);
        VLDirector* director = VLDirector::sharedDirector();
        _window = RefPtr<VLNode>::make();
        // The node belongs to no scene, so the fixture enters it by hand and TearDown exits it by
        // hand.
        _window->onEnter();
        director->setNotificationNode(_window.get());
    }

    void TearDown() override {
        // The indicator goes first, while its window still exists. The queue is drained before the
        // system clock returns, so leftover tasks are still judged by the manual clock.
        SHRActivityIndicator::purgeCurrentIndicator();
        VLDirector::sharedDirector()->setNotificationNode(nullptr);
        _window->onExit();
        _window->cleanup();
        _window = nullptr;
        platform::DispatchQueue::main().drain();
        platform::DispatchQueue::main().setClock(platform::DispatchClock::system());
        _pool.drain();
        TextureTest::TearDown();
    }

    // Moves the clock and the box's fades on by `seconds`, in frames.
    void pass(double seconds) {
        // Repeatedly adding 1/60 gathers rounding error; the small margin keeps that from running
        // one frame too many. pass(0.5) is meant to be 30 frames.
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
            // The clock moves before the queue drains, so a hide that falls due in this frame
            // starts before the scheduler steps the fades.
            _clock->advanceSeconds(1.0 / 60);
            platform::DispatchQueue::main().drain();
            VLDirector::sharedDirector()->scheduler()->update(1.0f / 60);
        }
    }

    std::shared_ptr<platform::ManualClock> _clock = std::make_shared<platform::ManualClock>();
    RefPtr<VLNode> _window;
};

TEST_F(SHRActivityIndicatorTest, CompletionStaysShownThenHidesAMomentLater) {
    SHRActivityIndicator* box = SHRActivityIndicator::currentIndicator();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(SHRActivityIndicator::currentIndicator(), box) << "one box a process";
    box->displayActivity("Saving...");
    EXPECT_EQ(box->parent(), _window.get());
    EXPECT_NE(box->spinner(), nullptr);
    EXPECT_EQ(box->contentSize(), (CGSize{160, 160}));
    // Long enough for the fade-in to end.
    pass(0.4);
    EXPECT_EQ(box->opacity(), 255);

    box->displayCompleted("Saved!");
    EXPECT_EQ(box->spinner(), nullptr);
    ASSERT_NE(box->centerMessageLabel(), nullptr);
    EXPECT_EQ(box->centerMessageLabel()->string(), SHRActivityIndicator::kCompletedMark);
    ASSERT_NE(box->centerMessageLabel()->texture(), nullptr);
    EXPECT_GT(box->centerMessageLabel()->contentSize().width, 0) << "the tick is drawn";
    EXPECT_EQ(box->subMessageLabel()->string(), "Saved!");

    pass(0.5);
    EXPECT_EQ(box->parent(), _window.get()) << "still shown before 0.6 s";
    EXPECT_EQ(box->opacity(), 255);
    // The first 0.15 s brings the time since completion to 0.65 s, past the 0.6 s delay. The fade
    // then gets its full duration, with a little to spare for whole frames.
    pass(0.15 + SHRActivityIndicator::kHideDuration + 0.05);
    EXPECT_EQ(box->parent(), nullptr) << "faded out and taken from the window";
    EXPECT_EQ(box->opacity(), 0);
}

TEST_F(SHRActivityIndicatorTest, NewActivityCancelsThePendingHide) {
    SHRActivityIndicator* box = SHRActivityIndicator::currentIndicator();
    ASSERT_NE(box, nullptr);
    box->displayCompleted("Sent!");
    EXPECT_TRUE(box->isHideScheduled());
    // Still within the 0.6 s delay, so the hide is pending when the new activity arrives. The 1.5
    // s below go far beyond the moment it would have fired.
    pass(0.3);
    box->displayActivity("Sending...");
    EXPECT_FALSE(box->isHideScheduled());
    EXPECT_EQ(box->centerMessageLabel(), nullptr) << "the tick makes way for the spinner";
    pass(1.5);
    EXPECT_EQ(box->parent(), _window.get());
    EXPECT_EQ(box->opacity(), 255);
    EXPECT_EQ(box->rotation(), 0) << "landscape only: never turned";
}

// The Twitter login's "Connecting..." box goes as the login page comes: its spinner fades with it, never
// more shown than the box, and stops and goes with it, leaving nothing turning behind the page.
TEST_F(SHRActivityIndicatorTest, TheSpinnerFadesWithItsBoxAndGoesWithIt) {
    SHRActivityIndicator* box = SHRActivityIndicator::currentIndicator();
    ASSERT_NE(box, nullptr);
    box->displayActivity("Connecting...");
    pass(0.1);
    // Gives the highest displayed opacity among the spinner's children, since the dots may differ.
    // Children without an opacity are skipped, and a spinner with no dots gives 0.
    const auto brightestDot = [](const VLNode* spinner) {
        std::uint8_t most = 0;
        for (const RefPtr<VLNode>& dot : spinner->children())
            if (const auto* rgba = dynamic_cast<const VLRGBAProtocol*>(dot.get()))
                most = std::max(most, rgba->displayedOpacity());
        return most;
    };
    // Held by a reference of its own, so the spinner can still be examined after the box has let
    // go of it.
    const RefPtr<VLNode> spinner(box->spinner());
    ASSERT_NE(spinner, nullptr);
    // The margin of 1 allows for rounding when opacities are multiplied down the tree.
    EXPECT_LE(brightestDot(spinner.get()), box->displayedOpacity() + 1) << "fading in";
    pass(0.3);
    EXPECT_EQ(brightestDot(spinner.get()), 255);
    EXPECT_EQ(spinner->numberOfRunningActions(), 1u) << "turning";

    box->hide();
    pass(0.2);
    // The box must be partly faded here; fully shown or fully hidden, the comparison with the dots
    // would prove little.
    ASSERT_GT(box->displayedOpacity(), 0);
    ASSERT_LT(box->displayedOpacity(), 255);
    EXPECT_LE(brightestDot(spinner.get()), box->displayedOpacity() + 1) << "fading out";
    pass(0.25);
    EXPECT_EQ(box->parent(), nullptr) << "the box went";
    EXPECT_EQ(box->spinner(), nullptr);
    EXPECT_EQ(spinner->parent(), nullptr);
    EXPECT_EQ(spinner->numberOfRunningActions(), 0u) << "nothing turns behind the page";

    box->displayActivity("Authenticating...");
    ASSERT_NE(box->spinner(), nullptr) << "the next activity turns a spinner of its own";
    EXPECT_EQ(box->spinner()->numberOfRunningActions(), 1u);
}

// The Twitter share's longest messages would break onto a line the box cuts ("Authenticatin"): they are
// drawn smaller, whole on one line inside the box; short ones keep their size.
TEST_F(SHRActivityIndicatorTest, LongMessagesShrinkToTheBoxAndShortOnesKeepTheirSize) {
    SHRActivityIndicator* box = SHRActivityIndicator::currentIndicator();
    const float room = SHRActivityIndicator::kSide - 24;
    // The short message comes last, after two that were shrunk, so it also shows that the smaller
    // size does not carry over to the next text.
    for (const char* text : {"Authenticating...", "Shortening URL...", "Sharing..."}) {
        box->displayActivity(text);
        VLLabelTTF* label = box->subMessageLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->string(), text);
        // A second label is made with the same font and size and no box to fit, so its width is
        // that of the text on one line.
        VLLabelTTF* oneLine = VLLabelTTF::labelWithString(text, label->fontName(), label->fontSize());
        ASSERT_NE(oneLine, nullptr);
        EXPECT_LE(oneLine->contentSize().width, room) << text;
        if (std::string(text) == "Sharing...")
            EXPECT_EQ(label->fontSize(), SHRActivityIndicator::kSubFontSize);
        else
            EXPECT_LT(label->fontSize(), SHRActivityIndicator::kSubFontSize) << text;
    }
}

} // namespace

/*
 * Sends touches and clock steps to a touch button and checks its value, its active flag and how
 * often its touch and release actions ran. The fixture puts the button on the running scene with
 * both actions bound to a counter, so a test touches, steps the director where time matters, then
 * reads button and counter. A press leaves state behind, so its lift has to come before the next
 * situation is tried. The second half hands a button to a skinned base, sets the button's flags
 * directly and checks which sprites the base shows and what size it takes.
 */
#include "ui/controls/TouchButton.h"

#include "engine/nodes/VLSprite.h"
#include "ui/controls/TouchButtonSkinnedBase.h"
#include "ui/widgets/UiTest.h"

namespace {

// Counts a button's actions.
class Counter : public Ref {
public:
    void touched() { ++touches; }
    void released() { ++releases; }
    int touches = 0;
    int releases = 0;
};

// Names the two independent flags as one choice: Plain sets neither, Both sets holdable and
// toggleable together.
enum class Kind { Plain, Holdable, Toggleable, Both };

class TouchButtonTest : public UiTest {
protected:
    // The button covers x 220 to 260 and y 140 to 180, so the first point is its centre and the
    // second lies 40 to the right of its edge.
    static constexpr CGPoint kInside{240, 160}, kOutside{300, 160};

    // A 40 x 40 button centred on the screen's middle, on the running scene.
    TouchButton* make(Kind kind) {
        auto* button = newAutoreleased<TouchButton>();
        EXPECT_TRUE(button->initWithRect({{-20, -20}, {40, 40}}));
        button->setIsHoldable(kind == Kind::Holdable || kind == Kind::Both);
        button->setIsToggleable(kind == Kind::Toggleable || kind == Kind::Both);
        // Both actions are bound to the counter held at this moment. A test that wants fresh
        // counts has to replace the counter before it calls this.
        button->setOnTouchFunction(VLCallFuncQV::actionWithTarget(counter.get(), &Counter::touched));
        button->setOnReleaseFunction(VLCallFuncQV::actionWithTarget(counter.get(), &Counter::released));
        button->setPosition({240, 160});
        root->addChild(button);
        return button;
    }

    RefPtr<Counter> counter = RefPtr<Counter>::make();
};

// What each kind of button shows after each step of a touch: value, active, touch and release actions run.
TEST_F(TouchButtonTest, EachKindFollowsItsStateTable) {
    // The counts are running totals since the case began, not per step: a toggleable button
    // pressed and lifted twice ends at 2 touches and 2 releases.
    struct State {
        bool value, active;
        int touches, releases;
    };
    enum class Step { Press, DragOut, Lift, Tick, Disable };
    struct Case {
        const char* name;
        Kind kind;
        // Makes the button skip its release action even though one is set, so the releases column
        // stays 0 in such a case.
        bool noReleaseAction;
        std::vector<std::pair<Step, State>> steps;
    };
    const Case cases[] = {
        {"plain press and lift: held until the tick, no release action",
         Kind::Plain,
         false,
         {{Step::Press, {true, true, 1, 0}},
          {Step::Lift, {true, true, 1, 0}},
          {Step::Tick, {false, false, 1, 0}},
          {Step::Press, {true, true, 2, 0}}}},
        {"plain ignores a drag",
         Kind::Plain,
         false,
         {{Step::Press, {true, true, 1, 0}}, {Step::DragOut, {true, true, 1, 0}}}},
        {"holdable press and lift",
         Kind::Holdable,
         false,
         {{Step::Press, {true, true, 1, 0}},
          {Step::Lift, {false, false, 1, 1}},
          {Step::Press, {true, true, 2, 1}}}},
        {"holdable dragged out releases at once; the lift then does nothing",
         Kind::Holdable,
         false,
         {{Step::Press, {true, true, 1, 0}},
          {Step::DragOut, {false, false, 1, 1}},
          {Step::Lift, {false, false, 1, 1}}}},
        {"toggleable flips on each press and keeps its value on the lift",
         Kind::Toggleable,
         false,
         {{Step::Press, {true, true, 1, 0}},
          {Step::Lift, {true, false, 1, 1}},
          {Step::Press, {false, true, 2, 1}},
          {Step::Lift, {false, false, 2, 2}}}},
        {"both: the press sets, then flips, the value",
         Kind::Both,
         false,
         {{Step::Press, {false, true, 1, 0}}, {Step::Lift, {false, false, 1, 1}}}},
        // Without a release action the lift still ends the hold, or the button could never press again.
        {"holdable without release action",
         Kind::Holdable,
         true,
         {{Step::Press, {true, true, 1, 0}},
          {Step::Lift, {false, false, 1, 0}},
          {Step::Press, {true, true, 2, 0}}}},
        {"holdable disabled while held: the lift ends the hold without the release action",
         Kind::Holdable,
         false,
         {{Step::Press, {true, true, 1, 0}},
          {Step::Disable, {true, true, 1, 0}},
          {Step::Lift, {false, false, 1, 0}}}},
        {"toggleable without release action",
         Kind::Toggleable,
         true,
         {{Step::Press, {true, true, 1, 0}},
          {Step::Lift, {true, false, 1, 0}},
          {Step::Press, {false, true, 2, 0}}}},
    };
    for (const Case& c : cases) {
        // A new counter comes before the new button, because the button's actions take the counter
        // as their target when it is made.
        counter = RefPtr<Counter>::make();
        TouchButton* button = make(c.kind);
        button->setHasNoReleaseAction(c.noReleaseAction);
        int index = 0;
        for (const auto& [step, expected] : c.steps) {
            switch (step) {
            case Step::Press:
                touch(VLTouchType::Began, kInside);
                break;
            case Step::DragOut:
                touch(VLTouchType::Moved, kOutside);
                break;
            case Step::Lift:
                // The lift lands outside the button even in cases without a drag, so the holdable
                // row's release count of 1 also shows that the lift need not be over the button.
                touch(VLTouchType::Ended, kOutside);
                break;
            case Step::Disable:
                button->setEnabled(false);
                break;
            // Both frames last 1/60 s, twice the 1/120 s limit. The first would not end the press
            // by itself, as the clock starts in it.
            case Step::Tick: // a frame to start the limiter's clock, and one that ends it
                director()->stepFrame(1.0f / 60);
                director()->stepFrame(1.0f / 60);
                break;
            }
            const std::string where = std::string(c.name) + ", step " + std::to_string(index++);
            EXPECT_EQ(button->value(), expected.value) << where;
            EXPECT_EQ(button->active(), expected.active) << where;
            EXPECT_EQ(counter->touches, expected.touches) << where;
            EXPECT_EQ(counter->releases, expected.releases) << where;
        }
        // Several cases end with the finger still down. This lift and the removal keep the old
        // button, which sits at the same spot as the next one, from taking part in the next case.
        touch(VLTouchType::Ended, kInside);
        button->removeFromParent();
    }
}

// Tries four presses that must be refused: outside the button, by a second finger, on a disabled
// button and under a hidden parent. Just one press is accepted, so the touch count stays at 1 to
// the end.
TEST_F(TouchButtonTest, TouchesItDoesNotOwnAreNotClaimed) {
    TouchButton* button = make(Kind::Holdable);
    touch(VLTouchType::Began, kOutside);
    EXPECT_FALSE(button->active());
    touch(VLTouchType::Ended, kOutside);

    // The last argument tells the fingers apart. Finger 1 owns the button from here, so finger 2's
    // press adds no touch and its lift leaves the button active.
    touch(VLTouchType::Began, kInside, 1);
    touch(VLTouchType::Began, kInside, 2); // a second finger
    touch(VLTouchType::Ended, kInside, 2);
    EXPECT_TRUE(button->active()) << "the second finger's lift is not the first's";
    EXPECT_EQ(counter->touches, 1);
    // Ends the first finger's hold. Without it the button would still be active and the checks
    // below would fail for the wrong reason.
    touch(VLTouchType::Ended, kInside, 1);

    button->setEnabled(false);
    touch(VLTouchType::Began, kInside);
    EXPECT_FALSE(button->active());
    touch(VLTouchType::Ended, kInside);
    button->setEnabled(true);
    // Hides the parent and not the button, which is enabled again first, so the refusal can come
    // only from an ancestor's visibility.
    root->setVisible(false);
    touch(VLTouchType::Began, kInside);
    EXPECT_FALSE(button->active()) << "a button on a hidden screen";
    touch(VLTouchType::Ended, kInside);
    EXPECT_EQ(counter->touches, 1);
}

// A plain press holds its value until the first scheduler tick that finds 1/120 s gone since the limiter's
// clock started (the tick after the press starts it).
TEST_F(TouchButtonTest, APlainPressLastsTheRateLimit) {
    // No lift is sent in this test, so it is the clock alone that ends the press.
    TouchButton* button = make(Kind::Plain);
    EXPECT_FLOAT_EQ(button->rateLimit(), 1.0f / 120);
    touch(VLTouchType::Began, kInside);
    // The first step starts the clock and the second brings it to 0.004 s, short of the limit of
    // about 0.0083 s. The 0.005 s step below brings it to 0.009 s, which is past it.
    for (float dt : {0.004f, 0.004f}) {
        director()->stepFrame(dt);
        EXPECT_TRUE(button->value());
    }
    director()->stepFrame(0.005f);
    EXPECT_FALSE(button->value());
    EXPECT_FALSE(button->active());
}

// The touch handler is there as soon as the button joins the running scene and is gone once the
// button is removed, with no frame stepped in between.
TEST_F(TouchButtonTest, ItTakesTouchesAtPriorityOneFromTheEndOfItsEntranceUntilItsExit) {
    TouchButton* button = make(Kind::Plain);
    VLTouchHandler* handler = director()->touchDispatcher()->findHandler(button);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->priority(), TouchButton::kTouchPriority);
    button->removeFromParent();
    EXPECT_EQ(director()->touchDispatcher()->findHandler(button), nullptr);
}

// ---- The skinned base

class TouchButtonSkinnedBaseTest : public TouchButtonTest {
protected:
    // Cuts a piece of the given size out of one shared image. The sprite's content size follows
    // that piece, which is what the size test compares.
    static VLSprite* sprite(CGSize size) {
        VLSprite* s = VLSprite::spriteWithFile("sliders.png");
        EXPECT_NE(s, nullptr);
        s->setTextureRect({{0, 0}, size});
        return s;
    }
};

TEST_F(TouchButtonSkinnedBaseTest, EachStateShowsItsSprite) {
    auto* base = newAutoreleased<TouchButtonSkinnedBase>();
    ASSERT_TRUE(base->init());
    root->addChild(base);
    VLSprite *normal = sprite({20, 20}), *activated = sprite({20, 20}), *disabled = sprite({20, 20}),
             *pressed = sprite({20, 20});
    base->setDefaultSprite(normal);
    base->setActivatedSprite(activated);
    base->setDisabledSprite(disabled);
    base->setPressSprite(pressed);
    auto* button = newAutoreleased<TouchButton>();
    ASSERT_TRUE(button->initWithRect({{-10, -10}, {20, 20}}));
    base->setButton(button);
    // The order is fixed by role: the sprites stack from default up to pressed, and the button
    // lies above them all.
    EXPECT_EQ(normal->zOrder(), 0);
    EXPECT_EQ(activated->zOrder(), 1);
    EXPECT_EQ(disabled->zOrder(), 2);
    EXPECT_EQ(pressed->zOrder(), 3);
    EXPECT_EQ(button->zOrder(), 4);

    struct Case {
        const char* name;
        // These three are set on the button; the four below are the visibility expected of each
        // sprite afterwards.
        bool status, active, value;
        bool normal, activated, disabled, pressed;
    };
    // The rows run in order on one button, so each also checks that the look before it has gone.
    // The disabled row still expects the activated sprite, although value is false: the disabled
    // sprite is shown over it at z 2 and does not replace it.
    const Case cases[] = {
        {"idle", true, false, false, true, false, false, false},
        {"pressed", true, true, false, false, false, false, true},
        {"activated", true, false, true, false, true, false, false},
        {"disabled", false, false, false, false, true, true, false},
        // Usable again: the disabled look goes.
        {"idle again", true, false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        button->setStatus(c.status);
        button->setActive(c.active);
        button->setValue(c.value);
        // Called by hand so that the base takes over the button's flags at once, without a frame
        // being stepped.
        base->watchSelf(0);
        EXPECT_EQ(normal->visible(), c.normal) << c.name;
        EXPECT_EQ(activated->visible(), c.activated) << c.name;
        EXPECT_EQ(disabled->visible(), c.disabled) << c.name;
        EXPECT_EQ(pressed->visible(), c.pressed) << c.name;
    }
}

TEST_F(TouchButtonSkinnedBaseTest, ASpriteSetsTheBasesSizeAndThePressedOneTheDefaultsToo) {
    auto* base = newAutoreleased<TouchButtonSkinnedBase>();
    ASSERT_TRUE(base->init());
    root->addChild(base);
    VLSprite* normal = sprite({20, 20});
    base->setDefaultSprite(normal);
    EXPECT_EQ(base->contentSize(), (CGSize{20, 20}));
    // The size differs from the default sprite's in both directions, so the checks can tell that
    // the base and the default sprite both took 30 x 12.
    base->setPressSprite(sprite({30, 12}));
    EXPECT_EQ(base->contentSize(), (CGSize{30, 12}));
    EXPECT_EQ(normal->contentSize(), (CGSize{30, 12}));
    // A replaced sprite leaves the base.
    VLSprite* second = sprite({8, 8});
    base->setDefaultSprite(second);
    EXPECT_EQ(normal->parent(), nullptr);
    EXPECT_EQ(second->parent(), base);
    // Setting null removes the current sprite and leaves none in its place.
    base->setDefaultSprite(nullptr);
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_EQ(base->defaultSprite(), nullptr);
}

} // namespace

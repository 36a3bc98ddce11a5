/*
 * Runs blink, fade and tint actions on one colour node and pins the exact visibility or byte each
 * progress value gives. Most tests call startWithTarget first, so that the action reads the node's
 * present state, then feed update with hand-picked progress; one goes through step to cover the
 * end of the duration. The byte arithmetic differs by action: fades and tints to a colour truncate
 * and clamp, while a tint by a delta wraps modulo 256. Reversal, copying and targets that have no
 * colour are covered as well.
 */
#include "engine/core/EngineTest.h"

#include "engine/actions/VLBlink.h"
#include "engine/actions/VLEaseBack.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLFadeTo.h"
#include "engine/actions/VLTintBy.h"
#include "engine/actions/VLTintTo.h"
#include "engine/core/scene/VLNodeRGBA.h"

namespace {

// The node is made anew for each test, so opacity, colour and visibility never carry over from one
// test to the next; within a test they do, which is why the case loops set the start value again.
class VLBlinkFadeTintTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        node = RefPtr<VLNodeRGBA>::make();
    }
    // The node is let go before the base fixture tears down, the reverse of the order in SetUp.
    void TearDown() override {
        node.reset();
        EngineTest::TearDown();
    }
    RefPtr<VLNodeRGBA> node;
};

TEST_F(VLBlinkFadeTintTest, BlinkHidesThenShowsEachSliceAndRestoresTheStartVisibility) {
    struct Case {
        float t;
        bool visible;
    };
    // Both start states are needed: a stop that simply showed the node would pass with true and
    // fail with false.
    for (bool startVisible : {true, false}) {
        node->setVisible(startVisible);
        auto blink = RefPtr<VLBlink>::make(1, 2);
        blink->startWithTarget(node.get());
        // Two blinks split the run into slices of 0.5, hidden for the first half and shown for the
        // second. The middle itself counts as hidden: 0.25 is hidden and 0.3 shown. In the second
        // slice 0.7 lies 0.2 in, so hidden, and 0.8 lies 0.3 in, so shown.
        for (const Case& c : {Case{0, false}, Case{0.25f, false}, Case{0.3f, true}, Case{0.49f, true},
                              Case{0.5f, false}, Case{0.7f, false}, Case{0.8f, true}, Case{0.99f, true}}) {
            blink->update(c.t);
            EXPECT_EQ(node->visible(), c.visible) << "t " << c.t;
        }
        blink->stop();
        EXPECT_EQ(node->visible(), startVisible);
    }
}

TEST_F(VLBlinkFadeTintTest, ABlinkDoesNothingOnceDoneAndZeroBlinksStayHidden) {
    auto blink = RefPtr<VLBlink>::make(1, 2);
    blink->startWithTarget(node.get());
    blink->step(0);
    blink->step(0.8f);
    EXPECT_TRUE(node->visible());
    // The steps add up to 1.3, past the duration of 1. Treated as a slice position, progress 1
    // would be the start of a new slice and would hide the node just as the action ends.
    blink->step(0.5f); // done: the update of 1 changes nothing
    EXPECT_TRUE(node->visible());

    // Zero blinks leave no slice length to divide by, so this case has to be handled apart: hidden
    // for the whole run, and only stop brings the node back.
    auto never = RefPtr<VLBlink>::make(1, 0);
    never->startWithTarget(node.get());
    for (float t : {0.0f, 0.5f, 0.99f}) {
        never->update(t);
        EXPECT_FALSE(node->visible()) << t;
    }
    never->stop();
    EXPECT_TRUE(node->visible());
    EXPECT_EQ(never->reverse()->times(), 0u);
}

TEST_F(VLBlinkFadeTintTest, FadesTruncateTowardZero) {
    struct Case {
        VLActionInterval* action;
        std::uint8_t startOpacity;
        float t;
        std::uint8_t expected;
    };
    // Half of 255 is 127.5, which must give 127 in both directions; rounding would give 128. The
    // last two rows start from the node's own opacity: 100 + (200 - 100) * 0.5 = 150 and 200 +
    // (100 - 200) * 0.25 = 175.
    for (const Case& c : {Case{VLFadeIn::actionWithDuration(1), 0, 0.5f, 127},
                          Case{VLFadeIn::actionWithDuration(1), 0, 1, 255},
                          Case{VLFadeOut::actionWithDuration(1), 255, 0.5f, 127},
                          Case{VLFadeOut::actionWithDuration(1), 255, 1, 0},
                          Case{VLFadeTo::actionWithDuration(1, 0), 255, 0.999f, 0},
                          Case{VLFadeTo::actionWithDuration(1, 0), 255, 1, 0},
                          Case{VLFadeTo::actionWithDuration(1, 200), 100, 0.5f, 150},
                          Case{VLFadeTo::actionWithDuration(1, 100), 200, 0.25f, 175}}) {
        node->setOpacity(c.startOpacity);
        c.action->startWithTarget(node.get());
        c.action->update(c.t);
        EXPECT_EQ(node->opacity(), c.expected) << typeid(*c.action).name() << " at " << c.t;
    }
    EXPECT_NE(dynamic_cast<VLFadeOut*>(VLFadeIn::actionWithDuration(2)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<VLFadeIn*>(VLFadeOut::actionWithDuration(2)->reverse()), nullptr);
    EXPECT_EQ(VLFadeIn::actionWithDuration(2)->reverse()->duration(), 2);
    // A fade to a value holds only its end, not the opacity it will start from, so there is no
    // opposite to build and callers must expect null.
    EXPECT_EQ(VLFadeTo::actionWithDuration(1, 0)->reverse(), nullptr);
}

TEST_F(VLBlinkFadeTintTest, OvershootingEasesEndFadesAndTintsAtTheNearestByte) {
    // A back ease hands out progress below 0 and above 1.
    auto fadeIn = RefPtr<VLEaseBackOut>::make(VLFadeIn::actionWithDuration(1));
    fadeIn->startWithTarget(node.get());
    // Progress above 1 asks for more than 255. At 1.04, for instance, the product is 265, which
    // would wrap to 9 in a byte and flash the node nearly transparent; the clamp holds it at 255.
    fadeIn->update(0.8f);
    EXPECT_EQ(node->opacity(), 255);
    auto fadeOut = RefPtr<VLEaseBackOut>::make(VLFadeOut::actionWithDuration(1));
    fadeOut->startWithTarget(node.get());
    fadeOut->update(0.8f);
    EXPECT_EQ(node->opacity(), 0);
    node->setColor({0, 0, 0});
    auto tint = RefPtr<VLEaseBackIn>::make(VLTintTo::actionWithDuration(1, 255, 255, 255));
    tint->startWithTarget(node.get());
    // Early in this ease the progress is negative, so black would be asked to go below 0; without
    // the clamp the channels would wrap to near white.
    tint->update(0.2f);
    EXPECT_EQ(node->color(), (vlColor3B{0, 0, 0}));
}

TEST_F(VLBlinkFadeTintTest, TintToRunsEachChannelFromItsStart) {
    // One channel falls, one rises and one stays, so a mixed-up channel shows. At half way 0 to
    // 255 gives 127.5, cut to 127.
    node->setColor({200, 0, 100});
    auto tint = RefPtr<VLTintTo>::make(1, 0, 255, 100);
    tint->startWithTarget(node.get());
    tint->update(0.5f);
    EXPECT_EQ(node->color(), (vlColor3B{100, 127, 100}));
    tint->update(1);
    EXPECT_EQ(node->color(), (vlColor3B{0, 255, 100}));
    EXPECT_EQ(tint->reverse(), nullptr);
}

TEST_F(VLBlinkFadeTintTest, TintByWrapsEachChannelToEightBits) {
    struct Case {
        std::uint8_t from;
        std::int16_t delta;
        float t;
        std::uint8_t expected;
    };
    // Sums outside a byte wrap: 200 + 100 = 300 gives 44, 0 - 1 gives 255, and 255 + 180 = 435
    // gives 179. The delta is scaled by progress before it is added, so 200 + 50 = 250 at half way
    // does not wrap.
    for (const Case& c : {Case{200, 100, 1, 44}, Case{0, -1, 1, 255}, Case{10, -20, 0.5f, 0},
                          Case{200, 100, 0.5f, 250}, Case{255, 180, 1, 179}, Case{100, -50, 0.3f, 85}}) {
        node->setColor({c.from, c.from, c.from});
        // Green gets a delta of 0 to show that channels are independent. Negation promotes to int,
        // hence the cast back to 16 bits.
        auto tint = RefPtr<VLTintBy>::make(1, c.delta, 0, static_cast<std::int16_t>(-c.delta));
        tint->startWithTarget(node.get());
        tint->update(c.t);
        EXPECT_EQ(node->color().r, c.expected) << int(c.from) << " + " << c.delta << " at " << c.t;
        EXPECT_EQ(node->color().g, c.from);
    }
    VLTintBy* reverse = VLTintBy::actionWithDuration(2, 50, -20, 0)->reverse();
    EXPECT_EQ(reverse->deltaR(), -50);
    EXPECT_EQ(reverse->deltaG(), 20);
    EXPECT_EQ(reverse->deltaB(), 0);
    EXPECT_EQ(reverse->duration(), 2);
}

TEST_F(VLBlinkFadeTintTest, TargetsWithoutColourAreLeftAlone) {
    // A colourless parent over a coloured child: the actions reach neither the parent's other state nor,
    // through it, the child.
    auto plain = RefPtr<VLNode>::make();
    plain->setPosition({3, 4});
    plain->addChild(node.get());
    node->setOpacity(200);
    node->setColor({10, 20, 30});
    // The casts give the list a single element type, without which the loop could not deduce it.
    for (VLActionInterval* action :
         {static_cast<VLActionInterval*>(VLFadeIn::actionWithDuration(1)),
          static_cast<VLActionInterval*>(VLFadeOut::actionWithDuration(1)),
          static_cast<VLActionInterval*>(VLFadeTo::actionWithDuration(1, 9)),
          static_cast<VLActionInterval*>(VLTintTo::actionWithDuration(1, 1, 2, 3)),
          static_cast<VLActionInterval*>(VLTintBy::actionWithDuration(1, 1, 2, 3))}) {
        action->startWithTarget(plain.get());
        for (float t : {0.0f, 0.5f, 1.0f})
            action->update(t);
        action->stop();
        EXPECT_EQ(node->opacity(), 200);
        EXPECT_EQ(node->color(), (vlColor3B{10, 20, 30}));
        // The displayed opacity is checked apart from the node's own, since a parent could alter
        // what is shown while the stored 200 stays.
        EXPECT_EQ(node->displayedOpacity(), 200);
        EXPECT_EQ(plain->position(), (CGPoint{3, 4}));
        EXPECT_TRUE(plain->visible());
    }
    // The child belongs to the fixture and outlives this local parent, so it is detached while the
    // parent still exists.
    plain->removeAllChildrenWithCleanup(true);
}

TEST_F(VLBlinkFadeTintTest, CopiesCarryTheirValues) {
    RefPtr<VLAction> blink = VLBlink::actionWithDuration(2, 5)->copy();
    EXPECT_EQ(static_cast<VLBlink*>(blink.get())->times(), 5u);
    RefPtr<VLAction> fade = VLFadeTo::actionWithDuration(2, 33)->copy();
    EXPECT_EQ(static_cast<VLFadeTo*>(fade.get())->toOpacity(), 33);
    RefPtr<VLAction> tintTo = VLTintTo::actionWithDuration(2, 1, 2, 3)->copy();
    EXPECT_EQ(static_cast<VLTintTo*>(tintTo.get())->to(), (vlColor3B{1, 2, 3}));
    RefPtr<VLAction> tintBy = VLTintBy::actionWithDuration(2, -1, 2, -3)->copy();
    EXPECT_EQ(static_cast<VLTintBy*>(tintBy.get())->deltaB(), -3);
    EXPECT_EQ(static_cast<VLActionInterval*>(tintBy.get())->duration(), 2);
}

} // namespace

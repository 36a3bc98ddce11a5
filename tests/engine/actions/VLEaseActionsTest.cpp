/*
 * Checks the eases, which wrap an interval action and bend the progress before passing it on.
 * Table-driven tests build each ease through a small factory: one compares the progress reaching a
 * recording probe with the value of the curve, another checks the type of the reverse and that the
 * wrapped move is reversed too. The remaining tests cover what the tables leave out: a missing
 * rate, a zero elastic period, the polynomial order, and how starting, stopping and copying an
 * ease affect its inner action.
 */
#include "engine/core/ActionProbe.h"
#include "engine/core/EngineTest.h"

#include "engine/actions/VLEaseBack.h"
#include "engine/actions/VLEaseBounce.h"
#include "engine/actions/VLEaseElastic.h"
#include "engine/actions/VLEaseExponential.h"
#include "engine/actions/VLEasePolynomial.h"
#include "engine/actions/VLEaseRateAction.h"
#include "engine/actions/VLEaseSine.h"
#include "engine/actions/VLMoveBy.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <typeinfo>

namespace {

using VLEaseActionsTest = EngineTest;
using MakeEase = std::function<VLActionEase*(VLActionInterval*)>;

constexpr float pi = std::numbers::pi_v<float>;

// The progress the ease hands its inner action for progress t.
float passed(const MakeEase& make, float t) {
    auto* probe = newAutoreleased<ActionProbe>(1.0f);
    VLActionEase* ease = make(probe);
    // The ease is updated without being started, since the curve alone is wanted and needs no
    // target. The read below relies on this call having reached the probe; with no recorded
    // update, back() would have no element to return.
    ease->update(t);
    return probe->updates.back();
}

TEST_F(VLEaseActionsTest, EachCurveAtChosenProgress) {
    struct Case {
        const char* name;
        MakeEase make;
        float t;
        float expected;
    };
    // The scale for a cubic in-out curve. Its cube is 8 * 0.5 = 4, so at 0.75 the expected value
    // is 4 * (-0.25)^3 + 1 = 0.9375.
    const float k3 = 2 * std::pow(0.5f, 1.0f / 3);
    // The expected values follow from the curves. A rate of 2 gives 0.5^2 = 0.25 going in and
    // 0.25^(1/2) = 0.5 going out. The in-out forms squeeze one curve into each half, so rate 2 at
    // 0.25 gives 0.5 * 0.5^2 = 0.125. Exponential in is 2^(10 * (0.5 - 1)) = 1/32, but its ends
    // are expected to be exactly 0 and 1. The default polynomial order is 6, hence 0.5^6 = 1/64.
    // Back in dips below 0 and back out rises above 1, so inner actions must cope with progress
    // outside 0 to 1.
    const Case cases[] = {
        {"in 2", [](auto* a) { return VLEaseIn::actionWithAction(a, 2); }, 0.5f, 0.25f},
        {"in 3", [](auto* a) { return VLEaseIn::actionWithAction(a, 3); }, 0.5f, 0.125f},
        {"out 2", [](auto* a) { return VLEaseOut::actionWithAction(a, 2); }, 0.25f, 0.5f},
        {"in-out 2 early", [](auto* a) { return VLEaseInOut::actionWithAction(a, 2); }, 0.25f, 0.125f},
        {"in-out 2 late", [](auto* a) { return VLEaseInOut::actionWithAction(a, 2); }, 0.75f, 0.875f},
        {"exp in 0", [](auto* a) { return VLEaseExponentialIn::actionWithAction(a); }, 0, 0},
        {"exp in 1", [](auto* a) { return VLEaseExponentialIn::actionWithAction(a); }, 1, 1},
        {"exp in 0.5", [](auto* a) { return VLEaseExponentialIn::actionWithAction(a); }, 0.5f, 1.0f / 32},
        {"exp out 0", [](auto* a) { return VLEaseExponentialOut::actionWithAction(a); }, 0, 0},
        {"exp out 1", [](auto* a) { return VLEaseExponentialOut::actionWithAction(a); }, 1, 1},
        {"exp in-out 0.25", [](auto* a) { return VLEaseExponentialInOut::actionWithAction(a); }, 0.25f,
         0.5f / 32},
        {"exp in-out 0.75", [](auto* a) { return VLEaseExponentialInOut::actionWithAction(a); }, 0.75f,
         1 - 0.5f / 32},
        {"sine in", [](auto* a) { return VLEaseSineIn::actionWithAction(a); }, 0.5f, 1 - std::cos(pi / 4)},
        {"sine out", [](auto* a) { return VLEaseSineOut::actionWithAction(a); }, 0.5f, std::sin(pi / 4)},
        {"sine in-out", [](auto* a) { return VLEaseSineInOut::actionWithAction(a); }, 0.25f,
         -0.5f * (std::cos(pi / 4) - 1)},
        {"elastic out 0.3", [](auto* a) { return VLEaseElasticOut::actionWithAction(a, 0.3f); }, 0.5f,
         std::exp2(-5.0f) * std::sin((0.5f - 0.075f) * 2 * pi / 0.3f) + 1},
        {"elastic in 0.3", [](auto* a) { return VLEaseElasticIn::actionWithAction(a); }, 0.5f,
         -std::exp2(-5.0f) * std::sin((-0.5f - 0.075f) * 2 * pi / 0.3f)},
        {"elastic in 0", [](auto* a) { return VLEaseElasticIn::actionWithAction(a); }, 0, 0},
        {"elastic in-out end", [](auto* a) { return VLEaseElasticInOut::actionWithAction(a); }, 1, 1},
        {"bounce out 0.5", [](auto* a) { return VLEaseBounceOut::actionWithAction(a); }, 0.5f, 0.765625f},
        {"bounce out 1", [](auto* a) { return VLEaseBounceOut::actionWithAction(a); }, 1, 1},
        {"bounce out 0.2", [](auto* a) { return VLEaseBounceOut::actionWithAction(a); }, 0.2f,
         7.5625f * 0.04f},
        {"bounce in 0.5", [](auto* a) { return VLEaseBounceIn::actionWithAction(a); }, 0.5f, 1 - 0.765625f},
        {"bounce in-out 0.75", [](auto* a) { return VLEaseBounceInOut::actionWithAction(a); }, 0.75f,
         0.765625f * 0.5f + 0.5f},
        {"back in 0.5", [](auto* a) { return VLEaseBackIn::actionWithAction(a); }, 0.5f, -0.0876975f},
        {"back out 0.5", [](auto* a) { return VLEaseBackOut::actionWithAction(a); }, 0.5f, 1.0876975f},
        {"back in-out 0.5", [](auto* a) { return VLEaseBackInOut::actionWithAction(a); }, 0.5f, 0.5f},
        {"poly in", [](auto* a) { return VLEasePolynomialIn::actionWithAction(a); }, 0.5f, 1.0f / 64},
        {"poly out", [](auto* a) { return VLEasePolynomialOut::actionWithAction(a); }, 0.5f, 1 - 1.0f / 64},
        {"poly in-out mid", [](auto* a) { return VLEasePolynomialInOut::actionWithAction(a); }, 0.5f, 0.5f},
        {"poly in-out 3",
         [](auto* a) {
             auto* ease = VLEasePolynomialInOut::actionWithAction(a);
             // The factory takes no order, so it is set afterwards and before the first update;
             // otherwise the curve would use the default of 6.
             ease->setPolynomialOrder(3);
             return ease;
         },
         0.75f, std::pow(k3 * -0.25f, 3.0f) + 1},
        {"poly out 3",
         [](auto* a) {
             auto* ease = VLEasePolynomialOut::actionWithAction(a);
             ease->setPolynomialOrder(3);
             return ease;
         },
         0.5f, 1 - 0.125f},
    };
    // The comparison allows a small tolerance because both sides go through float powers, sines
    // and cosines that round differently.
    for (const Case& c : cases)
        EXPECT_NEAR(passed(c.make, c.t), c.expected, 2e-6) << c.name;
}

TEST_F(VLEaseActionsTest, AnEaseInMadeWithoutARateJumpsToItsEnd) {
    auto* probe = newAutoreleased<ActionProbe>(1.0f);
    VLEaseIn* ease = VLEaseIn::actionWithAction(probe);
    EXPECT_EQ(ease->rate(), 0);
    // With rate 0 the curve is t to the power 0, which is 1 even for t = 0, so the inner action
    // gets its final progress on the very first update.
    ease->update(0);
    EXPECT_EQ(probe->updates, (std::vector<float>{1}));
}

// The rate-based eases reverse into their own class, while the in and out forms of the other
// curves swap classes. In-out forms and the plain ease keep theirs.
TEST_F(VLEaseActionsTest, ReversesSwapOrKeepTheirCurveOverTheInnerReverse) {
    struct Case {
        const char* name;
        MakeEase make;
        // A reference works here because type_info cannot be copied and the object typeid refers
        // to lives until the program ends.
        const std::type_info& reverseType;
    };
    const Case cases[] = {
        {"plain", [](auto* a) { return VLActionEase::actionWithAction(a); }, typeid(VLActionEase)},
        {"in", [](auto* a) { return VLEaseIn::actionWithAction(a, 2); }, typeid(VLEaseIn)},
        {"out", [](auto* a) { return VLEaseOut::actionWithAction(a, 2); }, typeid(VLEaseOut)},
        {"in-out", [](auto* a) { return VLEaseInOut::actionWithAction(a, 2); }, typeid(VLEaseInOut)},
        {"exp in", [](auto* a) { return VLEaseExponentialIn::actionWithAction(a); },
         typeid(VLEaseExponentialOut)},
        {"exp out", [](auto* a) { return VLEaseExponentialOut::actionWithAction(a); },
         typeid(VLEaseExponentialIn)},
        {"exp in-out", [](auto* a) { return VLEaseExponentialInOut::actionWithAction(a); },
         typeid(VLEaseExponentialInOut)},
        {"sine in", [](auto* a) { return VLEaseSineIn::actionWithAction(a); }, typeid(VLEaseSineOut)},
        {"sine out", [](auto* a) { return VLEaseSineOut::actionWithAction(a); }, typeid(VLEaseSineIn)},
        {"sine in-out", [](auto* a) { return VLEaseSineInOut::actionWithAction(a); },
         typeid(VLEaseSineInOut)},
        {"elastic in", [](auto* a) { return VLEaseElasticIn::actionWithAction(a, 0.7f); },
         typeid(VLEaseElasticOut)},
        {"elastic out", [](auto* a) { return VLEaseElasticOut::actionWithAction(a, 0.7f); },
         typeid(VLEaseElasticIn)},
        {"elastic in-out", [](auto* a) { return VLEaseElasticInOut::actionWithAction(a, 0.7f); },
         typeid(VLEaseElasticInOut)},
        {"bounce in", [](auto* a) { return VLEaseBounceIn::actionWithAction(a); }, typeid(VLEaseBounceOut)},
        {"bounce out", [](auto* a) { return VLEaseBounceOut::actionWithAction(a); }, typeid(VLEaseBounceIn)},
        {"bounce in-out", [](auto* a) { return VLEaseBounceInOut::actionWithAction(a); },
         typeid(VLEaseBounceInOut)},
        {"back in", [](auto* a) { return VLEaseBackIn::actionWithAction(a); }, typeid(VLEaseBackOut)},
        {"back out", [](auto* a) { return VLEaseBackOut::actionWithAction(a); }, typeid(VLEaseBackIn)},
        {"back in-out", [](auto* a) { return VLEaseBackInOut::actionWithAction(a); },
         typeid(VLEaseBackInOut)},
        {"poly in", [](auto* a) { return VLEasePolynomialIn::actionWithAction(a); },
         typeid(VLEasePolynomialOut)},
        {"poly out", [](auto* a) { return VLEasePolynomialOut::actionWithAction(a); },
         typeid(VLEasePolynomialIn)},
        {"poly in-out", [](auto* a) { return VLEasePolynomialInOut::actionWithAction(a); },
         typeid(VLEasePolynomialInOut)},
    };
    for (const Case& c : cases) {
        // A move is used because it has a reverse and exposes its delta, so the test can see that
        // the inner action was turned round and not just wrapped again. The duration must survive
        // as well.
        VLActionEase* ease = c.make(VLMoveBy::actionWithDuration(2, {10, 0}));
        VLActionEase* reverse = ease->reverse();
        ASSERT_NE(reverse, nullptr) << c.name;
        EXPECT_EQ(typeid(*reverse), c.reverseType) << c.name;
        EXPECT_EQ(reverse->duration(), 2) << c.name;
        auto* innerReverse = dynamic_cast<VLMoveBy*>(reverse->inner());
        ASSERT_NE(innerReverse, nullptr) << c.name;
        EXPECT_EQ(innerReverse->positionDelta(), (CGPoint{-10, 0})) << c.name;
        // No reverse inside, none outside.
        EXPECT_EQ(c.make(newAutoreleased<ActionProbe>(1.0f))->reverse(), nullptr) << c.name;
    }
    auto* in = VLEaseIn::actionWithAction(VLMoveBy::actionWithDuration(1, {}), 2);
    // The in form reverses by inverting its rate, so 2 becomes 1 / 2 = 0.5; the in-out form below
    // is symmetric and keeps 2.
    EXPECT_EQ(static_cast<VLEaseIn*>(in->reverse())->rate(), 0.5f);
    auto* inOut = VLEaseInOut::actionWithAction(VLMoveBy::actionWithDuration(1, {}), 2);
    EXPECT_EQ(static_cast<VLEaseInOut*>(inOut->reverse())->rate(), 2);
    auto* elastic = VLEaseElasticIn::actionWithAction(VLMoveBy::actionWithDuration(1, {}), 0.7f);
    EXPECT_EQ(static_cast<VLEaseElastic*>(elastic->reverse())->period(), 0.7f);
    // The elastic base class has no opposite curve, so its reverse is null even though the move
    // inside could be reversed.
    EXPECT_EQ(VLEaseElastic::actionWithAction(VLMoveBy::actionWithDuration(1, {}))->reverse(), nullptr);
}

TEST_F(VLEaseActionsTest, ElasticInOutReplacesAZeroPeriodAndKeepsIt) {
    // A period of 0 cannot be used as a divisor. The ease puts 0.45 in its place and stores it, so
    // period() reports the replacement after an update. The out form made without a period has 0.3
    // from the start.
    auto* ease = VLEaseElasticInOut::actionWithAction(newAutoreleased<ActionProbe>(1.0f), 0);
    ease->update(0.25f);
    EXPECT_EQ(ease->period(), 0.45f);
    EXPECT_EQ(VLEaseElasticOut::actionWithAction(newAutoreleased<ActionProbe>(1.0f))->period(), 0.3f);
}

// An odd order such as 3 has an inflection and an even one such as 6 has none, which changes how
// the second half of the in-out curve must be formed.
TEST_F(VLEaseActionsTest, PolynomialOrderSetsItsShapeAndTravelsWithCopiesAndReverses) {
    auto* ease = VLEasePolynomialIn::actionWithAction(VLMoveBy::actionWithDuration(1, {}));
    EXPECT_EQ(ease->polynomialOrder(), 6u);
    EXPECT_FALSE(ease->hasInflection());
    // This is 2 * 0.5^(1/6), the scale that lets the two halves of the in-out curve meet at 0.5.
    // It depends on the order, so it has to change together with it.
    EXPECT_FLOAT_EQ(ease->intersetValue(), 1.7817974f);
    EXPECT_EQ(static_cast<VLEasePolynomial*>(ease->reverse())->polynomialOrder(), 6u);
    ease->setPolynomialOrder(3);
    EXPECT_TRUE(ease->hasInflection());
    // A reverse is a new object built from the current state, so one made after the change has
    // order 3. The cast is unchecked and relies on the reverse being a polynomial ease.
    EXPECT_EQ(static_cast<VLEasePolynomial*>(ease->reverse())->polynomialOrder(), 3u);
    RefPtr<VLAction> copy = ease->copy();
    EXPECT_EQ(static_cast<VLEasePolynomial*>(copy.get())->polynomialOrder(), 3u);
    auto* inOut = VLEasePolynomialInOut::actionWithAction(VLMoveBy::actionWithDuration(1, {}));
    inOut->setPolynomialOrder(5);
    EXPECT_EQ(static_cast<VLEasePolynomial*>(inOut->reverse())->polynomialOrder(), 5u);
}

TEST_F(VLEaseActionsTest, AnEaseStartsStopsAndCopiesItsInnerAction) {
    auto node = RefPtr<VLNode>::make();
    auto* probe = newAutoreleased<ActionProbe>(2.0f);
    auto ease = RefPtr<VLEaseIn>::make(probe, 2.0f);
    EXPECT_EQ(ease->duration(), 2);
    ease->startWithTarget(node.get());
    EXPECT_EQ(probe->target(), node.get());
    ease->step(0);
    // One second of a 2 second ease is progress 0.5, and rate 2 turns that into 0.25. The ease
    // does the timing; the probe just receives the bent value.
    ease->step(1);
    EXPECT_EQ(probe->updates, (std::vector<float>{0, 0.25f}));
    ease->stop();
    EXPECT_EQ(probe->stops, 1);
    RefPtr<VLAction> copy = ease->copy();
    auto* easeCopy = dynamic_cast<VLEaseIn*>(copy.get());
    ASSERT_NE(easeCopy, nullptr);
    EXPECT_EQ(easeCopy->rate(), 2);
    // The copy must own a separate inner action, or running the copy would disturb the target and
    // state of the original.
    EXPECT_NE(easeCopy->inner(), probe);
    // Without an inner action there is nothing to ease, so the factory returns null and callers
    // have to check for it.
    EXPECT_EQ(VLEaseSineIn::actionWithAction(nullptr), nullptr);
}

} // namespace

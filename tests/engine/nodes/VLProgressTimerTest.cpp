/*
 * Checks the vertices that a progress timer builds for radial and bar progress, and the actions
 * that drive its percentage. setPercentage() is what builds the vertices, and it skips the work
 * when the value is unchanged, so the order of the setters matters in these tests. Positions are
 * read back as fractions of the sprite, with (0, 0) at the bottom left. The remaining tests read
 * pixels after a visit, and run progress and tween actions by calling update() with a chosen time.
 */
#include "engine/nodes/VLProgressTimer.h"

#include "SpriteTestSupport.h"
#include "engine/nodes/VLActionTween.h"
#include "engine/nodes/VLProgressTo.h"
#include "engine/nodes/VLSprite.h"

#include <utility>
#include <vector>

namespace {

// Timers over a 16 x 16 sprite, so that a vertex position divided by 16 is its alpha point.
class VLProgressTimerTest : public SpriteTest {
protected:
    VLProgressTimer* timer() {
        VLTexture2D* texture =
            VLTextureCache::sharedTextureCache()->addImage(writeQuadrants("quadrants.png", 16, 16));
        return VLProgressTimer::progressWithSprite(VLSprite::spriteWithTexture(texture));
    }
    static std::vector<std::pair<float, float>> alphaPoints(const VLProgressTimer* t) {
        std::vector<std::pair<float, float>> points;
        for (int i = 0; i < t->vertexDataCount(); ++i)
            points.emplace_back(t->vertexData()[i].vertices.x / 16, t->vertexData()[i].vertices.y / 16);
        return points;
    }
    using Points = std::vector<std::pair<float, float>>;
    // The size check leaves this helper early on a mismatch, which keeps the loop from reading
    // past the end of the shorter list.
    static void expectPoints(const VLProgressTimer* t, const Points& expected) {
        const Points actual = alphaPoints(t);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i].first, expected[i].first, 1e-5) << "vertex " << i;
            EXPECT_NEAR(actual[i].second, expected[i].second, 1e-5) << "vertex " << i;
        }
    }
};

TEST_F(VLProgressTimerTest, RadialSweepBuildsAFanUpToTheHitPoint) {
    VLProgressTimer* t = timer();
    EXPECT_EQ(t->vertexDataCount(), 0) << "nothing built before the first percentage";
    t->setPercentage(25);
    // The fan starts at the midpoint and the middle of the top edge, then takes each corner it has
    // passed and ends at the hit point. A quarter turn clockwise passes one corner and ends in the
    // middle of the right edge.
    expectPoints(t, Points{{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0.5f}});

    struct Case {
        float percent;
        int count;
    };
    // Three vertices are fixed, and each corner passed adds one. The corners of a square lie at
    // 12.5, 37.5, 62.5 and 87.5 percent, so 80 percent passes three and gives six vertices.
    for (const Case& c : {Case{0, 3}, Case{10, 3}, Case{50, 5}, Case{80, 6}, Case{100, 7}}) {
        t->setPercentage(c.percent);
        EXPECT_EQ(t->vertexDataCount(), c.count) << c.percent << " %";
    }
    t->setPercentage(0);
    // The hit point falls on the start of the sweep, so the one triangle has no area.
    expectPoints(t, Points{{0.5f, 0.5f}, {0.5f, 1}, {0.5f, 1}});

    t->setReverseDirection(true);
    // Changing the direction discards the vertices, and nothing is built until the percentage is
    // set to a new value.
    EXPECT_EQ(t->vertexDataCount(), 0);
    t->setPercentage(25);
    expectPoints(t, Points{{0.5f, 0.5f}, {0.5f, 1}, {0, 1}, {0, 0.5f}}); // counter-clockwise
}

TEST_F(VLProgressTimerTest, PercentageAndMidpointAreClampedAndAnUnchangedValueDoesNotRebuild) {
    VLProgressTimer* t = timer();
    t->setPercentage(150);
    EXPECT_EQ(t->percentage(), 100);
    t->setPercentage(-5);
    EXPECT_EQ(t->percentage(), 0);
    t->setMidpoint({2, -1});
    EXPECT_EQ(t->midpoint(), (CGPoint{1, 0}));

    t->setMidpoint({0.5f, 0.5f});
    t->setPercentage(25);
    t->setMidpoint({0.25f, 0.25f});
    t->setPercentage(25);
    // Neither call rebuilt the fan: setMidpoint() just stores the point, and 25 was already the
    // percentage. The old centre stays until the value changes.
    EXPECT_EQ(alphaPoints(t)[0], (std::pair<float, float>{0.5f, 0.5f}));
}

TEST_F(VLProgressTimerTest, BarGrowsFromItsMidpointInsideTheUnitSquare) {
    VLProgressTimer* t = timer();
    t->setType(VLProgressTimer::kVLProgressTimerTypeBar);
    t->setMidpoint({0, 0});
    t->setBarChangeRate({1, 0});
    t->setPercentage(50);
    // The corners come as top left, bottom left, top right, bottom right. The change rate picks
    // the axes that grow: here the width is half and the height full.
    expectPoints(t, Points{{0, 1}, {0, 0}, {0.5f, 1}, {0.5f, 0}});

    t->setMidpoint({1, 0.5f});
    t->setBarChangeRate({1, 1});
    // The percentage is 50 already, so a detour over 49 is needed to make the next call rebuild
    // with the new midpoint and rate.
    t->setPercentage(49);
    t->setPercentage(50);
    // With both axes at half size, the bar touches the right edge at x = 1 and is centred on y =
    // 0.5, giving 0.25 to 0.75.
    expectPoints(t, Points{{0.5f, 0.75f}, {0.5f, 0.25f}, {1, 0.75f}, {1, 0.25f}});

    t->setReverseDirection(true);
    t->setPercentage(0);
    const Points frame = alphaPoints(t);
    // A reversed bar takes eight vertices instead of four, from the sprite's top left to its
    // bottom right.
    ASSERT_EQ(frame.size(), 8u);
    EXPECT_EQ(frame[0], (std::pair<float, float>{0, 1}));
    EXPECT_EQ(frame[7], (std::pair<float, float>{1, 0}));
}

TEST_F(VLProgressTimerTest, ColourAndOpacityAreTheSpritesAndFillEveryVertex) {
    VLProgressTimer* t = timer();
    t->setPercentage(60);
    t->setColor({10, 20, 30});
    t->setOpacity(128);
    EXPECT_EQ(t->sprite()->color().g, 20);
    EXPECT_EQ(t->opacity(), 128);
    for (int i = 0; i < t->vertexDataCount(); ++i)
        EXPECT_EQ(t->vertexData()[i].colors, t->sprite()->quad().tl.colors);

    auto bare = RefPtr<VLProgressTimer>::make();
    bare->setPercentage(50);
    EXPECT_EQ(bare->vertexDataCount(), 0);
    EXPECT_EQ(bare->opacity(), 0);
    // There is nothing to compare here: the call has to return normally for a timer without a
    // sprite.
    bare->draw();
}

TEST_F(VLProgressTimerTest, HalfARadialSweepDrawsTheRightHalf) {
    VLProgressTimer* t = timer();
    // Centred on (8, 8), the 16 x 16 sprite covers the window's pixels from 0 to 15 both ways.
    // Half a clockwise sweep from the top fills x from 8 upwards.
    t->setPosition({8, 8});
    t->setPercentage(50);
    const std::uint32_t before = VLDirector::drawCallCount();
    t->visit();
    EXPECT_EQ(VLDirector::drawCallCount() - before, 1u);
    const std::vector<std::uint8_t> frame = readFrame();
    // The window is 64 pixels wide with four bytes per pixel, and rows count from the bottom.
    auto pixel = [&](int x, int y) { return &frame[std::size_t(y * 64 + x) * 4]; };
    EXPECT_EQ(pixel(12, 4)[0], 255) << "the white bottom-right quarter";
    EXPECT_EQ(pixel(4, 4)[2], 0) << "the blue bottom-left quarter is not drawn";
    EXPECT_EQ(pixel(12, 12)[1], 255) << "the green top-right quarter";
}

TEST_F(VLProgressTimerTest, ProgressActionsRunThePercentage) {
    VLProgressTimer* t = timer();
    struct Case {
        float start, to, at, expected;
    };
    // A progress action that finds the timer at 100 starts from 0, as if the sweep began anew.
    // From any other value it moves straight: 80 + (50 - 80) * 0.5 = 65.
    for (const Case& c :
         {Case{100, 50, 0, 0}, Case{100, 50, 1, 50}, Case{80, 50, 0, 80}, Case{80, 50, 0.5f, 65}}) {
        t->setPercentage(c.start);
        auto action = RefPtr<VLProgressTo>::make(1, c.to);
        // The start value is read from the target here, so the percentage has to be set before
        // this call.
        action->startWithTarget(t);
        action->update(c.at);
        EXPECT_FLOAT_EQ(t->percentage(), c.expected) << c.start << " -> " << c.to << " at " << c.at;
    }
    auto fromTo = RefPtr<VLProgressFromTo>::make(1, 100, 0);
    fromTo->startWithTarget(t);
    fromTo->update(0);
    // An explicit start of 100 is kept, unlike the one that the action above reads from its
    // target.
    EXPECT_EQ(t->percentage(), 100);
    fromTo->update(1);
    EXPECT_EQ(t->percentage(), 0);
    VLProgressFromTo* back = fromTo->reverse();
    EXPECT_EQ(back->from(), 0);
    EXPECT_EQ(back->to(), 100);
}

TEST_F(VLProgressTimerTest, TweenSetsANamedPropertyAndItsCopyKeepsTheKey) {
    auto node = RefPtr<VLNode>::make();
    auto tween = RefPtr<VLActionTween>::make(1, "scale", 1, 2);
    tween->startWithTarget(node.get());
    tween->update(0.5f);
    // Halfway from 1 to 2 the property is 1.5. The key picks the property by name at run time, so
    // a misspelt one is not caught by the compiler.
    EXPECT_FLOAT_EQ(node->scale(), 1.5f);
    tween->update(1);
    EXPECT_EQ(node->scale(), 2);

    auto copy = tween->copy();
    auto* copied = static_cast<VLActionTween*>(copy.get());
    EXPECT_EQ(copied->key(), "scale");
    EXPECT_EQ(copied->from(), 1);
    EXPECT_EQ(copied->to(), 2);
    VLActionTween* back = tween->reverse();
    EXPECT_EQ(back->from(), 2);
    EXPECT_EQ(back->key(), "scale");

    // The timer answers to a key of its own, and the tween needs no knowledge of the class:
    // halfway from 0 to 40 is 20.
    VLProgressTimer* t = timer();
    auto percent = RefPtr<VLActionTween>::make(1, "percentage", 0, 40);
    percent->startWithTarget(t);
    percent->update(0.5f);
    EXPECT_FLOAT_EQ(t->percentage(), 20);

    auto unknown = RefPtr<VLActionTween>::make(1, "wobble", 0, 1);
    unknown->startWithTarget(node.get());
    unknown->update(0.5f);
    EXPECT_EQ(node->scale(), 2) << "an unknown key changes nothing";
}

} // namespace

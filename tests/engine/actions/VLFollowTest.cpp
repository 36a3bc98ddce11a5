/*
 * Checks how a follow action shifts a layer so that the followed node sits at the middle of the
 * screen, within the limits of a world rectangle. Each test sets the projection size first, as the
 * expected positions depend on it.
 */
#include "engine/core/EngineTest.h"

#include "engine/actions/VLFollow.h"

namespace {

using VLFollowTest = EngineTest;

TEST_F(VLFollowTest, ClampsTheTargetToTheWorld) {
    director()->reshapeProjection({480, 320});
    struct Case {
        const char* name;
        CGRect world;
        CGPoint followed;
        CGPoint expected;
    };
    // The middle is (240, 160), so following (500, 500) gives (-260, -340). At the far corner, 240
    // - 990 = -750 is held at 480 - 1000 = -520. A 200 wide world is centred instead: (480 - 200)
    // / 2 = 140.
    const Case cases[] = {
        {"inside a big world", {{0, 0}, {1000, 1000}}, {500, 500}, {-260, -340}},
        {"at the world's left edge", {{0, 0}, {1000, 1000}}, {10, 500}, {0, -340}},
        {"past the world's far corner", {{0, 0}, {1000, 1000}}, {990, 990}, {-520, -680}},
        {"a world narrower than the screen", {{0, 0}, {200, 1000}}, {100, 500}, {140, -340}},
    };
    for (const Case& c : cases) {
        auto layer = RefPtr<VLNode>::make();
        auto hero = RefPtr<VLNode>::make();
        hero->setPosition(c.followed);
        auto follow = RefPtr<VLFollow>::make(hero.get(), c.world);
        follow->startWithTarget(layer.get());
        follow->step(0);
        EXPECT_EQ(layer->position(), c.expected) << c.name;
    }
}

TEST_F(VLFollowTest, InsideASmallWorldNeverMovesAndEndsWithItsNode) {
    director()->reshapeProjection({480, 320});
    auto layer = RefPtr<VLNode>::make();
    layer->setPosition({3, 4});
    auto hero = RefPtr<VLNode>::make();
    auto follow = RefPtr<VLFollow>::make(hero.get(), CGRect{{0, 0}, {100, 100}});
    // The world fits on the screen both ways, so steps leave the layer alone.
    EXPECT_TRUE(follow->boundaryFullyCovered());
    follow->startWithTarget(layer.get());
    hero->setPosition({50, 70});
    follow->step(0);
    EXPECT_EQ(layer->position(), (CGPoint{3, 4}));

    auto unbounded = RefPtr<VLFollow>::make(hero.get());
    unbounded->startWithTarget(layer.get());
    unbounded->step(0);
    EXPECT_EQ(layer->position(), (CGPoint{190, 90}));
    EXPECT_TRUE(unbounded->isDone()) << "the followed node is not running";
    hero->onEnter();
    EXPECT_FALSE(unbounded->isDone());
    hero->onExit();
    EXPECT_TRUE(unbounded->isDone());
}

} // namespace

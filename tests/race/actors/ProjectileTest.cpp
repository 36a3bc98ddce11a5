#include "race/actors/Projectile.h"

#include "BoatTestSupport.h"
#include "RaceLayerStandIn.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/core/time/VLScheduler.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"

#include <cmath>

namespace {

// An object that only stands still to be a shot's owner.
class StandingObject : public GameObject {};

class ProjectileTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        _race = RaceLayerStandIn::onFlatWater(world(), kWater);
        _course = VLNode::node();
        _owner = RefPtr<StandingObject>::make();
    }

    void TearDown() override {
        if (_course->isRunning())
            _course->onExit();
        // As the race hands its shots back: their timers and actions stop.
        for (const RefPtr<GameObject>& shot : _race->shots)
            shot->despawnObject();
        _race->shots.clear();
        Projectile::CleanBatchNode();
        _course = nullptr;
        _owner = nullptr;
        _race = nullptr;
        CourseTest::TearDown();
    }

    // A shot of the type in play from the pool; null when refused.
    Projectile* fire(int type, CGPoint at, CGPoint trajectory, float lifetime = 2, float damage = 10,
                     float bonus = 1) {
        Projectile::PreloadWithBaseNode(_course.get(), _race.get());
        Projectile* shot = Projectile::PopProjectileFromCache();
        if (!shot)
            return nullptr;
        RefPtr<Projectile> held = shot;
        return shot->spawnWithType(type, at, trajectory, _race.get(), _owner.get(), lifetime, damage, bonus)
                   ? shot
                   : nullptr;
    }

    RefPtr<RaceLayerStandIn> _race;
    RefPtr<VLNode> _course;
    RefPtr<StandingObject> _owner;
};

// The shots' batch is made once per race in the course, on the boats' atlas; a later race's course takes
// it over, and once cleaned the next race makes a new one.
TEST_F(ProjectileTest, SharedBatchLivesInTheRacesCourse) {
    EXPECT_EQ(Projectile::GetBatchNode(), nullptr);
    Projectile::PreloadWithBaseNode(_course.get(), _race.get());
    VLSpriteBatchNode* batch = Projectile::GetBatchNode();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->parent(), _course.get());
    EXPECT_EQ(batch->zOrder(), 0);
    EXPECT_EQ(batch->texture(), VLTextureCache::sharedTextureCache()->addImage("roza.png"));
    EXPECT_GE(batch->textureAtlas()->capacity(), Projectile::kBatchCapacity);

    Projectile::PreloadWithBaseNode(_course.get(), _race.get());
    EXPECT_EQ(Projectile::GetBatchNode(), batch);
    RefPtr<VLNode> nextCourse = VLNode::node();
    Projectile::PreloadWithBaseNode(nextCourse.get(), _race.get());
    EXPECT_EQ(Projectile::GetBatchNode(), batch);
    EXPECT_EQ(batch->parent(), nextCourse.get());
    EXPECT_TRUE(_course->children().empty());

    Projectile::CleanBatchNode();
    EXPECT_EQ(Projectile::GetBatchNode(), nullptr);
    EXPECT_TRUE(nextCourse->children().empty());
    Projectile::PreloadWithBaseNode(_course.get(), _race.get());
    EXPECT_TRUE(Projectile::GetBatchNode());
    EXPECT_NE(Projectile::GetBatchNode(), batch);
}

// Shots, trails and bursts beyond the first 200 sprites grow the batch instead of being dropped.
TEST_F(ProjectileTest, SharedBatchGrowsPastItsFirstCapacity) {
    Projectile::PreloadWithBaseNode(_course.get(), _race.get());
    VLSpriteBatchNode* batch = Projectile::GetBatchNode();
    ASSERT_TRUE(batch);
    for (int i = 0; i < 450; ++i)
        batch->addChild(VLSprite::spriteWithTexture(batch->texture()));
    EXPECT_EQ(batch->children().size(), 450u);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 450u);
    EXPECT_GE(batch->textureAtlas()->capacity(), 450u);
}

// The pool holds 200; an empty pool gives nothing; a projectile goes in once; a despawned shot comes back
// with every flag cleared.
TEST_F(ProjectileTest, PoolOfTwoHundred) {
    Projectile::PreloadWithBaseNode(_course.get(), _race.get());
    EXPECT_EQ(Projectile::cachedProjectileCount(), Projectile::kPoolSize);
    std::vector<RefPtr<Projectile>> taken;
    while (Projectile* shot = Projectile::PopProjectileFromCache())
        taken.emplace_back(shot);
    EXPECT_EQ(taken.size(), 200u);
    EXPECT_EQ(Projectile::PopProjectileFromCache(), nullptr);
    EXPECT_TRUE(Projectile::InsertProjectileToCache(taken[0].get()));
    EXPECT_FALSE(Projectile::InsertProjectileToCache(taken[0].get()));
    EXPECT_EQ(Projectile::cachedProjectileCount(), 1);
    for (std::size_t i = 1; i < taken.size(); ++i)
        Projectile::InsertProjectileToCache(taken[i].get());
    taken.clear();

    Projectile* shot = fire(Projectile::kRocket, {0, 300}, {100, 0});
    ASSERT_TRUE(shot);
    RefPtr<Projectile> held = shot;
    EXPECT_EQ(Projectile::cachedProjectileCount(), 199);
    EXPECT_EQ(shot->sprite()->parent(), Projectile::GetBatchNode());
    shot->setMIsDisabled(true);
    shot->setMHasDisablingFailed(true);
    shot->launchExplosion();
    shot->hasHit();
    shot->despawnObject();
    EXPECT_EQ(Projectile::cachedProjectileCount(), 200);
    EXPECT_TRUE(shot->isIncapacitated());
    EXPECT_FALSE(shot->isDisabled() || shot->hasDisablingFailed() || shot->isExploading() || shot->getHit() ||
                 shot->isNotOnScreen());
    EXPECT_EQ(shot->owner(), nullptr);
    EXPECT_EQ(shot->sprite()->parent(), nullptr);
    EXPECT_EQ(shot->spawnRate(), -1);
}

// A type outside the table is refused before it can be lost: three hundred bad shots leave the pool whole
// and a good shot still flies.
TEST_F(ProjectileTest, UnknownTypesNeverDrainThePool) {
    Projectile::PreloadWithBaseNode(_course.get(), _race.get());
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(fire(i % 2 ? 0 : 17, {0, 300}, {100, 0}), nullptr);
    EXPECT_EQ(Projectile::cachedProjectileCount(), Projectile::kPoolSize);
    EXPECT_TRUE(_race->shots.empty());
    Projectile* good = fire(1, {0, 300}, {600, 0});
    ASSERT_TRUE(good);
    EXPECT_FALSE(good->isIncapacitated());
    EXPECT_EQ(_race->shots.size(), 1u);
    EXPECT_EQ(Projectile::cachedProjectileCount(), Projectile::kPoolSize - 1);
}

// Damage is trunc(base x bonus); the fireball's colour and the rocket's size follow it, the explosion's size
// follows the base damage; widths by type.
TEST_F(ProjectileTest, LookAndExplosionByDamage) {
    struct Case {
        int type;
        float base, bonus;
        int damage;
        const char* animation;
        const char* explosion;
    };
    const Case cases[] = {
        {1, 4, 1, 4, "proj_anim_fireballyellow", ""},
        {1, 2.5f, 2, 5, "proj_anim_fireballblue", ""},
        {2, 10.9f, 1, 10, "proj_anim_fireball", ""},
        {2, 11, 1, 11, "proj_anim_fireballblue", ""},
        {3, 39.9f, 1, 39, "proj_anim_fire_grenade", "explo_medium_anim"},
        {3, 40, 1, 40, "proj_anim_fire_grenade", "explo_large_anim"},
        {7, 29.9f, 1, 29, "proj_anim_rocketmini", "explo_medium_anim"},
        {7, 30, 1.5f, 45, "proj_anim_rocket", "explo_large_anim"},
        {10, 30, 1, 30, "proj_anim_torpedo", "explo_large_anim"},
        {8, 1, 1, 1, "proj_anim_mine", "explo_large_anim"},
        {15, 4, 2, 8, "proj_anim_gatling", ""},
    };
    for (const Case& c : cases) {
        Projectile* shot = fire(c.type, {0, 300}, {100, 0}, 1, c.base, c.bonus);
        ASSERT_TRUE(shot) << c.type;
        EXPECT_EQ(shot->damageToDo(), c.damage) << c.type << " " << c.base;
        EXPECT_EQ(Projectile::animationNameForType(c.type, shot->damageToDo()), c.animation) << c.type;
        EXPECT_EQ(Projectile::explosionNameForType(c.type, c.base), c.explosion) << c.type;
        EXPECT_EQ(shot->width(), Projectile::widthForType(c.type));
    }
    const int widths[] = {4, 4, 12, 0, 4, 12, 16, 16, 4, 16, 8, 8, 4, 10, 4, 4};
    for (int type = 1; type <= 16; ++type)
        EXPECT_EQ(Projectile::widthForType(type), widths[type - 1]) << type;
}

// The motions: a grenade falls by 400 points per second per second; a mine falls into the water, rises
// and settles; a boomerang turns back once 1 - 1/1.7 of its lifetime has passed and stops turning at -400.
TEST_F(ProjectileTest, GrenadeMineAndBoomerangMotions) {
    Projectile* grenade = fire(Projectile::kGrenade, {0, 1000}, {450, 200}, 5);
    ASSERT_TRUE(grenade);
    for (int i = 0; i < 60; ++i)
        grenade->update(kDt);
    EXPECT_NEAR(grenade->trajectory().y, 200 - 400, 0.01);
    EXPECT_NEAR(grenade->trajectory().x, 450, 1e-4);

    Projectile* mine = fire(Projectile::kMine, {0, kWater + 30}, {100, 0}, 30);
    ASSERT_TRUE(mine);
    float lowest = 1000;
    for (int i = 0; i < 600; ++i) {
        mine->update(kDt);
        lowest = std::min(lowest, mine->sprite()->position().y);
    }
    EXPECT_LT(lowest, kWater);
    EXPECT_NEAR(mine->sprite()->position().y, kWater, 5);
    EXPECT_LT(std::fabs(mine->trajectory().x), 1);
    EXPECT_LT(std::fabs(mine->trajectory().y), 30);

    const float lifetime = 1.4f;
    Projectile* boomerang = fire(Projectile::kBoomerang, {0, 1000}, {800, 0}, lifetime);
    ASSERT_TRUE(boomerang);
    float turnedAt = -1;
    for (int i = 0; i < 80 && !boomerang->isIncapacitated(); ++i) {
        boomerang->update(kDt);
        if (turnedAt < 0 && boomerang->trajectory().x < 800)
            turnedAt = lifetime - boomerang->lifeTime();
    }
    EXPECT_NEAR(turnedAt, lifetime * (1 - 1 / 1.7f), 2 * kDt);
    EXPECT_FLOAT_EQ(boomerang->trajectory().x, -400);
}

// A grenade whose lifetime runs out explodes once, hitting the 60 x 60 square until its explosion ends; a
// mine's lifetime ends without an explosion.
TEST_F(ProjectileTest, GrenadeExplodesOnceAndMineVanishes) {
    _course->onEnter();
    Projectile* grenade = fire(Projectile::kGrenade, {0, 1000}, {0, 0}, 0.1f);
    Projectile* mine = fire(Projectile::kMine, {0, 1000}, {0, 0}, 0.1f);
    ASSERT_TRUE(grenade && mine);
    for (int i = 0; i < 7; ++i) {
        grenade->update(kDt);
        mine->update(kDt);
    }
    EXPECT_TRUE(grenade->isExploading());
    EXPECT_FALSE(grenade->isIncapacitated());
    const CGRect box = grenade->getTouchBox();
    EXPECT_FLOAT_EQ(box.size.width, 60);
    EXPECT_FLOAT_EQ(box.size.height, 60);
    EXPECT_NEAR(box.origin.x + 30, grenade->sprite()->position().x, 1e-3);
    EXPECT_TRUE(mine->isIncapacitated());
    EXPECT_FALSE(mine->isExploading());
    grenade->launchExplosion();
    EXPECT_EQ(grenade->sprite()->numberOfRunningActions(), 1u);
    for (int i = 0; i < 60 && !grenade->isIncapacitated(); ++i)
        director()->scheduler()->update(kDt);
    EXPECT_TRUE(grenade->isIncapacitated());
}

// Rockets and torpedoes turn by the slope of their flight alone: flying left they show the rotation of the
// opposite, rightward heading; straight up they turn a quarter, and a shot with no direction stays level,
// never NaN.
TEST_F(ProjectileTest, HomingHeadingsBySlope) {
    struct Case {
        int type;
        CGPoint trajectory, target;
    };
    const Case cases[] = {
        {Projectile::kRocket, {-150, 0}, {-1, 0}},   {Projectile::kRocket, {-150, 150}, {-1, 1}},
        {Projectile::kRocket, {0, 150}, {0, 1}},     {Projectile::kRocket, {150, 0}, {0, 0}},
        {Projectile::kRocket, {0, 0}, {0, 0}},       {Projectile::kTorpedo, {-300, 0}, {-1, 0}},
        {Projectile::kTorpedo, {-300, 60}, {-1, 0}}, {Projectile::kTorpedo, {0, -10}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Under water for the torpedo, well above it for the rocket.
        const float y = c.type == Projectile::kTorpedo ? kWater - 50 : kWater + 500;
        Projectile* shot = fire(c.type, {0, y}, c.trajectory, 5);
        ASSERT_TRUE(shot);
        shot->setTargetDirection(c.target);
        for (int i = 0; i < (c.type == Projectile::kTorpedo ? 60 : 10); ++i)
            shot->update(kDt);
        const CGPoint t = shot->trajectory();
        const float rotation = shot->sprite()->rotation();
        EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y)) << c.trajectory.x << "," << c.trajectory.y;
        EXPECT_TRUE(std::isfinite(rotation)) << c.trajectory.x << "," << c.trajectory.y;
        EXPECT_GE(rotation, -90.01f) << c.trajectory.x << "," << c.trajectory.y;
        EXPECT_LE(rotation, 90.01f) << c.trajectory.x << "," << c.trajectory.y;
        if (t.x != 0) {
            const float expected = -std::atan(t.y / t.x) * 57.29578f;
            EXPECT_NEAR(rotation, expected, c.type == Projectile::kTorpedo ? 20 : 0.01)
                << c.trajectory.x << "," << c.trajectory.y;
        }
    }
    // Flying left and up, the rocket shows the rotation of a shot flying right and down.
    Projectile* left = fire(Projectile::kRocket, {0, kWater + 500}, {-150, 150}, 5);
    ASSERT_TRUE(left);
    left->setTargetDirection({-1, 1});
    left->update(kDt);
    EXPECT_NEAR(left->sprite()->rotation(), 45, 0.01);
    // Straight up, a quarter turn.
    Projectile* up = fire(Projectile::kRocket, {0, kWater + 500}, {0, 150}, 5);
    ASSERT_TRUE(up);
    up->setTargetDirection({0, 1});
    up->update(kDt);
    EXPECT_NEAR(up->sprite()->rotation(), -90, 0.01);
    // A disabled rocket turns away from its target.
    Projectile* disabled = fire(Projectile::kRocket, {0, kWater + 500}, {0, 0}, 5);
    ASSERT_TRUE(disabled);
    disabled->setTargetDirection({1, 0});
    disabled->setMIsDisabled(true);
    disabled->update(kDt);
    EXPECT_LT(disabled->trajectory().x, 0);
}

} // namespace

namespace {

// A rail shot leaves a wave in the shots' batch every tenth of a second, none with low effects; the wave goes
// when its animation ends.
TEST_F(ProjectileTest, RailTrailUnlessLowEffects) {
    _course->onEnter();
    Projectile* rail = fire(Projectile::kRail, {0, 500}, {1200, 0});
    ASSERT_TRUE(rail);
    EXPECT_FLOAT_EQ(rail->spawnRate(), Projectile::kRailTrailInterval);
    VLSpriteBatchNode* batch = Projectile::GetBatchNode();
    const std::size_t before = batch->children().size();
    rail->spawnEffect(Projectile::kRailTrailInterval);
    ASSERT_EQ(batch->children().size(), before + 1);
    for (int i = 0; i < 60; ++i)
        director()->scheduler()->update(kDt);
    EXPECT_EQ(batch->children().size(), before);

    GlobalSettings::sharedInstance()->setLowEffects(true);
    Projectile* quiet = fire(Projectile::kRail, {0, 500}, {1200, 0});
    GlobalSettings::sharedInstance()->setLowEffects(false);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->spawnRate(), -1);
}

} // namespace

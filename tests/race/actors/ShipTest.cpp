#include "race/actors/Ship.h"
#include "race/actors/Projectile.h"

#include "BoatTestSupport.h"
#include "RaceLayerStandIn.h"
#include "app/settings/GlobalSettings.h"
#include "career/Equipment.h"
#include "career/EquipmentSlots.h"
#include "career/RozaStats.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/core/time/VLActionManager.h"
#include "engine/nodes/VLParticleBatchNode.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "race/actors/Projectile.h"
#include "race/actors/Roza.h"
#include "race/actors/RozaGun.h"
#include "race/course/Box2DHelper.h"
#include "race/course/QVParticleSplash.h"

#include <box2d/box2d.h>
#include <cmath>
#include <limits>

namespace {

using Kind = platform::DeviceProfile::Kind;

class ShipTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        _race = RefPtr<RaceLayerStandIn>::make();
        _race->worldRef = world();
        _race->water = [](float) { return kWater; };
    }

    void TearDown() override {
        // The world goes before the pool lets the boats go.
        releaseBoats(_ships);
        _race = nullptr;
        CourseTest::TearDown();
    }

    // A boat of the type with every readable stat at `stat`.
    Ship* boat(int type, float stat, int objectType = GameObject::kHero) {
        RefPtr<RozaStats> record = recordWithEveryStat(type, stat);
        EXPECT_TRUE(record);
        Ship* ship = record ? Ship::shipWithRoza(record.get(), _race.get(), false, objectType) : nullptr;
        EXPECT_TRUE(ship);
        if (ship)
            _ships.emplace_back(ship);
        return ship;
    }

    // Puts the boat's body (and node) with its hull bottom `depth` points under the water at x 0.
    static void placeAtDepth(Ship& ship, float depth, float angleRadians = 0) {
        const float y = kWater - depth - ship.shipBottomAdjustY();
        ship.body()->SetTransform({0, y * Box2DHelper::metersPerPoint()}, angleRadians);
        ship.updateNode();
    }

    RefPtr<RaceLayerStandIn> _race;
    std::vector<RefPtr<Ship>> _ships;
};

TEST_F(ShipTest, ReadableStatsConvertToPhysicsAndBack) {
    struct Case {
        float stat, accel, braking, downforce, dive, topSpeed;
    };
    const Case cases[] = {
        {0, 2.5f, -6, 10, -6, 18}, {100, 5.0f, -14, 40, -12, 22}, {50, 3.75f, -10, 25, -9, 20}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Roza::convertAccelToPhys(c.stat), c.accel) << c.stat;
        EXPECT_FLOAT_EQ(Roza::convertBrakingToPhys(c.stat), c.braking) << c.stat;
        EXPECT_FLOAT_EQ(Roza::convertDownForceToPhys(c.stat), c.downforce) << c.stat;
        EXPECT_FLOAT_EQ(Roza::convertDiveForceToPhys(c.stat), c.dive) << c.stat;
        EXPECT_FLOAT_EQ(Roza::convertTopSpeedToPhys(c.stat), c.topSpeed) << c.stat;
        EXPECT_NEAR(Roza::convertAccelToReadable(c.accel), c.stat, 1e-4) << c.stat;
        EXPECT_NEAR(Roza::convertBrakingToReadable(c.braking), c.stat, 1e-4) << c.stat;
        EXPECT_NEAR(Roza::convertDownForceToReadable(c.downforce), c.stat, 1e-4) << c.stat;
        EXPECT_NEAR(Roza::convertDiveForceToReadable(c.dive), c.stat, 1e-4) << c.stat;
        EXPECT_NEAR(Roza::convertTopSpeedToReadable(c.topSpeed), c.stat, 1e-4) << c.stat;
    }
    EXPECT_EQ(Roza::smallCardImgForClass(3), "");
    EXPECT_EQ(Roza::largeCardImgForClass(8), "large_S_card.png");
}

// The boat's physics values come from its record's stats; a tablet doubles lengths, speeds and forces, and
// armour turns into the share of damage that goes through.
TEST_F(ShipTest, PhysicsValuesFollowTheRecordAndTheDevice) {
    Ship* weak = boat(5, 0);
    Ship* strong = boat(5, 100);
    ASSERT_TRUE(weak && strong);
    EXPECT_FLOAT_EQ(weak->effectiveAcceleration(), 2.5f);
    EXPECT_FLOAT_EQ(weak->effectiveBraking(), -6);
    EXPECT_FLOAT_EQ(weak->effectiveDownforce(), -6);
    EXPECT_FLOAT_EQ(weak->effectiveTopSpeed(), 18);
    EXPECT_FLOAT_EQ(weak->effectiveArmorResistance(), 1);
    EXPECT_FLOAT_EQ(strong->effectiveArmorResistance(), 0.05f);
    EXPECT_FLOAT_EQ(strong->effectiveTopSpeed(), 22);
    EXPECT_FLOAT_EQ(weak->effectiveStickforce(), 7);
    EXPECT_FLOAT_EQ(weak->effectiveAirDrag(), -2.5f);
    EXPECT_FLOAT_EQ(weak->effectiveCrashDrag(), -5);
    EXPECT_FLOAT_EQ(weak->effectiveClimbBrake(), 0);

    useCourseDevice(Kind::Tablet);
    Ship* tablet = boat(5, 100);
    ASSERT_TRUE(tablet);
    EXPECT_FLOAT_EQ(tablet->effectiveAcceleration(), 10);
    EXPECT_FLOAT_EQ(tablet->effectiveBraking(), -28);
    EXPECT_FLOAT_EQ(tablet->effectiveDownforce(), -24);
    EXPECT_FLOAT_EQ(tablet->effectiveTopSpeed(), 44);
    EXPECT_FLOAT_EQ(tablet->effectiveStickforce(), 14);
    EXPECT_FLOAT_EQ(tablet->effectiveCrashDrag(), -10);
    EXPECT_FLOAT_EQ(tablet->shipBottomAdjustY(), -20);
    // The speeds the race reads are phone speeds on both devices.
    tablet->setVelocity({30, 0});
    EXPECT_FLOAT_EQ(tablet->getSpeed(), 15);
    EXPECT_FLOAT_EQ(tablet->getTopSpeed(), 22);

    // The boat is built asleep at its start place, on a body of the race's world that points back at it.
    b2Body* body = weak->body();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->GetWorld(), world());
    EXPECT_EQ(reinterpret_cast<Ship*>(body->GetUserData().pointer), weak);
    EXPECT_FALSE(body->IsEnabled());
    EXPECT_FALSE(weak->isAwake());
    EXPECT_TRUE(body->IsFixedRotation());
    EXPECT_FLOAT_EQ(body->GetPosition().y * 32, 14 + 140);
    EXPECT_FLOAT_EQ(body->GetFixtureList()->GetShape()->m_radius * 32, 14);
    EXPECT_EQ(body->GetFixtureList()->GetFilterData().categoryBits, 1);
}

// A race layer without a world, and a record without a map, build no boat.
TEST_F(ShipTest, NoBoatWithoutWorldOrMap) {
    RefPtr<RaceLayerStandIn> empty = RefPtr<RaceLayerStandIn>::make();
    EXPECT_EQ(Ship::shipWithType(5, empty.get(), false, -1, -1, 0, true, GameObject::kHero), nullptr);
    EXPECT_EQ(Ship::shipWithType(60, _race.get(), false, -1, -1, 0, true, GameObject::kHero), nullptr);
    EXPECT_EQ(Ship::shipWithRoza(nullptr, _race.get(), false, GameObject::kHero), nullptr);
}

// The hull bottom stands where the boat's map has its keel, for all 52 types; a missing record is type 0.
TEST_F(ShipTest, HullBottomsFollowTheTypeTableAndTheMaps) {
    const std::pair<int, float> table[] = {{3, 10},  {5, 10},  {24, 10}, {7, 12},  {37, 12},
                                           {29, 13}, {46, 13}, {0, 15},  {47, 15}, {1, 17},
                                           {51, 17}, {-1, 10}, {52, 10}};
    for (const auto& [type, offset] : table)
        EXPECT_EQ(Ship::bottomOffsetForType(type), offset) << type;
    for (int type = 0; type < RozaStats::kRozaTypeCount; ++type) {
        RefPtr<Roza> roza = Roza::rozaWithRozaType(type);
        ASSERT_TRUE(roza) << type;
        EXPECT_FLOAT_EQ(roza->contentSize().height / 2, Ship::bottomOffsetForType(type)) << type;
        bool keel = false;
        for (int x = 0; x < int(roza->mapSize().width); ++x)
            keel = keel || roza->pixelAt(x, 0);
        EXPECT_TRUE(keel) << "type " << type << " has no pixel on its bottom row";
    }
    Ship* ship = boat(29, 50);
    ASSERT_TRUE(ship);
    EXPECT_FLOAT_EQ(ship->shipBottomAdjustY(), -13);
    ship->setRozaBottom(nullptr);
    EXPECT_FLOAT_EQ(ship->shipBottomAdjustY(), -15);
}

TEST_F(ShipTest, AngleWrapsIntoHalfTurns) {
    Ship* ship = boat(5, 50);
    ASSERT_TRUE(ship);
    const std::pair<float, float> cases[] = {
        {3.2f, 3.2f - 6.28f}, {-3.2f, -3.2f + 6.28f}, {1, 1}, {10, 10 - 2 * 6.28f}, {3.14f, 3.14f}};
    for (const auto& [angle, expected] : cases) {
        ship->body()->SetTransform({0, 0}, angle);
        EXPECT_NEAR(ship->getAngle(), expected, 1e-4) << angle;
    }
    ship->body()->SetTransform({0, 0}, std::numeric_limits<float>::infinity());
    EXPECT_EQ(ship->getAngle(), 0);
}

TEST_F(ShipTest, ForcesScaleWithTimeAndAJumpHappensOnce) {
    Ship* ship = boat(5, 50);
    ASSERT_TRUE(ship);
    ship->applyForce({2, -3}, 0.5f);
    EXPECT_FLOAT_EQ(ship->velocity().x, 2 * 1.663f * 0.5f);
    EXPECT_FLOAT_EQ(ship->velocity().y, -3 * 1.663f * 0.5f);

    ship->setVelocity({0, 0});
    EXPECT_TRUE(ship->jumpByForce(10, 0.1f));
    EXPECT_FALSE(ship->jumpByForce(10, 0.1f));
    EXPECT_FLOAT_EQ(ship->velocity().y, 10 * 1.663f * 0.1f);
    ship->stopActiveJump();
    EXPECT_TRUE(ship->jumpByForce(10, 0.1f));
    EXPECT_FLOAT_EQ(ship->velocity().y, 2 * 10 * 1.663f * 0.1f);
}

// What the drive gives a boat, by throttle, height over the water, nose angle and speed.
TEST_F(ShipTest, DriveTable) {
    struct Case {
        const char* what;
        bool throttle;
        float depth;   // hull bottom under the water; negative above it
        float degrees; // nose up
        float vx;
        bool incapacitated;
        float forceX, forceY;
        int status;
    };
    const float accel = 3.75f, braking = -10, dive = -9;
    const Case cases[] = {
        {"thrust", true, 2, 0, 5, false, accel, 0, 2},
        {"nose 60 up crashes", true, 2, 60.5f, 5, false, -5, 0, 1},
        {"nose 60 down crashes", true, 2, -60.5f, 5, false, -5, 0, 1},
        {"out of action crashes", true, 2, 0, 5, true, -5, 0, 1},
        {"flying with throttle, slow: nothing", true, -30, 0, 8, false, 0, 0, 0},
        {"flying with throttle, fast: air drag", true, -30, 0, 9, false, -2.5f, 0, 1},
        {"braking", false, 2, 0, 5, false, braking, 0, 1},
        {"flying, slow: downforce only", false, -30, 0, 8, false, 0, dive, 0},
        {"flying, fast: air drag and downforce", false, -30, 0, 9, false, -2.5f, dive, 1},
    };
    for (const Case& c : cases) {
        Ship* ship = boat(5, 50);
        ASSERT_TRUE(ship);
        placeAtDepth(*ship, c.depth, c.degrees / Ship::kDegrees);
        ship->setIsGazButtonPressed(c.throttle);
        ship->setIsIncapacitated(c.incapacitated);
        // Level water that stood here before: no wave, no climb.
        ship->updatePhysics(kWater, 0);
        ship->setVelocity({c.vx, 0});
        ship->updatePhysics(kWater, kDt);
        EXPECT_NEAR(ship->velocity().x, c.vx + c.forceX * 1.663f * kDt, 1e-5) << c.what;
        if (c.depth < 0) {
            EXPECT_NEAR(ship->velocity().y, c.forceY * 1.663f * kDt, 1e-5) << c.what;
        }
        EXPECT_EQ(ship->speedStatus(), c.status) << c.what;
    }
}

// In the water the hull is pushed up by its depth (held to 4 points); sinking keeps 45 % of the fall.
TEST_F(ShipTest, BuoyancyTable) {
    struct Case {
        float depth, vy, expectedVy;
    };
    const float f = 1.663f * kDt;
    const Case cases[] = {
        {2, -1, -1 * 0.45f + 7 * 2 * f}, // sinking
        {2, 0.5f, 0.5f + 12.5f * 2 * f}, // floating up
        {0, 0, 0},                       // level: no push
        {9, 0, 12.5f * 4 * f},           // the push stops growing at 4 points
        {-3, -1, -1},                    // falling above the surface: nothing
    };
    for (const Case& c : cases) {
        Ship* ship = boat(5, 50);
        ASSERT_TRUE(ship);
        placeAtDepth(*ship, c.depth);
        // The throttle keeps the boat off the surface's pull.
        ship->setIsGazButtonPressed(true);
        ship->updatePhysics(kWater, 0);
        ship->setVelocity({10, c.vy});
        ship->updatePhysics(kWater, kDt);
        EXPECT_NEAR(ship->velocity().y, c.expectedVy, 1e-5) << c.depth << " " << c.vy;
        EXPECT_TRUE(ship->isInWater());
    }
}

// A hull 15 points deep is lifted 5 points in one step while the water rises or stands, not while it falls.
TEST_F(ShipTest, DeepHullIsLiftedUnlessTheWaterFalls) {
    for (const bool falling : {false, true}) {
        Ship* ship = boat(5, 50);
        ASSERT_TRUE(ship);
        ship->setIsGazButtonPressed(true);
        ship->updatePhysics(falling ? kWater + 1 : kWater, 0);
        placeAtDepth(*ship, 15);
        const float before = ship->body()->GetPosition().y * 32;
        ship->setVelocity({10, -2});
        ship->updatePhysics(kWater, kDt);
        const float lifted = ship->body()->GetPosition().y * 32 - before;
        EXPECT_NEAR(lifted, falling ? 0 : 5, 1e-3) << falling;
        if (!falling) {
            EXPECT_GE(ship->velocity().y, 0);
        }
    }
}

// Gravity, and the limits of the speeds.
TEST_F(ShipTest, PositionStepCapsTheSpeeds) {
    struct Case {
        float vx, vy, expectedVx, expectedVy;
        int status;
    };
    const float g = 9.8f * kDt;
    const Case cases[] = {
        {-3, 0, 0, -g, 0}, {50, 0, 20, -g, 0}, {10, -45, 10, -40, 2}, {10, 2, 10, 2 - g, 2}};
    for (const Case& c : cases) {
        Ship* ship = boat(5, 50); // top speed 20
        ASSERT_TRUE(ship);
        placeAtDepth(*ship, 0);
        ship->setIsGazButtonPressed(true);
        ship->updatePhysics(kWater, 0); // status 2: thrust
        const b2Vec2 start = ship->body()->GetPosition();
        ship->setVelocity({c.vx, c.vy});
        ship->updatePosition(kDt);
        EXPECT_NEAR(ship->velocity().x, c.expectedVx, 1e-5);
        EXPECT_NEAR(ship->velocity().y, c.expectedVy, 1e-5);
        EXPECT_EQ(ship->speedStatus(), c.status) << c.vx;
        EXPECT_NEAR(ship->body()->GetPosition().x - start.x, c.expectedVx * kDt, 1e-5);
        ship->updateNode();
        EXPECT_NEAR(ship->position().x, ship->body()->GetPosition().x * 32, 1e-3);
    }
}

// A boat lying on its back in the water turns back up; the turning speed stays within 4 radians a second.
TEST_F(ShipTest, TheHullFollowsTheWater) {
    Ship* ship = boat(5, 50);
    ASSERT_TRUE(ship);
    placeAtDepth(*ship, 5, 0.5f);
    ship->setRotationSpeed(10);
    ship->adjustAngleInWater(kDt);
    EXPECT_LE(ship->rotationSpeed(), 4);
    // Nose down in the water: the front dips in, the back is out; the water lifts the nose.
    placeAtDepth(*ship, 0, -0.3f);
    ship->setRotationSpeed(0);
    ship->adjustAngleInWater(kDt);
    EXPECT_GT(ship->rotationSpeed(), 0);
}

// Landing bounces the water once; the flight between shows the air effect once.
TEST_F(ShipTest, FlightAndLandingEffects) {
    Ship* ship = boat(5, 50);
    ASSERT_TRUE(ship);
    placeAtDepth(*ship, -40);
    ship->updatePhysics(kWater, kDt);
    EXPECT_FALSE(ship->isInWater());
    EXPECT_EQ(ship->lastAirEffectType(), 2);
    ASSERT_TRUE(ship->airEffect());
    EXPECT_TRUE(ship->airEffect()->visible());
    placeAtDepth(*ship, 2);
    ship->setVelocity({5, -10});
    ship->updatePhysics(kWater, kDt);
    ship->updatePhysics(kWater, kDt);
    EXPECT_EQ(_race->bounces, 1);
    EXPECT_EQ(ship->lastAirEffectType(), 1);
    EXPECT_TRUE(ship->hasEngineSplash());
    ASSERT_TRUE(ship->stickEffect());
}

// Every boat's splash goes into one shared batch that grows for 21 boats without dropping a particle.
TEST_F(ShipTest, SplashBatchTakesTwentyOneBoats) {
    for (int i = 0; i < 21; ++i)
        ASSERT_TRUE(boat(i, 50, i == 0 ? GameObject::kHero : GameObject::kOpponent));
    VLParticleBatchNode* batch = Ship::GetParticleBatchNode();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->children().size(), 21u);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), 21u * 30);
    for (const RefPtr<Ship>& ship : _ships) {
        EXPECT_EQ(ship->splash()->totalParticles(), 30u);
        EXPECT_EQ(ship->splash()->parent(), batch);
    }
    // Only the player's boat has a stick effect.
    EXPECT_TRUE(_ships[0]->stickEffect());
    EXPECT_FALSE(_ships[1]->stickEffect());
}

} // namespace

// A boat type whose weapons are linked keeps them linked whatever its second slot holds: with a second gun
// that gun is hidden and fires with the first, without one the first fires with the active system.
TEST_F(ShipTest, LinkedWeaponsWithOrWithoutASecondGun) {
    struct Case {
        int type;
        bool secondGun;
        bool linked;
    };
    const Case cases[] = {{19, true, true}, {19, false, true}, {21, true, false}, {21, false, false}};
    for (const Case& c : cases) {
        RefPtr<RozaStats> record = RozaStats::createRozaStatsFromType(c.type);
        ASSERT_TRUE(record);
        EquipmentSlots* weapons = record->getEquipmentSlots(Equipment::kWeapon);
        ASSERT_TRUE(weapons && weapons->getEquipmentAt(1));
        if (!c.secondGun)
            weapons->removeEquipment(weapons->getEquipmentAt(1));
        Ship* ship = Ship::shipWithRoza(record.get(), _race.get(), true, GameObject::kOpponent);
        ASSERT_TRUE(ship);
        _ships.emplace_back(ship);
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.secondGun ? " with" : " without"));
        ASSERT_TRUE(ship->primaryGun());
        EXPECT_EQ(ship->secondaryGun() != nullptr, c.secondGun);
        EXPECT_EQ(ship->hasLinkedWeapons(), c.linked);
        if (ship->secondaryGun()) {
            EXPECT_EQ(ship->secondaryGun()->visible(), !c.linked);
        }
    }
}

// A lap moves its time into the total; the race's end is kept from its first call; a computer-driven boat
// short of the line gets the time of its average speed over the whole race, and one still behind the start
// ranks last instead of getting an infinite or negative time.
TEST_F(ShipTest, LapsAndTheTimeAtTheEndOfTheRace) {
    Ship* hero = boat(5, 50);
    ASSERT_TRUE(hero);
    hero->setCurrentTimeInLap(30);
    hero->performActionsEndOfLap(20);
    EXPECT_EQ(hero->currentLap(), 1);
    EXPECT_FLOAT_EQ(hero->currentTotalTime(), 30);
    EXPECT_FLOAT_EQ(hero->currentTimeInLap(), 0);
    EXPECT_EQ(hero->lastRefill(), 20);
    hero->setCurrentTimeInLap(12);
    hero->setAsRaceOver();
    EXPECT_FLOAT_EQ(hero->timeAtEndOfRace(), 30); // the player's boat keeps its total
    hero->resetLap();
    hero->setAsRaceOver();
    EXPECT_FLOAT_EQ(hero->timeAtEndOfRace(), 30);

    struct Case {
        float x, total, inLap, expected;
    };
    // 3 laps of 1000 points.
    const Case cases[] = {
        {2500, 40, 10, 3000 * 50 / 2500.0f}, // halfway through the last lap
        {3200, 60, 0, 60},                   // past the line: its own total
        {0, 0, 5, Ship::kUnfinishedTime},    // never left the start
        {-360, 0, 5, Ship::kUnfinishedTime}, // a duel opponent behind the start
    };
    for (const Case& c : cases) {
        Ship* opponent = boat(5, 50, GameObject::kOpponent);
        ASSERT_TRUE(opponent);
        opponent->setPosition({c.x, 100});
        opponent->setCurrentTimeInLap(c.total);
        opponent->resetLap();
        opponent->setCurrentTimeInLap(c.inLap);
        opponent->setAsRaceOver();
        EXPECT_FLOAT_EQ(opponent->timeAtEndOfRace(), c.expected) << c.x;
        EXPECT_TRUE(std::isfinite(opponent->timeAtEndOfRace()));
    }
}

// The start boost holds its factor for its time, then stops once; a boat with no boost pending keeps 1.0.
// The player's splash is green while a strong boost lasts; a factor of 1.0 leaves it alone.
TEST_F(ShipTest, StartBoostRunsOutOnce) {
    Ship* ship = boat(5, 50);
    ASSERT_TRUE(ship);
    ASSERT_TRUE(ship->splash());
    ship->activateAccelerateBoost(1.0f, 0.1f);
    EXPECT_FLOAT_EQ(ship->splash()->startColor().g, Ship::kSplashColor.g);
    ship->activateAccelerateBoost(1.5f, 0.1f);
    EXPECT_FLOAT_EQ(ship->splash()->startColor().g, Ship::kBoostSplashColor.g);
    for (int i = 0; i < 6; ++i)
        ship->manageBoostTimers(kDt);
    EXPECT_FLOAT_EQ(ship->accelerateBooster(), 1.5f);
    ship->manageBoostTimers(kDt);
    ship->manageBoostTimers(kDt);
    EXPECT_FLOAT_EQ(ship->accelerateBooster(), 1.0f);
    EXPECT_FLOAT_EQ(ship->accelerateBoosterTimer(), -1.0f);
    EXPECT_FLOAT_EQ(ship->splash()->startColor().r, Ship::kSplashColor.r);
    ship->manageBoostTimers(kDt);
    EXPECT_FLOAT_EQ(ship->accelerateBoosterTimer(), -1.0f);
}

// Eliminated: out of action and never back.
TEST_F(ShipTest, EliminatedBoatCannotRevive) {
    Ship* ship = boat(5, 50, GameObject::kOpponent);
    ASSERT_TRUE(ship);
    ship->eliminate();
    EXPECT_TRUE(ship->isIncapacitated());
    EXPECT_FALSE(ship->canRevive());
}

// One damage rule: the active shield takes everything, the pick-up shield's reserve takes what it can, and
// armour scales the rest with at least one pixel for any hit that gets through.
TEST_F(ShipTest, DamageRuleTable) {
    struct Case {
        float reserve;
        bool activeShield;
        float armour;
        float damage;
        int destroyed;
        float reserveAfter;
        bool shielded;
    };
    const Case cases[] = {
        {5, false, 1, 5, 0, 0, true},       // fully absorbed, the shield goes off
        {3, false, 1, 5, 2, 0, true},       // two get through
        {0, true, 1, 5, 0, 0, true},        // the active shield takes all
        {0, false, 0.08f, 5, 1, 0, false},  // 0.4 of a pixel still destroys one
        {0, false, 0.5f, 5, 3, 0, false},   // 2.5 rounds away from zero
        {10, false, 1, 0.5f, 0, 10, false}, // under a pixel: nothing, the reserve untouched
    };
    for (const Case& c : cases) {
        Ship* ship = boat(5, 50, GameObject::kOpponent);
        ASSERT_TRUE(ship);
        ship->setShieldBoosterReserve(c.reserve);
        ship->setIsActiveShieldOn(c.activeShield);
        ship->setEffectiveArmorResistance(c.armour);
        const int before = ship->tmxRoza()->zozazCurrentCount();
        bool shielded = false;
        const int n = ship->takeDamageAt({20, 10}, c.damage, 5, &shielded);
        SCOPED_TRACE(c.damage);
        EXPECT_EQ(n, c.destroyed);
        EXPECT_EQ(before - ship->tmxRoza()->zozazCurrentCount(), c.destroyed);
        EXPECT_FLOAT_EQ(ship->damageReceived(), float(c.destroyed));
        EXPECT_FLOAT_EQ(ship->shieldBoosterReserve(), c.reserveAfter);
        EXPECT_EQ(shielded, c.shielded);
    }
}

// Rocks go through the shields but not the armour; a shield that takes the hit reports one.
TEST_F(ShipTest, RockHitsTable) {
    struct Case {
        float reserve;
        bool activeShield;
        float strength;
        int result;
        float reserveAfter;
        int destroyed;
    };
    const Case cases[] = {
        {0, true, 1, 1, 0, 0},     {3, false, 1, 1, 2, 0},    {1, false, 1, 1, 0, 0},
        {0.5f, false, 3, 3, 0, 3}, {0, false, 0.2f, 1, 0, 1},
    };
    for (const Case& c : cases) {
        Ship* ship = boat(5, 50, GameObject::kOpponent);
        ASSERT_TRUE(ship);
        ship->setShieldBoosterReserve(c.reserve);
        ship->setIsActiveShieldOn(c.activeShield);
        ship->setEffectiveArmorResistance(0.05f);
        const int before = ship->tmxRoza()->zozazCurrentCount();
        SCOPED_TRACE(c.strength);
        EXPECT_EQ(ship->hittingRocksAt({20, 10}, c.strength, 12), c.result);
        EXPECT_FLOAT_EQ(ship->shieldBoosterReserve(), c.reserveAfter);
        EXPECT_EQ(before - ship->tmxRoza()->zozazCurrentCount(), c.destroyed);
    }
}

// Under 65 % of its pixels a boat explodes, is out of action for its time (at least 1 s) and comes back
// whole where it was.
TEST_F(ShipTest, ExplosionOutOfActionTable) {
    struct Case {
        int objectType;
        bool offScreen;
        float reduction;
        float outOfAction;
    };
    const Case cases[] = {
        {GameObject::kHero, false, 0, 1.8f},     {GameObject::kHero, true, 0, 2.5f},
        {GameObject::kOpponent, false, 0, 2.5f}, {GameObject::kOpponent, false, 1, 1.5f},
        {GameObject::kHero, false, 1.5f, 1.0f},  {GameObject::kOpponent, true, 5, 1.0f},
    };
    for (const Case& c : cases) {
        Ship* ship = boat(5, 50, c.objectType);
        ASSERT_TRUE(ship);
        if (c.offScreen)
            ship->disableStuffWhenOutOfScreen();
        ship->setRespawnTimeReduction(c.reduction);
        ship->addStunTimer(3);
        Roza* roza = ship->tmxRoza();
        const int full = roza->zozazOriginalCount();
        // Just above the limit nothing happens.
        const int keep = int(std::ceil(full * Ship::kExplosionLevel));
        roza->destroyZozazAt({0, 0}, 1000, full - keep);
        ship->updateZozazLevel();
        EXPECT_FALSE(ship->isIncapacitated());
        roza->destroyZozazAt({0, 0}, 1000, 1);
        ship->updateZozazLevel();
        SCOPED_TRACE(c.outOfAction);
        EXPECT_TRUE(ship->isIncapacitated());
        EXPECT_FLOAT_EQ(ship->stunTimer(), 0.0f);
        EXPECT_FLOAT_EQ(ship->reviveTimer(), c.outOfAction);
        const CGPoint where = ship->position();
        float t = 0;
        while (ship->isIncapacitated() && t < 10) {
            ship->update(kDt);
            t += kDt;
        }
        EXPECT_NEAR(t, c.outOfAction, 2 * kDt);
        EXPECT_EQ(roza->zozazCurrentCount(), full);
        EXPECT_FLOAT_EQ(ship->currentZozazLevel(), 1.0f);
        EXPECT_FLOAT_EQ(ship->position().x, where.x);
    }
}

// Three boats exploding in one frame keep their 12 fires each in the projectiles' batch, already nearly full
// of shots: the batch grows. The fires burn out on their own and leave the batch and the hulls.
TEST_F(ShipTest, ThreeExplosionsKeepAllTheirFire) {
    // A course on the screen, where actions run.
    RefPtr<VLNode> course = VLNode::node();
    course->onEnter();
    Projectile::PreloadWithBaseNode(course.get(), _race.get());
    VLSpriteBatchNode* batch = Projectile::GetBatchNode();
    ASSERT_TRUE(batch);
    const std::size_t shots = Projectile::kBatchCapacity - 10;
    for (std::size_t i = 0; i < shots; ++i)
        batch->addChild(VLSprite::spriteWithTexture(batch->texture()));
    Ship* boats[] = {boat(5, 50, GameObject::kHero), boat(5, 50, GameObject::kOpponent),
                     boat(5, 50, GameObject::kOpponent)};
    for (Ship* ship : boats) {
        ASSERT_TRUE(ship);
        ship->showExplosionAnim();
    }
    const std::size_t fires = 3 * Ship::kExplosionSprites;
    EXPECT_EQ(batch->children().size(), shots + fires);
    EXPECT_EQ(batch->textureAtlas()->totalQuads(), shots + fires);
    // The fires move with their hulls.
    const std::size_t attached = boats[1]->attachedNodeCount();
    const CGPoint fire = batch->children().back()->position();
    boats[2]->setPosition({boats[2]->position().x + 30, boats[2]->position().y});
    EXPECT_FLOAT_EQ(batch->children().back()->position().x, fire.x + 30);
    for (int frame = 0; frame < 60; ++frame)
        director()->actionManager()->update(kDt);
    EXPECT_EQ(batch->children().size(), shots);
    EXPECT_EQ(boats[1]->attachedNodeCount(), attached - Ship::kExplosionSprites);
    course->onExit();
}

// The pick-up shield's bubble and the signs over the boat show while what they stand for lasts.
TEST_F(ShipTest, SignsAndShieldShowWhileTheyLast) {
    Ship* ship = boat(5, 50, GameObject::kOpponent);
    ASSERT_TRUE(ship);
    ASSERT_TRUE(ship->shieldSprite() && ship->stunSign() && ship->damageSign());
    EXPECT_FALSE(ship->shieldSprite()->visible());
    ship->activateShield();
    EXPECT_TRUE(ship->shieldSprite()->visible());
    ship->hittingRocksAt({20, 10}, 1000, 12);
    EXPECT_FALSE(ship->shieldSprite()->visible()) << "a spent shield goes";

    ship->addStunTimer(0.5f);
    ship->activateDamageBoost();
    EXPECT_TRUE(ship->stunSign()->visible());
    EXPECT_TRUE(ship->damageSign()->visible());
    for (int frame = 0; frame < 40; ++frame)
        ship->update(kDt);
    EXPECT_FALSE(ship->stunSign()->visible());
    EXPECT_TRUE(ship->damageSign()->visible());
    // An area stun keeps the sign while it covers the boat.
    ship->isInAOEStunRange();
    ship->update(kDt);
    EXPECT_TRUE(ship->stunSign()->visible());
    ship->update(kDt);
    EXPECT_FALSE(ship->stunSign()->visible());
    for (int frame = 0; frame < 60 * 21; ++frame)
        ship->update(kDt);
    EXPECT_FALSE(ship->damageSign()->visible());

    ship->activateShield();
    ship->addStunTimer(3);
    ship->reset();
    EXPECT_FALSE(ship->shieldSprite()->visible());
    EXPECT_FALSE(ship->stunSign()->visible());
}

// A boat whose pixel body holds no pixel has nothing to divide its level by: it counts as whole, says so in
// the log, and goes through hits, repairs and pick-ups without exploding.
class HullessShip : public Ship {
public:
    void emptyHull() { mTmxRoza = newAutoreleased<Roza>(); }
};

TEST_F(ShipTest, BoatWithoutPixelsCountsAsWhole) {
    RefPtr<RozaStats> record = recordWithEveryStat(5, 50);
    ASSERT_TRUE(record);
    RefPtr<HullessShip> ship = RefPtr<HullessShip>::make();
    ASSERT_TRUE(ship->initWithRoza(record.get(), _race.get(), false, GameObject::kOpponent));
    _ships.emplace_back(ship.get());
    ship->emptyHull();
    ASSERT_EQ(ship->tmxRoza()->zozazOriginalCount(), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ship->hittingRocksAt({20, 10}, 5, 12), 0);
    // A shield that took part of a rock makes it count, even where no pixel breaks.
    ship->setShieldBoosterReserve(0.5f);
    EXPECT_EQ(ship->hittingRocksAt({20, 10}, 3, 12), 1);
    EXPECT_FLOAT_EQ(ship->shieldBoosterReserve(), 0);
    EXPECT_EQ(ship->takeDamageAt({20, 10}, 40, 8, nullptr), 0);
    ship->updateZozazLevel();
    ship->repairPercent(50);
    ship->setRacePosition(2);
    _race->tiles = [](CGPoint p) { return TileInfos{p, {p, {32, 32}}, Ship::kRepairTile}; };
    ship->checkCollisions();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(ship->currentZozazLevel(), 1.0f);
    EXPECT_FALSE(ship->isIncapacitated());
    EXPECT_NE(log.find("without pixels counts as whole"), std::string::npos) << log;
}

TEST_F(ShipTest, ResetCancelsAPendingRevive) {
    Ship* ship = boat(5, 50, GameObject::kOpponent);
    ASSERT_TRUE(ship);
    ship->showExplosionAnim();
    ASSERT_GT(ship->reviveTimer(), 0.0f);
    ship->reset();
    EXPECT_FALSE(ship->isIncapacitated());
    EXPECT_LT(ship->reviveTimer(), 0.0f);
    EXPECT_LT(ship->explosionTimer(), 0.0f);
    // A second explosion is not started while the first lasts.
    ship->showExplosionAnim();
    const float pending = ship->reviveTimer();
    ship->update(kDt);
    ship->showExplosionAnim();
    EXPECT_FLOAT_EQ(ship->reviveTimer(), pending - kDt);
}

// Without respawn the player's boat is ready for game over 4 s after it explodes; an opponent just stays out.
TEST_F(ShipTest, NoReviveEndsInGameOverForThePlayerOnly) {
    Ship* hero = boat(5, 50, GameObject::kHero);
    Ship* other = boat(5, 50, GameObject::kOpponent);
    ASSERT_TRUE(hero && other);
    hero->deactivateCanRevive();
    hero->showExplosionAnim();
    other->eliminate();
    for (int frame = 0; frame < 239; ++frame) {
        hero->update(kDt);
        other->update(kDt);
    }
    EXPECT_FALSE(hero->isReadyForGameOver());
    for (int frame = 0; frame < 3; ++frame) {
        hero->update(kDt);
        other->update(kDt);
    }
    EXPECT_TRUE(hero->isReadyForGameOver());
    EXPECT_TRUE(hero->isIncapacitated());
    EXPECT_TRUE(other->isIncapacitated());
    EXPECT_FALSE(other->isReadyForGameOver());
    EXPECT_LT(other->reviveTimer(), 0.0f);
}

// A stun never passes 6 s and slows the boat to 60 % at most; an area stun decays its factor to 0.6 and
// lets go when the boat leaves the area.
TEST_F(ShipTest, StunCapFactorAndAreaDecay) {
    Ship* ship = boat(5, 50, GameObject::kOpponent);
    ASSERT_TRUE(ship);
    EXPECT_FALSE(ship->hasStunActive());
    for (int i = 0; i < 5; ++i)
        ship->addStunTimer(2.5f);
    EXPECT_FLOAT_EQ(ship->stunTimer(), Ship::kMaxStunTime);
    EXPECT_TRUE(ship->hasStunActive());
    EXPECT_FLOAT_EQ(ship->stunVelocityModifier(), 0.6f);
    ship->updateStunTimer(3);
    EXPECT_FLOAT_EQ(ship->stunVelocityModifier(), 0.8f);
    ship->updateStunTimer(5);
    EXPECT_FLOAT_EQ(ship->stunTimer(), 0.0f);
    EXPECT_FALSE(ship->hasStunActive());
    EXPECT_FLOAT_EQ(ship->stunVelocityModifier(), 1.0f);

    ship->isInAOEStunRange();
    ship->update(kDt);
    EXPECT_TRUE(ship->isStunnedByAoe());
    EXPECT_TRUE(ship->hasStunActive());
    EXPECT_FLOAT_EQ(ship->stunVelocityModifier(), 0.98f);
    EXPECT_FLOAT_EQ(ship->stunVelocityModifier(), 0.98f * 0.98f);
    for (int i = 0; i < 100; ++i)
        ship->stunVelocityModifier();
    EXPECT_FLOAT_EQ(ship->stunVelocityModifier(), Ship::kAoeStunFloor);
    ship->update(kDt);
    EXPECT_FALSE(ship->isStunnedByAoe());
    EXPECT_FLOAT_EQ(ship->stunVelocityModifier(), 1.0f);

    // An exploding boat is not stunned by an area.
    ship->showExplosionAnim();
    ship->isInAOEStunRange();
    ship->update(kDt);
    EXPECT_FALSE(ship->isStunnedByAoe());
}

// Boosts restart rather than add up, scale with the power-up multiplier and run out to 1.0; a new shield
// replaces what is left of the old one.
TEST_F(ShipTest, BoostsRestartAndRunOut) {
    Ship* ship = boat(5, 50, GameObject::kOpponent);
    ASSERT_TRUE(ship);
    ship->setPowerUpMultiplier(1.5f);
    ship->activateSpeedBoost();
    ship->manageBoostTimers(5);
    ship->activateSpeedBoost();
    EXPECT_FLOAT_EQ(ship->speedBooster(), Ship::kSpeedBoost);
    EXPECT_FLOAT_EQ(ship->speedBoosterTimer(), Ship::kSpeedBoostTime * 1.5f);
    ship->activateDamageBoost();
    EXPECT_FLOAT_EQ(ship->getDamageBonus(), Ship::kDamageBoost);
    EXPECT_FLOAT_EQ(ship->damageBoosterTimer(), Ship::kDamageBoostTime * 1.5f);
    ship->activateShield();
    ship->hittingRocksAt({20, 10}, 40, 12);
    ship->activateShield();
    EXPECT_FLOAT_EQ(ship->shieldBoosterReserve(), Ship::kShieldPoints * 1.5f);
    EXPECT_EQ(ship->nbPwerUsed(), 5);
    EXPECT_EQ(ship->nbSpeedUsed(), 2);

    ship->manageBoostTimers(Ship::kSpeedBoostTime * 1.5f + 0.01f);
    EXPECT_FLOAT_EQ(ship->speedBooster(), 1.0f);
    EXPECT_FLOAT_EQ(ship->speedBoosterTimer(), 0.0f);
    EXPECT_FLOAT_EQ(ship->getDamageBonus(), Ship::kDamageBoost);
    ship->manageBoostTimers(Ship::kDamageBoostTime * 1.5f);
    EXPECT_FLOAT_EQ(ship->getDamageBonus(), 1.0f);
    EXPECT_FLOAT_EQ(ship->damageBoosterTimer(), 0.0f);
    ship->turnOffShield();
    EXPECT_FLOAT_EQ(ship->shieldBoosterReserve(), 0.0f);
}

// Auto-repair puts back its share every 5 s, and never runs at rate 0.
TEST_F(ShipTest, AutoRepairEveryFiveSeconds) {
    for (const float rate : {0.0f, 10.0f}) {
        Ship* ship = boat(5, 50, GameObject::kOpponent);
        ASSERT_TRUE(ship);
        ship->setAutoRepairRate(rate);
        Roza* roza = ship->tmxRoza();
        const int full = roza->zozazOriginalCount();
        const int lost = full / 4;
        ASSERT_EQ(roza->destroyZozazAt({0, 0}, 1000, lost), lost);
        SCOPED_TRACE(rate);
        for (int frame = 0; frame < 299; ++frame)
            ship->update(kDt);
        EXPECT_EQ(roza->zozazCurrentCount(), full - lost);
        for (int frame = 0; frame < 2; ++frame)
            ship->update(kDt);
        const int back =
            rate == 0 ? 0 : int(std::trunc((double(full - lost) / full + 0.1) * full)) - (full - lost);
        EXPECT_EQ(roza->zozazCurrentCount(), full - lost + back);
        if (rate == 0) {
            EXPECT_FLOAT_EQ(ship->autoRepairTimer(), 0.0f);
        } else {
            EXPECT_LT(ship->autoRepairTimer(), 2 * kDt);
        }
    }
}

// The player's boat probes a grid a tile apart over its hull; the others probe its four corners.
TEST_F(ShipTest, ProbeGridIsBuiltOnce) {
    Ship* hero = boat(5, 50, GameObject::kHero);
    Ship* other = boat(5, 50, GameObject::kOpponent);
    ASSERT_TRUE(hero && other);
    const CGSize box = hero->getTouchBox().size;
    const float tile = float(GlobalSettings::sharedInstance()->TILE_SIZE());
    hero->initCollisionArray();
    const int columns = int(std::ceil(box.width / tile)) + 1;
    const int rows = int(std::ceil(box.height / tile)) + 1;
    ASSERT_EQ(hero->collisionWidthPts(), columns);
    ASSERT_EQ(hero->collisionHeightPts(), rows);
    const CGPoint last = hero->collisionPoints().back();
    EXPECT_FLOAT_EQ(last.x, box.width);
    EXPECT_FLOAT_EQ(last.y, box.height);
    EXPECT_FLOAT_EQ(hero->collisionPoints()[1].x, std::min(tile, box.width));
    const CGPoint* first = hero->collisionPoints().data();
    hero->initCollisionArray();
    EXPECT_EQ(hero->collisionPoints().data(), first);
    other->initCollisionArray();
    EXPECT_EQ(other->collisionPoints().size(), 4u);
}

// Coins go to the player's boat only; power-ups to any boat behind the leader.
TEST_F(ShipTest, PickUpsByFlagAndPosition) {
    struct Case {
        int objectType;
        int position;
        int flag;
        bool eaten;
    };
    const Case cases[] = {
        {GameObject::kHero, 1, Ship::kCoinTile, true},
        {GameObject::kOpponent, 2, Ship::kCoinTile, false},
        {GameObject::kHero, 1, Ship::kSpeedTile, false},
        {GameObject::kHero, 2, Ship::kSpeedTile, true},
        {GameObject::kOpponent, 3, Ship::kShieldTile, true},
        {GameObject::kOpponent, 1, Ship::kAmmoTile, false},
        {GameObject::kOpponent, 2, Ship::kAmmoTile, true},
        {GameObject::kOpponent, 2, Ship::kBigAmmoTile, true},
        {GameObject::kOpponent, 2, Ship::kDamageTile, true},
        {GameObject::kHero, 2, Ship::kRepairTile, true},
    };
    for (const Case& c : cases) {
        Ship* ship = boat(5, 50, c.objectType);
        ASSERT_TRUE(ship);
        ship->setPowerUpMultiplier(1.5f);
        ship->setRacePosition(c.position);
        ship->tmxRoza()->destroyZozazAt({0, 0}, 1000, 5);
        _race->eaten.clear();
        // One tile under the boat's corner.
        const CGPoint corner = ship->getTouchBox().origin;
        _race->tiles = [&](CGPoint p) {
            return p == corner ? TileInfos{p, {p, {32, 32}}, c.flag} : TileInfos{};
        };
        ship->checkCollisions();
        SCOPED_TRACE(testing::Message() << c.objectType << " at " << c.position << " flag " << c.flag);
        EXPECT_EQ(_race->eaten.size(), c.eaten ? 1u : 0u);
        EXPECT_EQ(ship->nbPwerUsed(),
                  (c.eaten && c.flag != Ship::kCoinTile && c.flag != Ship::kRepairTile) ? 1 : 0);
        if (c.flag == Ship::kAmmoTile || c.flag == Ship::kBigAmmoTile) {
            EXPECT_EQ(ship->lastRefill(), c.eaten ? (c.flag == Ship::kAmmoTile ? 75 : 100) : 0);
        }
        if (c.flag == Ship::kShieldTile) {
            EXPECT_FLOAT_EQ(ship->shieldBoosterReserve(), 150.0f);
        }
        if (c.flag == Ship::kRepairTile) {
            EXPECT_EQ(ship->tmxRoza()->zozazCurrentCount(), ship->tmxRoza()->zozazOriginalCount());
        }
    }
    // Out of action nothing is taken.
    Ship* ship = boat(5, 50, GameObject::kHero);
    ASSERT_TRUE(ship);
    _race->eaten.clear();
    _race->tiles = [](CGPoint p) { return TileInfos{p, {p, {32, 32}}, Ship::kCoinTile}; };
    ship->showExplosionAnim();
    ship->checkCollisions();
    EXPECT_TRUE(_race->eaten.empty());
}

// Rocks matter at speed only; each probe pushes its own way, and the first hit ends the check.
TEST_F(ShipTest, RocksByProbeAndSpeed) {
    struct Case {
        float vx;
        float rockDy; // where the rock is, from the boat: below, above, ahead
        float rockDx;
        CGPoint push;
    };
    const Case cases[] = {
        {4, -25, 0, {0, 0}},  {5, -25, 0, {-13, 0}}, {5, 25, 0, {-13, -80}},
        {5, 0, 25, {-13, 0}}, {5, 0, 0, {0, 0}},
    };
    // The hull breaks on the rock's side: the bottom, the top or the bow.
    CGPoint bottom, top, bow;
    for (const Case& c : cases) {
        Ship* ship = boat(5, 50, GameObject::kOpponent);
        ASSERT_TRUE(ship);
        ship->setPosition({200, 200});
        const CGPoint rock{200 + c.rockDx, 200 + c.rockDy};
        // As the course answers: a cell number, and the tile's rectangle down from its upper-left corner.
        _race->tiles = [&](CGPoint p) {
            return p == rock ? TileInfos{{7, 14}, {{p.x - 16, p.y + 16}, {32, 32}}, Ship::kRockTile}
                             : TileInfos{};
        };
        ship->setVelocity({c.vx, 0});
        const int before = ship->tmxRoza()->zozazCurrentCount();
        ship->obstacleCollision(1);
        const bool hit = c.push.x != 0;
        SCOPED_TRACE(testing::Message() << c.vx << " " << c.rockDx << "," << c.rockDy);
        EXPECT_FLOAT_EQ(ship->velocity().x, c.vx + c.push.x * Ship::kForceFactor);
        EXPECT_FLOAT_EQ(ship->velocity().y, c.push.y * Ship::kForceFactor);
        EXPECT_EQ(before - ship->tmxRoza()->zozazCurrentCount(), hit ? 1 : 0);
        EXPECT_FLOAT_EQ(ship->damageReceived(), hit ? 1.0f : 0.0f);
        if (!hit)
            continue;
        const Roza& roza = *ship->tmxRoza();
        const int height = int(roza.mapSize().height), width = int(roza.mapSize().width);
        CGPoint broken{-1, -1};
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (VLSprite* pixel = roza.pixelAt(x, y); pixel && !ZozazTmxObject::isIntact(*pixel))
                    broken = {float(x), float(y)};
        (c.rockDx > 0 ? bow : c.rockDy < 0 ? bottom : top) = broken;
    }
    EXPECT_GE(bottom.y, 0);
    EXPECT_LT(bottom.y, top.y);
    EXPECT_GT(bow.x, bottom.x);
}

#include "race/actors/RozaActiveSystem.h"

#include "BoatTestSupport.h"
#include "RaceLayerStandIn.h"
#include "career/EquipmentItem.h"
#include "career/GameSettings.h"
#include "career/RozaStats.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "race/actors/Projectile.h"
#include "race/actors/Roza.h"
#include "race/actors/Ship.h"
#include "race/course/Box2DHelper.h"

#include <box2d/box2d.h>
#include <cmath>

namespace {

using System = RozaActiveSystem;

class RozaActiveSystemTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        _race = RaceLayerStandIn::onFlatWater(world(), 100);
    }

    void TearDown() override {
        _race->hero = nullptr;
        _race->opponents.clear();
        // Boats fill the shots' pool when they are built; it goes with the race.
        releaseBoats(_ships);
        VLSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName(kBubble);
        _race = nullptr;
        CourseTest::TearDown();
    }

    // Boat type 5 with every stat at 50; with an item, that item in its first active slot, upgraded
    // `upgrades` times, and the boat built with its equipment.
    Ship* boat(int objectType = GameObject::kHero, int itemId = -1, int upgrades = 0) {
        RefPtr<RozaStats> record = recordWithEveryStat(5, 50);
        EXPECT_TRUE(record);
        if (!record)
            return nullptr;
        if (itemId >= 0) {
            EquipmentItem* item = EquipmentItem::equipmentItemWithId(itemId);
            item->setUpgradeTo(upgrades);
            EXPECT_EQ(record->addEquipement(item), 1);
        }
        Ship* ship = Ship::shipWithRoza(record.get(), _race.get(), itemId >= 0, objectType);
        EXPECT_TRUE(ship);
        if (ship)
            _ships.emplace_back(ship);
        return ship;
    }

    // A boat with a charged system of the type, spending 10 at each use.
    Ship* armed(int type, int objectType = GameObject::kHero) {
        Ship* ship = boat(objectType);
        if (!ship || !ship->attachActiveSystem(type, 10))
            return nullptr;
        ship->activeSystem()->refillEnergyPercentage(100);
        return ship;
    }

    static void placeAt(Ship& ship, float x, float y) {
        const float m = Box2DHelper::metersPerPoint();
        ship.body()->SetTransform({x * m, y * m}, 0);
        ship.updateNode();
    }

    // The bubble's frame, cut from any texture, for the tests of its art.
    static void provideBubbleFrame() {
        VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage("roza.png");
        ASSERT_TRUE(texture);
        VLSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            VLSpriteFrame::frameWithTexture(texture, {{0, 0}, {8, 8}}), kBubble);
    }

    static constexpr const char* kBubble = "rozaShield_1.png";
    RefPtr<RaceLayerStandIn> _race;
    std::vector<RefPtr<Ship>> _ships;
};

// Each type spends its value on the frame it is switched on and then every 0.25 s (repair every 0.5 s, a
// jump once however long it is held); it cannot start empty, a refill stops at 100, and the system switches
// itself off when it runs dry, its effect going on the update after.
TEST_F(RozaActiveSystemTest, DrainTable) {
    struct Case {
        int type;
        // Frames of 1/60 s between two uses; 0 for once per switching on.
        int period;
        // Whether the type's lasting effect is on; null for a type without one.
        bool (*effect)(const Ship&);
    };
    const Case cases[] = {
        {System::kShield, 15, [](const Ship& s) { return s.isActiveShieldOn(); }},
        {System::kBoost, 15,
         [](const Ship& s) { return s.accelBooster() == 4.0f && s.activeSpeedBooster() == 1.12f; }},
        {System::kRepair, 30, nullptr},
        {System::kAreaStun, 15, [](const Ship& s) { return s.hasAoeStunActive(); }},
        {System::kJump, 0, [](const Ship& s) { return s.isAlreadyJumping(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Ship* ship = boat();
        ASSERT_TRUE(ship);
        ASSERT_TRUE(ship->attachActiveSystem(c.type, 10));
        System& system = *ship->activeSystem();
        EXPECT_EQ(system.type(), c.type);
        EXPECT_FLOAT_EQ(system.currentEnergy(), 0);
        system.startActivating();
        EXPECT_FALSE(system.isActive()) << "nothing to spend";
        system.update(kDt);
        if (c.effect) {
            EXPECT_FALSE(c.effect(*ship));
        }

        system.refillEnergyPercentage(60);
        system.refillEnergyPercentage(60);
        EXPECT_FLOAT_EQ(system.currentEnergy(), 100) << "capped";
        EXPECT_FLOAT_EQ(system.getEnergyFillPercent(), 1);

        system.startActivating();
        ASSERT_TRUE(system.isActive());
        std::vector<int> uses;
        for (int frame = 0; frame < 60; ++frame) {
            const float before = system.currentEnergy();
            system.update(kDt);
            if (system.currentEnergy() < before)
                uses.push_back(frame);
        }
        std::vector<int> expected{0};
        for (int frame = c.period; c.period > 0 && frame < 60; frame += c.period)
            expected.push_back(frame);
        EXPECT_EQ(uses, expected);
        if (c.effect) {
            EXPECT_TRUE(c.effect(*ship));
        }

        if (c.type == System::kJump) {
            // Released, it lands its jump; held again, it jumps again.
            system.stopActivating();
            system.update(kDt);
            EXPECT_FALSE(c.effect(*ship));
            system.startActivating();
            system.update(kDt);
            EXPECT_TRUE(c.effect(*ship));
            EXPECT_FLOAT_EQ(system.currentEnergy(), 80);
            continue;
        }
        int frames = 0;
        while (system.isActive() && frames < 1000) {
            system.update(kDt);
            ++frames;
        }
        EXPECT_FALSE(system.isActive());
        EXPECT_FLOAT_EQ(system.currentEnergy(), 0);
        EXPECT_EQ(60 + frames - 1, 9 * c.period) << "the tenth use switches it off";
        if (c.effect) {
            EXPECT_TRUE(c.effect(*ship)) << "the effect lasts to the next update";
            system.update(kDt);
            EXPECT_FALSE(c.effect(*ship));
        }
        if (c.type == System::kBoost) {
            EXPECT_FLOAT_EQ(ship->accelBooster(), 1);
            EXPECT_FLOAT_EQ(ship->activeSpeedBooster(), 1);
        }
    }
}

// Refills come from the boat's ammunition: a lap's 20 and a tile's 50 add their percent of a full charge;
// what is no number or below nothing adds nothing.
TEST_F(RozaActiveSystemTest, RefillsFromTheBoat) {
    Ship* ship = boat();
    ASSERT_TRUE(ship);
    ASSERT_TRUE(ship->attachActiveSystem(System::kBoost, 3));
    System& system = *ship->activeSystem();
    ship->performActionsEndOfLap(20);
    EXPECT_FLOAT_EQ(system.currentEnergy(), 20);
    ship->refillAmmo(50);
    EXPECT_FLOAT_EQ(system.currentEnergy(), 70);
    ship->refillAmmo(-40);
    system.refillEnergyPercentage(std::nanf(""));
    EXPECT_FLOAT_EQ(system.currentEnergy(), 70);
    ship->refillAmmo(100);
    EXPECT_FLOAT_EQ(system.currentEnergy(), 100);
}

// Repair puts back 3 % of the hull at each use.
TEST_F(RozaActiveSystemTest, RepairPutsPixelsBack) {
    Ship* ship = armed(System::kRepair);
    ASSERT_TRUE(ship);
    Roza& roza = *ship->tmxRoza();
    const int whole = roza.zozazOriginalCount();
    ship->takeDamageAt({20, 10}, 30, 8, nullptr);
    const int damaged = roza.zozazCurrentCount();
    ASSERT_LT(damaged, whole);
    ship->activeSystem()->startActivating();
    ship->activeSystem()->update(kDt);
    EXPECT_GT(roza.zozazCurrentCount(), damaged);
}

// The boat's side: the active shield takes every hit, rocks too; the boat cannot switch its system on out of
// action or stunned; an explosion takes the system's effects away at once; the system runs from the boat's
// motion step only while the boat is in action.
TEST_F(RozaActiveSystemTest, TheBoatDrivesItsSystem) {
    Ship* ship = armed(System::kShield);
    ASSERT_TRUE(ship);
    System& system = *ship->activeSystem();
    ship->startActivating();
    ship->updatePhysics(100, kDt);
    ASSERT_TRUE(ship->isActiveShieldOn());
    bool shielded = false;
    EXPECT_EQ(ship->takeDamageAt({20, 10}, 40, 8, &shielded), 0);
    EXPECT_TRUE(shielded);
    EXPECT_EQ(ship->hittingRocksAt({20, 10}, 1, 12), 1);
    EXPECT_EQ(ship->tmxRoza()->zozazCurrentCount(), ship->tmxRoza()->zozazOriginalCount());

    ship->showExplosionAnim();
    EXPECT_FALSE(system.isActive());
    EXPECT_FALSE(ship->isActiveShieldOn()) << "not left on through the explosion";
    const float energy = system.currentEnergy();
    ship->startActivating();
    EXPECT_FALSE(system.isActive()) << "out of action";
    system.startActivating();
    ship->updatePhysics(100, kDt);
    EXPECT_FLOAT_EQ(system.currentEnergy(), energy) << "not updated out of action";
    system.stopActivating();

    ship->reset();
    ship->addStunTimer(1);
    ship->startActivating();
    EXPECT_FALSE(system.isActive()) << "stunned";
    ship->updateStunTimer(2);
    ship->startActivating();
    EXPECT_TRUE(system.isActive());
    ship->stopActivating();
    EXPECT_FALSE(system.isActive());
}

// The boost's factors reach the drive: four times the thrust and 12 % more top speed.
TEST_F(RozaActiveSystemTest, BoostRaisesThrustAndTopSpeed) {
    Ship* ship = armed(System::kBoost, GameObject::kOpponent);
    ASSERT_TRUE(ship);
    const float top = ship->getTopSpeed();
    ship->startActivating();
    ship->activeSystem()->update(kDt);
    EXPECT_FLOAT_EQ(ship->getTopSpeed(), top * 1.12f);
    ship->setIsGazButtonPressed(true);
    placeAt(*ship, 0, 100 - ship->shipBottomAdjustY());
    ship->setVelocity({0, 0});
    ship->updatePhysics(100, kDt);
    EXPECT_NEAR(ship->velocity().x, ship->effectiveAcceleration() * 4 * 1.663f * kDt, 1e-4);
}

// The area stun covers the other boats whose hit boxes meet its box, the player's too, never its own boat;
// each covered boat slows by 2 % a frame down to 60 %, which it reaches on its 26th frame, and lets go the
// frame after the stun stops.
TEST_F(RozaActiveSystemTest, AreaStunCoversNearBoatsAndDecaysToItsFloor) {
    Ship* stunner = armed(System::kAreaStun, GameObject::kOpponent);
    Ship* hero = boat(GameObject::kHero);
    Ship* near = boat(GameObject::kOpponent);
    Ship* far = boat(GameObject::kOpponent);
    ASSERT_TRUE(stunner && hero && near && far);
    _race->hero = hero;
    _race->opponents = {stunner, near, far};
    placeAt(*stunner, 1000, 200);
    placeAt(*hero, 800, 200);
    placeAt(*near, 1200, 300);
    placeAt(*far, 1700, 200);

    stunner->update(kDt);
    for (Ship* ship : {hero, near, far})
        ship->update(kDt);
    EXPECT_FALSE(near->isStunnedByAoe()) << "the stun is not running yet";

    stunner->startActivating();
    stunner->activeSystem()->update(kDt);
    ASSERT_TRUE(stunner->hasAoeStunActive());
    int floorFrame = 0;
    for (int frame = 1; frame <= 40; ++frame) {
        stunner->update(kDt);
        for (Ship* ship : {hero, near, far})
            ship->update(kDt);
        const float factor = near->stunVelocityModifier();
        hero->stunVelocityModifier();
        if (factor == Ship::kAoeStunFloor && floorFrame == 0)
            floorFrame = frame;
    }
    EXPECT_EQ(floorFrame, 26);
    EXPECT_TRUE(near->isStunnedByAoe());
    EXPECT_TRUE(hero->isStunnedByAoe());
    EXPECT_TRUE(near->hasStunActive());
    EXPECT_FALSE(far->isStunnedByAoe());
    EXPECT_FALSE(stunner->isStunnedByAoe());
    EXPECT_FLOAT_EQ(hero->stunVelocityModifier(), Ship::kAoeStunFloor);

    stunner->stopActivating();
    stunner->activeSystem()->update(kDt);
    EXPECT_FALSE(stunner->hasAoeStunActive());
    stunner->update(kDt);
    near->update(kDt);
    EXPECT_FALSE(near->isStunnedByAoe());
    EXPECT_FLOAT_EQ(near->stunVelocityModifier(), 1);
}

// An active item is mounted when it has been upgraded, on every boat that is not the player's, and on the
// player's in a licence test or an arcade race with opponents; a boat built without its equipment mounts
// none, and neither does a type outside 1-5 or a system that spends nothing.
TEST_F(RozaActiveSystemTest, MountingByModeAndUpgrade) {
    struct Case {
        int upgrades;
        int objectType;
        int mode;
        bool mounted;
    };
    const Case cases[] = {
        {0, GameObject::kHero, GameSettings::kCareerEvent, false},
        {0, GameObject::kHero, GameSettings::kLicenseTest, true},
        {0, GameObject::kHero, GameSettings::kArcade, true},
        {0, GameObject::kHero, GameSettings::kArcadeAlone, false},
        {1, GameObject::kHero, GameSettings::kCareerEvent, true},
        {0, GameObject::kOpponent, GameSettings::kCareerEvent, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.objectType * 10 + c.upgrades);
        _race->mode = c.mode;
        Ship* ship = boat(c.objectType, 16006, c.upgrades);
        ASSERT_TRUE(ship);
        EXPECT_EQ(ship->activeSystem() != nullptr, c.mounted);
        if (c.mounted) {
            EXPECT_EQ(ship->activeSystem()->type(), System::kAreaStun);
            EXPECT_FLOAT_EQ(ship->activeSystem()->primaryValue(), 3);
            EXPECT_EQ(ship->activeSystem()->shipOwner(), ship);
        }
    }
    _race->mode = GameSettings::kArcade;
    RefPtr<RozaStats> record = recordWithEveryStat(5, 50);
    ASSERT_TRUE(record);
    record->addEquipement(EquipmentItem::equipmentItemWithId(16000));
    RefPtr<Ship> bare = Ship::shipWithRoza(record.get(), _race.get(), false, GameObject::kHero);
    ASSERT_TRUE(bare);
    _ships.push_back(bare);
    EXPECT_EQ(bare->activeSystem(), nullptr) << "built without its equipment";

    Ship* ship = boat();
    ASSERT_TRUE(ship);
    EXPECT_FALSE(ship->attachActiveSystem(0, 3));
    EXPECT_FALSE(ship->attachActiveSystem(6, 3));
    EXPECT_FALSE(ship->attachActiveSystem(System::kShield, 0));
    EXPECT_FALSE(ship->attachActiveSystem(System::kShield, std::nanf("")));
    EXPECT_EQ(ship->activeSystem(), nullptr);
    EXPECT_EQ(System::systemWithShip(ship, 9, 3), nullptr);
}

// A boat without an active system goes through every path that reaches one: the fire control, refills, the
// motion step, the area stun, the shield, an explosion and its return, the screen's edge; and a race without
// boats to stun.
TEST_F(RozaActiveSystemTest, BoatWithoutSystemThroughEveryPath) {
    Ship* ship = boat();
    ASSERT_TRUE(ship);
    ASSERT_EQ(ship->activeSystem(), nullptr);
    ship->startActivating();
    ship->stopActivating();
    ship->refillAmmo(50);
    ship->performActionsEndOfLap(20);
    ship->createEffectsFor(nullptr);
    ship->startActiveStunAoe();
    ship->checkAoeStun();
    ship->updatePhysics(100, kDt);
    ship->update(kDt);
    ship->startActiveShield();
    EXPECT_EQ(ship->takeDamageAt({20, 10}, 40, 8, nullptr), 0);
    ship->stopActiveShield();
    ship->disableStuffWhenOutOfScreen();
    ship->enableStuffWhenOutOfScreen();
    ship->showExplosionAnim();
    for (int i = 0; i < 200; ++i)
        ship->update(kDt);
    EXPECT_FALSE(ship->isIncapacitated());
    EXPECT_EQ(ship->activeShieldContainer(), nullptr);

    Ship* stunner = armed(System::kAreaStun);
    ASSERT_TRUE(stunner);
    stunner->startActivating();
    stunner->activeSystem()->update(kDt);
    stunner->update(kDt);
    EXPECT_TRUE(stunner->hasAoeStunActive());
}

// The active shield's bubble is the pick-up shield's first frame in a tint of its own: hidden until the
// shield is on, kept hidden off screen and shown again on screen while the shield lasts, and following the
// boat. Without the frame the shield draws nothing and still takes every hit.
TEST_F(RozaActiveSystemTest, ShieldBubbleArt) {
    provideBubbleFrame();
    Ship* ship = armed(System::kShield);
    ASSERT_TRUE(ship);
    VLNodeRGBA* bubble = ship->activeShieldContainer();
    ASSERT_TRUE(bubble);
    ASSERT_EQ(bubble->children().size(), 1u);
    const auto* sprite = static_cast<const VLNodeRGBA*>(bubble->children()[0].get());
    EXPECT_EQ(sprite->color(), Ship::kActiveShieldTint);
    EXPECT_FALSE(bubble->visible());
    ship->startActivating();
    ship->activeSystem()->update(kDt);
    EXPECT_TRUE(bubble->visible());
    EXPECT_EQ(bubble->color(), (vlColor3B{255, 255, 255}));
    ship->disableStuffWhenOutOfScreen();
    EXPECT_FALSE(bubble->visible());
    ship->enableStuffWhenOutOfScreen();
    EXPECT_TRUE(bubble->visible());
    placeAt(*ship, 500, 300);
    EXPECT_FLOAT_EQ(bubble->position().x, ship->position().x);
    EXPECT_FLOAT_EQ(bubble->position().y, ship->position().y);
    ship->stopActivating();
    ship->activeSystem()->update(kDt);
    EXPECT_FALSE(bubble->visible());
    ship->disableStuffWhenOutOfScreen();
    ship->enableStuffWhenOutOfScreen();
    EXPECT_FALSE(bubble->visible()) << "the screen's edge does not bring back a shield that is off";

    VLSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName(kBubble);
    Ship* bare = armed(System::kShield);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->activeShieldContainer(), nullptr);
    bare->startActivating();
    bare->activeSystem()->update(kDt);
    EXPECT_TRUE(bare->isActiveShieldOn());
    EXPECT_EQ(bare->takeDamageAt({20, 10}, 40, 8, nullptr), 0);
}

} // namespace

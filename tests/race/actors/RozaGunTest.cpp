#include "race/actors/RozaGun.h"

#include "BoatTestSupport.h"
#include "RaceLayerStandIn.h"
#include "career/EquipmentItem.h"
#include "career/RozaStats.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "race/actors/Projectile.h"
#include "race/actors/Roza.h"
#include "race/actors/Ship.h"
#include "race/course/Box2DHelper.h"

#include <box2d/box2d.h>
#include <cmath>
#include <map>
#include <type_traits>

namespace {

using Kind = platform::DeviceProfile::Kind;

// A gun whose sounds go to a list instead of the speakers; handles are handed out as a sound system with
// few sources does, the next free one first, so that a stopped handle is soon given to another sound.
class RecordingGun : public RozaGun {
public:
    struct Play {
        int id;
        bool loop;
        std::uint32_t handle;
    };
    std::vector<Play> plays;
    std::vector<std::uint32_t> stops;
    std::map<std::uint32_t, int>* playing = nullptr;

protected:
    std::uint32_t playSound(int soundId, bool loop) override {
        std::uint32_t handle = 1;
        while (playing->count(handle))
            ++handle;
        (*playing)[handle] = soundId;
        plays.push_back({soundId, loop, handle});
        return handle;
    }
    void stopSound(std::uint32_t handle) override {
        stops.push_back(handle);
        playing->erase(handle);
    }
};

class RozaGunTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        _race = RaceLayerStandIn::onFlatWater(world(), kWater);
    }

    void TearDown() override {
        _guns.clear();
        _race->shots.clear();
        _race->objects.clear();
        releaseBoats(_ships);
        _race = nullptr;
        CourseTest::TearDown();
    }

    Ship* boat(int objectType = GameObject::kHero) {
        Ship* ship = Ship::shipWithType(5, _race.get(), false, -1, -1, 0, true, objectType);
        EXPECT_TRUE(ship);
        if (ship)
            _ships.emplace_back(ship);
        return ship;
    }

    static void place(Ship& ship, float x, float y) {
        ship.body()->SetTransform({x * Box2DHelper::metersPerPoint(), y * Box2DHelper::metersPerPoint()}, 0);
        ship.updateNode();
    }

    // A gun of the type (its default weapon, `upgrades` times upgraded) on the owner, full.
    template <class Gun = RozaGun>
    Gun* gun(Ship* owner, int gunType, int upgrades = 0) {
        EquipmentItem* item = EquipmentItem::equipmentItemWithId(RozaStats::weaponIdForGunType(gunType));
        item->setUpgradeTo(upgrades);
        auto* made = newAutoreleased<Gun>();
        if constexpr (std::is_same_v<Gun, RecordingGun>)
            made->playing = &_playing;
        EXPECT_TRUE(made->initWithWeapon(item, owner, nullptr));
        made->refillAmmo(100);
        _guns.emplace_back(made);
        return made;
    }

    std::vector<Projectile*> shots() const {
        std::vector<Projectile*> fired;
        for (const RefPtr<GameObject>& shot : _race->shots)
            fired.push_back(static_cast<Projectile*>(shot.get()));
        return fired;
    }

    RefPtr<RaceLayerStandIn> _race;
    std::vector<RefPtr<Ship>> _ships;
    std::vector<RefPtr<RozaGun>> _guns;
    std::map<std::uint32_t, int> _playing;
};

// The table: each light gun's pattern, speeds and cost per shot; names and projectile types, with "NO guns"
// and no projectile outside it.
TEST_F(RozaGunTest, GunTablePatterns) {
    struct Case {
        int gunType;
        std::vector<float> offsets;
        float speed;
    };
    const Case cases[] = {
        {1, {0.1f, -0.1f, 0}, 600},
        {2, {0.08f, -0.08f}, 600},
        {4, {0.44f}, 450},
        {11, {1.8f}, 150},
    };
    for (Kind device : {Kind::Phone, Kind::Tablet}) {
        useCourseDevice(device);
        const float k = device == Kind::Tablet ? 2 : 1;
        Ship* owner = boat();
        ASSERT_TRUE(owner);
        place(*owner, 0, kWater + 300);
        for (const Case& c : cases) {
            _race->shots.clear();
            RozaGun* g = gun(owner, c.gunType);
            const int before = g->ammo();
            g->shoot(kDt);
            EXPECT_EQ(g->ammo(), before - 1) << c.gunType;
            const std::vector<Projectile*> fired = shots();
            ASSERT_EQ(fired.size(), c.offsets.size()) << c.gunType;
            for (std::size_t i = 0; i < fired.size(); ++i) {
                const CGPoint t = fired[i]->trajectory();
                EXPECT_NEAR(std::atan2(t.y, t.x), c.offsets[i], 1e-4) << c.gunType << " bullet " << i;
                EXPECT_NEAR(std::hypot(t.x, t.y), c.speed * k, 1e-2) << c.gunType << " bullet " << i;
                EXPECT_EQ(fired[i]->getType(), g->projectileType());
            }
        }
    }
    for (int r = 0; r < 200; ++r) {
        const float a = RozaGun::spreadOffset(1, r);
        EXPECT_GE(a, -0.1f);
        EXPECT_LE(a, 0.098f + 1e-6f);
    }
    EXPECT_FLOAT_EQ(RozaGun::spreadOffset(1, 99), 0.098f);
    EXPECT_FLOAT_EQ(RozaGun::spreadOffset(3, 0), -0.07f);
    EXPECT_EQ(RozaGun::getGunNameForType(1), "Shotgun");
    EXPECT_EQ(RozaGun::getGunNameForType(21), "Gatling Gun");
    for (int outside : {22, -1}) {
        EXPECT_EQ(RozaGun::getGunNameForType(outside), "NO guns");
        EXPECT_EQ(RozaGun::rowForGunType(outside), nullptr);
    }
    // A gun whose weapon item has no definition fires nothing.
    Ship* owner = boat();
    auto* none = newAutoreleased<RozaGun>();
    ASSERT_TRUE(none->initWithWeapon(EquipmentItem::equipmentItemWithId(99999), owner, nullptr));
    EXPECT_EQ(none->gunType(), -1);
    EXPECT_EQ(none->projectileType(), 0);
    EXPECT_EQ(none->ammoMax(), 0);
    const int pool = Projectile::cachedProjectileCount();
    none->shootAtPos({0, 300}, {600, 0}, 0, owner, 1);
    EXPECT_EQ(Projectile::cachedProjectileCount(), pool);
}

// Ammunition: the Grenade Blaster holds 12 whatever its weapon says; a refill adds its share up to full; a
// gun that holds nothing reads as empty rather than as NaN.
TEST_F(RozaGunTest, AmmunitionTable) {
    Ship* owner = boat();
    ASSERT_TRUE(owner);
    RozaGun* blaster = gun(owner, RozaGun::kGrenadeBlaster, 68);
    EXPECT_FLOAT_EQ(blaster->gunAttributes().ammo, 80);
    EXPECT_EQ(blaster->ammoMax(), 12);
    RozaGun* pistol = gun(owner, 3);
    ASSERT_EQ(pistol->ammoMax(), 80);
    struct Case {
        int ammo;
        float refill;
        int after;
    };
    const Case cases[] = {{10, 50, 50}, {80, 100, 80}, {0, 1, 0}, {0, 2, 1}, {79, 50, 80}};
    for (const Case& c : cases) {
        pistol->setAmmo(c.ammo);
        pistol->refillAmmo(c.refill);
        EXPECT_EQ(pistol->ammo(), c.after) << c.ammo << " + " << c.refill;
    }
    pistol->setAmmo(20);
    EXPECT_FLOAT_EQ(pistol->getAmmoFillPercent(), 0.25f);
    auto* empty = newAutoreleased<RozaGun>();
    ASSERT_TRUE(empty->initWithWeapon(nullptr, owner, nullptr));
    EXPECT_EQ(empty->getAmmoFillPercent(), 0);
    EXPECT_FALSE(std::isnan(empty->getAmmoFillPercent()));
}

// A Burst Gun held down fires at 0, r and 2r, then waits 10r; a release starts a fresh burst. A stunned
// boat does not fire while the delay keeps counting, and its laser goes off.
TEST_F(RozaGunTest, BurstCadenceAndStun) {
    Ship* owner = boat();
    ASSERT_TRUE(owner);
    place(*owner, 0, kWater + 300);
    RozaGun* burst = gun(owner, RozaGun::kBurstGun);
    const float r = burst->gunAttributes().rate;
    ASSERT_GT(r, 0);
    constexpr float dt = 0.005f;
    auto shotTimes = [&](float seconds) {
        std::vector<float> times;
        for (int i = 0; i * dt < seconds; ++i) {
            const int before = burst->ammo();
            burst->update(dt);
            if (burst->ammo() != before)
                times.push_back(float(i) * dt);
        }
        return times;
    };
    burst->startShooting();
    std::vector<float> times = shotTimes(14 * r);
    ASSERT_GE(times.size(), 4u);
    EXPECT_FLOAT_EQ(times[0], 0);
    EXPECT_NEAR(times[1] - times[0], r, 2 * dt);
    EXPECT_NEAR(times[2] - times[1], r, 2 * dt);
    EXPECT_NEAR(times[3] - times[2], 10 * r, 2 * dt);
    // Released in the middle of a burst: the next press starts three quick shots again.
    burst->stopShooting();
    burst->update(dt);
    EXPECT_EQ(burst->ammoCountSeq(), 1);
    shotTimes(10 * r);
    burst->startShooting();
    times = shotTimes(3 * r);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[2] - times[1], r, 2 * dt);

    // Stunned: the trigger is held, nothing fires, the delay goes on falling.
    owner->addStunTimer(1);
    const int ammo = burst->ammo();
    const float delay = burst->shootDelay();
    for (int i = 0; i < 30; ++i)
        burst->update(dt);
    EXPECT_EQ(burst->ammo(), ammo);
    EXPECT_NEAR(burst->shootDelay(), delay - 30 * dt, 1e-4);
    owner->startShoot();
    EXPECT_FALSE(owner->getIsShooting());

    RozaGun* laser = gun(owner, RozaGun::kLaser);
    owner->addStunTimer(-10);
    owner->updateStunTimer(0);
    laser->startShooting();
    laser->update(kDt);
    EXPECT_TRUE(laser->isLaserOn());
    owner->addStunTimer(10);
    ASSERT_TRUE(owner->hasStunActive());
    laser->update(kDt);
    EXPECT_FALSE(laser->isLaserOn());
}

// The laser pays one unit per tenth of a second of firing; its beam is drawn to its reach, and ends inside
// the boat it hits, at the hit's distance plus half the boat's width; the hit test passes its random gate
// about twelve times a second and never with no time passed.
TEST_F(RozaGunTest, LaserCostBeamAndHits) {
    Ship* owner = boat();
    Ship* target = boat(GameObject::kOpponent);
    ASSERT_TRUE(owner && target);
    place(*owner, 0, kWater + 300);
    place(*target, 300, kWater + 300);
    _race->objects = {owner, target};
    RozaGun* laser = gun(owner, RozaGun::kLaser);
    EXPECT_EQ(laser->projectileType(), Projectile::kLaser);
    const int full = laser->ammo();
    laser->useAmmo(0.05f);
    laser->useAmmo(0.05f);
    EXPECT_EQ(laser->ammo(), full);
    laser->useAmmo(0.0001f);
    EXPECT_EQ(laser->ammo(), full - 1);
    EXPECT_EQ(laser->laserTimeBuffer(), 0);

    struct Beam {
        float range, scale, x;
    };
    for (const Beam& b : {Beam{100, 5, 67}, Beam{40, 0, 37}, Beam{10, 0, 37}, Beam{1000, 80, 517}}) {
        laser->adjustLaser(b.range);
        EXPECT_FLOAT_EQ(laser->laser()->scaleX(), b.scale) << b.range;
        EXPECT_FLOAT_EQ(laser->laser()->position().x, b.x) << b.range;
    }

    laser->startShooting();
    laser->adjustLaser(laser->maxLaserRange());
    for (int i = 0; i < 200; ++i)
        laser->checkLaserCollision(0);
    EXPECT_FLOAT_EQ(laser->currentMaxLaserRange(), laser->maxLaserRange());
    EXPECT_EQ(target->damageReceived(), 0);
    laser->checkLaserCollision(1);
    const float front = 0.9f * owner->getTouchBox().size.width;
    EXPECT_NEAR(laser->currentMaxLaserRange(), 300 - front + 0.5f * target->getTouchBox().size.width, 1e-3);
    EXPECT_GT(target->damageReceived(), 0);
    int passed = 0;
    for (int i = 0; i < 6000; ++i) {
        laser->adjustLaser(0);
        laser->checkLaserCollision(kDt);
        if (laser->currentMaxLaserRange() != 0)
            ++passed;
    }
    // 6000 frames are 100 s: about 1200 tests.
    EXPECT_NEAR(passed, 1200, 150);
}

// A Gatling gun's loop plays once while it fires and stops with the trigger; once the gun's sounds are
// turned off, the handle it had is forgotten, so that releasing the trigger later cannot stop the sound
// the source now plays for someone else.
TEST_F(RozaGunTest, GatlingLoopAndStaleHandles) {
    Ship* owner = boat();
    ASSERT_TRUE(owner);
    place(*owner, 0, kWater + 300);
    auto* gatling = gun<RecordingGun>(owner, RozaGun::kGatlingGun);
    gatling->startShooting();
    for (int i = 0; i < 30; ++i)
        gatling->update(kDt);
    ASSERT_EQ(gatling->plays.size(), 1u);
    EXPECT_EQ(gatling->plays[0].id, RozaGun::kGatlingSound);
    EXPECT_TRUE(gatling->plays[0].loop);
    gatling->stopShooting();
    ASSERT_EQ(gatling->stops.size(), 1u);
    EXPECT_EQ(gatling->stops[0], gatling->plays[0].handle);
    EXPECT_EQ(gatling->lastSfxId(), -1);
    gatling->startShooting();
    gatling->update(10);
    gatling->update(kDt);
    EXPECT_EQ(gatling->plays.size(), 2u);

    gatling->turnOffSfx();
    const std::uint32_t old = gatling->plays.back().handle;
    EXPECT_EQ(gatling->stops.back(), old);
    // The freed source is given to another gun's shot.
    auto* other = gun<RecordingGun>(owner, 3);
    other->shoot(kDt);
    ASSERT_EQ(other->plays.size(), 1u);
    ASSERT_EQ(other->plays[0].handle, old);
    const std::size_t stops = gatling->stops.size();
    gatling->stopShooting();
    EXPECT_EQ(gatling->stops.size(), stops);
    EXPECT_EQ(_playing.count(old), 1u);
}

// The fire controls: a stunned or wrecked boat cannot start firing but can always stop; a boat with neither a
// secondary gun nor an active system takes the second control without effect; the gauges read 0 without
// guns.
TEST_F(RozaGunTest, FireControlsWithMissingWeapons) {
    Ship* bare = boat();
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->primaryGun() || bare->secondaryGun() || bare->activeSystem());
    bare->startShootSecondary();
    bare->stopShootSecondary();
    bare->startShoot();
    bare->stopShoot();
    EXPECT_FALSE(bare->getIsShooting());
    EXPECT_FALSE(bare->hasMultipleWeapons());
    EXPECT_EQ(bare->getAmmoFillPercent(), 0);
    EXPECT_EQ(bare->getSecondaryAmmoFillPercent(), 0);
    bare->refillAmmo(100);

    RefPtr<RozaStats> record = RozaStats::createRozaStatsFromType(5);
    record->equipWeaponOfType(21, 3);
    Ship* armed = Ship::shipWithRoza(record.get(), _race.get(), true, GameObject::kHero);
    ASSERT_TRUE(armed);
    _ships.emplace_back(armed);
    ASSERT_TRUE(armed->primaryGun());
    EXPECT_EQ(armed->primaryGun()->gunType(), 21);
    EXPECT_EQ(armed->primaryGun()->parent(), armed);
    EXPECT_EQ(armed->getAmmoFillPercent(), 0);
    armed->refillAmmo(50);
    EXPECT_FLOAT_EQ(armed->getAmmoFillPercent(), 0.5f);
    armed->startShoot();
    EXPECT_TRUE(armed->getIsShooting());
    armed->addStunTimer(2);
    armed->stopShoot();
    EXPECT_FALSE(armed->getIsShooting());
    armed->startShoot();
    EXPECT_FALSE(armed->getIsShooting());
}

// A shot's damage goes through the pick-up shield first: a shield as strong as the shot takes it whole, a
// weaker one lets the rest through and goes off. The boat's own shots, spent shots and hits while out of
// action do nothing. The hit that breaks a hull counts the shooter's kill and the boat's crash; a beam that
// breaks one counts only the kill.
TEST_F(RozaGunTest, ShotAndBeamHitsThroughShields) {
    Ship* shooter = boat(GameObject::kOpponent);
    Ship* target = boat();
    ASSERT_TRUE(shooter && target);
    place(*shooter, -300, kWater + 300);
    place(*target, 0, kWater + 300);
    Projectile::PreloadWithBaseNode(nullptr, _race.get());
    auto shotAt = [&](int type, float damage, GameObject* owner) {
        Projectile* shot = Projectile::PopProjectileFromCache();
        EXPECT_TRUE(shot);
        EXPECT_TRUE(
            shot->spawnWithType(type, target->position(), {600, 0}, _race.get(), owner, 1, damage, 1));
        return shot;
    };
    struct Case {
        float reserve;
        int damage, type;
        float reserveAfter;
        int pixels, left;
        bool spent, exploding;
    };
    const Case cases[] = {
        {5, 5, 2, 0, 0, 0, true, false},  {3, 5, 2, 0, 2, 0, true, false},   {0, 4, 2, 0, 4, 0, true, false},
        {10, 4, 2, 6, 0, 0, true, false}, {0, 30, 3, 0, 30, 0, false, true}, {0, 0, 2, 0, 0, 0, false, false},
    };
    // Without armour, so that the pixels are the damage that gets through.
    target->setEffectiveArmorResistance(1);
    for (const Case& c : cases) {
        target->reset();
        place(*target, 0, kWater + 300);
        target->setShieldBoosterReserve(c.reserve);
        const float before = target->damageReceived();
        Projectile* shot = shotAt(c.type, float(c.damage), shooter);
        target->handleReceivedCollision(shot);
        EXPECT_FLOAT_EQ(target->shieldBoosterReserve(), c.reserveAfter) << c.reserve << "/" << c.damage;
        EXPECT_EQ(int(target->damageReceived() - before), c.pixels) << c.reserve << "/" << c.damage;
        EXPECT_EQ(shot->damageToDo(), c.left) << c.reserve << "/" << c.damage;
        EXPECT_EQ(shot->isIncapacitated(), c.spent) << c.reserve << "/" << c.damage;
        EXPECT_EQ(shot->isExploading(), c.exploding) << c.reserve << "/" << c.damage;
    }
    // A hit that breaks pixels shows its fire in the shots' batch; off screen it shows none.
    VLSpriteBatchNode* batch = Projectile::GetBatchNode();
    ASSERT_TRUE(batch);
    for (const bool offScreen : {false, true}) {
        target->reset();
        place(*target, 0, kWater + 300);
        if (offScreen)
            target->disableStuffWhenOutOfScreen();
        Projectile* shot = shotAt(2, 4, shooter);
        const std::size_t sprites = batch->children().size();
        target->handleReceivedCollision(shot);
        EXPECT_EQ(batch->children().size(), sprites + (offScreen ? 0 : 1)) << offScreen;
        target->enableStuffWhenOutOfScreen();
    }
    target->reset();
    place(*target, 0, kWater + 300);
    Projectile* own = shotAt(2, 50, target);
    target->handleReceivedCollision(own);
    EXPECT_EQ(target->damageReceived(), 0);
    EXPECT_EQ(own->damageToDo(), 50);

    // A hull just above the explosion level breaks under one more hit.
    auto weaken = [&] {
        target->reset();
        place(*target, 0, kWater + 300);
        Roza* hull = target->tmxRoza();
        const int full = hull->zozazOriginalCount();
        hull->destroyZozazAt({0, 0}, 1000, full - int(full * Ship::kExplosionLevel) - 1);
        ASSERT_GE(float(hull->zozazCurrentCount()) / float(full), Ship::kExplosionLevel);
    };
    weaken();
    target->handleReceivedCollision(shotAt(2, 40, shooter));
    EXPECT_TRUE(target->isIncapacitated());
    EXPECT_EQ(shooter->killCount(), 1);
    EXPECT_EQ(target->crashCount(), 1);
    // Out of action, the next shot passes through.
    Projectile* passing = shotAt(2, 40, shooter);
    target->handleReceivedCollision(passing);
    EXPECT_EQ(passing->damageToDo(), 40);

    weaken();
    RozaGun* beam = gun(shooter, RozaGun::kLaser);
    target->handleLaserCollision({{0, 300}, {4, 4}}, beam, shooter);
    for (int i = 0; i < 200 && !target->isIncapacitated(); ++i)
        target->handleLaserCollision({{0, 300}, {4, 4}}, beam, shooter);
    EXPECT_TRUE(target->isIncapacitated());
    EXPECT_EQ(shooter->killCount(), 2);
    EXPECT_EQ(target->crashCount(), 1);
}

} // namespace

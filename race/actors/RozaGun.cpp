/*
 * Drives one boat-mounted gun from a held trigger to projectiles, sounds and a beam, using a table
 * keyed by gun type and another keyed by projectile type. The trigger is only a flag: update()
 * weighs it against the cooldown and the owner's stun and calls shoot(), which works out the
 * bullets' directions, pays the ammunition and hands them to shootAtPos() for pooled projectiles.
 * The laser leaves that path inside shoot() and switches a beam on instead; update() then charges
 * for it, tests its hits and animates its width. Owner and race are weak handles that can turn
 * null during a gun's life. initWithWeapon() must succeed first, and the gun stays dry until it is
 * refilled.
 */
#include "race/actors/RozaGun.h"

#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "career/EquipmentItem.h"
#include "career/Weapon.h"
#include "engine/actions/VLActionEase.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLEaseElastic.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLScaleTo.h"
#include "engine/actions/VLSequence.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "race/actors/Projectile.h"
#include "race/actors/RaceLayer.h"
#include "race/actors/Ship.h"
#include "race/course/Box2DHelper.h"
#include "race/course/Terrain.h"

#include <algorithm>
#include <array>
#include <cmath>

using platform::Log;

namespace {

// Serves as the gun's own frame, the effect container's frame and the last frame of both muzzle
// animations, so a finished flash leaves the container looking as it did before.
constexpr const char* kEmptyFrame = "emptyZozaz.png";
constexpr float kDegrees = 57.29578f;
constexpr int kFixed = 0, kSpreadA = 1, kSpreadB = 2, kSpreadC = 3;

// Gun types 0 to 21. Types 0 to 3 share one rule by their bullet count (see offsetsFor).
constexpr std::array<RozaGun::GunTypeRow, RozaGun::kGunTypeCount> kGunTypes{{
    {"Machine Gun", 1, 1, {0, 0, 0}, {600, 0, 0}, kSpreadA},
    {"Shotgun", 2, 3, {0.1f, -0.1f, 0}, {600, 600, 600}, kFixed},
    {"Twin Blast", 2, 2, {0.08f, -0.08f, 0}, {600, 600, 0}, kFixed},
    {"Pistol", 2, 1, {0, 0, 0}, {600, 0, 0}, kSpreadA},
    {"Grenade Launcher", 3, 1, {0.44f, 0, 0}, {450, 0, 0}, kFixed},
    {"Dual GL", 3, 2, {0.4f, 0.48f, 0}, {500, 400, 0}, kFixed},
    {"Grenade Blaster", 3, 3, {0.4f, 0.48f, 0.54f}, {525, 450, 375}, kFixed},
    {"Grenade MG", 3, 1, {0.44f, 0, 0}, {450, 0, 0}, kFixed},
    {"Stunner", 4, 1, {0, 0, 0}, {500, 0, 0}, kFixed},
    {"Laser", 5, 1, {0, 0, 0}, {0, 0, 0}, kFixed},
    {"Plasma Ball", 6, 1, {0, 0, 0}, {350, 0, 0}, kFixed},
    {"Rocket", 7, 1, {1.8f, 0, 0}, {150, 0, 0}, kFixed},
    {"Mine", 8, 1, {2.355f, 0, 0}, {300, 0, 0}, kFixed},
    {"Rail Gun", 9, 1, {0, 0, 0}, {1200, 0, 0}, kSpreadB},
    {"Torpedo", 10, 1, {1.2f, 0, 0}, {300, 0, 0}, kFixed},
    {"Boomrang", 11, 1, {0, 0, 0}, {800, 0, 0}, kFixed},
    {"Tomahawk", 12, 1, {0, 0, 0}, {400, 0, 0}, kFixed},
    {"Rear Grenades", 3, 1, {2.04f, 0, 0}, {350, 0, 0}, kFixed},
    {"Beam Gun", 13, 1, {0, 0, 0}, {800, 0, 0}, kSpreadC},
    {"Blaster", 14, 1, {0, 0, 0}, {500, 0, 0}, kFixed},
    {"Burst Gun", 16, 1, {0, 0, 0}, {800, 0, 0}, kSpreadC},
    {"Gatling Gun", 15, 1, {0, 0, 0}, {660, 0, 0}, kSpreadC},
}};

// Shot sounds of projectile types 1 to 16.
constexpr std::array<RozaGun::ShotSound, 16> kShotSounds{{
    {11, 10, false},
    {11, 10, false},
    {8, 9, false},
    {23, -1, false},
    {13, -1, false},
    {20, -1, false},
    {17, -1, false},
    {8, -1, false},
    {21, -1, false},
    {17, -1, false},
    {45, -1, false},
    {45, -1, false},
    {19, -1, false},
    {8, -1, false},
    {RozaGun::kGatlingSound, -1, true},
    {30, -1, false},
}};

// Null when loadAnimations() left the animation out; shootAnim() and noAmmoAnim() test for that
// before they run it.
VLAction* animateNamed(const char* name) {
    VLAnimation* animation = VLAnimationCache::sharedAnimationCache()->animationByName(name);
    return animation ? VLAnimate::actionWithAnimation(animation) : nullptr;
}

VLSprite* spriteOfFrame(const char* frame) {
    if (!VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame)) {
        Log::warning("RozaGun: the frame %s is missing", frame);
        return nullptr;
    }
    return VLSprite::spriteWithSpriteFrameName(frame);
}

} // namespace

// ---- Tables

const RozaGun::GunTypeRow* RozaGun::rowForGunType(int gunType) {
    // The range test comes before the unsigned cast because -1, the type of a gun without a
    // weapon, would otherwise become a huge index.
    if (gunType < 0 || gunType >= kGunTypeCount)
        return nullptr;
    return &kGunTypes[static_cast<std::size_t>(gunType)];
}

// For r from 0 up, the remainder runs from 0 to 99, so the top of each range is just missed:
// spread A gives -0.1 to 0.098 radians, B -0.05 to 0.049 and C -0.07 to 0.0686. With A, r = 250
// leaves 50, and 50 x 0.2 / 100 - 0.1 = 0, a straight shot.
float RozaGun::spreadOffset(int spread, int r) {
    const float drawn = static_cast<float>(r % 100);
    switch (spread) {
    case kSpreadA:
        return drawn * 0.2f / 100 - 0.1f;
    case kSpreadB:
        return drawn * 0.1f / 100 - 0.05f;
    case kSpreadC:
        return drawn * 0.14f / 100 - 0.07f;
    default:
        return 0;
    }
}

RozaGun::ShotSound RozaGun::shotSoundForProjectileType(int projectileType) {
    // Type 0, which projectileType() gives for a gun outside the table, must be turned away here,
    // since type 1 sits at index 0. The id of -1 makes playSfxFor() stay silent.
    if (!Projectile::isKnownType(projectileType))
        return {-1, -1, false};
    return kShotSounds[static_cast<std::size_t>(projectileType - 1)];
}

std::string RozaGun::getGunNameForType(int gunType) {
    if (const GunTypeRow* row = rowForGunType(gunType))
        return platform::Localization::localized(row->name);
    // -1 is the choice of no gun; any other number is a fault of its caller.
    if (gunType != -1)
        Log::warning("RozaGun: no gun type %d", gunType);
    return platform::Localization::localized("NO guns");
}

void RozaGun::loadAnimations() {
    VLAnimationCache* cache = VLAnimationCache::sharedAnimationCache();
    // Only the flash is looked up: once it is registered later guns skip the work, and if it was
    // left out for missing frames the next new gun tries again.
    if (cache->animationByName("gun_anim_shoot"))
        return;
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    for (const char* pattern : {"cannonFlame_%d.png", "empty_ammo_%d.png"}) {
        std::vector<VLSpriteFrame*> found;
        for (int i = 1; i <= 4; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, pattern, i);
            if (VLSpriteFrame* frame = frames->spriteFrameByName(name))
                found.push_back(frame);
        }
        if (VLSpriteFrame* empty = frames->spriteFrameByName(kEmptyFrame))
            found.push_back(empty);
        // The pattern's first letter picks the name under which the frames are cached: 'c' for the
        // flash, anything else for the empty click.
        const char* name = pattern[0] == 'c' ? "gun_anim_shoot" : "gun_anim_empty";
        // Four numbered frames and the closing empty one make five; a shorter set is dropped whole
        // instead of playing with gaps.
        if (found.size() != 5) {
            Log::warning("RozaGun: frames of %s are missing; it is left out", name);
            continue;
        }
        cache->addAnimation(VLAnimation::animationWithSpriteFrames(found, 0.08f), name);
    }
}

// ---- Construction

RozaGun* RozaGun::gunWithWeapon(EquipmentItem* item, Ship* owner, VLSpriteBatchNode* batch) {
    return gunWithWeapon(item, owner, batch, false, {0, 0});
}

RozaGun* RozaGun::gunWithWeapon(EquipmentItem* item, Ship* owner, VLSpriteBatchNode* batch, bool noCannon,
                                CGPoint shootingOffset) {
    auto* gun = newAutoreleased<RozaGun>();
    return gun->initWithWeapon(item, owner, batch, noCannon, shootingOffset) ? gun : nullptr;
}

RozaGun::RozaGun() = default;

// A destructor's virtual calls stay in this class, so turnOffSfx() reaches this stopSound() and
// not an override in a derived class.
RozaGun::~RozaGun() {
    // A beam or a Gatling loop must not outlive the gun that played it.
    turnOffSfx();
}

bool RozaGun::initWithWeapon(EquipmentItem* item, Ship* owner, VLSpriteBatchNode* batch, bool noCannon,
                             CGPoint shootingOffset) {
    if (!owner) {
        Log::error("RozaGun: a gun needs a boat");
        return false;
    }
    VLSpriteFrame* empty = VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(kEmptyFrame);
    // Without the empty frame the gun is still made, as a plain sprite, but it gets no effect
    // container and so shows neither flash nor empty animation.
    if (!(empty ? initWithSpriteFrame(empty) : VLSprite::init()))
        return false;
    mDevice = GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
    const float k = mDevice;
    mOwnerRef = owner;
    mGameRef = owner->gameRef();
    mShootingOffset = shootingOffset;

    // Has to run before the animateNamed() calls further down, which only look the animations up.
    loadAnimations();
    if (RaceLayer* layer = mGameRef.get())
        Projectile::PreloadWithBaseNode(layer->terrain(), layer);

    mBulletNumber = 1;
    mAmmoCountSeq = 1;
    mAmmo = 0;
    mHasNoAmmoSfx = true;
    mWeaponItem = item;
    mCurrentLaserALuint = kNoSound;
    mRefBatchNode = batch;
    const Weapon* weapon = weaponEquipment();
    mGunType = weapon ? weapon->gunType() : -1;
    // A non-null weapon implies a non-null item, because weaponEquipment() goes through the item;
    // that is what allows the dereference.
    mGunAttributes = weapon ? item->gunAttributes() : GunAttributes{};
    mAmmoMax = static_cast<int>(mGunAttributes.ammo);
    const GunTypeRow* row = rowForGunType(mGunType);
    if (!row)
        Log::warning("RozaGun: weapon %d has no gun of the table (gun type %d); it fires nothing",
                     item ? item->equipId() : -1, mGunType);
    else
        mBulletNumber = row->bullets;
    // Replaces the item's own ammunition figure, so it must stay after the assignment of mAmmoMax
    // above.
    if (mGunType == kGrenadeBlaster)
        mAmmoMax = kGrenadeBlasterAmmo;
    // Only the laser treats the range as a length in points, hence the device factor; the other
    // guns pass it unscaled to their projectile.
    if (mGunType == kLaser)
        mMaxLaserRange = mGunAttributes.range * k;

    if (!noCannon) {
        // Both moves go to absolute positions, so a kick cut short by the next shot still ends at
        // {0, 0} and the cannon does not creep backwards. The whole kick takes 0.05 + 0.1 = 0.15
        // s.
        mRecoilAnim = VLSequence::actions(
            {VLEaseElasticInOut::actionWithAction(VLMoveTo::actionWithDuration(0.05f, {-4 * k, 0})),
             VLMoveTo::actionWithDuration(0.1f, {0, 0})});
        mRozaSprite = spriteOfFrame("cannonA.png");
        if (mRozaSprite) {
            mRozaSprite->setAnchorPoint({0, 0});
            addChild(mRozaSprite.get());
        }
    }
    // The laser's null animation makes shootAnim() return before it calls recoilAnim(), so a laser
    // neither flashes nor kicks when it fires.
    if (mGunType != kLaser)
        mShootAnim = animateNamed("gun_anim_shoot");
    mEmptyAnim = animateNamed("gun_anim_empty");

    mShootEffectContainer = empty ? VLSprite::spriteWithSpriteFrame(empty) : nullptr;
    if (mShootEffectContainer) {
        mShootEffectContainer->setPosition({35 * k, 5 * k});
        addChild(mShootEffectContainer.get(), 4);
    }
    // The gun owns the action and the action owns this block; a strong reference back to the gun
    // would form a cycle and neither would be freed.
    WeakRef<RozaGun> self = this;
    mLaserMouthActionOn = VLScaleTo::actionWithDuration(0.15f, 1.0f, 1.0f);
    mLaserMouthActionOff = VLSequence::actions(
        {VLScaleTo::actionWithDuration(0.15f, 0.3f, 0.1f), VLCallBlock::actionWithBlock([self] {
             if (RozaGun* gun = self.get())
                 gun->laserMouthDone();
         })});
    // Comes after the range and the weapon item are set, since the beam is sized from one and its
    // art chosen by the other.
    if (mGunType == kLaser)
        setupLaser();
    return true;
}

// Equipment that is not a Weapon gives null through the cast, just as a missing item does, and the
// gun then has type -1 and fires nothing.
Weapon* RozaGun::weaponEquipment() const {
    return mWeaponItem ? dynamic_cast<Weapon*>(mWeaponItem->equipmentRef()) : nullptr;
}

int RozaGun::projectileType() const {
    const GunTypeRow* row = rowForGunType(mGunType);
    return row ? row->projectileType : 0;
}

// ---- Owner

bool RozaGun::isOwnerStunned() const {
    const Ship* owner = mOwnerRef.get();
    return owner && owner->hasStunActive();
}

bool RozaGun::ownerIsHero() const {
    const Ship* owner = mOwnerRef.get();
    return owner && owner->type() == Ship::kHero;
}

// ---- Trigger and cadence

void RozaGun::stopShooting() {
    // The beam is not hidden here: turnOffLaser() starts the fade and later updates narrow it. Its
    // length goes back to full so that the next press does not begin with the length of an old
    // hit.
    mIsShooting = false;
    if (mGunType == kLaser) {
        turnOffLaser();
        adjustLaser(mMaxLaserRange);
    }
    // Only the Gatling's sound loops, so other shot sounds are left to run out. Forgetting the id
    // matters too, because playSfxFor() starts no new loop while it is remembered.
    if (mLastSfxId == kGatlingSound) {
        stopSound(mLastSfx);
        mLastSfxId = -1;
        mLastSfx = kNoSound;
    }
}

void RozaGun::update(float dt) {
    mNoAmmoSfxDelay -= dt;
    const bool stunned = isOwnerStunned();
    // The frame that fires sets the delay afresh and does not count its own dt. With a rate of
    // 0.25 and dt of 0.0625, four frames bring the delay to 0 and the fifth fires. The delay keeps
    // falling while the trigger is up but release does not clear it, so quick tapping cannot beat
    // the cadence.
    if (mIsShooting && mShootDelay <= 0 && !stunned) {
        shoot(dt);
        mShootDelay = mGunAttributes.rate;
        // The counter goes 1, 2, 3 over three shots and the third sets the long pause. With a rate
        // of 0.1 that is two gaps of 0.1 s and then one of 1 s. Releasing the trigger restarts the
        // count but leaves a running pause in place.
        if (mGunType == kBurstGun) {
            if (mAmmoCountSeq == 3) {
                mShootDelay = 10 * mGunAttributes.rate;
                mAmmoCountSeq = 1;
            } else {
                ++mAmmoCountSeq;
            }
        }
    } else {
        mShootDelay -= dt;
    }
    if (!mIsShooting) {
        mAmmoCountSeq = 1;
    } else if (mGunType == kLaser) {
        // A stun or an empty gun puts the beam out while the trigger is still held; when the stun
        // ends or ammunition arrives, the next shoot() lights it again.
        if (!stunned && hasAmmo()) {
            useAmmo(dt);
            checkLaserCollision(dt);
        } else {
            turnOffLaser();
        }
    }
    // Tests the sprite's visibility and not mIsLaserOn, because the beam still has to narrow and
    // hide after it has been switched off.
    if (mGunType == kLaser && mLaser && mLaser->visible()) {
        if (mIsLaserAtFullWidth)
            pulseLaser(dt);
        else
            adjustLaserWidth(dt);
    }
}

bool RozaGun::shoot(float dt) {
    Ship* owner = mOwnerRef.get();
    if (!hasAmmo()) {
        // The delay drops in each update whether or not the gun fires, so holding the trigger on
        // an empty gun clicks at most every 0.5 s. Other boats' guns run dry silently.
        if (ownerIsHero() && mHasNoAmmoSfx && mNoAmmoSfxDelay <= 0) {
            noAmmoAnim();
            mNoAmmoSfxDelay = kNoAmmoClickDelay;
            playSound(kNoAmmoSound, false);
        }
        return false;
    }
    if (owner)
        owner->setHasFired(true);
    shootAnim();
    const float k = mDevice;
    const float theta = owner ? owner->getAngle() : 0;
    const CGPoint v = owner ? owner->velocity() : CGPoint{0, 0};
    const GunTypeRow* row = rowForGunType(mGunType);
    std::array<CGPoint, kMaxBullets> directions{};
    std::array<float, kMaxBullets> speeds{};
    // The clamp keeps the index inside the three-element arrays, and a gun without a row gets 0
    // bullets, so the loop never reads through the null row.
    const int bullets = row ? std::clamp(mBulletNumber, 0, kMaxBullets) : 0;
    for (int i = 0; i < bullets; ++i) {
        float offset = row->offsets[i];
        float speed = row->speeds[i];
        // Type 3 takes the other branch, where its row's spread A and speed of 600 lead to the
        // same draw as a light gun with one bullet.
        if (mGunType >= 0 && mGunType <= 2) {
            // The light guns pick their pattern by their bullet count.
            static constexpr float kTwin[] = {0.08f, -0.08f};
            static constexpr float kSpread[] = {0.1f, -0.1f, 0};
            speed = 600;
            if (mBulletNumber == 2)
                offset = kTwin[i];
            else if (mBulletNumber == 1)
                offset = spreadOffset(kSpreadA, platform::Random::rand());
            else
                offset = kSpread[i];
        } else if (row->spread != kFixed) {
            offset = spreadOffset(row->spread, platform::Random::rand());
        }
        // A unit vector, scaled by the speed when the bullet is launched. A grenade with offset
        // 0.44 from a level boat gets about (0.905, 0.426), which at 450 points per second is
        // about (407, 192) before the boat's own motion is added.
        directions[static_cast<std::size_t>(i)] = {std::cos(theta + offset), std::sin(theta + offset)};
        speeds[static_cast<std::size_t>(i)] = speed * k;
    }
    // Paid once per shot, not per bullet: the three bullets of a shotgun cost one unit.
    useAmmo(dt);
    if (mGunType == kLaser) {
        turnOnLaser();
        return false;
    }
    // The muzzle lies 45 ahead of and 3 below the base point, plus the gun's offset, which is
    // added without the device factor. Turning it by the boat's angle keeps it at the barrel: with
    // no offset and k = 1, a level boat gives (45, -3) and a quarter turn gives (3, 45).
    const CGPoint m{mShootingOffset.x + 45 * k, mShootingOffset.y - 3 * k};
    const CGPoint muzzle{m.x * std::cos(theta) - m.y * std::sin(theta),
                         m.x * std::sin(theta) + m.y * std::cos(theta)};
    const float ppm = Box2DHelper::pointsPerMeter();
    // The player's guns are its children; the others' sit in a shared node at their boat's position.
    const CGPoint base = owner && ownerIsHero() ? owner->position() : position();
    const float bonus = owner ? owner->getDamageBonus() : 1;
    for (int i = 0; i < bullets; ++i) {
        const CGPoint d = directions[static_cast<std::size_t>(i)];
        const float s = speeds[static_cast<std::size_t>(i)];
        // The boat's velocity is in metres and the bullet's speed in points, so the velocity is
        // converted before the sum. At 32 points per metre, a boat moving at 5 adds 160 to a
        // bullet's 600. Without this, a fast boat would gain on its own shots.
        shootAtPos({base.x + muzzle.x, base.y + muzzle.y}, {d.x * s + v.x * ppm, d.y * s + v.y * ppm}, theta,
                   owner, bonus);
    }
    return false;
}

void RozaGun::shootAtPos(CGPoint position, CGPoint trajectory, float angle, Ship* owner, float damageBonus) {
    // A gun without a projectile type of the table (logged when it was made) takes nothing from the pool.
    if (!Projectile::isKnownType(projectileType()))
        return;
    Projectile* projectile = Projectile::PopProjectileFromCache();
    if (!projectile)
        return;
    if (!projectile->spawnWithType(projectileType(), position, trajectory, mGameRef.get(), owner,
                                   mGunAttributes.range, mGunAttributes.damage, damageBonus))
        return;
    // Radians grow anticlockwise while sprite rotation is in clockwise degrees, hence the sign: an
    // angle of pi / 2 becomes -90. The angle is the boat's, without the bullet's own offset.
    if (VLSprite* sprite = projectile->sprite())
        sprite->setRotation(-(angle * kDegrees));
    playSfxFor(projectile->getType());
}

void RozaGun::useAmmo(float dt) {
    if (mGunType == kLaser) {
        // The test is strict and the surplus is dropped: with dt of 0.03125 the fourth call
        // reaches 0.125, pays one unit and starts again from 0. Releasing the trigger keeps what
        // has built up, so short bursts add together.
        mLaserTimeBuffer += dt;
        if (mLaserTimeBuffer > kLaserCostPeriod) {
            mLaserTimeBuffer = 0;
            mAmmo = std::max(0, mAmmo - 1);
        }
        return;
    }
    mAmmo = std::max(0, mAmmo - 1);
}

void RozaGun::refillAmmo(float percentage) {
    // Fractions are cut off: 3 rounds of 12 plus 30 percent make 6.6, stored as 6, and 5 percent
    // of an empty 10-round gun adds nothing. The last clamp catches a negative percentage.
    const float filled = static_cast<float>(mAmmo) + static_cast<float>(mAmmoMax) * percentage / 100;
    mAmmo = std::min(static_cast<int>(std::trunc(filled)), mAmmoMax);
    mAmmo = std::max(mAmmo, 0);
}

float RozaGun::getAmmoFillPercent() const {
    // Keeps a gun with no capacity from dividing by zero.
    if (mAmmoMax <= 0)
        return 0;
    return static_cast<float>(mAmmo) / static_cast<float>(mAmmoMax);
}

// ---- Animations and sounds

void RozaGun::recoilAnim() {
    // Paired guns kick together even if only one calls this. The link must run one way, since two
    // guns naming each other would call back and forth without end.
    if (RozaGun* second = mSecondGunRef.get(); second && second != this)
        second->recoilAnim();
    if (mRozaSprite && mRecoilAnim && mRozaSprite->isRunning()) {
        mRozaSprite->stopAllActions();
        mRozaSprite->runAction(mRecoilAnim.get());
    }
}

void RozaGun::shootAnim() {
    const Ship* owner = mOwnerRef.get();
    if (!mShootAnim || !mShootEffectContainer || !mShootEffectContainer->isRunning() ||
        (owner && owner->isNotOnScreen()))
        return;
    recoilAnim();
    // The flash and the empty animation share this container at different distances, so each sets
    // its position before it runs.
    mShootEffectContainer->setPosition({50 * mDevice, 5 * mDevice});
    mShootEffectContainer->stopAllActions();
    mShootEffectContainer->runAction(mShootAnim.get());
}

void RozaGun::noAmmoAnim() {
    const Ship* owner = mOwnerRef.get();
    if (!mEmptyAnim || !mShootEffectContainer || !mShootEffectContainer->isRunning() ||
        (owner && owner->isNotOnScreen()))
        return;
    mShootEffectContainer->setPosition({35 * mDevice, 5 * mDevice});
    mShootEffectContainer->stopAllActions();
    mShootEffectContainer->runAction(mEmptyAnim.get());
}

void RozaGun::playSfxFor(int projectileType) {
    const ShotSound sound = shotSoundForProjectileType(projectileType);
    if (sound.id < 0)
        return;
    // A Gatling shot arrives many times during one press; the loop already started covers them
    // until stopShooting() or turnOffSfx() clears the id.
    if (sound.id == kGatlingSound && mLastSfxId == kGatlingSound)
        return;
    int id = sound.id;
    // An odd draw takes the second sound, so projectile type 1 plays 11 or 10 with about even
    // chances. Only the latest handle is kept; earlier shots can no longer be stopped from here.
    if (sound.alternative >= 0 && (platform::Random::rand() & 1) == 1)
        id = sound.alternative;
    mLastSfxId = id;
    mLastSfx = playSound(id, sound.loop);
}

std::uint32_t RozaGun::playSound(int soundId, bool loop) {
    WKLSounds* sounds = WKLSounds::existingInstance();
    if (!sounds)
        return kNoSound;
    if (ownerIsHero())
        return sounds->playSFX(soundId, loop);
    const RaceLayer* layer = mGameRef.get();
    const Ship* owner = mOwnerRef.get();
    if (!layer || !owner)
        return sounds->playSFXWithPitch(1.0f, 0, soundId, loop, WKLSounds::Distance{50});
    const float heroX = layer->getHeroPosX();
    const float x = owner->position().x;
    const float distance = std::fabs(x - heroX);
    // The distance carries a sign for the side: a boat at x = 100 with the hero at 300 passes
    // -200, and one at 500 passes 200.
    return sounds->playSFXWithPitch(1.0f, 0, soundId, loop,
                                    WKLSounds::Distance{x < heroX ? -distance : distance});
}

void RozaGun::stopSound(std::uint32_t handle) {
    if (handle == kNoSound)
        return;
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->stopSfxByAluInt(handle);
}

void RozaGun::turnOffSfx() {
    if (mCurrentLaserALuint != kNoSound)
        stopSound(mCurrentLaserALuint);
    mCurrentLaserALuint = kNoSound;
    if (mLastSfxId >= 0 && mLastSfx != kNoSound)
        stopSound(mLastSfx);
    mLastSfx = kNoSound;
    mLastSfxId = -1;
}

void RozaGun::reset() {
    // Leaves the sounds alone. With mIsLaserOn cleared, turnOffLaser() returns at once, so a laser
    // loop still playing ends through turnOffSfx() or the next turnOnLaser().
    mIsShooting = false;
    mIsLaserOn = false;
    if (mRozaSprite)
        mRozaSprite->stopAllActions();
    if (mShootEffectContainer)
        mShootEffectContainer->stopAllActions();
}

// ---- The laser

void RozaGun::setupLaser() {
    const float k = mDevice;
    const bool blue = mWeaponItem && mWeaponItem->equipId() == 12022;
    mLaser = spriteOfFrame(blue ? "laserBeamBlue.png" : "laserBeam.png");
    mLaserMouth = spriteOfFrame(blue ? "laserBeamMouthBlue.png" : "laserBeamMouth.png");
    if (!mLaser) {
        // The beam still reaches and hits without its art.
        mLaser = RefPtr<VLSprite>::make();
        if (!mLaser->init())
            mLaser = nullptr;
    }
    if (mLaser) {
        // No real range equals -1, so adjustLaser() cannot take its early return and leave the new
        // sprite unsized.
        mCurrentMaxLaserRange = -1;
        adjustLaser(mMaxLaserRange);
        mLaser->setScaleY(0.4f);
        mLaser->setOpacity(220);
        addChild(mLaser.get());
        mLaser->setVisible(false);
    }
    if (mLaserMouth) {
        mLaserMouth->setPosition({35 * k, 6 * k});
        mLaserMouth->setOpacity(255);
        // The same scale at which the switch-off animation ends, so the first switch-on grows from
        // the same size as later ones.
        mLaserMouth->setScaleX(0.3f);
        mLaserMouth->setScaleY(0.1f);
        mLaserMouth->setVisible(false);
        addChild(mLaserMouth.get());
    }
}

void RozaGun::adjustLaser(float range) {
    if (range == mCurrentMaxLaserRange)
        return;
    mCurrentMaxLaserRange = range;
    if (!mLaser)
        return;
    const float k = mDevice;
    // Each unit of scale stands for 12 points of beam and shifts the centre by 6, which holds the
    // near end at 37. A range of 400 with k = 1 gives scale 30 and centre 217, so the beam spans
    // 37 to 397. Ranges under 40 give scale 0 instead of a mirrored beam.
    const float scale = std::max(0.0f, (range - 40 * k) / (12 * k));
    mLaser->setScaleX(scale);
    mLaser->setPosition({k * (scale * 6 + 37), 6 * k});
}

void RozaGun::turnOnLaser() {
    // shoot() calls this again at each cadence step while the trigger is held; returning here
    // keeps the loop and the mouth's animation from restarting.
    if (mIsLaserOn)
        return;
    if (mCurrentLaserALuint != kNoSound)
        stopSound(mCurrentLaserALuint);
    mCurrentLaserALuint = playSound(kLaserSound, true);
    if (mLaser)
        mLaser->setVisible(true);
    mIsLaserOn = true;
    if (mLaserMouth) {
        mLaserMouth->setVisible(true);
        mLaserMouth->stopAllActions();
        if (mLaserMouth->isRunning())
            mLaserMouth->runAction(mLaserMouthActionOn.get());
        else
            mLaserMouth->setScale(1);
    }
}

void RozaGun::turnOffLaser() {
    if (!mIsLaserOn)
        return;
    stopSound(mCurrentLaserALuint);
    mCurrentLaserALuint = kNoSound;
    mIsLaserOn = false;
    // Must be cleared with the switch-off, or update() would go on pulsing the beam and never
    // reach the narrowing that hides it.
    mIsLaserAtFullWidth = false;
    if (mLaserMouth) {
        mLaserMouth->stopAllActions();
        // A gun that has left the scene (its race is being torn down) starts no animation that would hold it.
        if (mLaserMouth->isRunning())
            mLaserMouth->runAction(mLaserMouthActionOff.get());
        else
            laserMouthDone();
    }
}

void RozaGun::laserMouthDone() {
    if (mLaserMouth)
        mLaserMouth->setVisible(false);
}

void RozaGun::adjustLaserWidth(float dt) {
    if (!mLaser)
        return;
    // Works out at 6 per second, so going from 0.1 to 1.0 takes 0.15 s, the same time as the
    // mouth's scaling. A frame of 0.025 s changes the width by 0.15.
    const float step = dt * 0.9f / 0.15f;
    if (mIsLaserOn) {
        if (mLaser->scaleY() >= 1.0f)
            mIsLaserAtFullWidth = true;
        else
            mLaser->setScaleY(mLaser->scaleY() + step);
    } else if (mLaser->scaleY() <= 0.1f) {
        mLaser->setVisible(false);
    } else {
        mLaser->setScaleY(mLaser->scaleY() - step);
    }
}

void RozaGun::pulseLaser(float dt) {
    if (!mLaser)
        return;
    // Swings the width between about 0.7 and 1.0 at 0.75 per second, 0.4 s each way. The direction
    // flips on a frame of its own, without a width change.
    const float step = dt * 0.3f / 0.4f;
    if (!mIsLaserExpanding) {
        if (mLaser->scaleY() <= 0.7f) {
            mIsLaserExpanding = true;
        } else {
            mLaser->setScaleY(mLaser->scaleY() - step);
            if (mLaserMouth && mLaserMouth->scaleY() > 0.7f)
                mLaserMouth->setScaleY(mLaserMouth->scaleY() - step);
        }
    } else if (mLaser->scaleY() < 1.0f) {
        mLaser->setScaleY(mLaser->scaleY() + step);
        if (mLaserMouth && mLaserMouth->scaleY() < 1.0f)
            mLaserMouth->setScaleY(mLaserMouth->scaleY() + step);
    } else {
        mIsLaserExpanding = false;
    }
}

void RozaGun::checkLaserCollision(float dt) {
    if (mGunType != kLaser || !mIsShooting)
        return;
    // The draw lies between 0 and 0.0825 and passes when it is below dt, so longer frames pass
    // more often and the rate hardly depends on the frame rate. At 32 frames a second, 38 of 100
    // values pass, about 12 tests a second. Between tests the beam keeps its last length.
    if (static_cast<float>(platform::Random::rand() % 100) / 1200.0f >= dt)
        return;
    Ship* owner = mOwnerRef.get();
    RaceLayer* layer = mGameRef.get();
    if (!owner || !layer) {
        adjustLaser(mMaxLaserRange);
        return;
    }
    const float k = mDevice;
    const CGPoint at = owner->position();
    const float front = 0.9f * owner->getTouchBox().size.width;
    const float theta = owner->getAngle();
    float best = 100000;
    GameObject* hit = nullptr;
    CGRect hitProbe{};
    for (const RefPtr<GameObject>& object : layer->getGameObjectArray()) {
        if (!object->hittableByProj() || object.get() == owner || owner->isIncapacitated() ||
            object->isIncapacitated())
            continue;
        const CGPoint p = object->position();
        // Distance is taken from a point 0.9 of the boat's width ahead along x. The probe is then
        // set that same distance out along the boat's angle, and the object is hit if its box
        // overlaps the probe. With front 90, a level boat at the origin and an object at (390,
        // 10), d is about 300.2 and the probe starts at about (390.2, 0).
        const float dx = p.x - at.x - front;
        const float dy = p.y - at.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d >= best || d >= mMaxLaserRange)
            continue;
        const CGPoint probePoint{at.x + front + d * std::cos(theta), at.y + d * std::sin(theta)};
        const CGRect probe{{probePoint.x, probePoint.y}, {4 * k, 4 * k}};
        const CGRect box = object->getTouchBox();
        if (probe.intersectsRect(box)) {
            // Half the box's width lets the beam end inside the object instead of at its near
            // edge; the sum is also the limit for the objects still to be checked.
            best = d + 0.5f * box.size.width;
            hit = object.get();
            hitProbe = probe;
        }
    }
    if (hit) {
        // The hit is handled after the loop, so changes it makes to the object list cannot upset
        // the iteration, and this reference keeps the object alive if it is removed meanwhile.
        RefPtr<GameObject> held = hit;
        hit->handleLaserCollision(hitProbe, this, owner);
        adjustLaser(best);
    } else {
        adjustLaser(mMaxLaserRange);
    }
}

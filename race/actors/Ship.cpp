#include "race/actors/Ship.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/Tools.h"
#include "app/sounds/WKLSounds.h"
#include "career/ActiveSystem.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentSlots.h"
#include "career/GameSettings.h"
#include "career/Pilot.h"
#include "career/RozaStats.h"
#include "career/Weapon.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLSequence.h"
#include "engine/actions/VLTintTo.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/core/time/VLActionManager.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLAnimationFrame.h"
#include "engine/nodes/VLParticleBatchNode.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "race/actors/HeroContactListener.h"
#include "race/actors/NamedAnimation.h"
#include "race/actors/Projectile.h"
#include "race/actors/RaceLayer.h"
#include "race/actors/Roza.h"
#include "race/actors/RozaActiveSystem.h"
#include "race/actors/RozaGun.h"
#include "race/course/Box2DHelper.h"
#include "race/course/QVParticleSplash.h"
#include "race/course/Terrain.h"

#include <algorithm>
#include <array>
#include <box2d/box2d.h>
#include <cmath>
#include <cstdio>
#include <string>

using platform::Log;

namespace {

// The art every boat shares, made once and let go with the race scene.
struct SharedArt {
    bool preloaded = false;
    RefPtr<VLSpriteBatchNode> effectBatch;
    RefPtr<VLParticleBatchNode> particleBatch;
};

SharedArt& shared() {
    static SharedArt art;
    return art;
}

constexpr const char* kAtlas = "roza.png";
constexpr const char* kAtlasFrames = "roza.plist";

constexpr auto numbered = &NamedAnimation::numbered;

std::vector<NamedAnimation> namedAnimations() {
    std::vector<std::string> shield(4, "rozaShield_1.png");
    for (const std::string& frame : numbered("rozaShield_%d.png", 2, 5))
        shield.push_back(frame);
    for (const std::string& frame : numbered("rozaShield_%d.png", 4, 2))
        shield.push_back(frame);
    std::vector<std::string> stick = numbered("stickEffect_%d.png", 2, 4);
    stick.insert(stick.end(), 4, "stickEffect_1.png");
    return {
        {"shield_anim", shield, 0.1f},
        {"air_anim", numbered("airEffect_%d.png", 1, 3), 0.1f},
        {"stick_anim", stick, 0.1f},
        {"explo_small_anim", numbered("explosion_small_%d.png", 1, 3), 0.08f},
        {"explo_medium_anim", numbered("explosion_medium_%d.png", 1, 3), 0.08f},
        {"explo_large_anim", numbered("explosion_large_%d.png", 1, 5), 0.08f},
    };
}

// A sprite of one of the boats' frames, in the effect batch or on its own; null when the frame is missing.
VLSprite* effectSprite(const char* frame) {
    if (!VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame)) {
        Log::error("Ship: the frame %s is not in %s", frame, kAtlasFrames);
        return nullptr;
    }
    return VLSprite::spriteWithSpriteFrameName(frame);
}

bool rectsMeet(const CGRect& a, const CGRect& b) {
    return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

// Above the boats and their effects' batch in the course, under the stick effect.
constexpr int kActiveShieldZ = 1;

VLAction* foreverAnimation(const char* name) {
    VLAnimation* animation = VLAnimationCache::sharedAnimationCache()->animationByName(name);
    if (!animation)
        return nullptr;
    return VLRepeatForever::actionWithAction(VLAnimate::actionWithAnimation(animation));
}

// A sign's pulse: the tint swings to `tint` and back to white, for ever.
VLAction* pulsingTint(vlColor3B tint) {
    return VLRepeatForever::actionWithAction(dynamic_cast<VLActionInterval*>(VLSequence::actions({
        VLTintTo::actionWithDuration(0.25f, tint.r, tint.g, tint.b),
        VLTintTo::actionWithDuration(0.25f, 255, 255, 255),
    })));
}

// The sound of a boat: plain for the player's boat, panned and quietened by its distance from the player's
// boat for the others.
void playBoatSfx(int soundId, float gainAdjustment, bool hero, float x, const RaceLayer* race) {
    WKLSounds* sounds = WKLSounds::existingInstance();
    if (!sounds)
        return;
    if (hero || !race)
        sounds->playSFXWithPitch(1.0f, gainAdjustment, soundId, false);
    else
        sounds->playSFXWithPitch(1.0f, gainAdjustment, soundId, false,
                                 WKLSounds::Distance{x - race->getHeroPosX()});
}

} // namespace

Ship* Ship::shipWithRoza(RozaStats* stats, RaceLayer* layer, bool withEquipment, int objectType) {
    auto* ship = newAutoreleased<Ship>();
    return ship->initWithRoza(stats, layer, withEquipment, objectType) ? ship : nullptr;
}

Ship* Ship::shipWithType(int rozaType, RaceLayer* layer, bool withEquipment, int gunType1, int gunType2,
                         int unused, bool canRevive, int objectType) {
    auto* ship = newAutoreleased<Ship>();
    return ship->initWithType(rozaType, layer, withEquipment, gunType1, gunType2, unused, canRevive,
                              objectType)
               ? ship
               : nullptr;
}

Ship::Ship() = default;

Ship::~Ship() {
    // The effects that stand in the course rather than under the boat leave with it.
    if (mStickEffect)
        mStickEffect->removeFromParentAndCleanup(true);
    if (mAirEffect)
        mAirEffect->removeFromParentAndCleanup(true);
    if (mParticleSysSplash)
        mParticleSysSplash->removeFromParentAndCleanup(true);
    if (mActiveShieldContainer)
        mActiveShieldContainer->removeFromParentAndCleanup(true);
    // A sprite without a parent is not cleaned up by its removal: its running pulse is stopped here.
    for (VLSprite* sprite : {mShieldSprite.get(), mStunNode.get(), mDmgNode.get()})
        if (sprite) {
            sprite->stopAllActions();
            sprite->removeFromParentAndCleanup(true);
        }
    destroyBody();
}

void Ship::destroyBody() {
    if (!mWorld)
        return;
    if (mB2Body)
        mWorld->DestroyBody(mB2Body);
    // Another boat's listener may be the installed one; only this boat's own is taken out.
    if (mContactListener && mWorld->GetContactManager().m_contactListener == mContactListener.get())
        mWorld->SetContactListener(nullptr);
    mB2Body = nullptr;
    mWorld = nullptr;
}

bool Ship::initWithType(int rozaType, RaceLayer* layer, bool withEquipment, int gunType1, int gunType2,
                        int unused, bool canRevive, int objectType) {
    mType = objectType;
    return initWithRoza(RozaStats::createRozaStatsFromType(rozaType), layer, withEquipment, gunType1,
                        gunType2, unused, canRevive, objectType);
}

bool Ship::initWithRoza(RozaStats* stats, RaceLayer* layer, bool withEquipment, int gunType1, int gunType2,
                        int, bool canRevive, int objectType) {
    mType = objectType;
    if (!stats) {
        Log::error("Ship: no boat record to race");
        return false;
    }
    if (!layer || !layer->world()) {
        Log::error("Ship: no race layer with a physics world for boat type %d", stats->rozaInfos().rozaType);
        return false;
    }
    mDevice = GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
    const float k = mDevice;
    for (RefPtr<VLFadeIn>& fade : mGunFadeIns)
        fade = RefPtr<VLFadeIn>::make(1.0f);
    mAirFadeIn = RefPtr<VLFadeIn>::make(0.4f);
    mAirFadeOut = RefPtr<VLFadeOut>::make(0.4f);
    preloadTextures();
    loadAnimations();
    mShipBottomAdjustY = -10 * k;
    mGameRef = layer;

    // The body comes before the world is taken: a boat that cannot be built leaves nothing in it.
    Roza* roza = Roza::rozaWithRozaStats(stats);
    if (!roza)
        return false;
    mTmxRoza = roza;
    addChild(roza);
    setRozaBottom(stats);

    mContactListener = std::make_unique<HeroContactListener>();
    mWorld = layer->world();
    mWorld->SetContactListener(mContactListener.get());

    mEffectiveAirDrag = -2.5f * k;
    mEffectiveCrashDrag = -5.0f * k;
    mAttributes = stats->getTotalStats();
    mEffectiveAcceleration = Roza::convertAccelToPhys(mAttributes.acceleration) * k;
    mEffectiveBraking = Roza::convertBrakingToPhys(mAttributes.braking) * k;
    mEffectiveDownforce = Roza::convertDiveForceToPhys(mAttributes.downforce) * k;
    mEffectiveStickforce = 7 * k;
    mEffectiveTopSpeed = Roza::convertTopSpeedToPhys(mAttributes.topSpeed) * k;
    // Armour past 100 or below 0 stays within the scale, so that damage is never negative or more than whole.
    const float armor = std::clamp(mAttributes.armor, 0.0f, 100.0f);
    mEffectiveArmorResistance = 1 - 0.95f * std::sqrt(armor) / 10;
    mEffectiveClimbBrake = 0;

    mHittableByProj = objectType == kHero || objectType == kOpponent;
    // The air effect follows the boat in the shared effect batch, hidden until a jump.
    mAirEffect = effectSprite("airEffect_1.png");
    if (mAirEffect) {
        mAirEffect->setVisible(false);
        if (VLSpriteBatchNode* batch = GetEffectBatchNode())
            batch->addChild(mAirEffect.get());
        mAirAction = foreverAnimation("air_anim");
        mAirSequence = VLSequence::actions({
            VLCallBlock::actionWithBlock([this] { showAirEffect(); }),
            VLDelayTime::actionWithDuration(0.2f),
            VLCallBlock::actionWithBlock([this] { hideAirEffect(); }),
            VLDelayTime::actionWithDuration(0.4f),
            VLCallBlock::actionWithBlock([this] { stopAirEffect(); }),
        });
        attachNode(mAirEffect.get(), false);
    }
    createStickEffect();
    createSignsAndShield();
    setupParticleSystem();
    reset();
    if (withEquipment) {
        mountWeapons(stats, gunType1, gunType2);
        if (EquipmentSlots* actives = stats->getEquipmentSlots(Equipment::kActiveSystem))
            attachActiveSystem(actives->getEquipmentAt(0));
    }
    mCanRevive = canRevive;
    Projectile::PreloadWithBaseNode(layer->terrain(), layer);
    makeFires();
    makeEffectFlags();
    return true;
}

void Ship::makeFires() {
    VLAnimation* small = VLAnimationCache::sharedAnimationCache()->animationByName("explo_small_anim");
    if (!small || small->frames().empty() || !small->frames().front())
        return;
    mFires.resize(kFiresPerBoat);
    WeakRef<Ship> self(this);
    for (Fire& fire : mFires) {
        fire.sprite = VLSprite::spriteWithSpriteFrame(small->frames().front()->spriteFrame());
        if (!fire.sprite) {
            mFires.clear();
            return;
        }
        // Actions hold the sprite weakly: the flag they share is made now rather than mid-race.
        static_cast<void>(fire.sprite->aliveFlag());
        fire.wait = RefPtr<VLDelayTime>::make(0.0f);
        fire.show = RefPtr<VLFadeIn>::make(0.05f);
        fire.play = RefPtr<VLAnimate>::make();
        VLSprite* sprite = fire.sprite.get();
        fire.out = VLCallBlock::actionWithBlock([self, sprite] {
            if (Ship* ship = self.get())
                std::erase_if(ship->mAttachedNodeArray,
                              [sprite](const RefPtr<VLNode>& node) { return node.get() == sprite; });
            sprite->removeFromParentAndCleanup(true);
        });
        fire.waitAndShow = RefPtr<VLSequence>::make(fire.wait.get(), fire.show.get());
        fire.showAndPlay = RefPtr<VLSequence>::make(fire.waitAndShow.get(), fire.play.get());
        fire.burn = RefPtr<VLSequence>::make(fire.showAndPlay.get(), fire.out.get());
    }
    // Every fire may follow the hull at once.
    mAttachedNodeArray.reserve(mAttachedNodeArray.size() + mFires.size());
}

void Ship::makeEffectFlags() {
    // The boat's effects run actions that hold them weakly: the flags are made with the boat, not mid-race.
    static_cast<void>(aliveFlag());
    for (VLNode* node :
         {static_cast<VLNode*>(mStickEffect.get()), static_cast<VLNode*>(mAirEffect.get()),
          static_cast<VLNode*>(mShieldSprite.get()), static_cast<VLNode*>(mStunNode.get()),
          static_cast<VLNode*>(mDmgNode.get()), static_cast<VLNode*>(mActiveShieldSprite.get())})
        if (node)
            static_cast<void>(node->aliveFlag());
}

void Ship::putOut(Fire& fire) {
    VLSprite* sprite = fire.sprite.get();
    sprite->stopAllActions();
    std::erase_if(mAttachedNodeArray, [sprite](const RefPtr<VLNode>& node) { return node.get() == sprite; });
    sprite->removeFromParentAndCleanup(true);
}

void Ship::mountWeapons(RozaStats* stats, int gunType1, int gunType2) {
    if (gunType1 != -1 || gunType2 != -1)
        stats->equipWeaponOfType(gunType1, gunType2);
    const EquipmentSlots* weapons = stats->getEquipmentSlots(Equipment::kWeapon);
    if (!weapons)
        return;
    const std::vector<RefPtr<EquipmentItem>>& items = weapons->equipmentArray();
    auto weaponAt = [&items](std::size_t slot) -> EquipmentItem* {
        if (slot >= items.size() || !items[slot] || items[slot]->category() != Equipment::kWeapon)
            return nullptr;
        return items[slot].get();
    };
    if (EquipmentItem* item = weaponAt(0))
        attachPrimaryGun(item);
    if (EquipmentItem* item = weaponAt(1))
        attachSecondaryGun(item);
    if (!mSecondaryGun)
        return;
    if (stats->rozaInfos().weaponAreLinked) {
        mHasLinkedWeapons = true;
        mSecondaryGun->turnOffNoAmmoSfx();
        mSecondaryGun->setVisible(false);
    } else {
        mSecondaryGun->setSecondGunRef(mPrimaryGun.get());
    }
}

// ---- Shared art

void Ship::preloadTextures() {
    SharedArt& art = shared();
    if (art.preloaded && art.effectBatch)
        return;
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(kAtlas);
    if (!texture) {
        Log::error("Ship: %s cannot be loaded; the boats race without their effects", kAtlas);
        return;
    }
    VLSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(kAtlasFrames);
    art.effectBatch = VLSpriteBatchNode::batchNodeWithTexture(texture, kEffectBatchCapacity);
    art.preloaded = true;
}

VLSpriteBatchNode* Ship::GetEffectBatchNode() {
    preloadTextures();
    return shared().effectBatch.get();
}

VLParticleBatchNode* Ship::GetParticleBatchNode() {
    preloadTextures();
    return shared().particleBatch.get();
}

void Ship::CleanBatchNode() {
    SharedArt& art = shared();
    if (art.effectBatch)
        art.effectBatch->removeFromParentAndCleanup(true);
    if (art.particleBatch)
        art.particleBatch->removeFromParentAndCleanup(true);
    art.effectBatch = nullptr;
    art.particleBatch = nullptr;
    art.preloaded = false;
}

void Ship::loadAnimations() {
    VLAnimationCache* cache = VLAnimationCache::sharedAnimationCache();
    // The shield's frames come with the shield; until then the air effect's animation marks the work done.
    if (cache->animationByName("shield_anim") || cache->animationByName("air_anim"))
        return;
    for (const NamedAnimation& named : namedAnimations()) {
        const std::vector<VLSpriteFrame*> found = named.cachedFrames();
        if (found.empty()) {
            // The frames come with the effects that use them; until then the animation is left out.
            Log::info("Ship: no frames for %s yet", named.name);
            continue;
        }
        cache->addAnimation(VLAnimation::animationWithSpriteFrames(found, named.delay), named.name);
    }
}

// ---- Construction steps

float Ship::bottomOffsetForType(int rozaType) {
    switch (rozaType) {
    case 7:
    case 11:
    case 36:
    case 37:
        return 12;
    case 27:
    case 29:
    case 46:
        return 13;
    case 0:
    case 2:
    case 4:
    case 6:
    case 9:
    case 13:
    case 17:
    case 21:
    case 26:
    case 39:
    case 40:
    case 47:
        return 15;
    case 3:
    case 5:
    case 24:
        return 10;
    default:
        return rozaType >= 0 && rozaType < RozaStats::kRozaTypeCount ? 17 : 10;
    }
}

void Ship::setRozaBottom(RozaStats* stats) {
    const int type = stats ? stats->rozaInfos().rozaType : 0;
    mShipBottomAdjustY = -bottomOffsetForType(type) * device();
}

void Ship::createBox2DBody(b2World* world) {
    if (!world)
        return;
    const float k = device();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.fixedRotation = true;
    def.allowSleep = true;
    def.awake = true;
    def.enabled = true;
    def.linearDamping = 0;
    def.gravityScale = 1;
    def.position.Set(0, (mRadius + 140) * k * Box2DHelper::metersPerPoint());
    def.angle = 0;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    mB2Body = world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = mRadius * Box2DHelper::metersPerPoint();
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1;
    fixture.friction = 0;
    fixture.restitution = 0;
    fixture.filter.categoryBits = 1;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    mB2Body->CreateFixture(&fixture);
}

void Ship::createStickEffect() {
    if (!isHeroType())
        return;
    mStickEffect = effectSprite("stickEffect_1.png");
    if (!mStickEffect)
        return;
    mStickEffect->setVisible(false);
    // Its corner stands left of and below the boat; the art reaches up across the waterline.
    mStickEffect->setAnchorPoint({0, 0});
    mStickAction = foreverAnimation("stick_anim");
    RaceLayer* layer = gameRef();
    if (Terrain* terrain = layer ? layer->terrain() : nullptr)
        terrain->addChild(mStickEffect.get(), 2);
    attachNode(mStickEffect.get(), false);
}

void Ship::createSignsAndShield() {
    RaceLayer* layer = gameRef();
    Terrain* terrain = layer ? layer->terrain() : nullptr;
    const float k = device();
    const CGPoint p = position();
    mShieldSprite = effectSprite("rozaShield_1.png");
    if (mShieldSprite) {
        mShieldSprite->setVisible(false);
        mShieldSprite->setPosition(p);
        mShieldAnim = foreverAnimation("shield_anim");
        if (terrain)
            terrain->addChild(mShieldSprite.get(), kActiveShieldZ);
        attachNode(mShieldSprite.get(), true);
    }
    // The signs hang over the hull side by side, upright whatever the boat's angle.
    struct Sign {
        RefPtr<VLSprite>& node;
        RefPtr<VLAction>& anim;
        const char* frame;
        vlColor3B tint;
        float dx;
    };
    const Sign signs[] = {{mStunNode, mStunAnim, "stunSign.png", {255, 220, 40}, -10},
                          {mDmgNode, mDmgAnim, "damageSign.png", {255, 90, 60}, 10}};
    for (const Sign& sign : signs) {
        sign.node = effectSprite(sign.frame);
        if (!sign.node)
            continue;
        sign.node->setVisible(false);
        sign.node->setPosition({p.x + sign.dx * k, p.y + 28 * k});
        sign.anim = pulsingTint(sign.tint);
        if (terrain)
            terrain->addChild(sign.node.get(), kActiveShieldZ);
        attachNode(sign.node.get(), false);
    }
}

void Ship::setupParticleSystem() {
    const bool low = GlobalSettings::sharedInstance()->lowEffects();
    mParticleSysSplash =
        QVParticleSplash::particleWithTotalParticles(low ? kLowSplashParticles : kSplashParticles);
    if (!mParticleSysSplash)
        return;
    SharedArt& art = shared();
    if (!art.particleBatch) {
        art.particleBatch = VLParticleBatchNode::batchNodeWithTexture(
            mParticleSysSplash->texture(), low ? kLowParticleBatchCapacity : kParticleBatchCapacity);
        RaceLayer* layer = gameRef();
        if (Terrain* terrain = layer ? layer->terrain() : nullptr; terrain && art.particleBatch)
            terrain->addChild(art.particleBatch.get(), 0);
    }
    if (art.particleBatch)
        art.particleBatch->addChild(mParticleSysSplash.get());
    idleSplashParticles();
}

void Ship::reset() {
    if (!mB2Body)
        createBox2DBody(mWorld);
    mVelocity = {0, 0};
    mRotationSpeed = 0;
    mDamageReceived = 0;
    mCurrentZozazLevel = 1;
    turnOffShield();
    stopStunAnim();
    stopDmgAnim();
    mStunTimer = 0;
    mIsStunnedByAoe = false;
    mIsInAOEStunRange = false;
    mActiveStunVelocityModif = 1;
    mTimeSinceLastDamage = 10;
    mSpeedBooster = 1;
    mSpeedBoosterTimer = 0;
    mDamageBooster = 1;
    mDamageBoosterTimer = 0;
    mAutoRepairTimer = 0;
    mIsIncapacited = false;
    // A revive still pending from before the restart would bring back a boat that is already whole.
    mReviveTimer = -1;
    mGameOverTimer = -1;
    mExplosionTimer = -1;
    if (mTmxRoza)
        mTmxRoza->reset(false, false);
    if (mPrimaryGun) {
        mPrimaryGun->setVisible(true);
        mPrimaryGun->reset();
    }
    if (mSecondaryGun)
        mSecondaryGun->reset();
    sleep();
}

// ---- Motion

void Ship::applyForce(CGPoint force, float dt) {
    mVelocity.x += force.x * kForceFactor * dt;
    mVelocity.y += force.y * kForceFactor * dt;
}

bool Ship::jumpByForce(float force, float dt) {
    if (mIsAlreadyJumping)
        return false;
    applyForce({0, force * device()}, dt);
    mIsAlreadyJumping = true;
    return true;
}

float Ship::getAngle() const {
    float a = mB2Body ? mB2Body->GetAngle() : 0;
    // A body angle that is no number would turn the loops below for ever.
    if (!std::isfinite(a))
        return 0;
    if (std::fabs(a) > 1000)
        a = std::fmod(a, 6.28f);
    while (a > 3.14f)
        a -= 6.28f;
    while (a < -3.14f)
        a += 6.28f;
    return a;
}

CGPoint Ship::getAdjustedPosForAngle(float dx, float dy, float angle) const {
    const CGPoint p = position();
    const float c = std::cos(angle), s = std::sin(angle);
    return {p.x + dx * c - dy * s, p.y + mShipBottomAdjustY + dx * s + dy * c};
}

float Ship::getSpeed() const {
    return mVelocity.x / device();
}

float Ship::getTopSpeed() const {
    return mEffectiveTopSpeed * mSpeedBooster * mActiveSpeedBooster / device();
}

void Ship::rotateShip(float rotationSpeed) {
    if (mAwake && !mHasCrazyRotation)
        mRotationSpeed = rotationSpeed;
}

void Ship::handleCrazyRotation() {
    if (!mHasCrazyRotation)
        return;
    // The explosion that ends the spin comes with the damage rules; until then the spin holds at its top.
    if (mRotationSpeed < 40)
        mRotationSpeed += 0.75f;
}

void Ship::moveBodyBy(float dx, float dy) {
    if (!mB2Body)
        return;
    const float m = Box2DHelper::metersPerPoint();
    const b2Vec2 p = mB2Body->GetPosition();
    mB2Body->SetTransform({p.x + dx * m, p.y + dy * m}, mB2Body->GetAngle());
}

void Ship::shiftInitialPosByX(float dx) {
    if (!mB2Body)
        return;
    const float m = Box2DHelper::metersPerPoint();
    const float x = mB2Body->GetPosition().x + dx * m;
    RaceLayer* layer = gameRef();
    const float water = layer ? layer->getTerrainHeightAtX(x * Box2DHelper::pointsPerMeter()) : 0;
    mB2Body->SetTransform({x, (water + mRadius) * m}, mB2Body->GetAngle());
}

void Ship::sleep() {
    if (mB2Body)
        mB2Body->SetEnabled(false);
    mAwake = false;
}

void Ship::wake() {
    if (mB2Body)
        mB2Body->SetEnabled(true);
    mAwake = true;
}

void Ship::crashDrag(float dt) {
    mSpeedStatus = 1;
    applyForce({mEffectiveCrashDrag, 0}, dt);
}

void Ship::updatePhysics(float h, float dt) {
    const float k = device();
    RaceLayer* layer = gameRef();
    const CGPoint node = position();
    // 1. The hull's angle; the intro opens the throttle itself once the boat is well under way.
    const float a = getAngle() * kDegrees;
    if (layer && layer->currentGameMode() == 6 && isHeroType() && node.x > 6500 * k)
        mIsGazButtonPressed = true;

    // 2. Contact with the water.
    if (node.y < h + 10 * k - mShipBottomAdjustY) {
        if (!mIsInWater) {
            if (layer) {
                layer->bounceAtX(node.x, mVelocity.y * -1.8f);
                if (layer->isGameStarted())
                    if (WKLSounds* sounds = WKLSounds::existingInstance())
                        sounds->playSFXWithPitch(1.0f, 0, 18, false,
                                                 WKLSounds::Distance{node.x - layer->getHeroPosX()});
            }
            mLastAirEffectType = 1;
        }
        mIsInWater = true;
    } else {
        mIsInWater = false;
    }

    // 3. The engine's splash.
    const bool near = node.y < h + 16 * k - mShipBottomAdjustY;
    const bool steep = a <= -60 || a >= 60;
    if (near && !steep && !mHasEngineSplash && !mIsOutOfView) {
        mHasEngineSplash = true;
    } else if (mHasEngineSplash && (!near || steep || mIsOutOfView)) {
        if (mParticleSysSplash) {
            mParticleSysSplash->setEmissionRate(0);
            mParticleSysSplash->setSpeed(0);
            mParticleSysSplash->setGravity({0, -1000 * k});
            mParticleSysSplash->setSpeedVar(30 * k);
            mParticleSysSplash->setAngleVar(360);
        }
        mHasEngineSplash = false;
    }
    if (mHasEngineSplash) {
        if (mIsGazButtonPressed)
            movingSplashParticles();
        else
            idleSplashParticles();
    }

    // 4 and 5. Climbing a rising wave, and the drive.
    const float climb = mLastWaterHeight < h ? mEffectiveClimbBrake : 0;
    if (!mIsGazButtonPressed) {
        if (near) {
            if (mIsIncapacited) {
                crashDrag(dt);
            } else {
                mSpeedStatus = 1;
                applyForce({climb + mEffectiveBraking, 0}, dt);
            }
        } else {
            if (mIsIncapacited) {
                crashDrag(dt);
            } else if (mVelocity.x <= 8 * k) {
                applyForce({0, mEffectiveDownforce}, dt);
            } else {
                mSpeedStatus = 1;
                applyForce({mEffectiveAirDrag, mEffectiveDownforce}, dt);
            }
            if (!mIsNotOnScreen)
                startAirEffect(2);
        }
    } else {
        if (!mAwake)
            wake();
        if (near && !steep && !mIsIncapacited) {
            mSpeedStatus = 2;
            applyForce({climb + mEffectiveAcceleration * mSpeedBooster * mSpeedBooster * mAccelBooster *
                                    mAccelerateBooster,
                        0},
                       dt);
        } else if (near || mIsIncapacited) {
            crashDrag(dt);
        } else if (mVelocity.x > 8 * k) {
            mSpeedStatus = 1;
            applyForce({mEffectiveAirDrag, 0}, dt);
        }
    }

    // 6 and 7. Depth of the hull bottom; deep under a water that is not falling, the boat is lifted out.
    const float depth = h - node.y - mShipBottomAdjustY;
    if (depth > 10 * k && mLastWaterHeight <= h) {
        moveBodyBy(0, depth - 10);
        if (mVelocity.y < 0)
            mVelocity.y = 0;
    }

    // 8. The wave under the boat.
    const int previousCycle = mWaveCycle;
    mWaveCycle = mLastWaterHeight < h ? 1 : (mLastWaterHeight == h ? 0 : -1);
    if (previousCycle == -1 && mWaveCycle != -1)
        mIsNewWave = true;
    if (mIsNewWave) {
        stopStickEffect();
        mWillStick = false;
        mIsNewWave = false;
    }

    // 9. The pull onto the surface.
    const float stickSpeed = 18 * k + (mEffectiveTopSpeed - 18 * k) * mAttributes.downforce / 100;
    const bool shallow = depth > -7 * k;
    const bool released = !mIsGazButtonPressed;
    auto stick = [this] {
        startStickEffect();
        mWillStick = true;
    };
    if (mWaveCycle == 1) {
        if (released && shallow && mVelocity.x < stickSpeed)
            stick();
    } else if (mWaveCycle == 0) {
        if (released && mVelocity.x < stickSpeed) {
            if (shallow)
                stick();
        } else {
            stopStickEffect();
            mWillStick = false;
        }
    } else if (released && shallow) {
        stick();
    }
    if (mIsAlreadyJumping)
        mWillStick = false;
    if (mWillStick) {
        moveBodyBy(0, depth / 3);
        mVelocity.y += depth / 50;
    }

    // 10. Buoyancy.
    const float d = std::clamp(depth, -4 * k, 4 * k);
    if (!mIsInWater) {
        mLastHeight = -1;
    } else if (mVelocity.y < 0 && d > 0) {
        mVelocity.y *= 0.45f;
        applyForce({0, 7 * d}, dt);
        mLastHeight = node.y;
    } else if (mVelocity.y >= 0 && d >= 0) {
        applyForce({0, 12.5f * d}, dt);
        mLastHeight = node.y;
    } else if (mVelocity.y >= 0 && d < 0) {
        mLastHeight = node.y;
        float f = 0;
        if (isHeroType()) {
            const float s = mEffectiveTopSpeed * mSpeedBooster;
            float power = std::pow(s - 17 * k, 1.5f);
            if (std::isnan(power))
                power = 5;
            f = mEffectiveStickforce * (s - mVelocity.x) / std::min(power, 5.0f);
        } else {
            const float s = std::min(mEffectiveTopSpeed * mSpeedBooster, 20 * k);
            f = mEffectiveStickforce / 3 * (s - mVelocity.x);
        }
        if (mVelocity.x < 5 * k)
            f = mVelocity.x / 3;
        // At the very speed the pull aims for, with no power to divide by, the pull is no number: none then.
        if (std::isnan(f))
            f = 0;
        f = std::clamp(f, 0.0f, mEffectiveStickforce) / k;
        if (mIsAlreadyJumping)
            f = 0;
        applyForce({0, d * f}, dt);
    } else {
        mLastHeight = -1;
    }

    // 11. A boat never climbs faster than it runs.
    if (mVelocity.y > mVelocity.x && mVelocity.y > 5 * k)
        mVelocity.y = mVelocity.x;

    // 12. The splash follows; the water is remembered.
    moveParticleSystem(node, kSplashKind);
    mLastWaterHeight = h;

    // 13. What the boat carries, while it is in action.
    if (!mIsIncapacited) {
        if (mPrimaryGun)
            mPrimaryGun->update(dt);
        if (mSecondaryGun)
            mSecondaryGun->update(dt);
        if (mActiveSystem)
            mActiveSystem->update(dt);
    }
}

void Ship::adjustAngleInWater(float dt) {
    RaceLayer* layer = gameRef();
    if (!layer)
        return;
    const float k = device();
    const float a = getAngle();
    const CGPoint back = getAdjustedPosForAngle(-30 * k, 0, a);
    const CGPoint front = getAdjustedPosForAngle(30 * k, 0, a);
    const float underBack = layer->getTerrainHeightAtX(back.x) - back.y;
    const float underFront = layer->getTerrainHeightAtX(front.x) - front.y;
    if (underBack > 0)
        mRotationSpeed += dt * -4 * std::min(10.0f, underBack);
    if (underFront > 0)
        mRotationSpeed += dt * 4 * std::min(10.0f, underFront);
    const bool under = underBack > 0 || underFront > 0;
    if (under) {
        if (mSpeedStatus == 1 && mVelocity.x > 0)
            mRotationSpeed -= 15 * dt;
        else if (mSpeedStatus == 2 && mVelocity.x < mEffectiveTopSpeed)
            mRotationSpeed += 15 * dt;
    }
    if (!mHasCrazyRotation)
        mRotationSpeed = std::clamp(mRotationSpeed, -4.0f, 4.0f);
    if (under)
        mRotationSpeed *= std::max(0.0f, 1 - 10 * dt);
}

void Ship::updatePosition(float dt) {
    const float k = device();
    const float cap = mEffectiveTopSpeed * mSpeedBooster * mActiveSpeedBooster * stunVelocityModifier();
    mVelocity.y -= 9.8f * k * dt;
    if (mVelocity.x < 0) {
        mVelocity.x = 0;
        mSpeedStatus = 0;
    } else if (mVelocity.x > cap) {
        mVelocity.x = cap;
        mSpeedStatus = 0;
    }
    if (mVelocity.y < -40 * k)
        mVelocity.y = -40 * k;
    if (!mB2Body)
        return;
    const b2Vec2 p = mB2Body->GetPosition();
    const float angle = mB2Body->GetAngle() + (mIsIncapacited ? 0 : mRotationSpeed * dt);
    mB2Body->SetTransform({p.x + mVelocity.x * dt, p.y + mVelocity.y * dt}, angle);
}

void Ship::updateNode() {
    if (!mB2Body)
        return;
    const b2Vec2 p = mB2Body->GetPosition();
    const float ppm = Box2DHelper::pointsPerMeter();
    setPosition({p.x * ppm, p.y * ppm});
    setRotation(-(mB2Body->GetAngle() * kDegrees));
}

// ---- Effects

void Ship::idleSplashParticles() {
    const float k = device();
    if (mParticleSysSplash) {
        mParticleSysSplash->setEmissionRate(40);
        mParticleSysSplash->setSpeed(-40 * k);
        mParticleSysSplash->setGravity({0, -200 * k});
        mParticleSysSplash->setSpeedVar(30 * k);
        mParticleSysSplash->setAngleVar(10);
    }
    mParticlesShift = {0, 0};
}

void Ship::movingSplashParticles() {
    const float k = device();
    const float r = mEffectiveTopSpeed > 0 ? std::min(mVelocity.x / mEffectiveTopSpeed, 1.0f) : 0;
    const float r3 = r * r * r;
    if (mParticleSysSplash) {
        mParticleSysSplash->setEmissionRate(r3 * 100 + 25);
        mParticleSysSplash->setSpeed(-300 * k);
        mParticleSysSplash->setGravity({0, -1000 * k});
        mParticleSysSplash->setSpeedVar(150 * k);
        mParticleSysSplash->setAngleVar(10);
    }
    mParticlesShift.x = r3 * 50 * k;
}

void Ship::resetParticleSystem(CGPoint point, int kind) {
    if (kind != kSplashKind || !mParticleSysSplash)
        return;
    const float k = device();
    mParticleSysSplash->setPosition({point.x - 40 * k, point.y - 10 * k});
    mParticleSysSplash->resetSystem();
}

void Ship::moveParticleSystem(CGPoint point, int kind) {
    if (kind != kSplashKind || !mParticleSysSplash)
        return;
    const float k = device();
    mParticleSysSplash->setPosition({point.x - 40 * k + mParticlesShift.x, point.y - 10 * k});
}

void Ship::stopParticleSystem(int kind) {
    if (kind == kSplashKind && mParticleSysSplash)
        mParticleSysSplash->stopSystem();
}

void Ship::setParticlesEmission(bool emit) {
    mIsOutOfView = !emit;
}

void Ship::startStickEffect() {
    if (!mStickEffect || !isHeroType() || mIsNotOnScreen || mWillStick)
        return;
    const float k = device();
    const CGPoint p = position();
    // Left of the boat and below it, on the water it is pulled onto.
    mStickEffect->setPosition({p.x - 30 * k, p.y - 30 * k});
    mStickEffect->setVisible(true);
    if (mStickAction) {
        mStickEffect->stopAction(mStickAction.get());
        mStickEffect->runAction(mStickAction.get());
    }
}

void Ship::stopStickEffect() {
    if (!mStickEffect || !mStickEffect->visible())
        return;
    mStickEffect->setVisible(false);
    if (mStickAction)
        mStickEffect->stopAction(mStickAction.get());
}

void Ship::startAirEffect(int kind) {
    if (kind == mLastAirEffectType || mIsNotOnScreen || !mAirEffect)
        return;
    const float k = device();
    const CGPoint p = position();
    // Upright behind the stern for a plain flight; turned on its side over or under the hull otherwise.
    switch (kind) {
    case 3:
        mAirEffect->setRotation(90);
        mAirEffect->setPosition({p.x - 12 * k, p.y - 22 * k});
        break;
    case 4:
        mAirEffect->setRotation(-90);
        mAirEffect->setPosition({p.x - 12 * k, p.y + 22 * k});
        break;
    default:
        mAirEffect->setRotation(0);
        mAirEffect->setPosition({p.x - 34 * k, p.y - 6 * k});
        break;
    }
    mAirEffect->setVisible(true);
    mLastAirEffectType = kind;
    if (mAirAction) {
        mAirEffect->stopAction(mAirAction.get());
        mAirEffect->runAction(mAirAction.get());
    }
    if (mAirSequence) {
        stopAction(mAirSequence.get());
        runAction(mAirSequence.get());
    }
}

void Ship::showAirEffect() {
    if (!mAirEffect)
        return;
    mAirEffect->setOpacity(0);
    // Kept fades: one still running starts over.
    mAirEffect->stopAction(mAirFadeIn.get());
    mAirEffect->runAction(mAirFadeIn.get());
}

void Ship::hideAirEffect() {
    if (!mAirEffect)
        return;
    mAirEffect->stopAction(mAirFadeOut.get());
    mAirEffect->runAction(mAirFadeOut.get());
}

void Ship::stopAirEffect() {
    if (!mAirEffect)
        return;
    mAirEffect->setVisible(false);
    mAirEffect->stopAllActions();
}

// ---- Node

void Ship::cleanup() {
    GameObject::cleanup();
    if (mAirEffect)
        mAirEffect->stopAllActions();
    if (mStickEffect)
        mStickEffect->stopAllActions();
    if (mActiveShieldContainer)
        mActiveShieldContainer->cleanup();
    for (VLSprite* sprite : {mShieldSprite.get(), mStunNode.get(), mDmgNode.get()})
        if (sprite)
            sprite->stopAllActions();
}

void Ship::despawnObject() {
    stopGuns();
    stopAllActions();
    for (VLSprite* sprite : {mShieldSprite.get(), mStunNode.get(), mDmgNode.get()})
        if (sprite)
            sprite->stopAllActions();
    if (mAirEffect)
        mAirEffect->stopAllActions();
    if (mStickEffect)
        mStickEffect->stopAllActions();
    if (mActiveShieldContainer)
        mActiveShieldContainer->cleanup();
}

void Ship::attachNode(VLNode* node, bool withRotation) {
    if (!node)
        return;
    (withRotation ? mAttachedNodeWithRotationArray : mAttachedNodeArray).emplace_back(node);
}

void Ship::setPosition(CGPoint point) {
    const CGPoint old = position();
    GameObject::setPosition(point);
    moveParticleSystem(point, kSplashKind);
    if (!isHeroType()) {
        if (mPrimaryGun)
            mPrimaryGun->setPosition(point);
        if (mSecondaryGun)
            mSecondaryGun->setPosition(point);
    }
    const CGPoint offset{point.x - old.x, point.y - old.y};
    for (const RefPtr<VLNode>& node : mAttachedNodeArray) {
        const CGPoint p = node->position();
        node->setPosition({p.x + offset.x, p.y + offset.y});
    }
    for (const RefPtr<VLNode>& node : mAttachedNodeWithRotationArray) {
        const CGPoint p = node->position();
        node->setPosition({p.x + offset.x, p.y + offset.y});
    }
}

void Ship::setRotation(float degrees) {
    GameObject::setRotation(degrees);
    if (!isHeroType()) {
        if (mPrimaryGun)
            mPrimaryGun->setRotation(degrees);
        if (mSecondaryGun)
            mSecondaryGun->setRotation(degrees);
    }
    for (const RefPtr<VLNode>& node : mAttachedNodeWithRotationArray)
        node->setRotation(degrees);
}

void Ship::setVisible(bool visible) {
    GameObject::setVisible(visible);
    if (mTmxRoza)
        mTmxRoza->setVisible(visible);
    if (mPrimaryGun && !mIsIncapacited)
        mPrimaryGun->setVisible(visible);
}

void Ship::setOpacity(std::uint8_t opacity) {
    GameObject::setOpacity(opacity);
    if (mTmxRoza)
        mTmxRoza->setOpacity(opacity);
}

void Ship::setColor(vlColor3B colour) {
    GameObject::setColor(colour);
    mRozaColor = colour;
    if (mTmxRoza)
        mTmxRoza->setColor(colour);
}

// ---- Laps and race times

void Ship::refillAmmo(int amount) {
    mLastRefill = amount;
    for (RozaGun* gun : {mPrimaryGun.get(), mSecondaryGun.get()})
        if (gun)
            gun->refillAmmo(static_cast<float>(amount));
    if (mActiveSystem)
        mActiveSystem->refillEnergyPercentage(static_cast<float>(amount));
}

void Ship::performActionsEndOfLap(int refill) {
    addLap();
    resetLap();
    refillAmmo(refill);
}

void Ship::resetLap() {
    mCurrentTotalTime += mCurrentTimeInLap;
    mCurrentTimeInLap = 0;
}

void Ship::setAsRaceOver() {
    if (mOwnRaceIsOver)
        return;
    mOwnRaceIsOver = true;
    mTimeAtEndOfRace = mCurrentTotalTime;
    const RaceLayer* race = mGameRef.get();
    if (mType != kOpponent || !race)
        return;
    const float finish = static_cast<float>(race->getMaxLaps()) * race->getTerrainLenght();
    const float x = position().x;
    if (x >= finish)
        return;
    // A boat still behind the course's start has covered nothing to take an average speed from.
    mTimeAtEndOfRace = x > 0 ? finish * (mCurrentTotalTime + mCurrentTimeInLap) / x : kUnfinishedTime;
}

std::string Ship::formatTotalTime() const {
    return Tools::formatPreciseTime(mTimeAtEndOfRace);
}

void Ship::setPilotInfos(Pilot* pilot) {
    mPilot = pilot;
}

RacerInfo::RozaRef* Ship::getRozaRef() const {
    return mTmxRoza.get();
}

// ---- Weapons

void Ship::attachPrimaryGun(EquipmentItem* item) {
    mPrimaryGun = mountGun(item, false);
}

void Ship::attachSecondaryGun(EquipmentItem* item) {
    mSecondaryGun = mountGun(item, true);
}

RozaGun* Ship::mountGun(EquipmentItem* item, bool secondary) {
    const auto* weapon = item ? dynamic_cast<const Weapon*>(item->equipmentRef()) : nullptr;
    if (!weapon || weapon->gunType() == -1)
        return nullptr;
    const float k = device();
    VLSpriteBatchNode* batch = GetEffectBatchNode();
    RozaGun* gun = secondary ? RozaGun::gunWithWeapon(item, this, batch, true, {-1 * k, -5 * k})
                             : RozaGun::gunWithWeapon(item, this, batch);
    if (!gun)
        return nullptr;
    if (isHeroType()) {
        addChild(gun);
    } else {
        RaceLayer* layer = gameRef();
        if (batch && batch->texture() == gun->texture())
            batch->addChild(gun);
        else if (Terrain* terrain = layer ? layer->terrain() : nullptr)
            terrain->addChild(gun, 1);
        gun->setPosition(position());
        gun->setRotation(rotation());
    }
    gun->setAnchorWithPosition({-18 * k, 8 * k});
    return gun;
}

void Ship::startShoot() {
    if (mIsIncapacited || hasStunActive())
        return;
    if (mPrimaryGun)
        mPrimaryGun->startShooting();
}

void Ship::stopShoot() {
    if (mPrimaryGun)
        mPrimaryGun->stopShooting();
}

void Ship::startShootSecondary() {
    if (mIsIncapacited || hasStunActive())
        return;
    startActivating();
    if (mSecondaryGun)
        mSecondaryGun->startShooting();
}

void Ship::stopShootSecondary() {
    if (mSecondaryGun)
        mSecondaryGun->stopShooting();
    stopActivating();
}

void Ship::stopGuns() {
    for (RozaGun* gun : {mPrimaryGun.get(), mSecondaryGun.get()}) {
        if (!gun)
            continue;
        gun->stopShooting();
        gun->turnOffSfx();
    }
}

bool Ship::getIsShooting() const {
    return mPrimaryGun && mPrimaryGun->isShooting();
}

bool Ship::hasMultipleWeapons() const {
    return mPrimaryGun && (mSecondaryGun || mActiveSystem);
}

float Ship::getAmmoFillPercent() const {
    return mPrimaryGun ? mPrimaryGun->getAmmoFillPercent() : 0;
}

float Ship::getSecondaryAmmoFillPercent() const {
    if (mSecondaryGun)
        return mSecondaryGun->getAmmoFillPercent();
    return mActiveSystem ? mActiveSystem->getEnergyFillPercent() : 0;
}

// ---- Hits by shots and beams

void Ship::handleReceivedCollision(GameObject* object) {
    auto* shot = dynamic_cast<Projectile*>(object);
    if (!shot || shot->type() != kProjectile || shot->owner() == this || mIsIncapacited || shot->getHit())
        return;
    const CGRect box = getTouchBox();
    const CGRect shotBox = shot->getTouchBox();
    const CGPoint point{shotBox.origin.x + shotBox.size.width / 2 - box.origin.x,
                        shotBox.origin.y + shotBox.size.height / 2 - box.origin.y};
    const int kind = shot->getType();
    int damage = shot->damageToDo();
    if (kind == Projectile::kMine && shot->isDisabled())
        damage = 0;
    bool shielded = false;
    if (mIsActiveShieldOn) {
        shot->setDamageToDo(0);
        damage = 0;
        shielded = true;
    } else {
        const float reserve = mShieldBoosterReserve;
        if (reserve >= float(damage) && reserve > 0 && damage >= 1) {
            mShieldBoosterReserve -= float(damage);
            shot->setDamageToDo(0);
            damage = 0;
            if (kind == Projectile::kStunner) {
                mShieldBoosterReserve -= 15;
                shot->markAsInactive();
            }
            if (mShieldBoosterReserve <= 0)
                turnOffShield();
            shielded = true;
        } else if (reserve > 0 && float(damage) > reserve) {
            damage = int(std::trunc(float(damage) - reserve));
            shot->setDamageToDo(damage);
            turnOffShield();
            shielded = true;
        } else if (damage < 1) {
            if (kind == Projectile::kStunner) {
                addStunTimer(shot->damageBonus() * 2.5f);
                shot->markAsInactive();
            }
            return;
        }
    }
    if (damage >= 1)
        damage = std::max(1, int(std::lround(float(damage) * mEffectiveArmorResistance)));
    const int destroyed =
        damage >= 1 && mTmxRoza ? mTmxRoza->destroyZozazAt(point, shot->width(), damage) : 0;
    mDamageReceived += float(destroyed);
    shot->setDamageToDo(shot->damageToDo() - int(std::lround(float(destroyed) / mEffectiveArmorResistance)));
    if (destroyed >= 1 || shielded) {
        if (breakIfBelowLevel())
            if (auto* shooter = dynamic_cast<Ship*>(shot->owner())) {
                shooter->setKillCount(shooter->killCount() + 1);
                setCrashCount(crashCount() + 1);
            }
        const bool explosive = Projectile::isExplosiveType(kind);
        if (shot->damageToDo() >= 1) {
            if (explosive)
                shot->launchExplosion();
        } else if (explosive) {
            shot->launchExplosion();
            shot->hasHit();
        } else {
            shot->markAsInactive();
        }
    }
    if (destroyed >= 1) {
        playHitSound();
        if (!isHeroType())
            mTimeSinceLastDamage = 0;
        if (!mIsNotOnScreen)
            showHitAnimAt(point, destroyed, kind);
    }
}

void Ship::handleLaserCollision(CGRect laser, RozaGun* gun, GameObject* shooter) {
    if (mIsIncapacited)
        return;
    const auto* firing = dynamic_cast<Ship*>(shooter);
    const float bonus = firing ? firing->getDamageBonus() : 1;
    const float damage = bonus * (gun ? gun->gunAttributes().damage : 0);
    if (mIsActiveShieldOn) {
        // The active shield takes the beam whole.
    } else if (mShieldBoosterReserve > 0) {
        mShieldBoosterReserve -= damage;
        if (mShieldBoosterReserve <= 0)
            turnOffShield();
    } else if (mTmxRoza) {
        const CGRect box = getTouchBox();
        const CGPoint point{laser.origin.x + laser.size.width / 2 - box.origin.x,
                            laser.origin.y + laser.size.height / 2 - box.origin.y};
        const int count = std::max(1, int(std::lround(damage * mEffectiveArmorResistance)));
        const int destroyed = mTmxRoza->destroyZozazAt(point, kLaserHitWidth, count);
        mDamageReceived += float(destroyed);
        if (destroyed > 0 && !mIsNotOnScreen)
            showHitAnimAt(point, destroyed, kLaserHitKind);
    }
    // The beam counts the kill; a crash is only counted for shots.
    if (breakIfBelowLevel())
        if (auto* killer = dynamic_cast<Ship*>(shooter))
            killer->setKillCount(killer->killCount() + 1);
}

bool Ship::breakIfBelowLevel() {
    const bool wasIncapacitated = mIsIncapacited;
    updateZozazLevel();
    return !wasIncapacitated && mIsIncapacited;
}

void Ship::playHitSound() {
    WKLSounds* sounds = WKLSounds::existingInstance();
    if (!sounds)
        return;
    if (isHeroType()) {
        sounds->playSFX(12, false);
        return;
    }
    const RaceLayer* layer = gameRef();
    sounds->playSFXWithPitch(1.0f, 0, 12, false,
                             WKLSounds::Distance{position().x - (layer ? layer->getHeroPosX() : 0)});
}

void Ship::eliminate() {
    mCanRevive = false;
    showExplosionAnim();
}

// ---- Damage, explosion and respawn

int Ship::hittingRocksAt(CGPoint point, float strength, int width) {
    if (mIsActiveShieldOn)
        return 1;
    if (mShieldBoosterReserve > strength) {
        mShieldBoosterReserve -= strength;
        return 1;
    }
    int result = 0;
    if (mShieldBoosterReserve > 0) {
        strength -= mShieldBoosterReserve;
        turnOffShield();
        result = 1;
    }
    if (strength != 0 && mTmxRoza) {
        const int count = std::max(1, int(std::lround(strength)));
        return mTmxRoza->destroyZozazAt(point, width, count);
    }
    return result;
}

int Ship::takeDamageAt(CGPoint point, float damage, int width, bool* shielded) {
    bool touched = false;
    int destroyed = 0;
    if (mIsActiveShieldOn) {
        touched = true;
    } else {
        if (mShieldBoosterReserve > 0 && damage >= 1) {
            touched = true;
            if (mShieldBoosterReserve >= damage) {
                mShieldBoosterReserve -= damage;
                damage = 0;
                if (mShieldBoosterReserve <= 0)
                    turnOffShield();
            } else {
                damage = std::trunc(damage - mShieldBoosterReserve);
                turnOffShield();
            }
        }
        if (damage >= 1 && mTmxRoza) {
            const int count = std::max(1, int(std::lround(damage * mEffectiveArmorResistance)));
            destroyed = mTmxRoza->destroyZozazAt(point, width, count);
            mDamageReceived += float(destroyed);
        }
    }
    if (shielded)
        *shielded = touched;
    return destroyed;
}

void Ship::updateZozazLevel() {
    const int full = mTmxRoza ? mTmxRoza->zozazOriginalCount() : 0;
    if (full <= 0) {
        Log::warning("Ship: a boat without pixels counts as whole");
        mCurrentZozazLevel = 1;
        return;
    }
    mCurrentZozazLevel = float(mTmxRoza->zozazCurrentCount()) / float(full);
    if (mCurrentZozazLevel < kExplosionLevel)
        showExplosionAnim();
}

float Ship::outOfActionTime() const {
    const bool onScreen = !isNotOnScreen();
    const float base = (onScreen && isHeroType()) ? 1.8f : 2.5f;
    return base - mRespawnTimeReduction;
}

void Ship::showExplosionAnim() {
    if (mIsIncapacited)
        return;
    RaceLayer* race = mGameRef.get();
    playBoatSfx(7, 10.0f, isHeroType(), position().x, race);
    Log::info("Ship: type %d explodes", mType);
    if (isNotOnScreen()) {
        mIsIncapacited = true;
        triggerExplosion();
        incapacitedForTime(outOfActionTime());
        return;
    }
    if (isHeroType() && race)
        race->screenShakeTest();
    mIsIncapacited = true;
    incapacitedForTime(outOfActionTime());
    // The hull catches fire in staggered spots over its whole body, then one large fire at its corner; the
    // pixels fly off once the fire has covered it.
    const CGRect box = getTouchBox();
    VLAnimationCache* cache = VLAnimationCache::sharedAnimationCache();
    float latest = 0;
    for (int i = 0; i < kExplosionSprites; ++i) {
        const bool large = i == kExplosionSprites - 1;
        const char* name = large                                 ? "explo_large_anim"
                           : platform::Random::rand() % 100 < 50 ? "explo_medium_anim"
                                                                 : "explo_small_anim";
        CGPoint at = box.origin;
        float delay = latest;
        if (!large) {
            const float w = std::max(1.0f, box.size.width), h = std::max(1.0f, box.size.height);
            at.x += std::fmod(float(platform::Random::rand()), w);
            at.y += std::fmod(float(platform::Random::rand()), h);
            delay = float(platform::Random::rand() % 1000) / 3500.0f;
            latest = std::max(latest, delay);
        }
        runFireAt(cache->animationByName(name), at, delay, 1.0f, true);
    }
    mExplosionTimer = latest + 0.4f;
}

void Ship::runFireAt(VLAnimation* animation, CGPoint at, float delay, float scale, bool followsHull) {
    VLSpriteBatchNode* batch = Projectile::GetBatchNode();
    if (!batch || mFires.empty() || !animation || animation->frames().empty() || !animation->frames().front())
        return;
    // A fire gone out, searched from the one after the last lit; else the one lit longest ago.
    Fire* fire = nullptr;
    for (std::size_t i = 0; i < mFires.size() && !fire; ++i) {
        Fire& candidate = mFires[(mNextFire + i) % mFires.size()];
        if (!candidate.sprite->parent() && candidate.burn->retainCount() == 1)
            fire = &candidate;
    }
    if (!fire) {
        fire = &mFires[mNextFire];
        putOut(*fire);
    }
    mNextFire = std::size_t(fire - mFires.data() + 1) % mFires.size();
    VLSprite* sprite = fire->sprite.get();
    sprite->setDisplayFrame(animation->frames().front()->spriteFrame());
    sprite->setPosition(at);
    sprite->setScale(scale);
    sprite->setOpacity(0);
    batch->addChild(sprite);
    if (followsHull)
        attachNode(sprite, false);
    // Each action lasts as a new one would, and each sequence as its two actions together.
    fire->wait->setDuration(delay == 0 ? VLActionInterval::MinimumDuration : delay);
    static_cast<void>(fire->play->initWithAnimation(animation));
    fire->waitAndShow->setDuration(fire->wait->duration() + fire->show->duration());
    fire->showAndPlay->setDuration(fire->waitAndShow->duration() + fire->play->duration());
    fire->burn->setDuration(fire->showAndPlay->duration() + fire->out->duration());
    sprite->runAction(fire->burn.get());
}

void Ship::showHitAnimAt(CGPoint point, int pixels, int projectileKind) {
    VLAnimationCache* cache = VLAnimationCache::sharedAnimationCache();
    const CGPoint corner = getTouchBox().origin;
    const CGPoint at{corner.x + point.x, corner.y + point.y};
    if (projectileKind == kBurstKindA || projectileKind == kBurstKindB) {
        // Scattered shots: a few small fires around the point, one after another.
        const float k = device();
        for (int i = 0; i < kBurstSprites; ++i) {
            const char* name = platform::Random::rand() % 2 == 0 ? "explo_medium_anim" : "explo_small_anim";
            const CGPoint off{Tools::frandWithRange(-5, 5) * k, Tools::frandWithRange(-5, 5) * k};
            runFireAt(cache->animationByName(name), {at.x + off.x, at.y + off.y}, 0.06f * float(i), 1.1f,
                      false);
        }
        return;
    }
    const float size = std::clamp(float(pixels) * 0.2f, 0.8f, 5.0f);
    const char* name = size <= 1.5f   ? "explo_small_anim"
                       : size <= 2.5f ? "explo_medium_anim"
                                      : "explo_large_anim";
    runFireAt(cache->animationByName(name), at, 0, 1.0f, false);
}

void Ship::triggerExplosion() {
    mExplosionTimer = -1;
    if (!mIsIncapacited)
        return;
    mHasCrazyRotation = false;
    if (mTmxRoza)
        mTmxRoza->explosion();
    if (mPrimaryGun)
        mPrimaryGun->setVisible(false);
}

void Ship::incapacitedForTime(float seconds) {
    incapacitated();
    if (mCanRevive)
        mReviveTimer = std::max(1.0f, seconds);
    else if (isHeroType())
        mGameOverTimer = kGameOverDelay;
}

void Ship::incapacitated() {
    mStunTimer = 0;
    if (!mIsStunnedByAoe)
        stopStunAnim();
    // The system is not updated while the boat is out of action: its shield, loop and boost go now rather
    // than when the boat is back.
    if (mActiveSystem) {
        mActiveSystem->stopActivating();
        mActiveSystem->update(0);
    }
    stopGuns();
    if (mPrimaryGun)
        mPrimaryGun->setVisible(false);
    stopStickEffect();
    stopParticleSystem(kSplashKind);
}

void Ship::revive() {
    mReviveTimer = -1;
    mIsIncapacited = false;
    Log::info("Ship: type %d is back", mType);
    if (mParticleSysSplash && !mIsNotOnScreen)
        mParticleSysSplash->resetSystem();
    if (mTmxRoza)
        mTmxRoza->reset(true, false);
    mCurrentZozazLevel = 1;
    if (mPrimaryGun)
        mPrimaryGun->setVisible(true);
    RozaGun* guns[] = {mPrimaryGun.get(), mSecondaryGun.get()};
    for (std::size_t i = 0; i < std::size(guns); ++i) {
        RozaGun* gun = guns[i];
        if (!gun)
            continue;
        gun->setOpacity(0);
        gun->stopAllActions();
        // A fade still running on the other gun slot's old gun is called off before it runs again.
        if (mGunFadeIns[i]->retainCount() > 1)
            VLDirector::sharedDirector()->actionManager()->removeAction(mGunFadeIns[i].get());
        gun->runAction(mGunFadeIns[i].get());
    }
}

void Ship::disableStuffWhenOutOfScreen() {
    GameObject::disableStuffWhenOutOfScreen();
    if (mTmxRoza)
        mTmxRoza->setIsNotOnScreen(true);
    stopParticleSystem(kSplashKind);
    if (mActiveShieldContainer)
        mActiveShieldContainer->setVisible(false);
}

void Ship::enableStuffWhenOutOfScreen() {
    GameObject::enableStuffWhenOutOfScreen();
    if (mTmxRoza)
        mTmxRoza->setIsNotOnScreen(false);
    if (mParticleSysSplash && !mIsIncapacited)
        mParticleSysSplash->resetSystem();
    if (mActiveShieldContainer)
        mActiveShieldContainer->setVisible(mIsActiveShieldOn);
}

// ---- Boosts, shield and repair

void Ship::activateSpeedBoost() {
    mSpeedBooster = kSpeedBoost;
    mSpeedBoosterTimer = kSpeedBoostTime * mPowerUpMultiplier;
    ++mNbPwerUsed;
    ++mNbSpeedUsed;
    if (isHeroType())
        disableBestTime();
}

void Ship::activateDamageBoost() {
    mDamageBooster = kDamageBoost;
    mDamageBoosterTimer = kDamageBoostTime * mPowerUpMultiplier;
    ++mNbPwerUsed;
    startDmgAnim();
}

void Ship::activateShield() {
    mShieldBoosterReserve = kShieldPoints * mPowerUpMultiplier;
    ++mNbPwerUsed;
    if (!mShieldSprite)
        return;
    mShieldSprite->setVisible(true);
    mShieldSprite->stopAllActions();
    if (mShieldAnim)
        mShieldSprite->runAction(mShieldAnim.get());
}

void Ship::turnOffShield() {
    mShieldBoosterReserve = 0;
    if (!mShieldSprite || !mShieldSprite->visible())
        return;
    mShieldSprite->setVisible(false);
    mShieldSprite->stopAllActions();
}

namespace {

void startSign(VLSprite* sign, VLAction* anim) {
    if (!sign)
        return;
    sign->setVisible(true);
    sign->stopAllActions();
    sign->setColor({255, 255, 255});
    if (anim)
        sign->runAction(anim);
}

void stopSign(VLSprite* sign) {
    // Called each frame once a boost has run out: a hidden sign is left alone.
    if (!sign || !sign->visible())
        return;
    sign->setVisible(false);
    sign->stopAllActions();
}

} // namespace

void Ship::startStunAnim() {
    startSign(mStunNode.get(), mStunAnim.get());
}

void Ship::stopStunAnim() {
    stopSign(mStunNode.get());
}

void Ship::startDmgAnim() {
    startSign(mDmgNode.get(), mDmgAnim.get());
}

void Ship::stopDmgAnim() {
    stopSign(mDmgNode.get());
}

void Ship::repairPercent(float percent) {
    if (mTmxRoza)
        mTmxRoza->reformPartialyTo(percent, !mIsNotOnScreen);
}

// ---- Collisions with the course

CGRect Ship::getTouchBox() const {
    const CGSize size = mTmxRoza ? mTmxRoza->contentSize() : CGSize{0, 0};
    const CGPoint p = position();
    return {{p.x - size.width / 2, p.y - size.height / 2}, size};
}

CGRect Ship::getTouchBoxForStun() const {
    const float k = device();
    const CGSize size = mTmxRoza ? mTmxRoza->contentSize() : CGSize{0, 0};
    const CGPoint p = position();
    return {{p.x - size.width - 300 * k, p.y - size.height - 300 * k}, {600 * k, 600 * k}};
}

void Ship::initCollisionArray() {
    if (!mCollisionPointArray.empty())
        return;
    const CGSize box = getTouchBox().size;
    const float tile = float(std::max(1, GlobalSettings::sharedInstance()->TILE_SIZE()));
    if (isHeroType()) {
        mCollisionWidthPts = int(std::ceil(box.width / tile)) + 1;
        mCollisionHeightPts = int(std::ceil(box.height / tile)) + 1;
    } else {
        mCollisionWidthPts = 2;
        mCollisionHeightPts = 2;
    }
    mCollisionPointArray.resize(std::size_t(mCollisionWidthPts * mCollisionHeightPts));
    for (int j = 0; j < mCollisionHeightPts; ++j)
        for (int i = 0; i < mCollisionWidthPts; ++i)
            mCollisionPointArray[std::size_t(i + mCollisionWidthPts * j)] = {
                std::min(float(i) * tile, box.width), std::min(float(j) * tile, box.height)};
}

void Ship::eatTileAt(const TileInfos& info, int kind, bool animate, vlColor4F colour, TileWorld* world) {
    if (RaceLayer* race = mGameRef.get())
        race->eatCoinsAt(info, animate, colour, world);
    // The player's boat's pick-ups show in the log; twenty opponents' would drown it.
    if (isHeroType())
        Log::info("Ship: the player's boat takes a tile of kind %d", kind);
    else
        Log::debug("Ship: type %d takes a tile of kind %d", mType, kind);
    if (isHeroType())
        if (WKLSounds* sounds = WKLSounds::existingInstance())
            sounds->playSFX(kind == kCoinTile ? 25 : 16, false);
}

void Ship::checkCollisions() {
    RaceLayer* race = mGameRef.get();
    if (mIsIncapacited || !race)
        return;
    initCollisionArray();
    const CGRect box = getTouchBox();
    Terrain* terrain = race->terrain();
    TileWorld* world = terrain ? terrain->getWorldAtX(int(box.origin.x)) : nullptr;
    // The leader takes no power-ups.
    const bool takesPowerUps = mCurrentPosInRace > 1;
    for (const CGPoint& probe : mCollisionPointArray) {
        const TileInfos info =
            race->getTileInfoAtPoint({box.origin.x + probe.x, box.origin.y + probe.y}, world);
        switch (info.flag) {
        case kCoinTile:
            if (isHeroType())
                eatTileAt(info, info.flag, true, {0.88f, 0.92f, 0, 1}, world);
            break;
        case kAmmoTile:
        case kBigAmmoTile:
            if (takesPowerUps) {
                refillAmmo(info.flag == kAmmoTile ? int(50 * mPowerUpMultiplier) : 100);
                ++mNbPwerUsed;
                eatTileAt(info, info.flag, true, {0.4f, 0.4f, 1, 1}, world);
            }
            break;
        case kSpeedTile:
            if (takesPowerUps) {
                activateSpeedBoost();
                eatTileAt(info, info.flag, true, {0.97f, 0.7f, 0.1f, 1}, world);
            }
            break;
        case kDamageTile:
            if (takesPowerUps) {
                activateDamageBoost();
                eatTileAt(info, info.flag, true, {0.9f, 0.2f, 0.2f, 1}, world);
            }
            break;
        case kShieldTile:
            if (takesPowerUps) {
                activateShield();
                eatTileAt(info, info.flag, true, {0.4f, 0.4f, 1, 1}, world);
            }
            break;
        case kRepairTile:
            if (takesPowerUps) {
                if (mTmxRoza)
                    mTmxRoza->reset(true, true);
                mCurrentZozazLevel = 1;
                eatTileAt(info, info.flag, true, {0.4f, 0.9f, 0.4f, 1}, world);
            }
            break;
        default:
            break;
        }
    }
}

void Ship::obstacleCollision(float dt) {
    RaceLayer* race = mGameRef.get();
    const float k = device();
    if (!race || mIsIncapacited || mVelocity.x <= 4 * k)
        return;
    Terrain* terrain = race->terrain();
    const CGPoint p = position();
    TileWorld* world = terrain ? terrain->getWorldAtX(int(p.x)) : nullptr;
    struct Probe {
        CGPoint at;
        CGPoint force;
        bool centre;
    };
    const Probe probes[] = {
        {{p.x, p.y - 25 * k}, {-13 * k, 0}, true},
        {{p.x, p.y + 25 * k}, {-13 * k, -80 * k}, true},
        {{p.x + 25 * k, p.y}, {-13 * k, 0}, false},
    };
    const CGPoint corner = getTouchBox().origin;
    for (const Probe& probe : probes) {
        const TileInfos info = race->getTileInfoAtPoint(probe.at, world);
        if (info.flag != kRockTile)
            continue;
        // A tile's rectangle hangs down from its upper-left corner. The rock ahead breaks the hull where it
        // meets it, at the middle of the tile's near side; the cell numbers are no point of the course.
        const CGRect& r = info.rect;
        const CGPoint tile{probe.centre ? r.origin.x + r.size.width / 2 : r.origin.x,
                           r.origin.y - r.size.height / 2};
        const int hit = hittingRocksAt({tile.x - corner.x, tile.y - corner.y}, 1.0f, 12);
        if (hit < 1)
            continue;
        mDamageReceived += float(hit);
        applyForce(probe.force, dt);
        if (isHeroType())
            Log::info("Ship: the player's boat hits a rock, %d pixels", hit);
        else
            Log::debug("Ship: type %d hits a rock", mType);
        // A boat wrecked on the rocks has crashed, as one destroyed by a shot has.
        if (breakIfBelowLevel())
            setCrashCount(crashCount() + 1);
        if (!mIsIncapacited)
            playBoatSfx(platform::Random::rand() % 2 == 0 ? 5 : 6, 0, isHeroType(), p.x, race);
        return;
    }
}

// ---- Stun

void Ship::addStunTimer(float seconds) {
    mStunTimer = std::min(kMaxStunTime, mStunTimer + seconds);
    if (mStunTimer > 0 && !mIsStunnedByAoe)
        startStunAnim();
}

void Ship::updateStunTimer(float dt) {
    if (mStunTimer <= 0)
        return;
    mStunTimer = std::max(0.0f, mStunTimer - dt);
    if (mStunTimer <= 0 && !mIsStunnedByAoe)
        stopStunAnim();
}

float Ship::stunVelocityModifier() {
    const float timerShare = 1 - 0.4f * mStunTimer / kMaxStunTime;
    const float area = mIsStunnedByAoe ? std::max(kAoeStunFloor, mActiveStunVelocityModif * 0.98f) : 1.0f;
    mActiveStunVelocityModif = area;
    return std::min(timerShare, area);
}

void Ship::activateStun() {
    if (mIsStunnedByAoe || mIsIncapacited)
        return;
    mIsStunnedByAoe = true;
    if (mStunTimer <= 0)
        startStunAnim();
}

void Ship::deactivateStun() {
    if (!mIsStunnedByAoe)
        return;
    mIsStunnedByAoe = false;
    if (mStunTimer <= 0)
        stopStunAnim();
}

// ---- Area stun and active system

void Ship::checkAoeStun() {
    if (!mHasAoeStunActive || mIsIncapacited || !mActiveSystem ||
        mActiveSystem->type() != RozaActiveSystem::kAreaStun)
        return;
    const RaceLayer* race = mGameRef.get();
    if (!race)
        return;
    const CGRect area = getTouchBoxForStun();
    auto cover = [this, &area](Ship* other) {
        if (other && other != this && rectsMeet(other->getTouchBox(), area))
            other->isInAOEStunRange();
    };
    for (const RefPtr<Ship>& opponent : race->opponentShips())
        cover(opponent.get());
    cover(race->heroShip());
}

void Ship::attachActiveSystem(EquipmentItem* item) {
    if (!item || !item->isActiveSystem())
        return;
    const auto* definition = dynamic_cast<const ActiveSystem*>(item->fetchEquipment());
    if (!definition)
        return;
    const RaceLayer* race = mGameRef.get();
    const int mode = race ? race->currentGameMode() : GameSettings::kNoRace;
    const bool mounts = item->nbUpgrade() >= 1 || mType != kHero || mode == GameSettings::kLicenseTest ||
                        mode == GameSettings::kArcade;
    if (mounts)
        attachActiveSystem(definition->type(), definition->primaryValue());
}

bool Ship::attachActiveSystem(int systemType, float primaryValue) {
    RozaActiveSystem* system = RozaActiveSystem::systemWithShip(this, systemType, primaryValue);
    if (!system)
        return false;
    // A system mounted again replaces the one before, and its art.
    if (mActiveSystem) {
        mActiveSystem->stopActivating();
        mActiveSystem->update(0);
    }
    if (mActiveShieldContainer) {
        mActiveShieldContainer->removeFromParentAndCleanup(true);
        const VLNode* old = mActiveShieldContainer.get();
        std::erase_if(mAttachedNodeWithRotationArray,
                      [old](const RefPtr<VLNode>& node) { return node.get() == old; });
        mActiveShieldContainer = nullptr;
        mActiveShieldSprite = nullptr;
        mActiveShieldAnim = nullptr;
    }
    mActiveSystem = system;
    createEffectsFor(system);
    return true;
}

void Ship::startActivating() {
    if (mActiveSystem && !mIsIncapacited && !hasStunActive())
        mActiveSystem->startActivating();
}

void Ship::stopActivating() {
    if (mActiveSystem)
        mActiveSystem->stopActivating();
}

void Ship::createEffectsFor(RozaActiveSystem* system) {
    if (!system || system->type() != RozaActiveSystem::kShield || mActiveShieldContainer)
        return;
    // Without its frame the shield still takes every hit; it only draws nothing.
    constexpr const char* kBubbleFrame = "rozaShield_1.png";
    if (!VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(kBubbleFrame)) {
        Log::warning("Ship: the frame %s is not in %s; the active shield draws nothing", kBubbleFrame,
                     kAtlasFrames);
        return;
    }
    VLSprite* bubble = VLSprite::spriteWithSpriteFrameName(kBubbleFrame);
    if (!bubble)
        return;
    RefPtr<VLNodeRGBA> container = VLNodeRGBA::node();
    container->setCascadeColorEnabled(true);
    container->setCascadeOpacityEnabled(true);
    bubble->setColor(kActiveShieldTint);
    container->addChild(bubble);
    container->setPosition(position());
    container->setRotation(rotation());
    container->setVisible(false);
    mActiveShieldContainer = container;
    mActiveShieldSprite = bubble;
    mActiveShieldAnim = foreverAnimation("shield_anim");
    RaceLayer* race = gameRef();
    if (Terrain* terrain = race ? race->terrain() : nullptr)
        terrain->addChild(container.get(), kActiveShieldZ);
    attachNode(container.get(), true);
}

void Ship::startActiveShield() {
    if (mIsActiveShieldOn)
        return;
    mIsActiveShieldOn = true;
    if (!mActiveShieldContainer)
        return;
    mActiveShieldContainer->setColor({255, 255, 255});
    mActiveShieldContainer->setVisible(!mIsNotOnScreen);
    if (mActiveShieldAnim && mActiveShieldSprite) {
        mActiveShieldSprite->stopAction(mActiveShieldAnim.get());
        mActiveShieldSprite->runAction(mActiveShieldAnim.get());
    }
}

void Ship::stopActiveShield() {
    mIsActiveShieldOn = false;
    if (!mActiveShieldContainer)
        return;
    mActiveShieldContainer->setVisible(false);
    if (mActiveShieldSprite)
        mActiveShieldSprite->stopAllActions();
}

// ---- Start boost

void Ship::activateAccelerateBoost(float factor, float duration) {
    mAccelerateBooster = factor;
    mAccelerateBoosterTimer = duration;
    if (isHeroType() && factor > 1)
        pumpWaterParticlesColor();
}

void Ship::stopAccelerateBoost() {
    mAccelerateBooster = 1;
    mAccelerateBoosterTimer = -1;
    if (isHeroType())
        restoreParticlesColor();
}

void Ship::pumpWaterParticlesColor() {
    if (mParticleSysSplash)
        mParticleSysSplash->setStartColor(kBoostSplashColor);
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFX(15, false);
}

void Ship::restoreParticlesColor() {
    if (mParticleSysSplash)
        mParticleSysSplash->setStartColor(kSplashColor);
}

void Ship::manageBoostTimers(float dt) {
    mSpeedBoosterTimer -= dt;
    if (mSpeedBoosterTimer < 0) {
        mSpeedBoosterTimer = 0;
        mSpeedBooster = 1;
    }
    mDamageBoosterTimer -= dt;
    if (mDamageBoosterTimer < 0) {
        stopDmgAnim();
        mDamageBoosterTimer = 0;
        mDamageBooster = 1;
    }
    if (mAccelerateBoosterTimer >= 0)
        mAccelerateBoosterTimer -= dt;
    else if (mAccelerateBoosterTimer > -1)
        stopAccelerateBoost();
}

void Ship::update(float dt) {
    checkAoeStun();
    updateStunTimer(dt);
    manageBoostTimers(dt);
    if (mIsInAOEStunRange)
        activateStun();
    else
        deactivateStun();
    mIsInAOEStunRange = false;
    if (mExplosionTimer >= 0) {
        mExplosionTimer -= dt;
        if (mExplosionTimer < 0)
            triggerExplosion();
    }
    if (mReviveTimer >= 0) {
        mReviveTimer -= dt;
        if (mReviveTimer < 0)
            revive();
    }
    if (mGameOverTimer >= 0) {
        mGameOverTimer -= dt;
        if (mGameOverTimer < 0)
            readyForGameOVer();
    }
    mTimeSinceLastDamage += dt;
    if (mAutoRepairRate != 0) {
        mAutoRepairTimer += dt;
        if (mAutoRepairTimer >= kAutoRepairPeriod) {
            mAutoRepairTimer = 0;
            repairPercent(mAutoRepairRate);
        }
    }
}

/*
 * Builds a racing boat, keeps its effects and guns in step with it, and runs its countdowns once a
 * frame. Every way of creating one leads to the long initWithRoza, whose steps depend on one
 * another: scale and shared art first, then the pixel body, physics values and effects, then a
 * reset that makes the physics body, and weapons last. Most effects hang in the course or in a
 * batch shared by the boats, so moving or turning the boat has to pass the change on to them, and
 * teardown has to stop and remove them by hand. The shared batches outlive single boats until
 * CleanBatchNode drops them.
 */
#include "race/actors/Ship.h"

#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "career/Equipment.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentSlots.h"
#include "career/Pilot.h"
#include "career/RozaStats.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLSequence.h"
#include "engine/actions/VLTintTo.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLAnimationFrame.h"
#include "engine/nodes/VLParticleBatchNode.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"
#include "race/actors/HeroContactListener.h"
#include "race/actors/NamedAnimation.h"
#include "race/actors/Projectile.h"
#include "race/actors/RaceLayer.h"
#include "race/actors/Roza.h"
#include "race/actors/RozaActiveSystem.h"
#include "race/actors/RozaGun.h"
#include "race/actors/ShipArt.h"
#include "race/course/Box2DHelper.h"
#include "race/course/QVParticleSplash.h"
#include "race/course/Terrain.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <string>

using platform::Log;

using ship_art::foreverAnimation;
using ship_art::kActiveShieldZ;
using ship_art::kAtlas;
using ship_art::kAtlasFrames;

namespace {

// The art every boat shares, made once and let go with the race scene.
struct SharedArt {
    bool preloaded = false;
    RefPtr<VLSpriteBatchNode> effectBatch;
    // Not covered by `preloaded`: it needs a splash's texture, so setupParticleSystem makes it
    // with the first boat.
    RefPtr<VLParticleBatchNode> particleBatch;
};

SharedArt& sharedArt() {
    // Made on first use and kept until the program ends; CleanBatchNode empties it rather than
    // destroying it, so the next race can fill it again.
    static SharedArt art;
    return art;
}

constexpr auto shipNumbered = &NamedAnimation::numbered;

std::vector<NamedAnimation> shipAnimations() {
    // Four copies of the first frame hold it for 4 x 0.1 = 0.4 s before the bubble starts to move.
    std::vector<std::string> shield(4, "rozaShield_1.png");
    for (const std::string& frame : shipNumbered("rozaShield_%d.png", 2, 5))
        shield.push_back(frame);
    for (const std::string& frame : shipNumbered("rozaShield_%d.png", 4, 2))
        shield.push_back(frame);
    std::vector<std::string> stick = shipNumbered("stickEffect_%d.png", 2, 4);
    // The same trick at the other end: the first stick frame closes the loop and is held for 0.4
    // s.
    stick.insert(stick.end(), 4, "stickEffect_1.png");
    return {
        {"shield_anim", shield, 0.1f},
        {"air_anim", shipNumbered("airEffect_%d.png", 1, 3), 0.1f},
        {"stick_anim", stick, 0.1f},
        {"explo_small_anim", shipNumbered("explosion_small_%d.png", 1, 3), 0.08f},
        {"explo_medium_anim", shipNumbered("explosion_medium_%d.png", 1, 3), 0.08f},
        {"explo_large_anim", shipNumbered("explosion_large_%d.png", 1, 5), 0.08f},
    };
}

// A sprite of one of the boats' frames, in the effect batch or on its own; null when the frame is missing.
VLSprite* effectSprite(const char* frame) {
    // Looked up before the sprite is made, so that a missing frame is logged by name and the
    // caller gets null; callers test for it and go without that effect.
    if (!VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame)) {
        Log::error("Ship: the frame %s is not in %s", frame, kAtlasFrames);
        return nullptr;
    }
    return VLSprite::spriteWithSpriteFrameName(frame);
}

// A sign's pulse: the tint swings to `tint` and back to white, for ever.
VLAction* pulsingTint(vlColor3B tint) {
    // The sequence comes back as a more general action type, while the repeat needs one with a
    // duration, hence the cast. One swing takes 0.25 + 0.25 = 0.5 s.
    return VLRepeatForever::actionWithAction(dynamic_cast<VLActionInterval*>(VLSequence::actions({
        VLTintTo::actionWithDuration(0.25f, tint.r, tint.g, tint.b),
        VLTintTo::actionWithDuration(0.25f, 255, 255, 255),
    })));
}

} // namespace

namespace ship_art {

// Null when the animation is not registered, which happens when loadAnimations found no frames for
// it. Each call makes a new action, so two sprites never share one.
VLAction* foreverAnimation(const char* name) {
    VLAnimation* animation = VLAnimationCache::sharedAnimationCache()->animationByName(name);
    if (!animation)
        return nullptr;
    return VLRepeatForever::actionWithAction(VLAnimate::actionWithAnimation(animation));
}

// The player's own sounds, and those without a race to measure in, play plainly. Another boat's
// carry its signed distance from the player along the course: a boat at x 500 with the player at
// 200 gives 300, and one behind the player gives a negative number. Without a sound instance
// nothing plays.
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

} // namespace ship_art

Ship* Ship::shipWithRoza(RozaStats* stats, RaceLayer* layer, bool withEquipment, int objectType) {
    auto* ship = newAutoreleased<Ship>();
    // The boat is already autoreleased, so a failed init needs no release here. The destructor
    // then meets a half-built boat, which is why it tests its members before using them.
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
    // Done in the destructor's body, while mContactListener still exists: the listener is freed
    // with the members right afterwards, and the world must not keep a pointer to it.
    destroyBody();
}

// May be called more than once: the first call clears mWorld and later ones return at once. The
// world is not owned here, so this has to run before the world is deleted. Afterwards reset makes
// no new body, because createBox2DBody refuses a null world.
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
    // Set before any building step, because isHeroType reads it while the effects are made and
    // whenever the boat is moved.
    mType = objectType;
    if (!stats) {
        Log::error("Ship: no boat record to race");
        return false;
    }
    if (!layer || !layer->world()) {
        Log::error("Ship: no race layer with a physics world for boat type %d", stats->rozaInfos().rozaType);
        return false;
    }
    // The scale comes before everything that calls device(): the hull offset, the physics body and
    // the signs would otherwise be placed at phone size on a tablet.
    mDevice = GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
    const float k = mDevice;
    for (RefPtr<VLFadeIn>& fade : mGunFadeIns)
        fade = RefPtr<VLFadeIn>::make(1.0f);
    mAirFadeIn = RefPtr<VLFadeIn>::make(0.4f);
    mAirFadeOut = RefPtr<VLFadeOut>::make(0.4f);
    // The atlas frames have to be in the frame cache before loadAnimations looks for them.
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
    // A b2World keeps a single listener pointer, so every boat built replaces the one before it.
    // The boat owns its listener, which is why destroyBody compares before clearing.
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
    // The share of damage that gets through, falling with the square root of armour: 0 gives 1, 25
    // gives 1 - 0.95 x 5 / 10 = 0.525, and 100 gives 0.05. The first 25 points thus take off as
    // much as the other 75. The clamp also keeps a negative value away from the square root, which
    // would give NaN.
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
        // Shown at 0 s, hidden from 0.2 s and stopped at 0.6 s; the 0.4 s between the last two is
        // the length of mAirFadeOut. The blocks hold a bare `this`, so the sequence may run only
        // while the boat lives.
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
    // On a new boat this also makes the physics body, as mB2Body is still null. It follows the
    // effects because it switches them to their resting state, and precedes the guns, so its gun
    // steps find nothing to do yet.
    reset();
    if (withEquipment) {
        mountWeapons(stats, gunType1, gunType2);
        if (EquipmentSlots* actives = stats->getEquipmentSlots(Equipment::kActiveSystem))
            attachActiveSystem(actives->getEquipmentAt(0));
    }
    mCanRevive = canRevive;
    Projectile::PreloadWithBaseNode(layer->terrain(), layer);
    makeFires();
    // Last, because it can only reach sprites that exist by now, the active shield's among them,
    // which comes with the active system.
    makeEffectFlags();
    return true;
}

// Makes the 12 + 4 = 16 fires up front, each with its own sprite and action chain. Without the
// small explosion's animation, or if one sprite fails, mFires stays empty: there is a full set or
// none.
void Ship::makeFires() {
    VLAnimation* small = VLAnimationCache::sharedAnimationCache()->animationByName("explo_small_anim");
    if (!small || small->frames().empty() || !small->frames().front())
        return;
    mFires.resize(kFiresPerBoat);
    // Weak, because a burning sprite hangs in a batch outside the boat and its last step can come
    // after the boat has gone.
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
        // The fire's last step: the sprite leaves the follow list, so that setPosition no longer
        // moves it, and then its parent. The Fire entry still holds the sprite, so it survives to
        // be lit again. If the boat has gone, only the removal from the parent is left to do.
        fire.out = VLCallBlock::actionWithBlock([self, sprite] {
            if (Ship* ship = self.get())
                std::erase_if(ship->mAttachedNodeArray,
                              [sprite](const RefPtr<VLNode>& node) { return node.get() == sprite; });
            sprite->removeFromParentAndCleanup(true);
        });
        // Sequences are joined in pairs, so the chain is nested: wait and show, then play, then
        // out. The boat keeps every level, so that running `burn` again allocates no new actions.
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

// Ends a fire early, as its own last step would have done. The actions are stopped separately
// because removal does not clean up a sprite without a parent. The sprite must exist, which
// makeFires guarantees for every entry in mFires.
void Ship::putOut(Fire& fire) {
    VLSprite* sprite = fire.sprite.get();
    sprite->stopAllActions();
    std::erase_if(mAttachedNodeArray, [sprite](const RefPtr<VLNode>& node) { return node.get() == sprite; });
    sprite->removeFromParentAndCleanup(true);
}

void Ship::mountWeapons(RozaStats* stats, int gunType1, int gunType2) {
    // One type other than -1 is enough to re-equip, and then both values are passed on, the -1
    // included.
    if (gunType1 != -1 || gunType2 != -1)
        stats->equipWeaponOfType(gunType1, gunType2);
    const EquipmentSlots* weapons = stats->getEquipmentSlots(Equipment::kWeapon);
    if (!weapons)
        return;
    const std::vector<RefPtr<EquipmentItem>>& items = weapons->equipmentArray();
    auto weaponAt = [&items](std::size_t slot) -> EquipmentItem* {
        // A slot past the end, an empty slot and an item that is not a weapon all count as no gun,
        // so the callers need a single null test.
        if (slot >= items.size() || !items[slot] || items[slot]->category() != Equipment::kWeapon)
            return nullptr;
        return items[slot].get();
    };
    if (EquipmentItem* item = weaponAt(0))
        attachPrimaryGun(item);
    if (EquipmentItem* item = weaponAt(1))
        attachSecondaryGun(item);
    // Linked weapons are the boat's, with or without a second gun: one control fires the gun and the
    // active system together.
    mHasLinkedWeapons = stats->rozaInfos().weaponAreLinked;
    if (!mSecondaryGun)
        return;
    if (mHasLinkedWeapons) {
        // With linked weapons one control fires both guns, so the second gives no empty-gun sound
        // of its own and is not drawn.
        mSecondaryGun->turnOffNoAmmoSfx();
        mSecondaryGun->setVisible(false);
    } else {
        mSecondaryGun->setSecondGunRef(mPrimaryGun.get());
    }
}

// ---- Shared art

void Ship::preloadTextures() {
    // Returns early only when a batch really exists. A failed load leaves `preloaded` false, so
    // the next boat or getter tries again.
    SharedArt& art = sharedArt();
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
    // Loads on demand, so the batch can be asked for before any boat exists. The result is still
    // null when the atlas cannot be loaded, and callers have to test it.
    preloadTextures();
    return sharedArt().effectBatch.get();
}

VLParticleBatchNode* Ship::GetParticleBatchNode() {
    preloadTextures();
    // Still null before the first boat's setupParticleSystem, since preloading makes only the
    // effect batch.
    return sharedArt().particleBatch.get();
}

// The batches are taken out of the scene while still referenced, and only then let go. Clearing
// `preloaded` makes the next race build fresh ones instead of reusing nodes from the old scene.
void Ship::CleanBatchNode() {
    SharedArt& art = sharedArt();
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
    for (const NamedAnimation& named : shipAnimations()) {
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
        // Known types not listed above sit deepest, at 17: type 1 gets 17, while -1 or a number
        // from kRozaTypeCount up gets 10.
        return rozaType >= 0 && rozaType < RozaStats::kRozaTypeCount ? 17 : 10;
    }
}

void Ship::setRozaBottom(RozaStats* stats) {
    const int type = stats ? stats->rozaInfos().rozaType : 0;
    // Negative because the hull's bottom lies below the node: type 7 gives -12 on a phone and -24
    // on a tablet.
    mShipBottomAdjustY = -bottomOffsetForType(type) * device();
}

// Overwrites mB2Body without looking at it, so the caller has to make sure there is none, as reset
// does; otherwise the old body would stay in the world with nobody to destroy it.
void Ship::createBox2DBody(b2World* world) {
    if (!world)
        return;
    const float k = device();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // The boat sets its angle itself, so contacts must not turn the body.
    def.fixedRotation = true;
    def.allowSleep = true;
    def.awake = true;
    def.enabled = true;
    def.linearDamping = 0;
    def.gravityScale = 1;
    // 14 + 140 = 154 points up on a phone and 308 on a tablet, converted to the metres Box2D works
    // in.
    def.position.Set(0, (mRadius + 140) * k * Box2DHelper::metersPerPoint());
    def.angle = 0;
    // A bare Ship pointer. Ship has two bases, so a reader must cast back to Ship first and only
    // then to a base. It dangles unless the body is destroyed along with the boat.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    mB2Body = world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = mRadius * Box2DHelper::metersPerPoint();
    // CreateFixture copies the shape, so the local circle may go out of scope afterwards.
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1;
    fixture.friction = 0;
    fixture.restitution = 0;
    fixture.filter.categoryBits = 1;
    // Category 1, every mask bit and no group: the boat meets any fixture whose own mask accepts
    // category 1.
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    mB2Body->CreateFixture(&fixture);
}

void Ship::createStickEffect() {
    // Only the player's boat gets one; on the others mStickEffect stays null, so code that uses it
    // has to test it.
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
    // A child of the terrain rather than of the boat, so it moves only because it is attached
    // below.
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
        // Attached with rotation, unlike the signs, so the bubble tilts with the hull.
        attachNode(mShieldSprite.get(), true);
    }
    // The signs hang over the hull side by side, upright whatever the boat's angle.
    struct Sign {
        // References to the boat's own members, so that one loop body can fill both signs.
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
        // This placing fixes the distance for good, since setPosition afterwards only adds the
        // boat's movement. With the boat at (100, 50) on a phone the stun sign stands at (90, 78)
        // and the damage sign at (110, 78); a tablet doubles the distances.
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
    SharedArt& art = sharedArt();
    // One batch draws the splashes of all boats, so it takes its texture from the first splash
    // made and joins the terrain once. Both settings leave room for eight boats: 240 / 30 and 120
    // / 15.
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
    // A restart keeps the body it has; one is made only at first, or when none is left and the
    // world is still known.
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
    // Starts as if the last hit were ten seconds ago, so a fresh boat does not count as just
    // damaged.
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
    // Its visibility is left alone, unlike the primary's: mountWeapons hides a linked second gun,
    // and a restart must not bring it into view.
    if (mSecondaryGun)
        mSecondaryGun->reset();
    sleep();
}

// ---- Node

void Ship::cleanup() {
    // The base call does not reach the effects below: they are children of the terrain or a batch,
    // or have no parent, so their actions are stopped one by one.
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

// Stops the guns and all running effects but removes no node and keeps the physics body; the
// destructor does that.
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

// The list keeps a reference to the node. Followers are moved by offsets, so the node has to stand
// at its proper distance from the boat, and one attached twice would move twice as far.
void Ship::attachNode(VLNode* node, bool withRotation) {
    if (!node)
        return;
    (withRotation ? mAttachedNodeWithRotationArray : mAttachedNodeArray).emplace_back(node);
}

void Ship::setPosition(CGPoint point) {
    // Read before the base call overwrites it; the followers need the difference between the two.
    const CGPoint old = position();
    GameObject::setPosition(point);
    moveParticleSystem(point, kSplashKind);
    // The player's guns are children of the boat and move with it. The others' guns sit in the
    // shared batch and have to be placed by hand, here and in setRotation.
    if (!isHeroType()) {
        if (mPrimaryGun)
            mPrimaryGun->setPosition(point);
        if (mSecondaryGun)
            mSecondaryGun->setPosition(point);
    }
    // Moving from (100, 50) to (103, 52) shifts every follower by (3, 2), whatever its own
    // distance from the boat.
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
    // The angle is assigned, not added, and the node turns about its own anchor; it does not swing
    // around the boat.
    for (const RefPtr<VLNode>& node : mAttachedNodeWithRotationArray)
        node->setRotation(degrees);
}

void Ship::setVisible(bool visible) {
    GameObject::setVisible(visible);
    if (mTmxRoza)
        mTmxRoza->setVisible(visible);
    // A boat out of action keeps its gun as it is even when the boat itself is shown again. The
    // second gun is left out because a linked one must stay hidden.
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

void Ship::update(float dt) {
    // Marks the other boats in this boat's stun range, and they read the mark in their own update.
    // A boat updated earlier in the frame therefore reacts one frame later.
    checkAoeStun();
    updateStunTimer(dt);
    manageBoostTimers(dt);
    if (mIsInAOEStunRange)
        activateStun();
    else
        deactivateStun();
    // Cleared once read, so the stun lasts only while another boat renews the mark; without this,
    // one touch would stun for ever.
    mIsInAOEStunRange = false;
    // Zero or more means pending, and the step runs once, when the timer drops below zero: 0.02 s
    // at 0.016 s a frame gives 0.004, then -0.012, which explodes the boat. The revive and
    // game-over timers work alike. They come after this one, so a timer set by the explosion
    // already loses this frame's time.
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
    // A rate of 0 means no auto-repair, and the timer stands still. Otherwise a repair comes every
    // 5 s, whether or not the boat was hit meanwhile; the few milliseconds past the period are
    // dropped, not carried over.
    if (mAutoRepairRate != 0) {
        mAutoRepairTimer += dt;
        if (mAutoRepairTimer >= kAutoRepairPeriod) {
            mAutoRepairTimer = 0;
            repairPercent(mAutoRepairRate);
        }
    }
}

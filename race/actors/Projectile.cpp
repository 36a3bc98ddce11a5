/*
 * Flies the race's shots, from preloading their art to recycling them. One sprite batch and one
 * pool are shared by the whole program, and preloading must come first because it makes both. A
 * shot is popped from the pool and spawned with a type that picks its look, width, trail and
 * explosion. While it is in play, update() steers it, moves it and counts its lifetime down until
 * it explodes or is flagged incapacitated. despawnObject() then clears its state and returns it to
 * the pool, so the same object, sprite and actions serve many shots.
 */
#include "race/actors/Projectile.h"

#include "app/settings/GlobalSettings.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"
#include "race/actors/NamedAnimation.h"
#include "race/actors/RaceLayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

using platform::Log;

namespace {

constexpr const char* kShotAtlas = "roza.png";
constexpr const char* kShotAtlasFrames = "roza.plist";
// The frame whose texture the batch draws from: every frame of the atlas shares it.
constexpr const char* kBatchFrame = "bulletA.png";
constexpr const char* kShotEmptyFrame = "emptyZozaz.png";
constexpr float kShotDegrees = 57.29578f;

// State behind the static methods. poolMade is kept apart from the pool's size because an empty
// pool may just mean that its shots are in flight, and that must not trigger a second fill.
struct SharedShots {
    RefPtr<VLSpriteBatchNode> batch;
    bool poolMade = false;
    std::vector<RefPtr<Projectile>> pool;
};

SharedShots& sharedShots() {
    static SharedShots state;
    return state;
}

// The hit widths of types 1 to 16.
constexpr std::array<int, Projectile::kTypeCount> kWidths{4, 4,  12, 0, 4, 12, 16, 16,
                                                          4, 16, 8,  8, 4, 10, 4,  4};

constexpr auto shotNumbered = &NamedAnimation::numbered;

// The looks by cache name, each with its frames and the delay between them. Lists such as 1, 2, 3,
// 2 repeat the middle frame so that the endless loop swings back instead of jumping from the last
// frame to the first.
std::vector<NamedAnimation> shotAnimations() {
    return {
        {"proj_anim_fireball", {"fireball_1.png", "fireball_2.png"}, 0.08f},
        {"proj_anim_fireballyellow", {"fireballYellow_1.png", "fireballYellow_2.png"}, 0.08f},
        {"proj_anim_fireballblue", {"fireballPurple_1.png", "fireballPurple_2.png"}, 0.08f},
        {"proj_anim_fire_grenade",
         {"fireGrenade_1.png", "fireGrenade_2.png", "fireGrenade_3.png", "fireGrenade_2.png"},
         0.08f},
        {"proj_anim_plasma_ball", shotNumbered("plasmaBall_%d.png", 1, 5), 0.1f},
        {"proj_anim_stunner", {"meduse_1.png", "meduse_2.png", "meduse_3.png", "meduse_2.png"}, 0.1f},
        {"proj_anim_laser", {"laserBeam.png"}, 0.08f},
        {"proj_anim_rocket", shotNumbered("rocket_%d.png", 1, 8), 0.08f},
        {"proj_anim_rocketmini", shotNumbered("rocketMini_%d.png", 1, 8), 0.08f},
        {"proj_anim_torpedo", shotNumbered("torpedo_%d.png", 1, 4), 0.08f},
        {"proj_anim_mine", {"mine.png"}, 0.08f},
        {"proj_anim_railgun2", {"railBullet_1.png"}, 0.08f},
        {"proj_anim_gatling", {"gatling_bullet.png"}, 0.08f},
        {"proj_anim_railwave", shotNumbered("rail_%d.png", 1, 7), 0.07f},
        {"proj_anim_ghost", shotNumbered("ghost_%d.png", 1, 7), 0.1f},
        {"proj_anim_boomrang", {"boomrang_1.png"}, 0.08f},
        {"proj_anim_beam", {"beam_1.png"}, 0.08f},
        {"proj_anim_burst", {"beam_2.png"}, 0.08f},
        {"proj_anim_tomahawk", {"tomahwak.png"}, 0.08f},
    };
}

// Null stands for "no art", whether the name is empty or the cache lacks it; callers go on without
// a look in that case.
VLAnimation* cachedAnimation(std::string_view name) {
    return name.empty() ? nullptr : VLAnimationCache::sharedAnimationCache()->animationByName(name);
}

float length(CGPoint p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}

// The unit vector along p; nothing to follow for a zero vector.
CGPoint unit(CGPoint p) {
    // Written as !(l > 0) so that a NaN length is caught along with zero; an infinite one is
    // caught by isfinite. For example (3, 4) has length 5 and gives (0.6, 0.8).
    const float l = length(p);
    if (!(l > 0) || !std::isfinite(l))
        return {0, 0};
    return {p.x / l, p.y / l};
}

// Shortens p to the cap but keeps its direction. A zero vector never reaches the division as long
// as the cap is not negative.
CGPoint capped(CGPoint p, float cap) {
    const float l = length(p);
    if (l > cap)
        return {p.x / l * cap, p.y / l * cap};
    return p;
}

// The sprite's rotation for a heading, clockwise in degrees, from the slope alone: a shot flying left shows
// the rotation of the opposite, rightward heading. Straight up or down the slope is infinite (a quarter
// turn); a shot at rest has no slope and stays level rather than taking a NaN.
float headingDegrees(CGPoint t) {
    if (t.x == 0 && t.y == 0)
        return 0;
    // Negated because atan counts counterclockwise while the sprite turns clockwise: (1, 1) gives
    // -45, and so does (-1, -1), since both have slope 1.
    return -(std::atan(t.y / t.x) * kShotDegrees);
}

} // namespace

// ---- The shared batch and the pool

void Projectile::PreloadWithBaseNode(VLNode* baseNode, RaceLayer*) {
    // May be called again for another base node: the batch is built once and then only moved. If
    // the texture or the batch cannot be made, it returns before the pool is filled, so popping
    // gives null and a later call tries again.
    SharedShots& state = sharedShots();
    if (!state.batch) {
        VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(kShotAtlas);
        if (!texture) {
            Log::error("Projectile: %s cannot be loaded; shots are not drawn", kShotAtlas);
            return;
        }
        VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
        frames->addSpriteFramesWithFile(kShotAtlasFrames);
        // The batch must use the same texture object as the frames its sprites show, so the
        // frame's own texture is preferred over the one loaded by file name.
        if (VLSpriteFrame* frame = frames->spriteFrameByName(kBatchFrame); frame && frame->texture())
            texture = frame->texture();
        state.batch = VLSpriteBatchNode::batchNodeWithTexture(texture, kBatchCapacity);
        if (!state.batch)
            return;
        loadAnimations();
    }
    if (baseNode && state.batch->parent() != baseNode) {
        // Moved without cleanup, so that actions running in the batch survive the change of
        // parent.
        state.batch->removeFromParentAndCleanup(false);
        baseNode->addChild(state.batch.get(), 0);
    }
    // Comes after the atlas frames are loaded, because each pooled shot's init() looks up the
    // empty frame.
    CreateProjectileCache();
}

VLSpriteBatchNode* Projectile::GetBatchNode() {
    return sharedShots().batch.get();
}

void Projectile::CleanBatchNode() {
    SharedShots& state = sharedShots();
    // The shots' explosions and trails stop with it, whether or not a course still holds it.
    if (state.batch && state.batch->parent())
        state.batch->removeFromParentAndCleanup(true);
    else if (state.batch)
        state.batch->cleanup();
    state.batch = nullptr;
    state.pool.clear();
    state.pool.shrink_to_fit();
    // With the flag down, InsertProjectileToCache() refuses shots that are still out when they
    // despawn, so they are released instead of filling a pool that has been cleared. The next
    // preload builds both batch and pool anew.
    state.poolMade = false;
}

void Projectile::CreateProjectileCache() {
    SharedShots& state = sharedShots();
    if (state.poolMade)
        return;
    state.poolMade = true;
    state.pool.reserve(kPoolSize);
    for (int i = 0; i < kPoolSize; ++i) {
        RefPtr<Projectile> projectile = RefPtr<Projectile>::make();
        // A shot that fails to initialise is left out, so the pool may hold fewer than kPoolSize.
        if (projectile->init())
            state.pool.push_back(std::move(projectile));
    }
}

Projectile* Projectile::PopProjectileFromCache() {
    SharedShots& state = sharedShots();
    if (state.pool.empty())
        return nullptr;
    // Autoreleased: the caller's race list takes it, or it goes back to the pool.
    Projectile* projectile = state.pool.back().get();
    // Retained before pop_back(), which drops the pool's reference and could otherwise destroy the
    // shot. Null from this method means that no shot is free, and callers must expect it.
    projectile->retain();
    projectile->autorelease();
    state.pool.pop_back();
    return projectile;
}

bool Projectile::InsertProjectileToCache(Projectile* projectile) {
    SharedShots& state = sharedShots();
    if (!projectile || !state.poolMade)
        return false;
    // A shot held twice could be popped twice and flown as two shots at once, so a second
    // insertion is refused. The search is linear over the pool.
    if (std::any_of(state.pool.begin(), state.pool.end(),
                    [projectile](const RefPtr<Projectile>& held) { return held.get() == projectile; }))
        return false;
    state.pool.emplace_back(projectile);
    return true;
}

int Projectile::cachedProjectileCount() {
    return static_cast<int>(sharedShots().pool.size());
}

void Projectile::loadAnimations() {
    VLAnimationCache* cache = VLAnimationCache::sharedAnimationCache();
    // The first animation stands for the whole set: once it is cached, nothing is loaded again.
    if (cache->animationByName("proj_anim_fireball"))
        return;
    for (const NamedAnimation& named : shotAnimations()) {
        const std::vector<VLSpriteFrame*> found = named.cachedFrames();
        // An animation with even one frame missing is dropped whole rather than played with a gap;
        // shots of that look then fly as the empty frame.
        if (found.size() != named.frames.size()) {
            Log::warning("Projectile: frames of %s are missing from %s; it is left out", named.name,
                         kShotAtlasFrames);
            continue;
        }
        cache->addAnimation(VLAnimation::animationWithSpriteFrames(found, named.delay), named.name);
    }
}

// ---- What a type is

int Projectile::widthForType(int type) {
    return isKnownType(type) ? kWidths[static_cast<std::size_t>(type - 1)] : 4;
}

bool Projectile::isExplosiveType(int type) {
    return type == kGrenade || type == kRocket || type == kMine || type == kTorpedo;
}

// Damage picks between looks for some types: type 1 is yellow at 4 and blue from 5. The damage
// meant here includes the bonus, unlike the one explosionNameForType() takes. The views point at
// string literals, so they may be stored.
std::string_view Projectile::animationNameForType(int type, int damageToDo) {
    switch (type) {
    case 1:
        return damageToDo < 5 ? "proj_anim_fireballyellow" : "proj_anim_fireballblue";
    case 2:
        return damageToDo < 11 ? "proj_anim_fireball" : "proj_anim_fireballblue";
    case kGrenade:
        return "proj_anim_fire_grenade";
    case kStunner:
        return "proj_anim_stunner";
    case kLaser:
        return "proj_anim_laser";
    case 6:
        return "proj_anim_plasma_ball";
    case kRocket:
        return damageToDo < 40 ? "proj_anim_rocketmini" : "proj_anim_rocket";
    case kMine:
        return "proj_anim_mine";
    case kRail:
        return "proj_anim_railgun2";
    case kTorpedo:
        return "proj_anim_torpedo";
    case kBoomerang:
        return "proj_anim_boomrang";
    case kTomahawk:
        return "proj_anim_tomahawk";
    case 13:
        return "proj_anim_beam";
    case 14:
        return "proj_anim_ghost";
    case kGatling:
        return "proj_anim_gatling";
    case 16:
        return "proj_anim_burst";
    default:
        return {};
    }
}

std::string_view Projectile::explosionNameForType(int type, float baseDamage) {
    switch (type) {
    case kGrenade:
        return baseDamage < 40 ? "explo_medium_anim" : "explo_large_anim";
    case kRocket:
    case kTorpedo:
        return baseDamage < 30 ? "explo_medium_anim" : "explo_large_anim";
    case kMine:
        return "explo_large_anim";
    default:
        return {};
    }
}

// ---- One shot

Projectile::Projectile() = default;

Projectile::~Projectile() {
    // The sprite is a child of the batch, not of the shot, so it has to be taken out here or the
    // batch would go on drawing it.
    if (mProjSprite)
        mProjSprite->removeFromParentAndCleanup(true);
}

bool Projectile::init() {
    VLSpriteFrame* empty = VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(kShotEmptyFrame);
    if (empty) {
        mProjSprite = VLSprite::spriteWithSpriteFrame(empty);
    } else {
        mProjSprite = RefPtr<VLSprite>::make();
        if (!mProjSprite->init())
            return false;
    }
    if (!mProjSprite)
        return false;
    mType = kProjectile;
    mHittableByProj = false;
    // A pooled shot counts as out of play, which makes update() return at once until it is
    // spawned.
    mIsIncapacited = true;
    mIsDisabled = mHasDisablingFailed = mIsExploading = mHasHit = mIsNotOnScreen = false;
    mOwner = nullptr;
    mTargetDirection = {1, 1};
    // The look and the explosion are made with the shot and pointed at each kind's animation as it comes;
    // so is the flag by which actions and the explosion's end hold the shot and its sprite weakly.
    mProjAnimate = RefPtr<VLAnimate>::make();
    mProjAnim = RefPtr<VLRepeatForever>::make(mProjAnimate.get());
    // The shot owns the sequence, which owns this block; a strong reference back to the shot would
    // form a cycle and keep it alive for good.
    WeakRef<Projectile> self = this;
    mExplosionPlay = RefPtr<VLAnimate>::make();
    mExplosionDone = VLCallBlock::actionWithBlock([self] {
        if (Projectile* projectile = self.get())
            projectile->explosionDone();
    });
    mExplosionAction = RefPtr<VLSequence>::make(mExplosionPlay.get(), mExplosionDone.get());
    static_cast<void>(mProjSprite->aliveFlag());
    return true;
}

// Puts a pooled shot into play, resetting what its last flight left behind. False means that
// nothing was fired. The owner and layer are taken as given, and a null layer only skips adding
// the shot to the race.
bool Projectile::spawnWithType(int type, CGPoint position, CGPoint trajectory, RaceLayer* layer,
                               GameObject* owner, float lifetime, float baseDamage, float damageBonus) {
    // A type without a look, motion or end would be out of play for good: it goes straight back instead
    // of being lost to the pool.
    if (!isKnownType(type)) {
        Log::warning("Projectile: no projectile type %d; nothing is fired", type);
        InsertProjectileToCache(this);
        return false;
    }
    mDevice = GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
    mOwner = owner;
    mGameRef = layer;
    // The buffers keep the launch values: the boomerang and the tomahawk work out their paths from
    // them while the live values change.
    mLifeTime = mLifeTimeBuffer = lifetime;
    mIsIncapacited = false;
    mProjType = type;
    mTrajectory = mTrajectoryBuffer = trajectory;

    if (VLSpriteFrame* empty =
            VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(kShotEmptyFrame))
        mProjSprite->setDisplayFrame(empty);
    mProjSprite->setOpacity(255);
    mProjSprite->setRotation(0);
    mProjSprite->setVisible(true);
    mProjSprite->setPosition(position);

    // Must be set before getAnimationForType(), which reads it to choose the look. The explosion
    // goes by the base damage instead: a rocket with base 28 and bonus 1.5 deals 42, so it gets
    // the large rocket look but the medium explosion.
    mDamageToDo = static_cast<int>(std::trunc(baseDamage * damageBonus));
    mDamageBonus = damageBonus;
    mIsIncapacited = !getAnimationForType(type);

    mWidth = widthForType(type);
    // A rate of -1 means no trail; the scheduling here and the on-screen and off-screen switches
    // all test for a rate above 0.
    mSpawnRate = type == kRail ? kRailTrailInterval : -1;
    if (isExplosiveType(type))
        prepareExplosion(baseDamage);

    if (mIsIncapacited)
        return false;
    if (VLSpriteBatchNode* batch = GetBatchNode())
        batch->addChild(mProjSprite.get());
    if (layer)
        layer->addProjectile(this, -1);
    if (mHasLook)
        mProjSprite->runAction(mProjAnim.get());
    // Clearing the rate, rather than just skipping the schedule, also keeps
    // enableStuffWhenOutOfScreen() from starting the trail later.
    if (GlobalSettings::sharedInstance()->lowEffects())
        mSpawnRate = -1;
    if (mSpawnRate > 0 && !mIsNotOnScreen) {
        schedule(&Projectile::spawnEffect, mSpawnRate);
        mTrailScheduled = true;
    }
    return true;
}

// Points the reusable explosion action at the art for this type and damage. A shot reused with the
// same explosion name keeps what it has.
void Projectile::prepareExplosion(float baseDamage) {
    const std::string_view name = explosionNameForType(mProjType, baseDamage);
    if (mExplosionReady && name == mExplosionName)
        return;
    mExplosionName = name;
    mExplosionReady = true;
    // Without its art the explosion still takes its time, so that the area hit lasts as long.
    if (VLAnimation* animation = cachedAnimation(name)) {
        static_cast<void>(mExplosionPlay->initWithAnimation(animation));
    } else {
        static_cast<void>(mExplosionPlay->initWithAnimation(nullptr));
        mExplosionPlay->setDuration(name == "explo_large_anim" ? 0.4f : 0.24f);
    }
    // A sequence lasts as long as its two actions together.
    mExplosionAction->setDuration(mExplosionPlay->duration() + mExplosionDone->duration());
}

// The result says whether the type is known, not whether its art was found; mHasLook tells the
// latter. A missing look is searched for again at the next spawn, while an unchanged one is reused
// as it is.
bool Projectile::getAnimationForType(int type) {
    if (!isKnownType(type)) {
        mProjSprite->stopAction(mProjAnim.get());
        mHasLook = false;
        mProjAnimName = {};
        return false;
    }
    const std::string_view name = animationNameForType(type, mDamageToDo);
    if (name == mProjAnimName && mHasLook)
        return true;
    // The looping action is stopped before the animation inside it is set up again for the new
    // look.
    mProjSprite->stopAction(mProjAnim.get());
    mProjAnimName = name;
    // Without its art the shot still flies and hits, drawn as the empty frame.
    VLAnimation* animation = cachedAnimation(name);
    mHasLook = animation != nullptr;
    if (animation)
        static_cast<void>(mProjAnimate->initWithAnimation(animation));
    return true;
}

// Changes the velocity and, for some types, the rotation; update() does the moving. Types without
// a case fly straight at their launch velocity. The water height is read at the position before
// this frame's move.
void Projectile::steer(float dt) {
    const float k = mDevice;
    CGPoint& t = mTrajectory;
    const CGPoint at = mProjSprite->position();
    const RaceLayer* layer = gameRef();
    const float water = layer ? layer->getTerrainHeightAtX(at.x) : 0;
    switch (mProjType) {
    case kGrenade:
        t.y -= 400 * k * dt;
        break;
    case kRocket: {
        CGPoint u = unit(mTargetDirection);
        if (mIsDisabled)
            u = {-u.x, -u.y};
        // The direction is a unit vector, so a distant target pulls no harder than a near one. On
        // a phone, (890, 0) with target direction (3, 4) gains (16.8, 22.4), giving a length of
        // about 907, which the cap brings back to 900 at roughly (899.7, 22.2). A disabled rocket
        // is pushed the opposite way.
        t = capped({t.x + u.x * 28 * k, t.y + u.y * 28 * k}, 900 * k);
        mProjSprite->setRotation(headingDegrees(t));
        if (at.y < water - 5 * k)
            launchExplosion();
        break;
    }
    case kMine:
        t.y -= 400 * k * dt;
        if (at.y < water) {
            // Outweighs the gravity just applied, so a submerged mine is pushed up at 400 net, and
            // the damping stops its drift. On a phone with dt 0.05, a fall of -100 becomes -120,
            // then -80, then -76.
            t.y += 800 * k * dt;
            t = {t.x * 0.95f, t.y * 0.95f};
        }
        break;
    case kTorpedo: {
        CGPoint u = unit(mTargetDirection);
        if (mIsDisabled)
            u = {-u.x, -u.y};
        // In the water the torpedo homes on its target; above it, it only falls until it is back
        // in.
        if (at.y <= water) {
            t = {t.x + u.x * 15 * k, t.y + u.y * 15 * k};
            if (t.y < -200)
                t.y += 30 * k;
            const float r = mProjSprite->rotation();
            // Closes a tenth of the gap on each call, so the nose swings round smoothly: from 0
            // towards 30 it shows 3, then 5.7.
            mProjSprite->setRotation(r + (headingDegrees(t) - r) / 10);
        } else {
            t.y -= 15 * k;
        }
        t = capped(t, 800 * k);
        break;
    }
    case kBoomerang:
        // The way back starts late in the flight and takes a tenth of the launch velocity off per
        // call. With lifetime 3.4 and launch x 300, it starts once less than 2 seconds are left
        // and goes 270, 240 and on down to -150, half the launch speed in reverse.
        if (mLifeTime < mLifeTimeBuffer / 1.7f && t.x > -0.5f * mTrajectoryBuffer.x)
            t = {t.x - mTrajectoryBuffer.x / 10, t.y - mTrajectoryBuffer.y / 10};
        mProjSprite->setRotation(mProjSprite->rotation() + 30);
        break;
    case kTomahawk: {
        const CGPoint n = unit(t);
        const float flown = mLifeTimeBuffer - mLifeTime;
        // Sways around the launch velocity instead of adding up, so errors do not build. Launched
        // at (600, 0), after 0.1 seconds the heading is still (1, 0) and the velocity becomes
        // (600, 421), as 500 * sin(1) is about 421.
        t.x = mTrajectoryBuffer.x + n.y * 500 * std::sin(12 * flown);
        t.y = mTrajectoryBuffer.y + n.x * 500 * std::sin(10 * flown);
        mProjSprite->setRotation(mProjSprite->rotation() + 30);
        break;
    }
    default:
        break;
    }
}

void Projectile::update(float dt) {
    if (mIsIncapacited)
        return;
    steer(dt);
    const CGPoint at = mProjSprite->position();
    mProjSprite->setPosition({at.x + mTrajectory.x * dt, at.y + mTrajectory.y * dt});
    mLifeTime -= dt;
    if (mLifeTime <= 0) {
        // These types go off when their time runs out; the others, mines included, just leave
        // play. The explosion check matters because update() keeps running, with the lifetime
        // below zero, while the explosion plays.
        if (mProjType == kGrenade || mProjType == kRocket || mProjType == kTorpedo) {
            if (!mIsExploading)
                launchExplosion();
        } else {
            mIsIncapacited = true;
        }
    }
}

CGRect Projectile::getTouchBox() const {
    const CGPoint at = mProjSprite->position();
    // An explosion hits over a fixed square around the shot, whatever the size of the frame being
    // shown. Otherwise the box is the sprite's unrotated size, centred on it.
    if (mIsExploading)
        return {{at.x - kExplosionBox / 2, at.y - kExplosionBox / 2}, {kExplosionBox, kExplosionBox}};
    const CGSize size = mProjSprite->contentSize();
    return {{at.x - size.width / 2, at.y - size.height / 2}, size};
}

void Projectile::launchExplosion() {
    // Makes repeated calls harmless: a rocket below the water asks again on each frame, and
    // restarting the action would keep the explosion from ending.
    if (mHasHit || mIsExploading)
        return;
    mIsExploading = true;
    // Ends the looping look first, since it would otherwise compete with the explosion for the
    // sprite's frame.
    mProjSprite->stopAllActions();
    if (mExplosionReady)
        mProjSprite->runAction(mExplosionAction.get());
    else
        mIsIncapacited = true;
}

void Projectile::despawnObject() {
    mOwner = nullptr;
    mProjSprite->stopAllActions();
    mProjSprite->removeFromParentAndCleanup(true);
    // Kept alive until it is back in the pool, should its parent hold the last reference.
    RefPtr<Projectile> held = this;
    removeFromParentAndCleanup(true);
    mIsIncapacited = true;
    mHasDisablingFailed = mIsDisabled = mHasHit = mIsExploading = mIsNotOnScreen = false;
    if (mTrailScheduled)
        unschedule(&Projectile::spawnEffect);
    mTrailScheduled = false;
    mSpawnRate = -1;
    // Goes last, when the shot is detached and its flags are clear, since from here on it can be
    // popped again. If the pool refuses it, the local reference may be the last one and the shot
    // ends with this method.
    InsertProjectileToCache(this);
}

void Projectile::disableStuffWhenOutOfScreen() {
    GameObject::disableStuffWhenOutOfScreen();
    mProjSprite->setVisible(false);
    // mSpawnRate stays as it is, so the trail can resume when the shot is back on screen;
    // mTrailScheduled keeps the timer from being added or removed twice.
    if (mSpawnRate > 0 && mTrailScheduled) {
        unschedule(&Projectile::spawnEffect);
        mTrailScheduled = false;
    }
}

void Projectile::enableStuffWhenOutOfScreen() {
    GameObject::enableStuffWhenOutOfScreen();
    mProjSprite->setVisible(true);
    if (mSpawnRate > 0 && !mTrailScheduled) {
        schedule(&Projectile::spawnEffect, mSpawnRate);
        mTrailScheduled = true;
    }
}

// Leaves one wave at the shot's place and angle. The wave belongs to the batch, so it plays to its
// end even after the shot has gone.
void Projectile::spawnEffect(float) {
    if (mIsIncapacited || !mProjSprite->visible()) {
        unschedule(&Projectile::spawnEffect);
        mTrailScheduled = false;
        return;
    }
    VLSpriteBatchNode* batch = GetBatchNode();
    VLAnimation* wave = cachedAnimation("proj_anim_railwave");
    if (!batch || !wave)
        return;
    VLSprite* trail = VLSprite::spriteWithSpriteFrameName(kShotEmptyFrame);
    if (!trail)
        return;
    trail->setPosition(mProjSprite->position());
    trail->setRotation(mProjSprite->rotation());
    batch->addChild(trail);
    // Held weakly because the sprite runs the action that owns this block; a strong reference
    // would tie the two together.
    WeakRef<VLSprite> weakTrail = trail;
    trail->runAction(
        VLSequence::actions({VLAnimate::actionWithAnimation(wave), VLCallBlock::actionWithBlock([weakTrail] {
                                 if (VLSprite* done = weakTrail.get())
                                     done->removeFromParentAndCleanup(true);
                             })}));
}

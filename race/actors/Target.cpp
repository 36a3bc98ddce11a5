/*
 * Builds a target from its stats and a tile-map body, and turns hits into lost pixels.
 * handleReceivedCollision hands a projectile's damage to the body, lowers the shot's damage by
 * what was destroyed, and lets checkHp judge the pixels left; a laser skips that count. Both paths
 * set mIsDead with the explosion, so neither sets it off a second time.
 */
#include "race/actors/Target.h"

#include "app/sounds/WKLSounds.h"
#include "career/TargetStats.h"
#include "platform/core/Log.h"
#include "race/actors/Projectile.h"
#include "race/actors/RaceLayer.h"
#include "race/course/ZozazTmxObject.h"

using platform::Log;

Target* Target::targetWith(TargetStats* stats) {
    auto* target = newAutoreleased<Target>();
    return target->initWith(stats) ? target : nullptr;
}

bool Target::initWith(TargetStats* stats) {
    if (!stats)
        return false;
    mStats = stats;
    ZozazTmxObject* body = ZozazTmxObject::objectWithTMXFile(stats->tmxName());
    if (!body) {
        Log::error("race: the target map '%s' cannot be built", stats->tmxName().c_str());
        return false;
    }
    mTarget = body;
    addChild(body);
    setPosition(stats->startPosition());
    mType = kTarget;
    mHittableByProj = true;
    mDisablingChance = 0;
    mHp = stats->hp();
    return true;
}

CGRect Target::getTouchBox() const {
    if (!mTarget)
        return CGRect{position(), {0, 0}};
    const CGSize size = mTarget->contentSize();
    // The position is the box's centre: at (100, 50) a 40 x 20 body has its origin at (80, 40).
    return CGRect{{position().x - size.width / 2, position().y - size.height / 2}, size};
}

void Target::handleReceivedCollision(GameObject* object) {
    auto* shot = object && object->type() == kProjectile ? dynamic_cast<Projectile*>(object) : nullptr;
    if (!shot || !mTarget)
        return;
    const CGRect shotBox = shot->getTouchBox();
    const CGRect box = getTouchBox();
    const int damage = shot->damageToDo();
    if (damage > 0) {
        // The shot's centre, measured from the origin corner of the target's box.
        const CGPoint hit{shotBox.origin.x + shotBox.size.width / 2 - box.origin.x,
                          shotBox.origin.y + shotBox.size.height / 2 - box.origin.y};
        const int destroyed = mTarget->destroyZozazAt(hit, shot->width(), damage);
        // A shot of 5 that takes off 3 pixels keeps 2.
        shot->setDamageToDo(damage - destroyed);
        const bool explosive = Projectile::isExplosiveType(shot->getType());
        // A spent shot is ended here, after its explosion if it is an explosive type. One with
        // damage left is not ended.
        if (shot->damageToDo() < 1) {
            if (explosive) {
                shot->launchExplosion();
                shot->hasHit();
            } else {
                shot->markAsInactive();
            }
        } else if (explosive) {
            shot->launchExplosion();
        }
    }
    checkHp();
}

void Target::checkHp() {
    const int original = mTarget ? mTarget->zozazOriginalCount() : 0;
    // Also keeps a body without pixels from causing a division by zero.
    if (mIsDead || original <= 0)
        return;
    const float left = static_cast<float>(mTarget->zozazCurrentCount()) / static_cast<float>(original);
    // Strictly less: with mHp at 0.25 and 200 pixels, 50 left survives and 49 explodes.
    if (left < mHp) {
        explosion();
        mIsIncapacited = true;
        mIsDead = true;
    }
}

void Target::handleLaserCollision(CGRect, RozaGun*, GameObject*) {
    if (mIsDead)
        return;
    explosion();
    mIsIncapacited = true;
    mIsDead = true;
}

void Target::explosion() {
    if (WKLSounds* sounds = WKLSounds::existingInstance()) {
        const RaceLayer* race = gameRef();
        // Distance is measured from the hero's x, or from 0 without a race.
        sounds->playSFXWithPitch(1.0f, 0, kExplosionSound, false,
                                 WKLSounds::Distance{position().x - (race ? race->getHeroPosX() : 0)});
    }
    if (mTarget)
        mTarget->explosion();
}

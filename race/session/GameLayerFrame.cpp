/*
 * Advances the race by one frame, and handles the layer's pause, shake and scene exit. update sets
 * the order: countdown, objects and shots, terrain, steering, hero, opponents, then scale, sky and
 * snow, so the view follows positions from the same frame. The mScale that updateScale leaves
 * behind is what isOffScreen uses on the next frame to decide which objects are shown. Part of the
 * opponents' work is spread over three frames through mUpdatePosIdx. Once mIsInSceneTransition is
 * set, update does nothing.
 */
#include "race/session/GameLayer.h"

#include "app/shell/RootViewController.h"
#include "app/sounds/WKLSounds.h"
#include "engine/actions/VLRepeat.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/Random.h"
#include "race/actors/Hero.h"
#include "race/actors/Opponent.h"
#include "race/actors/Projectile.h"
#include "race/actors/Ship.h"
#include "race/course/Sky.h"
#include "race/course/Terrain.h"

#include <algorithm>
#include <cmath>

using platform::Random;

// ---- The frame

bool GameLayer::isOffScreen(float x) const {
    const double distance = std::fabs(static_cast<double>(x) - static_cast<double>(getHeroPosX()));
    // The limit widens as the view zooms out, since more of the course is then visible. For a
    // screen 1000 wide it is 1300 from the hero at scale 1 and 1800 at scale 0.5, on either side.
    return distance > static_cast<double>(mScreenW) * ((1.0 - static_cast<double>(mScale)) + 1.3);
}

void GameLayer::update(float dt) {
    if (mIsInSceneTransition || !mHero || !mTerrain)
        return;
    // Caps a long frame, such as one after a stall, so the physics and the countdown never advance
    // by more than kMaxFrameTime at once.
    dt = std::min(dt, kMaxFrameTime);
    // The countdown may start the race, so mIsRaceStarted is tested after it and the objects
    // already move on that same frame.
    if (mIsInCountdown)
        updateCountdown(dt);
    if (mIsRaceStarted) {
        updateGameObject(dt);
        updateProjectileAndCheckCollisions(dt);
    }
    mTerrain->updateWorld(dt, 100.0f);
    if (!mHero->hasAutoOrientation()) {
        if (RootViewController* controller = mViewControllerRef.get())
            updateRotation(static_cast<float>(controller->accelerationX()),
                           static_cast<float>(controller->accelerationY()), dt);
        else
            updateRotation(0, 0, dt);
    }
    mHero->updateNode();
    for (const RefPtr<Ship>& opponent : mOpponents)
        opponent->updateNode();
    Hero& hero = *mHero;
    hero.setRacePosition(getPosInRaceFor(&hero));
    hero.updatePhysics(getTerrainHeightAtX(hero.position().x), dt);
    hero.adjustAngleInWater(dt);
    hero.obstacleCollision(dt);
    hero.updatePosition(dt);
    if (mIsRaceStarted)
        checkHeroLap(dt);
    updateOpponents(dt);
    updateScale();
    mTerrain->adjustAnimationsVisibility(mHero->position());
    manageSnowEffect();
}

void GameLayer::updateGameObject(float dt) {
    // The count is read on every pass: an object added during the walk is visited in the same frame.
    for (std::size_t i = 0; i < mGameObjectArray.size(); ++i) {
        // Held for the step, in case its update removes it.
        RefPtr<GameObject> object = mGameObjectArray[i];
        // The hooks run only when the object crosses the limit, not on each frame; its update runs
        // either way, so hidden objects keep living.
        const bool off = isOffScreen(object->position().x);
        if (off && object->visible()) {
            object->setVisible(false);
            object->disableStuffWhenOutOfScreen();
        } else if (!off && !object->visible()) {
            object->setVisible(true);
            object->enableStuffWhenOutOfScreen();
        }
        object->update(dt);
    }
}

void GameLayer::updateProjectileAndCheckCollisions(float dt) {
    const float k = mTablet ? 2.0f : 1.0f;
    for (std::size_t i = 0; i < mProjectileArray.size(); ++i) {
        GameObject* object = mProjectileArray[i].get();
        auto* shot = object->type() == GameObject::kProjectile ? static_cast<Projectile*>(object) : nullptr;
        const GameObject* owner = shot ? shot->owner() : nullptr;
        // Spent shots, shots whose sprite or owner has left the race, go now.
        if (!shot || shot->isIncapacitated() || !shot->parent() || !shot->sprite() ||
            !shot->sprite()->parent() || !owner || !owner->parent()) {
            removeProjectile(object);
            // The next shot has moved into this slot, so the index steps back to visit it. At
            // index 0 the unsigned value wraps around and the loop's increment brings it back to
            // 0.
            --i;
            continue;
        }
        // Held for the step: a hit may end it.
        RefPtr<Projectile> held = shot;
        // Taken before the shot's update, so this frame's hits and distances are measured from
        // where the shot stood before moving.
        const CGRect box = shot->getTouchBox();
        const bool off = isOffScreen(shot->sprite()->position().x);
        if (off && shot->visible())
            shot->disableStuffWhenOutOfScreen();
        else if (!off && !shot->visible())
            shot->enableStuffWhenOutOfScreen();
        shot->update(dt);

        const int kind = shot->getType();
        const bool homing = kind == Projectile::kRocket || kind == Projectile::kTorpedo;
        float nearest = 1000000;
        float chance = 0;
        for (std::size_t j = 0; j < mGameObjectArray.size(); ++j) {
            GameObject* target = mGameObjectArray[j].get();
            if (target == owner || !target->hittableByProj() || target->isIncapacitated())
                continue;
            const CGRect targetBox = target->getTouchBox();
            // A hit does not end the walk: one shot can strike several overlapping targets in a
            // frame. A target that is hit is left out of the search for the nearest one.
            if (box.intersectsRect(targetBox)) {
                target->handleReceivedCollision(shot);
                continue;
            }
            const float dx = targetBox.origin.x - box.origin.x;
            const float dy = targetBox.origin.y - box.origin.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (homing) {
                // Homing shots consider only targets ahead of them, at a larger x. The direction
                // is set again whenever a closer one turns up, so the last value written belongs
                // to the nearest.
                if (d < nearest && box.origin.x < targetBox.origin.x) {
                    const bool isTarget = target->type() == GameObject::kTarget;
                    const float ax = isTarget ? 0 : kHomingOffsetX * k;
                    const float ay = isTarget ? 0 : kHomingOffsetY * k;
                    shot->setTargetDirection({dx + ax, dy + ay});
                    chance = target->disablingChance();
                    nearest = d;
                }
            } else if (kind == Projectile::kMine && std::fabs(d) < nearest) {
                chance = target->disablingChance();
                nearest = std::fabs(d);
            }
        }
        // A shot gets one roll: either outcome sets a flag that this condition excludes later. The
        // chance is a percentage, so with 30 the draws 0 to 29 disable the shot and 30 to 99 mark
        // the attempt as failed.
        if (nearest < kDisablingReach && (homing || kind == Projectile::kMine) &&
            !shot->hasDisablingFailed() && !shot->isDisabled() && chance > 0) {
            if (static_cast<float>(Random::rand() % 100) < chance)
                shot->setMIsDisabled(true);
            else
                shot->setMHasDisablingFailed(true);
        }
    }
}

// Turns device tilt into a change of the boat's rotation speed. rotationSide_ records the
// direction: 0 goes with a negative step, 1 with a positive one and 2 means no steering. The sign
// of tiltX flips the meaning of tiltY.
void GameLayer::updateRotation(float tiltX, float tiltY, float dt) {
    if (!mHero)
        return;
    fRotationSpeed = mHero->rotationSpeed();
    float step = 0;
    if (std::fabs(tiltY) <= kTiltDeadZone) {
        rotationSide_ = 2;
    } else {
        // Only the tilt beyond the dead zone counts, so steering grows from zero at its edge
        // instead of jumping. The factors below come to 40: 0.1 beyond the edge over 0.05 s gives
        // a step of 0.2.
        const float g = tiltY < -kTiltDeadZone ? tiltY + kTiltDeadZone : tiltY - kTiltDeadZone;
        if (tiltX <= 0) {
            step = g * dt * 0.2f * 20;
            rotationSide_ = tiltY < -kTiltDeadZone ? 0 : 1;
        } else {
            step = g * dt * -0.2f * 20;
            rotationSide_ = tiltY < -kTiltDeadZone ? 1 : 0;
        }
        step /= 0.1f;
    }
    // Steering against the current spin gets the full step at once, however slight the tilt, so
    // the boat turns back quickly; otherwise the step is only limited to that size.
    if (step > 0 && fRotationSpeed < 0)
        step = kMaxTiltStep;
    else if (step < 0 && fRotationSpeed > 0)
        step = -kMaxTiltStep;
    else if (std::fabs(step) > kMaxTiltStep)
        step = step > 0 ? kMaxTiltStep : -kMaxTiltStep;
    fRotationSpeed += step;
    // With no steering the spin dies away: a 0.05 s frame keeps 80 percent of it. The floor at
    // zero stops a long frame from reversing the spin.
    if (rotationSide_ == 2)
        fRotationSpeed *= std::max(0.0f, 1 - 4 * dt);
    // A NaN is kept from the boat, and the field is read afresh from the boat on the next call.
    if (!std::isnan(fRotationSpeed))
        mHero->rotateShip(fRotationSpeed);
}

void GameLayer::updateOpponents(float dt) {
    // Cycles 0, 1, 2. Frame 0 handles race position, water angle and obstacles; frames 1 and 2 run
    // the AI and lap checks, with ship collisions on frame 1. Physics and movement run on all
    // three for boats still racing.
    mUpdatePosIdx = mUpdatePosIdx > 1 ? 0 : mUpdatePosIdx + 1;
    const float heroX = getHeroPosX();
    for (const RefPtr<Ship>& ref : mOpponents) {
        Ship& ship = *ref;
        auto* opponent = dynamic_cast<Opponent*>(&ship);
        if (opponent && opponent->raceOverAndShouldStop()) {
            opponent->forceLaserShutDown();
            continue;
        }
        if (mUpdatePosIdx == 0) {
            ship.setRacePosition(getPosInRaceFor(&ship));
        } else if (ship.startDelayTime() <= 0) {
            if (opponent)
                opponent->updateAI(ship.position().x - heroX);
            if (mIsRaceStarted)
                updateOpponentNewLap(&ship);
        }
        if (mUpdatePosIdx == 1)
            ship.checkCollisions();
        ship.updatePhysics(getTerrainHeightAtX(ship.position().x), dt);
        if (mUpdatePosIdx == 0) {
            if (!ship.isNotOnScreen())
                ship.adjustAngleInWater(dt);
            ship.obstacleCollision(dt);
        }
        ship.updatePosition(dt);
    }
}

void GameLayer::updateScale() {
    if (!mHero || !mTerrain)
        return;
    const int h = (mScreenH * 4) / 5;
    // Raising y to at least h keeps the height factor at 1 or below and the divisor positive. On a
    // screen 750 high h is 600, so a hero at 1200 asks for scale 0.5.
    const float y = std::max(mHero->position().y, static_cast<float>(h));
    const float byHeight = static_cast<float>(h) / y;
    const float bySpeed = 1 - mHero->getSpeed() / 35;
    const float target = std::max(kMinScale, std::min(byHeight, bySpeed));
    // Closes a fixed fraction of the gap per frame, so the zoom eases toward its target instead of
    // jumping.
    mScale += (target - mScale) / kScaleEasing;
    mTerrain->setScale(mScale);
    const float heroX = mHero->position().x;
    // Before the start the terrain follows the hero both ways; during the race it does not scroll
    // back when the hero falls behind the offset.
    if (!(mIsRaceStarted && mTerrain->offsetX() > heroX))
        mTerrain->setOffsetX(heroX);
    // The sky takes three quarters of the zoom, which makes it look farther away: at scale 0.6 it
    // is drawn at 0.7.
    moveSky(mTerrain->offsetX() * kSkyParallax, 1 - 0.75f * (1 - mScale));
}

void GameLayer::moveSky(float offsetX, float scale) {
    mSkyOffsetX = offsetX;
    mSkyScale = scale;
    if (mSky) {
        mSky->setOffsetX(offsetX);
        mSky->setScale(scale);
    }
}

void GameLayer::manageSnowEffect() {
    if (!mPartSysContainer || !mHero)
        return;
    const float x = mHero->position().x;
    const float dx = x - mLastXPosHero;
    // Returning without storing x means that ground covered again after drifting back does not
    // move the snow a second time.
    if (dx <= 0)
        return;
    const float w = static_cast<float>(mScreenW);
    for (VLNode* holder : {mPartSysContainer.get(), mPartSysContainer2.get()}) {
        CGPoint p = holder->position();
        // The snow slides left by a fifth of the hero's advance, 10 for an advance of 50, and
        // re-enters at the right once a full screen width out.
        p.x -= 0.2f * dx;
        if (p.x < -w)
            p.x = w;
        holder->setPosition(p);
    }
    mLastXPosHero = x;
}

void GameLayer::screenShakeTest() {
    stopAllActions();
    // Stopping a shake midway would leave the layer displaced, so it goes back to the origin
    // before the action starts again.
    setPosition({0, 0});
    if (mScreenShake)
        runAction(mScreenShake.get());
}

void GameLayer::pause() {
    VLDirector* director = VLDirector::sharedDirector();
    if (director->isPaused()) {
        director->resume();
        WKLSounds::resumeAll();
    } else {
        director->pause();
        WKLSounds::pauseAll();
    }
}

void GameLayer::onExitTransitionDidStart() {
    // Set as the exit transition begins, so the race stands still while the scene is still on
    // screen.
    mIsInSceneTransition = true;
    RaceLayer::onExitTransitionDidStart();
}

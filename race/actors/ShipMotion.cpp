/*
 * Moves the boat over the water and drives its splash, stick and air effects. Speed lives in
 * mVelocity and mRotationSpeed rather than in the Box2D body. updatePhysics and adjustAngleInWater
 * change those speeds from the water's height, the throttle and the hull's angle; updatePosition
 * adds gravity, applies the limits and moves the body; updateNode copies the body to the node. The
 * water checks read the node's position, so they see a move of the body only after updateNode has
 * run.
 */
#include "race/actors/Ship.h"

#include "app/sounds/WKLSounds.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "race/actors/RaceLayer.h"
#include "race/actors/RozaActiveSystem.h"
#include "race/actors/RozaGun.h"
#include "race/course/Box2DHelper.h"
#include "race/course/QVParticleSplash.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>

// ---- Motion

void Ship::applyForce(CGPoint force, float dt) {
    // Changes mVelocity only; the body follows in updatePosition. No mass enters, so a force acts
    // as an acceleration scaled by kForceFactor.
    mVelocity.x += force.x * kForceFactor * dt;
    mVelocity.y += force.y * kForceFactor * dt;
}

bool Ship::jumpByForce(float force, float dt) {
    // Refused while a jump is still marked. The same flag switches off the pull onto the surface
    // in updatePhysics, which would otherwise hold the boat down.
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
    // An angle of 4 becomes -2.28, so the result stays between -3.14 and 3.14.
    while (a > 3.14f)
        a -= 6.28f;
    while (a < -3.14f)
        a += 6.28f;
    return a;
}

CGPoint Ship::getAdjustedPosForAngle(float dx, float dy, float angle) const {
    const CGPoint p = position();
    // The offset turns with the hull, while mShipBottomAdjustY is added unturned.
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
    // The spin winds up to its top speed, where the boat blows up (which ends the spin).
    if (mRotationSpeed < kCrazyRotationTop)
        mRotationSpeed += kCrazyRotationStep;
    else
        showExplosionAnim();
}

void Ship::moveBodyBy(float dx, float dy) {
    if (!mB2Body)
        return;
    // dx and dy are in points, the body counts in metres. mVelocity is left alone, so this shifts
    // the boat without pushing it.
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
    // h is the height of the water at the boat, in points. mLastWaterHeight must keep the height
    // of the previous call until step 12, because the steps before it compare the two to tell
    // rising water from falling.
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
            // startAirEffect ignores the kind it showed last, so a landing stores another number
            // here to let kind 2 show again on the next flight.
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
            // mSpeedBooster counts twice: 1.2 gives 1.44 times the push.
            applyForce({climb + mEffectiveAcceleration * mSpeedBooster * mSpeedBooster * mAccelBooster *
                                    mAccelerateBooster,
                        0},
                       dt);
        } else if (near || mIsIncapacited) {
            crashDrag(dt);
        } else if (mVelocity.x > 8 * k) {
            // With the throttle held in the air only drag acts; mEffectiveDownforce is applied
            // when it is released.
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
    // 1 is rising water, 0 level, -1 falling. Heights of 12, 10 and 11 give -1 and then 1, which
    // counts as a new wave and ends the pull begun on the last one.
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
        // The effect goes first, as startStickEffect does nothing once mWillStick is set. That
        // also keeps it from restarting on each call while the pull lasts.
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
        // Closes a third of the gap per call, in either direction: 6 points under lifts the boat
        // by 2, 6 above lowers it by 2. dt plays no part.
        moveBodyBy(0, depth / 3);
        mVelocity.y += depth / 50;
    }

    // 10. Buoyancy.
    const float d = std::clamp(depth, -4 * k, 4 * k);
    if (!mIsInWater) {
        mLastHeight = -1;
    } else if (mVelocity.y < 0 && d > 0) {
        // Sinking is cut to 45% per call, so -10 becomes -4.5, and the push upwards grows with the
        // depth up to 4 * k.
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
            // When s is below 17 * k this is a power of a negative number, hence no number, and 5
            // stands in. The divisor is also held to 5 at most: with k at 1, an s of 18 divides by
            // 1 and an s of 26 by 5 instead of 27.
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
        // d is negative here, so this pulls the boat down to the water.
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
    // Two probes, 30 points behind and ahead along the hull; one under water pushes its own end
    // up. With 2 points under at the back, 6 at the front and a dt of 0.1, the spin changes by
    // -0.8 and +2.4, so the bow rises.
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
        // Slowing down lowers the bow, accelerating below the top speed raises it. updatePosition
        // sets the status to 0 at either speed limit, which ends this tilt.
        if (mSpeedStatus == 1 && mVelocity.x > 0)
            mRotationSpeed -= 15 * dt;
        else if (mSpeedStatus == 2 && mVelocity.x < mEffectiveTopSpeed)
            mRotationSpeed += 15 * dt;
    }
    if (!mHasCrazyRotation)
        mRotationSpeed = std::clamp(mRotationSpeed, -4.0f, 4.0f);
    // The water damps the spin: a dt of 0.05 halves it. The floor of 0 keeps a dt above 0.1 from
    // reversing it.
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
    // A boat out of action keeps its angle but still moves. mVelocity is added below without
    // conversion, so it counts in the body's metres, unlike the points moveBodyBy takes.
    const float angle = mB2Body->GetAngle() + (mIsIncapacited ? 0 : mRotationSpeed * dt);
    mB2Body->SetTransform({p.x + mVelocity.x * dt, p.y + mVelocity.y * dt}, angle);
}

void Ship::updateNode() {
    if (!mB2Body)
        return;
    const b2Vec2 p = mB2Body->GetPosition();
    const float ppm = Box2DHelper::pointsPerMeter();
    setPosition({p.x * ppm, p.y * ppm});
    // The sign is turned because the node's rotation runs opposite to the body's angle.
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
    // Cubed so that the splash grows mostly near the top speed: half of it gives 0.125, a rate of
    // 37.5 and a shift of 6.25 * k, while full speed gives 125 and 50 * k.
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
    // Only sets the flag; the next updatePhysics acts on it.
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
    // Leaves mWillStick alone; updatePhysics clears that separately.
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
        // Runs on the boat, not on the effect node. It is stopped first because the kept sequence
        // may still be running from an earlier start.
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
    // Cuts the effect off at once, where hideAirEffect lets it fade.
    mAirEffect->setVisible(false);
    mAirEffect->stopAllActions();
}

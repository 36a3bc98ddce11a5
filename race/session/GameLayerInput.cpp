#include "race/session/GameLayer.h"

#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/sounds/WKLSounds.h"
#include "engine/core/input/VLTouch.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/core/time/VLActionManager.h"
#include "engine/nodes/VLMenuItem.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/Log.h"
#include "race/actors/Hero.h"
#include "race/actors/Projectile.h"
#include "race/actors/Roza.h"
#include "race/actors/Ship.h"
#include "race/actors/Target.h"
#include "race/session/BeginRaceLayer.h"
#include "race/session/HudLayer.h"
#include "race/session/LicenseInfoLayer.h"
#include "race/session/PauseMenu.h"

#include <algorithm>
#include <utility>

using platform::Log;

namespace {

// The controls of the first gun and of the second (with the active system), as the control block maps them.
constexpr int kRacePrimaryFireControls =
    ControlEvent::kY | 512 | ControlEvent::kLeftTrigger | ControlEvent::kLeftShoulder;
constexpr int kRaceSecondaryFireControls =
    ControlEvent::kX | 256 | ControlEvent::kRightTrigger | ControlEvent::kRightShoulder;

} // namespace

// ---- Input and the start

void GameLayer::registerWithTouchDispatcher() {
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, 0, true);
}

bool GameLayer::vlTouchBegan(VLTouch* touch, VLEvent*) {
    if (!touch)
        return false;
    const CGPoint p = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
    return touchBeganAt(p.x, p.y, touch);
}

void GameLayer::vlTouchMoved(VLTouch* touch, VLEvent*) {
    if (!touch)
        return;
    const CGPoint p = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
    if (mIsRaceStarted)
        touchBeganAt(p.x, p.y, touch);
    else
        holdTouch(touch->identifier(), p.x);
}

void GameLayer::vlTouchEnded(VLTouch* touch, VLEvent*) {
    if (!touch)
        return;
    const CGPoint p = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
    touchEndedAt(p.x, p.y, touch);
}

void GameLayer::vlTouchCancelled(VLTouch* touch, VLEvent* event) {
    vlTouchEnded(touch, event);
}

bool GameLayer::touchBeganAt(float x, float y, const VLTouch* touch) {
    const bool claimed = claimTouchAt(x, y, touch);
    if (touch && claimed)
        holdTouch(touch->identifier(), x);
    else if (touch)
        // A finger claimed before (one sliding over the screen) is still down, wherever it now is.
        for (HeldTouch& held : mHeldTouches)
            if (held.id == touch->identifier())
                held.x = x;
    return claimed;
}

bool GameLayer::claimTouchAt(float x, float y, const VLTouch* touch) {
    if (!mHero)
        return false;
    const float half = static_cast<float>(mScreenW / 2);
    const long id = touch ? touch->identifier() : kNoTouch;
    if (!mIsRaceStarted) {
        if (mHasCountdown) {
            if (!mIsInCountdown) {
                startLights();
                // A throttle press that shows the lights is a hold from before green, as one made during
                // them.
                if (x > half) {
                    mStartType = kStartHeldEarly;
                    mLastTouchGaz = id;
                }
                return true;
            }
            if (x <= half)
                return false;
            const float remaining = mPreciseTimeUntilStart - mTimeSinceLightStart;
            if (remaining > 0) {
                mStartType = kStartHeldEarly;
                mLastTouchGaz = id;
                return true;
            }
            if (remaining > -kStartWindow) {
                mStartType = kStartNone;
                if (RaceHud* hud = raceHud())
                    hud->hideLight();
                const bool claimed = pressGaz();
                if (claimed)
                    mLastTouchGaz = id;
                mHero->activateAccelerateBoost(kStrongBoost, kStrongBoostTime);
                Log::info("race: start boost %.1f/%.1f", static_cast<double>(kStrongBoost),
                          static_cast<double>(kStrongBoostTime));
                startRace();
                return claimed;
            }
            startRace();
            return false;
        }
        if (x <= half)
            return false;
        if (pressGaz()) {
            mLastTouchGaz = id;
            return true;
        }
        return false;
    }
    if (mIsRaceOver)
        return false;
    if (x > half) {
        if (pressGaz()) {
            mLastTouchGaz = id;
            return true;
        }
        return mStartedWithoutTouch;
    }
    if (mHero->hasLinkedWeapons()) {
        mHero->startShoot();
        mHero->startShootSecondary();
    } else if (mHero->hasMultipleWeapons() && x < y) {
        mHero->startShootSecondary();
    } else {
        mHero->startShoot();
    }
    return true;
}

bool GameLayer::touchEndedAt(float x, float y, const VLTouch* touch) {
    const float half = static_cast<float>(mScreenW / 2);
    if (touch)
        letGoOfTouch(touch->identifier());
    auto release = [this] {
        mLastTouchGaz = kNoTouch;
        mStartedWithoutTouch = false;
        if (mIsInCountdown)
            mStartType = kStartNone;
        releaseGaz();
    };
    if (touch && touch->identifier() == mLastTouchGaz) {
        release();
        return true;
    }
    if (x > half && (mStartedWithoutTouch || !touch)) {
        release();
        return true;
    }
    if (!mIsRaceStarted || x > half || !mHero)
        return true;
    if (mHero->hasLinkedWeapons()) {
        mHero->stopShoot();
        mHero->stopShootSecondary();
    } else if (mHero->hasMultipleWeapons() && x < y) {
        mHero->stopShootSecondary();
    } else {
        mHero->stopShoot();
    }
    return true;
}

bool GameLayer::pressGaz() {
    if (!mHero || mHero->isGazButtonPressed())
        return false;
    mHero->setIsGazButtonPressed(true);
    if (!mIsRaceStarted)
        startRace();
    return true;
}

void GameLayer::releaseGaz() {
    if (mHero)
        mHero->setIsGazButtonPressed(false);
}

void GameLayer::setupControllerForLayer() {
    // A window standing over the race before its start (the begin-race window, the licence's start window)
    // holds the controls until it closes, whoever hands them back to the race (a pause that ends, the lab):
    // the press that closes it is not a throttle.
    if (BeginRaceLayer* window = mBeginRaceLayer.get(); window && window->parent() && !window->isClosing()) {
        window->setupControllerForLayer();
        return;
    }
    if (const HudLayer* hud = mHudLayerRef.get())
        if (LicenseInfoLayer* window = hud->licenseWindow();
            window && window->isStartWindow() && window->parent() && !window->isClosing()) {
            window->setupControllerForLayer();
            return;
        }
    RootViewController* root = mViewControllerRef.get();
    if (root)
        root->setupMFIController();
    if (!mControlProfile) {
        WeakRef<GameLayer> self = this;
        mControlProfile = ControlProfile::profileWithBlock([self](bool pressed, int code) {
            if (GameLayer* layer = self.get())
                layer->handleControl(pressed, code);
        });
        mControlProfile->setOwner(this);
    }
    if (root)
        root->setControlProfile(mControlProfile.get());
}

void GameLayer::handleControl(bool pressed, int code) {
    const float w = static_cast<float>(mScreenW);
    if (pressed)
        mHeldControls |= code;
    else
        mHeldControls &= ~code;
    // The credits are left, not paused: B (Backspace) and the pause (Escape) press their Back, as a click
    // does.
    if (mCurrentGameMode == GameSettings::kCreditsRace && (ControlEvent::isBack(code) || code == 2048)) {
        if (pressed && mBackHandler) {
            // A copy: pressing Back may replace the handler.
            const std::function<void()> back = mBackHandler;
            back();
        }
        return;
    }
    switch (code) {
    case ControlEvent::kB:
    case ControlEvent::kRight:
    case ControlEvent::kA:
        if (pressed && mGazPressedButton == 0) {
            touchBeganAt(w, 0, nullptr);
            mGazPressedButton = code;
        } else if (code == mGazPressedButton) {
            touchEndedAt(w, 0, nullptr);
            mGazPressedButton = 0;
        }
        return;
    case ControlEvent::kY:
    case 512:
    case ControlEvent::kLeftTrigger:
    case ControlEvent::kLeftShoulder:
        if (pressed)
            touchBeganAt(w / 3, 0, nullptr);
        else
            touchEndedAt(w / 3, 0, nullptr);
        return;
    case ControlEvent::kX:
    case 256:
    case ControlEvent::kRightTrigger:
    case ControlEvent::kRightShoulder:
        if (pressed)
            touchBeganAt(w / 3, w / 3 + 1, nullptr);
        else
            touchEndedAt(w / 3, w / 3 + 1, nullptr);
        return;
    case ControlEvent::kPause:
    case 2048:
        if (pressed)
            pauseFromControls();
        return;
    default:
        return;
    }
}

void GameLayer::pauseFromControls() {
    const RootViewController* root = mViewControllerRef.get();
    if (root && root->isDeliveringKey()) {
        // Escape is the keyboard's pause button: before the start nothing drives yet, so a throttle held
        // through the lights stays held, as under a click on that button, and the pause's end lets go of it
        // if it was let go meanwhile.
        if (mIsRaceStarted) {
            mGazPressedButton = 0;
            touchEndedAt(static_cast<float>(mScreenW), 0, nullptr);
        }
        if (HudLayer* hud = mHudLayerRef.get())
            hud->pauseRace();
        else
            PauseMenu::PauseIfYouCanPlz(false);
        return;
    }
    mGazPressedButton = 0;
    touchEndedAt(static_cast<float>(mScreenW), 0, nullptr);
    // A finished race with no end screen is left through the pause menu, which a focus loss must not open
    // over it; the player's own pause still does, as a click on the HUD's pause button would, or a player
    // with a controller alone would have no way out of the race.
    if (mIsRaceOver) {
        HudLayer* hud = mHudLayerRef.get();
        const VLMenuItem* button = hud ? hud->pauseButton() : nullptr;
        if (button && button->isEnabled() && button->visible()) {
            hud->pauseRace();
            return;
        }
    }
    PauseMenu::PauseIfYouCanPlz(false);
}

void GameLayer::holdTouch(long id, float x) {
    HeldTouch* room = nullptr;
    for (HeldTouch& held : mHeldTouches) {
        if (held.id == id) {
            held.x = x;
            return;
        }
        if (!room && held.id == kNoTouch)
            room = &held;
    }
    if (room)
        *room = {id, x};
}

void GameLayer::letGoOfTouch(long id) {
    for (HeldTouch& held : mHeldTouches)
        if (held.id == id)
            held = {};
}

int GameLayer::throttleControls() const {
    const int controls = ControlEvent::kRight | ControlEvent::kA;
    return mCurrentGameMode == GameSettings::kCreditsRace ? controls : controls | ControlEvent::kB;
}

int GameLayer::heldControls() const {
    if (const RootViewController* root = mViewControllerRef.get())
        return root->heldControls();
    return mHeldControls;
}

void GameLayer::driveHeldThrottle() {
    if (!mIsRaceStarted || mIsRaceOver || !mHero || mHero->isGazButtonPressed())
        return;
    // A press that came while the race could not take it (the one that showed the lights, or one made
    // under the pause menu) left no event to drive by: what is down now does.
    if (const int held = heldControls() & throttleControls()) {
        if (RootViewController* root = mViewControllerRef.get())
            root->claimHeldPresses();
        const int code = held & -held;
        if (pressGaz())
            mGazPressedButton = code;
        return;
    }
    const float half = static_cast<float>(mScreenW / 2);
    for (const HeldTouch& held : mHeldTouches) {
        if (held.id != kNoTouch && held.x > half && pressGaz()) {
            mLastTouchGaz = held.id;
            return;
        }
    }
}

void GameLayer::resumeHeldControls() {
    // What is down now is the race's from here on: its releases come here, though pressed under the menu.
    if (RootViewController* root = mViewControllerRef.get())
        root->claimHeldPresses();
    const int held = heldControls();
    const float w = static_cast<float>(mScreenW);
    // A throttle control let go under the pause menu sent its release there.
    if (mGazPressedButton != 0 && !(held & mGazPressedButton)) {
        touchEndedAt(w, 0, nullptr);
        mGazPressedButton = 0;
    }
    // So did a fire control: a gun whose controls are all up by now stops as at their release, and one
    // pressed under the menu and still down fires, as the throttle drives.
    for (const auto& [controls, y] :
         {std::pair{kRacePrimaryFireControls, 0.0f}, std::pair{kRaceSecondaryFireControls, w / 3 + 1}}) {
        const int down = held & controls;
        if ((mHeldControls & controls) && !down)
            touchEndedAt(w / 3, y, nullptr);
        else if (!(mHeldControls & controls) && down && mIsRaceStarted && !mIsRaceOver)
            touchBeganAt(w / 3, y, nullptr);
        mHeldControls = (mHeldControls & ~controls) | down;
    }
    driveHeldThrottle();
}

void GameLayer::startLights() {
    mIsInCountdown = true;
    RaceHud* hud = raceHud();
    if (hud)
        hud->showLight();
    mPreciseTimeUntilStart = hud ? hud->startLightCountdown() : 1.0f;
    mTimeSinceLightStart = 0;
    mStartType = kStartNone;
    Log::info("race: lights on, green in %.3f s", static_cast<double>(mPreciseTimeUntilStart));
}

void GameLayer::updateCountdown(float dt) {
    mTimeSinceLightStart += dt;
    if (mPreciseTimeUntilStart - mTimeSinceLightStart >= -kStartWindow)
        return;
    if (mStartType == kStartHeldEarly && mHero) {
        mHero->activateAccelerateBoost(kWeakBoost, kWeakBoostTime);
        Log::info("race: start boost %.1f/%.1f", static_cast<double>(kWeakBoost),
                  static_cast<double>(kWeakBoostTime));
        pressGaz();
        mStartedWithoutTouch = true;
    }
    startRace();
}

void GameLayer::makeRoomForFlights() {
    // Every pixel of every boat and target may be in the air at once (revivals fly all of a boat's pixels
    // home, two boats may come back on one frame), and so may every pooled shot with an effect of its own
    // (its explosion, its trail or the fire of its hit), with the boats' own effects besides: the action
    // manager has the room for all of them before the first frame rather than when they first fly.
    constexpr std::size_t kBoatEffects = 64;
    std::size_t flying = 2 * std::size_t(Projectile::kPoolSize) + kBoatEffects;
    std::size_t boats = 0;
    for (const RefPtr<GameObject>& object : mGameObjectArray) {
        const ZozazTmxObject* pixels = nullptr;
        if (const auto* ship = dynamic_cast<const Ship*>(object.get())) {
            pixels = ship->tmxRoza();
            ++boats;
        } else if (const auto* target = dynamic_cast<const Target*>(object.get())) {
            pixels = target->target();
        }
        if (pixels)
            flying += std::size_t(std::max(pixels->zozazOriginalCount(), 0));
    }
    VLDirector::sharedDirector()->actionManager()->reserveTargets(flying);
    mProjectileArray.reserve(std::size_t(Projectile::kPoolSize));
    // The shots' batch takes every shot and every boat's fires at once without growing mid-race.
    if (VLSpriteBatchNode* shots = Projectile::GetBatchNode()) {
        const std::size_t quads =
            std::size_t(Projectile::kPoolSize) + boats * Ship::kFiresPerBoat + kBoatEffects;
        while (shots->textureAtlas()->capacity() < quads && shots->increaseAtlasCapacity()) {
        }
    }
}

void GameLayer::startRace() {
    if (mIsRaceStarted)
        return;
    WKLSounds::resumeBackGroundMusic();
    RaceHud* hud = raceHud();
    const RootViewController* root = mViewControllerRef.get();
    if (hud && !(root && root->isMFISetupped()))
        hud->getRidOfButtons();
    mIsRaceStarted = true;
    mIsInCountdown = false;
    if (hud)
        hud->hideLight();
    if (HudLayer* licenceHud = mHudLayerRef.get())
        licenceHud->closeLicenseStartWindow();
    if (mHero)
        mHero->startRace();
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->fadeOutCrowdSfx();
    makeRoomForFlights();
    Log::info("race: started");
    driveHeldThrottle();
}

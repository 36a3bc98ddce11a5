/*
 * Refreshes the race HUD from the hero's current state: the speed and ammo gauges, the text
 * labels, the boost icons and the mini-map. update() drives the tick; the choices of gauge frame,
 * label refresh and icon step are made by small functions that work from their arguments alone,
 * and the other methods apply the results to the nodes. The hero, the game layer and the nodes may
 * be absent, so the code tests for them before use. The label counter and the icon states carry
 * over from tick to tick. forceUpdate() redraws everything at once, including the lap and
 * best-time labels that the tick leaves alone.
 */
#include "race/session/HudLayer.h"

#include "career/Event.h"
#include "engine/actions/VLBlink.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLSequence.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/Localization.h"
#include "race/actors/Hero.h"
#include "race/session/GameLayer.h"
#include "race/session/LicenseInfoLayer.h"
#include "race/session/MiniMapLayer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

using platform::Localization;

namespace {

// The format's text with the number put in, into `out`; the format holds one conversion of the number's
// kind, checked when the HUD is made.
void printNumber(char (&out)[64], const std::string& format, double value, int decimals) {
    std::size_t o = 0;
    // One byte of the buffer stays free for the terminator, so a longer result is cut at 63
    // characters.
    for (std::size_t i = 0; i < format.size() && o + 1 < sizeof out; ++i) {
        if (format[i] != '%') {
            out[o++] = format[i];
            continue;
        }
        const std::string_view rest = std::string_view(format).substr(i + 1);
        if (rest.starts_with('%')) {
            out[o++] = '%';
            i += 1;
            continue;
        }
        // Negative decimals mean a whole number, cut toward zero; otherwise the argument sets the
        // precision, not the digit written in the format. If the digits don't fit, o stays where
        // it is and the number is left out.
        const auto result =
            decimals < 0
                ? std::to_chars(out + o, out + sizeof out - 1, static_cast<int>(value))
                : std::to_chars(out + o, out + sizeof out - 1, value, std::chars_format::fixed, decimals);
        if (result.ec == std::errc())
            o = static_cast<std::size_t>(result.ptr - out);
        // Moves to the last character of the conversion, and the loop's own increment then leaves
        // it: 1 for "%d", 3 for "%.2f". A conversion of another length would be skipped wrongly.
        i += decimals < 0 ? 1 : 3;
    }
    out[o] = '\0';
}

} // namespace

// ---- The tick

float HudLayer::tickIntervalFor(int mode) {
    return mode == GameSettings::kLicenseTest ? kLicenseTickInterval : kTickInterval;
}

void HudLayer::update(float) {
    if (mIsInSceneTransition)
        return;
    updateSpeedGauge();
    updateAmmoGauge();
    updateLabels(false);
    manageMiniIcons();
    if (mMiniMapLayer)
        mMiniMapLayer->update();
    // The licence's start window, put away under a conversation, comes back once the conversation is over.
    if (LicenseInfoLayer* window = mLicenseWindow.get(); window && !window->visible()) {
        // A conversation is over when its node is gone or is no longer a child of this layer.
        const VLNode* conversation = mConversation.get();
        if (!conversation || conversation->parent() != this)
            window->setVisible(true);
    }
}

int HudLayer::speedGaugeIndex(float speed, float topSpeed) {
    // The negated comparison turns away a NaN top speed along with zero and negative ones.
    if (!(topSpeed > 0) || !std::isfinite(speed))
        return 0;
    // Rounded down, so the last frame needs the full top speed: 50 of 100 gives 4, 99 of 100 gives
    // 7 and 100 of 100 gives 8.
    const float index = std::floor(8 * speed / topSpeed);
    if (!(index > 0))
        return 0;
    // The bounds are compared as floats before the cast, because converting a float outside the
    // range of int is undefined.
    return index >= 8 ? 8 : static_cast<int>(index);
}

int HudLayer::ammoGaugeIndex(float fill) {
    if (!std::isfinite(fill))
        return 0;
    // Rounded up, unlike the speed, so the gauge reads empty only when nothing is left: a fill of
    // 0.01 gives 1, 0.5 gives 3 and 1 gives 6.
    const float index = std::ceil(6 * fill);
    if (!(index > 0))
        return 0;
    return index >= 6 ? 6 : static_cast<int>(index);
}

void HudLayer::updateSpeedGauge() {
    const Hero* boat = hero();
    if (!boat)
        return;
    const int shown = speedGaugeIndex(boat->getSpeed(), boat->getTopSpeed());
    // Every frame is set on each call, so the one shown before is hidden without having to be
    // remembered.
    for (int i = 0; i < kSpeedFrames; ++i)
        if (VLSprite* frame = mSpeedGauge[std::size_t(i)].get())
            frame->setVisible(i == shown);
}

float HudLayer::ammoFill(bool secondary) const {
    const Hero* boat = hero();
    if (!boat)
        return 0;
    return secondary ? boat->getSecondaryAmmoFillPercent() : boat->getAmmoFillPercent();
}

bool HudLayer::heroHasMultipleWeapons() const {
    const Hero* boat = hero();
    return boat && boat->hasMultipleWeapons();
}

bool HudLayer::heroHasLinkedWeapons() const {
    const Hero* boat = hero();
    return boat && boat->hasLinkedWeapons();
}

void HudLayer::updateAmmoGauge() {
    if (!hero())
        return;
    const int shown = ammoGaugeIndex(ammoFill(false));
    for (int i = 0; i < kAmmoFrames; ++i)
        if (VLSprite* frame = mAmmoGauge[std::size_t(i)].get())
            frame->setVisible(i == shown);
    // The second gauge is filled from the secondary ammo and works out its own frame, independent
    // of the first.
    if (!hasSecondaryGauge())
        return;
    const int shownB = ammoGaugeIndex(ammoFill(true));
    for (int i = 0; i < kAmmoFrames; ++i)
        if (VLSprite* frame = mAmmoGaugeB[std::size_t(i)].get())
            frame->setVisible(i == shownB);
}

int HudLayer::shownSpeedFrame() const {
    for (int i = 0; i < kSpeedFrames; ++i)
        if (mSpeedGauge[std::size_t(i)] && mSpeedGauge[std::size_t(i)]->visible())
            return i;
    // No frame is visible, which differs from frame 0, the gauge's lowest reading.
    return -1;
}

int HudLayer::shownAmmoFrame() const {
    for (int i = 0; i < kAmmoFrames; ++i)
        if (mAmmoGauge[std::size_t(i)] && mAmmoGauge[std::size_t(i)]->visible())
            return i;
    return -1;
}

float HudLayer::speedLabelValue(float velocityX, bool tablet) {
    // Tablet velocities are halved first, so both devices show the same figure: 20 on a phone and
    // 40 on a tablet both give 20 * 20 * 6 / 20 = 120. The square drops the sign, so moving
    // backwards reads as positive too.
    const float v = velocityX / (tablet ? 2.0f : 1.0f);
    return v * v * 6 / 20;
}

void HudLayer::updateSpeedLabel() {
    const Hero* boat = hero();
    if (!boat || !mLabelSpeed)
        return;
    char text[32];
    // std::round takes halves away from zero, where formatting with no decimals alone would take
    // 2.5 to 2. to_chars writes no terminator, hence the byte held back for it.
    const auto result =
        std::to_chars(text, text + sizeof text - 1, std::round(speedLabelValue(boat->velocity().x, mTablet)),
                      std::chars_format::fixed, 0);
    *result.ptr = '\0';
    mLabelSpeed->setCString(text);
    switch (boat->speedStatus()) {
    case 2:
        mLabelSpeed->setColor({0, 255, 0});
        break;
    case 1:
        mLabelSpeed->setColor({255, 0, 0});
        break;
    default:
        mLabelSpeed->setColor(kWhite);
        break;
    }
}

bool HudLayer::refreshesTimeLabel(int mode, int counter, bool force) {
    if (mode == GameSettings::kCareerEvent)
        return true;
    // Outside career events the time text is rebuilt only on these counter values, which saves
    // label work on the other ticks; force overrides that.
    return force || counter == 1 || counter == 3 || counter == 5;
}

void HudLayer::showTimeLabel(float seconds, int decimals) {
    if (!mLabelTimeToGoal)
        return;
    char text[64];
    printNumber(text, decimals == 1 ? mTimeFormat1 : mTimeFormat2, seconds, decimals);
    mLabelTimeToGoal->setCString(text);
}

void HudLayer::updateLabels(bool force) {
    // The counter is raised after use, so it runs from 0 through kLabelCycle and starts again on
    // the call after that.
    if (mCurrentLabelUpdatedCount > kLabelCycle)
        mCurrentLabelUpdatedCount = 0;
    const Hero* boat = hero();
    const GameLayer* game = mGameRef.get();
    if (boat && refreshesTimeLabel(mCurrentMode, mCurrentLabelUpdatedCount, force)) {
        if (mCurrentMode == GameSettings::kCareerEvent && game &&
            game->currentEventType() == Event::kDemolitionType) {
            // The best kill changes less often than the count needs redrawing, so it takes one
            // tick of the cycle, on 4.
            if (mCurrentLabelUpdatedCount == 4)
                updateBestKill();
            if (mLabelTimeToGoal) {
                char text[64];
                // The count travels as a double, and the -1 makes printNumber write it as a whole
                // number.
                printNumber(text, mKillsFormat, boat->killCount(), -1);
                mLabelTimeToGoal->setCString(text);
            }
        } else {
            const bool precise =
                mCurrentMode == GameSettings::kCareerEvent || mCurrentMode == GameSettings::kLicenseTest;
            // The clock stops at the finish: the lap's time at the line stays on, not the next lap's 0.
            const std::optional<float> finish = game ? game->finishTimeInLap() : std::nullopt;
            showTimeLabel(finish ? *finish : boat->currentTimeInLap(), precise ? 2 : 1);
        }
    }
    updateSpeedLabel();
    // It advances even when there is no hero or the time label was skipped, so the cycle keeps
    // pace with the calls.
    ++mCurrentLabelUpdatedCount;
}

// Works out one step of a boost icon without touching a node: state 0 is hidden, 1 shown, 2
// blinking. State 1 has no direct way back to 0; it passes through 2 and hides on a later call.
// The blink stops 0.1 s before the boost does, and with 0.05 s left its length is held at 0
// instead of going negative.
HudLayer::IconStep HudLayer::stepMiniIcon(int state, float timer) {
    switch (state) {
    case 0:
        if (timer > 0)
            return {1, IconAction::Show, 0};
        break;
    case 1:
        // A boost about to end blinks no less than never.
        if (timer < kBlinkFromTime)
            return {2, IconAction::Blink, std::max(0.0f, timer - 0.1f)};
        break;
    case 2:
        if (timer <= 0)
            return {0, IconAction::Hide, 0};
        break;
    default:
        // An unknown state is brought back to hidden, so the icon can start afresh with the next
        // boost.
        return {0, IconAction::Hide, 0};
    }
    return {state, IconAction::None, 0};
}

void HudLayer::stepIcon(int index, VLSprite* icon, float timer, const char* notice) {
    int& state = mMiniIconStatus[std::size_t(index)];
    const IconStep step = stepMiniIcon(state, timer);
    // The state moves on even when the icon node is missing, so the notice still appears once per
    // boost and not on each tick.
    state = step.next;
    switch (step.action) {
    case IconAction::None:
        return;
    case IconAction::Show:
        if (icon)
            icon->setVisible(true);
        if (mLabelPowerUpNotice) {
            mLabelPowerUpNotice->setString(Localization::localized(notice));
            mLabelPowerUpNotice->setVisible(true);
            // The boosts share this one label, so an earlier notice's fade is stopped before the
            // new one starts; otherwise both would drive the same opacity.
            mLabelPowerUpNotice->stopAllActions();
            mLabelPowerUpNotice->runAction(VLSequence::actions({VLFadeIn::actionWithDuration(0.5f),
                                                                VLDelayTime::actionWithDuration(1.0f),
                                                                VLFadeOut::actionWithDuration(0.5f)}));
        }
        return;
    case IconAction::Blink:
        if (icon)
            icon->runAction(VLBlink::actionWithDuration(step.blinkTime, kBlinks));
        return;
    case IconAction::Hide:
        if (icon) {
            // Stopped before hiding, so that a blink still running cannot change the visibility
            // afterwards.
            icon->stopAllActions();
            icon->setVisible(false);
        }
        if (mLabelPowerUpNotice)
            mLabelPowerUpNotice->setVisible(false);
        return;
    }
}

void HudLayer::manageMiniIcons() {
    const Hero* boat = hero();
    if (!boat)
        return;
    // The numbers are slots in mMiniIconStatus. Damage is stepped second, so if both boosts start
    // in the same tick its notice is the one that stays.
    stepIcon(1, mSpeedMiniIcon.get(), boat->speedBoosterTimer(), "Speed Boost");
    stepIcon(2, mDamageMiniIcon.get(), boat->damageBoosterTimer(), "Damage Boost");
}

void HudLayer::forceUpdate() {
    const Hero* boat = hero();
    const GameLayer* game = mGameRef.get();
    // Laps are counted from 0 but shown from 1, and without a hero the label reads lap 1.
    const int lap = boat ? boat->currentLap() + 1 : 1;
    // The HUD's own refresh, not a message of the race. A race that never ends by laps (the intro,
    // training) counts its laps without a total, as its new laps do.
    if (mCurrentMode == GameSettings::kIntroRace || mCurrentMode == GameSettings::kTraining)
        HudLayer::updateLapLbl(lap, -1, false);
    else
        HudLayer::updateLapLbl(lap, game ? game->getMaxLaps() : 0, false);
    update(0);
    // Called on its own because update() passes false and returns early in a scene transition.
    // Outside one, this method therefore advances the label counter twice.
    updateLabels(true);
    updateBestTimeLbl();
}

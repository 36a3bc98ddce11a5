/*
 * Shows the race's passing messages and keeps the lap and best-time labels current: lap counts,
 * last and best laps, eliminations, the victory banner and the trophy for the final place.
 * createLabels and createVictory prepare hidden or detached nodes and reusable actions, which the
 * later calls restart; without them those calls find null members and show nothing. Text and
 * trophy choices sit in small functions that depend only on their arguments, apart from the
 * methods that touch nodes. The banner hides what lies under it and brings it back when its
 * sequence ends.
 */
#include "race/session/HudLayer.h"

#include "career/Event.h"
#include "career/License.h"
#include "career/LocalizedFormat.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLScaleTo.h"
#include "engine/actions/VLSequence.h"
#include "engine/actions/VLSpawn.h"
#include "engine/actions/VLTintTo.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/Localization.h"
#include "race/actors/Hero.h"
#include "race/session/GameLayer.h"
#include "race/session/HudArt.h"
#include "race/session/MiniMapLayer.h"

#include <algorithm>
#include <optional>

using hud_art::spriteOfFrame;
using platform::Localization;

namespace {

// Where a label's letters stand on the screen, without the room its line keeps above and below them; none
// for a label without letters.
std::optional<CGRect> lettersOnScreen(const VLLabelBMFont& label) {
    bool any = false;
    CGPoint low{0, 0};
    CGPoint high{0, 0};
    for (const RefPtr<VLNode>& letter : label.children()) {
        // Hidden letters and those without width, such as blanks may be, would stretch the box
        // over empty room.
        if (!letter->visible() || letter->contentSize().width <= 0)
            continue;
        const CGRect local = letter->boundingBox();
        const CGPoint a = label.convertToWorldSpace(local.origin);
        const CGPoint b = label.convertToWorldSpace({local.maxX(), local.maxY()});
        // The corners are sorted again after the conversion, since a negative scale on the way to
        // the screen would swap them.
        const CGPoint from{std::min(a.x, b.x), std::min(a.y, b.y)};
        const CGPoint to{std::max(a.x, b.x), std::max(a.y, b.y)};
        // The first letter sets the box and later ones widen it. Starting from the zero points
        // instead would pull every box to the screen's origin. Letters at x 10 to 18 and 20 to 30
        // give low 10 and high 30, so a width of 20.
        low = any ? CGPoint{std::min(low.x, from.x), std::min(low.y, from.y)} : from;
        high = any ? CGPoint{std::max(high.x, to.x), std::max(high.y, to.y)} : to;
        any = true;
    }
    if (!any)
        return std::nullopt;
    return CGRect{low, {high.x - low.x, high.y - low.y}};
}

} // namespace

// ---- Race messages

void HudLayer::createLabels() {
    // The label is not added to the HUD here: lapOver adds it for each message, and the action's
    // last step takes it off again.
    mLapOverLbl = VLLabelBMFont::labelWithString("     ", kLargeOutlineFont);
    if (mLapOverLbl) {
        mLapOverLbl->setScale(HudLayout::kMessageScale);
        mLapOverLbl->setPosition(mLayout.message);
    }
    mLapOverAction =
        VLSpawn::actions({VLScaleTo::actionWithDuration(kMessageTime, kMessageScaleTo),
                          VLSequence::actions({VLFadeOut::actionWithDuration(kMessageTime),
                                               VLCallBlock::actionWithBlock([this] {
                                                   // Removed without cleanup, because the same label
                                                   // and action serve the next lap as well.
                                                   if (mLapOverLbl)
                                                       mLapOverLbl->removeFromParentAndCleanup(false);
                                               })})});
}

// A total below 1 means that none is shown: lap 3 gives "Lap 3 " with a total of -1, and "Lap 3/5
// " with a total of 5.
std::string HudLayer::lapLabelFor(int lap, int maxLaps) {
    if (maxLaps < 1)
        return LocalizedFormat::format("Lap %d ", {lap});
    return LocalizedFormat::format("Lap %d/%d ", {lap, maxLaps});
}

void HudLayer::updateLapLbl(int lap, int maxLaps, bool lapOverFlag) {
    if (mLabelLap) {
        const GameLayer* game = mGameRef.get();
        // The total is the race's own, whatever the caller counted.
        const int total = maxLaps < 1 ? maxLaps : (game ? game->getMaxLaps() : maxLaps);
        mLabelLap->setString(lapLabelFor(lap, total));
    }
    updateBestTimeLbl();
    if (lapOverFlag)
        lapOver();
}

// With two arguments the second is a flag, not a total: any value but 0 shows the lap message, and
// the label goes without a total.
void HudLayer::updateLapLbl(int lap, int lapOver) {
    HudLayer::updateLapLbl(lap, -1, lapOver != 0);
}

// An all-time best hides a race best, so a lap that is both gets the all-time text. The lap number
// appears only when it is neither.
std::string HudLayer::lapMessageFor(bool bestAllTime, bool bestForRace, int lap) {
    if (bestAllTime)
        return Localization::localized("All Time Best Lap!");
    if (bestForRace)
        return Localization::localized("Best Lap!");
    return LocalizedFormat::format("Lap %d ", {lap});
}

void HudLayer::lapOver() {
    const Hero* boat = hero();
    if (!mLapOverLbl || !boat)
        return;
    mLapOverLbl->setString(
        lapMessageFor(boat->lastLapWasBestAllTime(), boat->lastLapWasBestForRace(), boat->currentLap() + 1));
    // The last message may still be showing when a lap ends, so the label leaves its parent before
    // it is added again.
    mLapOverLbl->removeFromParentAndCleanup(false);
    addChild(mLapOverLbl.get());
    // That removal leaves the actions in place, so they are stopped here before the shared action
    // starts anew. Opacity and scale are reset too, because the previous run faded the label out
    // and changed its size.
    mLapOverLbl->stopAllActions();
    mLapOverLbl->setOpacity(255);
    mLapOverLbl->setScale(HudLayout::kMessageScale);
    if (mLapOverAction)
        mLapOverLbl->runAction(mLapOverAction.get());
}

void HudLayer::showLastLap(float seconds, bool isBest) {
    // Written as a negated range so that a time that is not a number is turned away along with
    // zero, negative and overlong ones.
    if (!(seconds > 0 && seconds < kLastLapLimit) || !mLabelLastLap)
        return;
    VLLabelBMFont* label = mLabelLastLap.get();
    label->setColor(isBest ? kOrange : kWhite);
    label->setString(LocalizedFormat::format("Last Lap: %.2f s", {double(seconds)}));
    // The label starts clear for the fade in. A message still running is dropped, and its closing
    // return to white with it, which is harmless as the colour has just been set for this lap. The
    // whole run takes 0.2 + 6.0 + 0.2 = 6.4 seconds.
    label->setOpacity(0);
    label->stopAllActions();
    label->runAction(
        VLSequence::actions({VLFadeIn::actionWithDuration(0.2f), VLDelayTime::actionWithDuration(6.0f),
                             VLFadeOut::actionWithDuration(0.2f),
                             VLCallBlock::actionWithBlock([label] { label->setColor(kWhite); })}));
}

// The colour goes on the time-to-goal label. A running flashTime tints that same label and so
// overrides it.
void HudLayer::setBestTimeDisabledLook(bool disabled) {
    changeTimeLblColor(disabled ? kOrange : kWhite);
}

// Both branches write to the same best-time label: a demolition event in career mode shows kills
// there, and other races show lap times. The all-time label is refreshed only for lap times.
void HudLayer::updateBestTimeLbl() {
    const GameLayer* game = mGameRef.get();
    if (mCurrentMode == GameSettings::kCareerEvent && game &&
        game->currentEventType() == Event::kDemolitionType)
        updateBestKill();
    else
        updateBestTime();
}

void HudLayer::updateBestTime() {
    const Hero* boat = hero();
    if (!boat)
        return;
    // A best lap of zero or less counts as not driven yet and is shown as dashes.
    if (mLabelBestTime)
        mLabelBestTime->setString(boat->bestLap() > 0
                                      ? LocalizedFormat::format("Best: %.2f s", {double(boat->bestLap())})
                                      : Localization::localized("Best: --"));
    if (mLabelBestAllTime)
        mLabelBestAllTime->setString(
            boat->bestLapAllTime() > 0
                ? LocalizedFormat::format("All-time: %.2f s", {double(boat->bestLapAllTime())})
                : Localization::localized("All-time: --"));
}

void HudLayer::updateBestKill() {
    const GameLayer* game = mGameRef.get();
    if (mLabelBestTime && game)
        mLabelBestTime->setString(LocalizedFormat::format("Best: %d kills", {game->getBestKillCount()}));
}

void HudLayer::changeTimeLblColor(vlColor3B color) {
    if (mLabelTimeToGoal)
        mLabelTimeToGoal->setColor(color);
}

void HudLayer::flashTime() {
    if (!mLabelTimeToGoal)
        return;
    // Repeated calls restart the flash instead of stacking tints. One cycle is 0.4 seconds to red
    // and 0.4 back to white, and it repeats until the label's actions are stopped.
    mLabelTimeToGoal->stopAllActions();
    mLabelTimeToGoal->runAction(VLRepeatForever::actionWithAction(static_cast<VLActionInterval*>(
        VLSequence::actions({VLTintTo::actionWithDuration(0.4f, 255, 0, 0),
                             VLTintTo::actionWithDuration(0.4f, 255, 255, 255)}))));
}

void HudLayer::racerEliminated() {
    VLLabelBMFont* label =
        VLLabelBMFont::labelWithString(Localization::localized("Last Racer Eliminated!"), kLargeOutlineFont);
    // Refreshed before the label is checked, so that the kill count is right even when the message
    // cannot be made.
    updateBestTimeLbl();
    if (!label)
        return;
    label->setScale(HudLayout::kMessageScale);
    label->setPosition(mLayout.message);
    label->runAction(VLSpawn::actions({VLScaleTo::actionWithDuration(kMessageTime, kMessageScaleTo),
                                       VLSequence::actions({VLFadeOut::actionWithDuration(kMessageTime),
                                                            VLCallBlock::actionWithBlock([label] {
                                                                // Unlike the lap message, this label is made afresh
                                                                // for each call, so it goes with its actions once it
                                                                // has faded.
                                                                label->removeFromParentAndCleanup(true);
                                                            })})}));
    addChild(label);
}

void HudLayer::createVictory() {
    if (VLSprite* victory = spriteOfFrame("VictoryAnim_1.png")) {
        mVictorySprite = victory;
        victory->setScale(kVictoryScale);
        victory->setAnchorPoint({0.5f, 1});
        victory->setPosition({mScreenSize.width / 2, mScreenSize.height});
        victory->setVisible(false);
        victory->setOpacity(0);
        // The banner goes into the HUD's batch when there is one. In either parent the order of -1
        // puts it behind children of order 0 and above.
        if (mHudBatch)
            mHudBatch->addChild(victory, -1);
        else
            addChild(victory, -1);
    }
    if (VLAnimation* animation = VLAnimationCache::sharedAnimationCache()->animationByName("victory_anim"))
        mVictoryAnim = VLRepeatForever::actionWithAction(VLAnimate::actionWithAnimation(animation));

    auto* container = newAutoreleased<VLSprite>();
    if (!container->init())
        return;
    mTrophyWindowContainer = container;
    mTrophyWindowContainer->setPosition({mScreenSize.width / 2, mScreenSize.height / 2});
    // The container has no picture of its own. Cascading lets one fade on it carry the text and
    // the cup together.
    mTrophyWindowContainer->setCascadeOpacityEnabled(true);
    mTrophyWindowContainer->setVisible(false);
    mTrophyWindowContainer->setOpacity(0);
    addChild(mTrophyWindowContainer.get());
    mTrophyWindowLbl = VLLabelBMFont::labelWithString(std::string(9, ' '), kLargeOutlineFont);
    if (mTrophyWindowLbl) {
        mTrophyWindowLbl->setPosition({0, 40 * (mTablet ? 2.0f : 1.0f)});
        mTrophyWindowLbl->setVisible(false);
        mTrophyWindowContainer->addChild(mTrophyWindowLbl.get());
    }
}

// The steps run on the HUD, not on the banner, because fadeInVictoryAnim stops the banner's
// actions and would cut its own sequence short. The banner fades in over 0.5 seconds, stands full
// for 1, and starts to fade at 1.5. The last delay matches the 0.5 seconds of fadeOutVictoryAnim,
// so hiding comes at 2.0; change the two together.
void HudLayer::startVictoryAnim() {
    runAction(VLSequence::actions({VLCallBlock::actionWithBlock([this] { fadeInVictoryAnim(); }),
                                   VLDelayTime::actionWithDuration(1.5f),
                                   VLCallBlock::actionWithBlock([this] { fadeOutVictoryAnim(); }),
                                   VLDelayTime::actionWithDuration(0.5f),
                                   VLCallBlock::actionWithBlock([this] { invisVictoryAnim(); })}));
}

// The same list is used to hide and to show, and invisVictoryAnim shows its nodes without asking
// how they stood before. A node that may have to stay hidden does not belong in it. Parts that
// were not made are dropped, so callers need no null check.
std::vector<VLNode*> HudLayer::topRowUnderVictory() const {
    std::vector<VLNode*> nodes{mMiniMapLayer.get(),  mLabelLap.get(),        mLilTrophyBronze.get(),
                               mLabelBronze.get(),   mLilTrophySilver.get(), mLabelSilver.get(),
                               mLilTrophyGold.get(), mLabelGold.get(),       mLabelLicenseBest.get()};
    std::erase(nodes, nullptr);
    return nodes;
}

std::vector<VLSprite*> HudLayer::miniIcons() const {
    std::vector<VLSprite*> icons{mSpeedMiniIcon.get(), mDamageMiniIcon.get(), mMagnetMiniIcon.get()};
    std::erase(icons, nullptr);
    return icons;
}

void HudLayer::fadeInVictoryAnim() {
    VLSprite* victory = mVictorySprite.get();
    if (!victory)
        return;
    // The banner hangs from the top edge over the top row: what it would cover steps aside while it shows.
    for (VLNode* node : topRowUnderVictory())
        node->setVisible(false);
    // So do the boost icons, which their boosts show and hide meanwhile: they go clear instead.
    for (VLSprite* icon : miniIcons())
        icon->setOpacity(0);
    if (VLTexture2D* texture = victory->texture())
        texture->setAliasTexParameters();
    // The looping animation is one shared action, so an earlier run is stopped before it starts
    // again. The fade then runs beside it.
    victory->stopAllActions();
    if (mVictoryAnim)
        victory->runAction(mVictoryAnim.get());
    victory->setVisible(true);
    victory->runAction(VLFadeIn::actionWithDuration(0.5f));
}

void HudLayer::fadeOutVictoryAnim() {
    if (mVictorySprite)
        mVictorySprite->runAction(VLFadeOut::actionWithDuration(0.5f));
}

void HudLayer::invisVictoryAnim() {
    if (!mVictorySprite)
        return;
    // The frame animation repeats forever and would go on behind the hidden banner if it were not
    // stopped.
    mVictorySprite->stopAllActions();
    mVictorySprite->setVisible(false);
    for (VLNode* node : topRowUnderVictory())
        node->setVisible(true);
    for (VLSprite* icon : miniIcons())
        icon->setOpacity(255);
}

// Trophies count upwards in worth, against the places: first place gives 3, third gives 1, and 0
// means no trophy.
int HudLayer::trophyForPlace(int place) {
    switch (place) {
    case 1:
        return 3;
    case 2:
        return 2;
    case 3:
        return 1;
    default:
        return 0;
    }
}

std::string HudLayer::placeTextFor(int place) {
    switch (place) {
    case 1:
        return Localization::localized("You win!");
    case 2:
        return Localization::localized("You finished second");
    case 3:
        return Localization::localized("You finished third");
    default:
        return LocalizedFormat::format("You finished in position %d", {place});
    }
}

// The box must be in screen coordinates, as the letters' boxes are. Testing letters and not whole
// labels keeps a label whose empty margin alone touches the box. Hidden labels are not brought
// back here.
void HudLayer::stepAsideFrom(const CGRect& box) {
    for (VLLabelBMFont* label :
         {mLabelTimeToGoal.get(), mLabelPowerUpNotice.get(), mLabelBestTime.get(), mLabelBestAllTime.get(),
          mLabelLastLap.get(), mLabelLap.get(), mLabelSpeed.get()})
        if (label && label->visible())
            if (const std::optional<CGRect> letters = lettersOnScreen(*label);
                letters && letters->intersectsRect(box))
                label->setVisible(false);
}

void HudLayer::showTrophyFor(int place) {
    VLSprite* container = mTrophyWindowContainer.get();
    if (!container)
        return;
    if (mTrophyWindowLbl) {
        mTrophyWindowLbl->setString(placeTextFor(place));
        mTrophyWindowLbl->setVisible(true);
    }
    // From fourth place on there is no cup and the text stands alone. A missing image has the same
    // effect.
    if (const int trophy = trophyForPlace(place); trophy > 0)
        if (const auto image = License::getTrophyImageFor(trophy))
            if (VLSprite* cup = spriteOfFrame(*image)) {
                const float k = mTablet ? 2.0f : 1.0f;
                // The container sits at the screen's centre, so half a screen to the left is the
                // edge, and the extra 50 puts the cup beyond it. On a tablet 1024 wide it starts
                // at -512 - 100 = -612.
                cup->setPosition({-mScreenSize.width / 2 - 50 * k, 0});
                container->addChild(cup);
                // The cup waits for the container's fade in, slides past the centre, swings back
                // and settles at 0.3 + 0.3 + 0.05 + 0.1 = 0.75 seconds, just before the container
                // begins to fade out at 0.8.
                cup->runAction(VLSequence::actions({VLDelayTime::actionWithDuration(0.3f),
                                                    VLMoveTo::actionWithDuration(0.3f, {20 * k, 0}),
                                                    VLMoveTo::actionWithDuration(0.05f, {-20 * k, 0}),
                                                    VLMoveTo::actionWithDuration(0.1f, {0, 0})}));
            }
    container->setVisible(true);
    // Visibility is switched on at zero opacity, so nothing flashes up before the fade in.
    // Afterwards the container is left visible but clear.
    container->setOpacity(0);
    container->stopAllActions();
    container->runAction(
        VLSequence::actions({VLFadeIn::actionWithDuration(0.3f), VLDelayTime::actionWithDuration(0.5f),
                             VLFadeOut::actionWithDuration(0.4f)}));
}

#include "race/session/HudLayer.h"

#include "app/settings/GlobalSettings.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/License.h"
#include "career/LocalizedFormat.h"
#include "career/ProfileSettings.h"
#include "engine/actions/VLActionInstant.h"
#include "engine/actions/VLBlink.h"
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
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "race/actors/Hero.h"
#include "race/session/ConversationLauncher.h"
#include "race/session/GameLayer.h"
#include "race/session/LicenseInfoLayer.h"
#include "race/session/LightStartLayer.h"
#include "race/session/MiniMapLayer.h"
#include "race/session/PauseMenu.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>

using platform::Localization;
using platform::Log;

namespace {

constexpr float kBestLabelWidth = 99990;
constexpr int kHudBatchCapacity = 5;

RefPtr<ConversationLauncher>& launcherSlot() {
    static RefPtr<ConversationLauncher> launcher;
    return launcher;
}

// A missing frame is named once, however often it is asked for.
void logMissingFrame(const std::string& name) {
    static std::mutex lock;
    static std::set<std::string, std::less<>> named;
    std::lock_guard guard(lock);
    if (named.insert(name).second)
        Log::error("hud: the frame '%s' is missing; nothing is drawn in its place", name.c_str());
}

VLSprite* spriteOfFrame(const std::string& name) {
    if (!VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name)) {
        logMissingFrame(name);
        return nullptr;
    }
    return VLSprite::spriteWithSpriteFrameName(name);
}

// The localised form of a text with one number in it, when it has exactly the English text's conversion;
// the English text otherwise. Checked once, so that the tick can print it without parsing it.
std::string checkedFormat(const char* key, LocalizedFormat::Argument sample) {
    const std::string translation = Localization::localized(key);
    if (translation == key)
        return key;
    const LocalizedFormat::Argument arguments[] = {sample};
    if (LocalizedFormat::substitute(translation, arguments) && LocalizedFormat::substitute(key, arguments))
        return translation;
    Log::warning("hud: the translation of \"%s\" has other conversions; the English text is shown", key);
    return key;
}

// The format's text with the number put in, into `out`; the format holds one conversion of the number's
// kind, checked above.
void printNumber(char (&out)[64], const std::string& format, double value, int decimals) {
    std::size_t o = 0;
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
        const auto result =
            decimals < 0
                ? std::to_chars(out + o, out + sizeof out - 1, static_cast<int>(value))
                : std::to_chars(out + o, out + sizeof out - 1, value, std::chars_format::fixed, decimals);
        if (result.ec == std::errc())
            o = static_cast<std::size_t>(result.ptr - out);
        i += decimals < 0 ? 1 : 3;
    }
    out[o] = '\0';
}

} // namespace

HudLayer* HudLayer::node() {
    auto* hud = newAutoreleased<HudLayer>();
    return hud->init() ? hud : nullptr;
}

HudLayer::HudLayer() = default;
HudLayer::~HudLayer() = default;

void HudLayer::preloadTextures() {
    VLTextureCache* textures = VLTextureCache::sharedTextureCache();
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    if (VLTexture2D* texture = textures->addImage(kHudSheetImage)) {
        texture->setAliasTexParameters();
        frames->addSpriteFramesWithFile(kHudSheet, texture);
    } else {
        Log::error("hud: the sheet '%s' is missing", kHudSheetImage);
    }
    if (VLTexture2D* texture = textures->addImage(kWindowSheetImage)) {
        texture->setAliasTexParameters();
        frames->addSpriteFramesWithFile(kWindowSheet, texture);
    }
}

void HudLayer::loadAnimations() {
    VLAnimationCache* cache = VLAnimationCache::sharedAnimationCache();
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    const auto add = [&](const char* name, const char* pattern, int count, float delay) {
        if (cache->animationByName(name))
            return;
        std::vector<VLSpriteFrame*> list;
        for (int i = 1; i <= count; ++i) {
            char frameName[32];
            std::snprintf(frameName, sizeof frameName, pattern, i);
            if (VLSpriteFrame* frame = frames->spriteFrameByName(frameName))
                list.push_back(frame);
            else
                logMissingFrame(frameName);
        }
        if (list.empty())
            return;
        if (VLAnimation* animation = VLAnimation::animationWithSpriteFrames(list, delay))
            cache->addAnimation(animation, name);
    };
    add("victory_anim", "VictoryAnim_%d.png", 5, kVictoryFrameDelay);
    add("chest_coin_anim", "coinAnim%d.png", 4, kCoinFrameDelay);
}

bool HudLayer::init() {
    if (!VLLayer::init())
        return false;
    preloadTextures();
    loadAnimations();
    mScreenSize = VLDirector::sharedDirector()->winSize();
    mTablet = GlobalSettings::sharedInstance()->isOnIpad();
    mLayout = HudLayout::forMode(GameSettings::kNoRace, mScreenSize, mTablet);
    mTimeFormat1 = checkedFormat("%.1f s", 1.0);
    mTimeFormat2 = checkedFormat("%.2f s", 1.0);
    mKillsFormat = checkedFormat("%d kills", 1);

    // The lights wait, hidden, just above the top edge.
    if (LightStartLayer* lights = LightStartLayer::node()) {
        mLightStartLayer = lights;
        lights->setIgnoreAnchorPointForPosition(false);
        lights->setAnchorPoint({0.5f, 0});
        lights->setPosition(mLayout.lights);
        lights->setVisible(false);
        addChild(lights, kWindowZ);
    }
    createLabels();
    return true;
}

void HudLayer::setGameRef(GameLayer* game) {
    mGameRef = game;
}

GameLayer* HudLayer::gameRef() const {
    return mGameRef.get();
}

Hero* HudLayer::hero() const {
    const GameLayer* game = mGameRef.get();
    return game ? game->hero() : nullptr;
}

// ---- Creation

VLSprite* HudLayer::hudSprite(const char* frame, CGPoint position, bool visible) {
    VLSprite* sprite = spriteOfFrame(frame);
    if (!sprite)
        return nullptr;
    sprite->setPosition(position);
    sprite->setVisible(visible);
    if (mHudBatch)
        mHudBatch->addChild(sprite);
    else
        addChild(sprite);
    return sprite;
}

VLLabelBMFont* HudLayer::makeLabel(const std::string& text, const char* font,
                                   const HudLayout::Label& placed) {
    VLLabelBMFont* label = VLLabelBMFont::labelWithString(text, font);
    if (!label) {
        Log::error("hud: the font '%s' cannot be read", font);
        return nullptr;
    }
    label->setAnchorPoint(placed.anchor);
    label->setPosition(placed.position);
    label->setScale(placed.scale);
    addChild(label);
    return label;
}

void HudLayer::createWithGameSettings(const GameSettings& settings) {
    if (mIsCreated)
        return;
    mIsCreated = true;
    mCurrentMode = settings.gamemode;
    mLicense = settings.license.get();
    mLayout = HudLayout::forMode(mCurrentMode, mScreenSize, mTablet);

    createPauseMenuWith(mCurrentMode);
    createHud(mCurrentMode);
    createVictory();
    if (mPauseButton) {
        mMenu = VLMenu::menuWithItems({mPauseButton.get()});
        if (mMenu) {
            mMenu->setPosition({0, 0});
            addChild(mMenu.get());
        }
    }

    mLabelTimeToGoal = makeLabel("", kLargeOutlineFont, mLayout.timeToGoal);
    mLabelPowerUpNotice = makeLabel("", kNoticeFont, mLayout.powerUpNotice);
    if (mLabelPowerUpNotice) {
        mLabelPowerUpNotice->setVisible(false);
        mLabelPowerUpNotice->setOpacity(0);
    }
    if (mLayout.bestTime.present) {
        const std::string blanks(9, ' ');
        for (auto [field, placed] : {std::pair{&mLabelBestTime, &mLayout.bestTime},
                                     std::pair{&mLabelBestAllTime, &mLayout.bestAllTime}}) {
            VLLabelBMFont* label = VLLabelBMFont::labelWithString(blanks, kLargeOutlineFont, kBestLabelWidth,
                                                                  kVLTextAlignmentRight);
            if (!label)
                continue;
            label->setAnchorPoint(placed->anchor);
            label->setPosition(placed->position);
            label->setScale(placed->scale);
            addChild(label);
            *field = label;
        }
        HudLayout::Label lastLap = mLayout.lastLap;
        if (mLabelBestTime)
            lastLap.position.y -= mLabelBestTime->contentSize().height;
        mLabelLastLap = makeLabel("", kLargeOutlineFont, lastLap);
        updateBestTimeLbl();
    }
    if (mLayout.lap.present)
        mLabelLap = makeLabel(std::string(10, ' '), kLargeOutlineFont, mLayout.lap);
    mLabelSpeed = makeLabel("0", kLargeOutlineFont, mLayout.speed);

    if (mCurrentMode == GameSettings::kLicenseTest) {
        showLicenseTrophyTime();
        createLicenseWindow();
    }
    schedule(&HudLayer::update, tickIntervalFor(mCurrentMode));
    forceUpdate();
}

void HudLayer::createPauseMenuWith(int mode) {
    ProfileSettings* profile = ProfileSettings::sharedInstance();
    switch (mode) {
    case GameSettings::kLicenseTest:
        if (profile->currentMenuSettings().careerMenuMode == 2) {
            mPauseBackLabel = Localization::localized("Leave");
        } else {
            mPauseBackLabel = Localization::localized("Licenses Menu");
            profile->setMenuSettings(3, 0);
        }
        break;
    case GameSettings::kCareerEvent:
        mPauseBackLabel = Localization::localized("Events Menu");
        profile->setMenuSettings(5, 2);
        break;
    case GameSettings::kTraining:
        mPauseBackLabel = Localization::localized("Training Menu");
        profile->setMenuSettings(4, 0);
        break;
    default:
        mPauseBackLabel = Localization::localized("Main Menu");
        break;
    }
    mPauseLayer = PauseMenu::menuWithBackScene(mRaceScenes, mPauseBackLabel);
    if (mPauseLayer) {
        addChild(mPauseLayer.get(), kPauseMenuZ);
        mPauseLayer->setCanPause(true);
        mPauseLayer->setHudLayerRef(this);
    } else {
        Log::error("hud: the pause menu cannot be built");
    }
    VLSprite* normal = spriteOfFrame("pauseButton.png");
    VLSprite* selected = spriteOfFrame("pauseButton.png");
    if (!normal || !selected)
        return;
    selected->setColor({128, 128, 128});
    WeakRef<HudLayer> self = this;
    VLMenuItemSprite* item = VLMenuItemSprite::itemWithNormalSprite(normal, selected, [self](VLMenuItem*) {
        HudLayer* hud = self.get();
        GameLayer* game = hud ? hud->gameRef() : nullptr;
        if (hud && hud->mPauseLayer && game)
            hud->mPauseLayer->onPauseButton(game, game->isGameStarted());
    });
    if (!item)
        return;
    item->setPosition(mLayout.pauseButton);
    mPauseButton = item;
}

void HudLayer::createHud(int mode) {
    mHudBatch = VLSpriteBatchNode::batchNodeWithFile(kHudSheetImage, kHudBatchCapacity);
    if (mHudBatch)
        addChild(mHudBatch.get());
    mGazButton = hudSprite("gazButton.png", mLayout.gazButton, true);
    mGunButton = hudSprite("gunButton.png", mLayout.gunButton, true);
    mSpeedMiniIcon = hudSprite("speedMiniIcon.png", mLayout.speedMiniIcon, false);
    mDamageMiniIcon = hudSprite("damageMiniIcon.png", mLayout.damageMiniIcon, false);
    mMagnetMiniIcon = hudSprite("magnetMiniIcon.png", mLayout.magnetMiniIcon, false);
    for (int i = 0; i < kSpeedFrames; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "speedFrame%d.png", i + 1);
        mSpeedGauge[std::size_t(i)] = hudSprite(name, mLayout.speedGauge, i == 0);
    }
    for (int i = 0; i < kAmmoFrames; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "ammoFrame%d.png", i + 1);
        mAmmoGauge[std::size_t(i)] = hudSprite(name, mLayout.ammoGauge, i == 0);
    }
    if (heroHasMultipleWeapons()) {
        if (!heroHasLinkedWeapons())
            mGunButton2 = hudSprite("gunButton.png", mLayout.gunButton2, true);
        for (int i = 0; i < kAmmoFrames; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "ammoFrameB%d.png", i + 1);
            mAmmoGaugeB[std::size_t(i)] = hudSprite(name, mLayout.ammoGaugeB, i == 0);
        }
    }
    if (HudLayout::hasMiniMapFor(mode))
        if (MiniMapLayer* map = MiniMapLayer::layerWith(mGameRef.get())) {
            mMiniMapLayer = map;
            map->setAnchorPoint({0.5f, 0});
            map->setPosition(mLayout.miniMap);
            addChild(map, kWindowZ);
        }
}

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
}

int HudLayer::speedGaugeIndex(float speed, float topSpeed) {
    if (!(topSpeed > 0) || !std::isfinite(speed))
        return 0;
    const float index = std::floor(8 * speed / topSpeed);
    if (!(index > 0))
        return 0;
    return index >= 8 ? 8 : static_cast<int>(index);
}

int HudLayer::ammoGaugeIndex(float fill) {
    if (!std::isfinite(fill))
        return 0;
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
    return -1;
}

int HudLayer::shownAmmoFrame() const {
    for (int i = 0; i < kAmmoFrames; ++i)
        if (mAmmoGauge[std::size_t(i)] && mAmmoGauge[std::size_t(i)]->visible())
            return i;
    return -1;
}

float HudLayer::speedLabelValue(float velocityX, bool tablet) {
    const float v = velocityX / (tablet ? 2.0f : 1.0f);
    return v * v * 6 / 20;
}

void HudLayer::updateSpeedLabel() {
    const Hero* boat = hero();
    if (!boat || !mLabelSpeed)
        return;
    char text[32];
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
    if (mCurrentLabelUpdatedCount > kLabelCycle)
        mCurrentLabelUpdatedCount = 0;
    const Hero* boat = hero();
    const GameLayer* game = mGameRef.get();
    if (boat && refreshesTimeLabel(mCurrentMode, mCurrentLabelUpdatedCount, force)) {
        if (mCurrentMode == GameSettings::kCareerEvent && game &&
            game->currentEventType() == Event::kDemolitionType) {
            if (mCurrentLabelUpdatedCount == 4)
                updateBestKill();
            if (mLabelTimeToGoal) {
                char text[64];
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
    ++mCurrentLabelUpdatedCount;
}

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
        return {0, IconAction::Hide, 0};
    }
    return {state, IconAction::None, 0};
}

void HudLayer::stepIcon(int index, VLSprite* icon, float timer, const char* notice) {
    int& state = mMiniIconStatus[std::size_t(index)];
    const IconStep step = stepMiniIcon(state, timer);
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
    stepIcon(1, mSpeedMiniIcon.get(), boat->speedBoosterTimer(), "Speed Boost");
    stepIcon(2, mDamageMiniIcon.get(), boat->damageBoosterTimer(), "Damage Boost");
}

void HudLayer::forceUpdate() {
    const Hero* boat = hero();
    const GameLayer* game = mGameRef.get();
    const int lap = boat ? boat->currentLap() + 1 : 1;
    // The HUD's own refresh, not a message of the race. A race that never ends by laps (the intro,
    // training) counts its laps without a total, as its new laps do.
    if (mCurrentMode == GameSettings::kIntroRace || mCurrentMode == GameSettings::kTraining)
        HudLayer::updateLapLbl(lap, -1, false);
    else
        HudLayer::updateLapLbl(lap, game ? game->getMaxLaps() : 0, false);
    update(0);
    updateLabels(true);
    updateBestTimeLbl();
}

void HudLayer::enableButtons(bool enabled) {
    if (mMenu)
        mMenu->setEnabled(enabled);
}

void HudLayer::invisButtons() {
    for (VLSprite* button : {mGunButton.get(), mGunButton2.get(), mGazButton.get()})
        if (button)
            button->setVisible(false);
}

void HudLayer::fadeOutButtons() {
    for (VLSprite* button : {mGunButton.get(), mGunButton2.get(), mGazButton.get()})
        if (button)
            button->runAction(VLFadeOut::actionWithDuration(kButtonFade));
}

void HudLayer::getRidOfPauseButton() {
    VLMenuItem* pause = mPauseButton.get();
    if (!pause)
        return;
    pause->setIsEnabled(false);
    pause->runAction(VLSequence::actions({VLFadeOut::actionWithDuration(kButtonFade), VLHide::action()}));
}

void HudLayer::getRidOfButtons() {
    runAction(VLSequence::actions({VLCallBlock::actionWithBlock([this] { fadeOutButtons(); }),
                                   VLDelayTime::actionWithDuration(kButtonFade),
                                   VLCallBlock::actionWithBlock([this] { invisButtons(); })}));
}

void HudLayer::onExitTransitionDidStart() {
    mIsInSceneTransition = true;
    VLLayer::onExitTransitionDidStart();
}

// ---- The start lights

void HudLayer::showLight() {
    LightStartLayer* lights = mLightStartLayer.get();
    if (!lights || mLightShown)
        return;
    mLightShown = true;
    lights->setVisible(true);
    lights->stopAllActions();
    const CGPoint p = lights->position();
    lights->runAction(
        VLMoveTo::actionWithDuration(kLightSlide, {p.x, mScreenSize.height - lights->contentSize().height}));
}

float HudLayer::startLightCountdown() {
    if (!mLightStartLayer)
        return 1.0f;
    showLight();
    return mLightStartLayer->startAnim();
}

void HudLayer::hideLight() {
    LightStartLayer* lights = mLightStartLayer.get();
    if (!lights || !mLightShown)
        return;
    mLightShown = false;
    lights->stopAnim();
    const CGPoint p = lights->position();
    lights->stopAllActions();
    lights->runAction(VLSequence::actions(
        {VLMoveTo::actionWithDuration(kLightSlide, {p.x, mScreenSize.height}), VLHide::action()}));
}

// ---- Race messages

void HudLayer::createLabels() {
    mLapOverLbl = VLLabelBMFont::labelWithString("     ", kLargeOutlineFont);
    if (mLapOverLbl) {
        mLapOverLbl->setScale(HudLayout::kMessageScale);
        mLapOverLbl->setPosition(mLayout.message);
    }
    mLapOverAction =
        VLSpawn::actions({VLScaleTo::actionWithDuration(kMessageTime, kMessageScaleTo),
                          VLSequence::actions({VLFadeOut::actionWithDuration(kMessageTime),
                                               VLCallBlock::actionWithBlock([this] {
                                                   if (mLapOverLbl)
                                                       mLapOverLbl->removeFromParentAndCleanup(false);
                                               })})});
}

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

void HudLayer::updateLapLbl(int lap, int lapOver) {
    HudLayer::updateLapLbl(lap, -1, lapOver != 0);
}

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
    mLapOverLbl->removeFromParentAndCleanup(false);
    addChild(mLapOverLbl.get());
    mLapOverLbl->stopAllActions();
    mLapOverLbl->setOpacity(255);
    mLapOverLbl->setScale(HudLayout::kMessageScale);
    if (mLapOverAction)
        mLapOverLbl->runAction(mLapOverAction.get());
}

void HudLayer::showLastLap(float seconds, bool isBest) {
    if (!(seconds > 0 && seconds < kLastLapLimit) || !mLabelLastLap)
        return;
    VLLabelBMFont* label = mLabelLastLap.get();
    label->setColor(isBest ? kOrange : kWhite);
    label->setString(LocalizedFormat::format("Last Lap: %.2f s", {double(seconds)}));
    label->setOpacity(0);
    label->stopAllActions();
    label->runAction(
        VLSequence::actions({VLFadeIn::actionWithDuration(0.2f), VLDelayTime::actionWithDuration(6.0f),
                             VLFadeOut::actionWithDuration(0.2f),
                             VLCallBlock::actionWithBlock([label] { label->setColor(kWhite); })}));
}

void HudLayer::setBestTimeDisabledLook(bool disabled) {
    changeTimeLblColor(disabled ? kOrange : kWhite);
}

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
    mLabelTimeToGoal->stopAllActions();
    mLabelTimeToGoal->runAction(VLRepeatForever::actionWithAction(static_cast<VLActionInterval*>(
        VLSequence::actions({VLTintTo::actionWithDuration(0.4f, 255, 0, 0),
                             VLTintTo::actionWithDuration(0.4f, 255, 255, 255)}))));
}

void HudLayer::racerEliminated() {
    VLLabelBMFont* label =
        VLLabelBMFont::labelWithString(Localization::localized("Last Racer Eliminated!"), kLargeOutlineFont);
    updateBestTimeLbl();
    if (!label)
        return;
    label->setScale(HudLayout::kMessageScale);
    label->setPosition(mLayout.message);
    label->runAction(VLSpawn::actions({VLScaleTo::actionWithDuration(kMessageTime, kMessageScaleTo),
                                       VLSequence::actions({VLFadeOut::actionWithDuration(kMessageTime),
                                                            VLCallBlock::actionWithBlock([label] {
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

void HudLayer::startVictoryAnim() {
    runAction(VLSequence::actions({VLCallBlock::actionWithBlock([this] { fadeInVictoryAnim(); }),
                                   VLDelayTime::actionWithDuration(1.5f),
                                   VLCallBlock::actionWithBlock([this] { fadeOutVictoryAnim(); }),
                                   VLDelayTime::actionWithDuration(0.5f),
                                   VLCallBlock::actionWithBlock([this] { invisVictoryAnim(); })}));
}

std::vector<VLNode*> HudLayer::topRowUnderVictory() const {
    std::vector<VLNode*> nodes{mMiniMapLayer.get(),  mLabelLap.get(),        mLilTrophyBronze.get(),
                               mLabelBronze.get(),   mLilTrophySilver.get(), mLabelSilver.get(),
                               mLilTrophyGold.get(), mLabelGold.get(),       mLabelLicenseBest.get()};
    std::erase(nodes, nullptr);
    return nodes;
}

void HudLayer::fadeInVictoryAnim() {
    VLSprite* victory = mVictorySprite.get();
    if (!victory)
        return;
    // The banner hangs from the top edge over the top row: what it would cover steps aside while it shows.
    for (VLNode* node : topRowUnderVictory())
        node->setVisible(false);
    if (VLTexture2D* texture = victory->texture())
        texture->setAliasTexParameters();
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
    mVictorySprite->stopAllActions();
    mVictorySprite->setVisible(false);
    for (VLNode* node : topRowUnderVictory())
        node->setVisible(true);
}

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

void HudLayer::showTrophyFor(int place) {
    VLSprite* container = mTrophyWindowContainer.get();
    if (!container)
        return;
    if (mTrophyWindowLbl) {
        mTrophyWindowLbl->setString(placeTextFor(place));
        mTrophyWindowLbl->setVisible(true);
    }
    if (const int trophy = trophyForPlace(place); trophy > 0)
        if (const auto image = License::getTrophyImageFor(trophy))
            if (VLSprite* cup = spriteOfFrame(*image)) {
                const float k = mTablet ? 2.0f : 1.0f;
                cup->setPosition({-mScreenSize.width / 2 - 50 * k, 0});
                container->addChild(cup);
                cup->runAction(VLSequence::actions({VLDelayTime::actionWithDuration(0.3f),
                                                    VLMoveTo::actionWithDuration(0.3f, {20 * k, 0}),
                                                    VLMoveTo::actionWithDuration(0.05f, {-20 * k, 0}),
                                                    VLMoveTo::actionWithDuration(0.1f, {0, 0})}));
            }
    container->setVisible(true);
    container->setOpacity(0);
    container->stopAllActions();
    container->runAction(
        VLSequence::actions({VLFadeIn::actionWithDuration(0.3f), VLDelayTime::actionWithDuration(0.5f),
                             VLFadeOut::actionWithDuration(0.4f)}));
}

void HudLayer::showLicenseTrophyTime() {
    const License* license = mLicense.get();
    if (!license)
        return;
    struct Row {
        const char* image;
        float time;
        RefPtr<VLSprite>* trophy;
        RefPtr<VLLabelBMFont>* label;
    };
    const Row rows[] = {{"small_bronze_trophy.png", license->timeBronze(), &mLilTrophyBronze, &mLabelBronze},
                        {"small_silver_trophy.png", license->timeSilver(), &mLilTrophySilver, &mLabelSilver},
                        {"small_gold_trophy.png", license->timeGold(), &mLilTrophyGold, &mLabelGold}};
    for (std::size_t i = 0; i < 3; ++i) {
        VLSprite* trophy = spriteOfFrame(rows[i].image);
        if (!trophy)
            continue;
        trophy->setAnchorPoint({1, 0});
        trophy->setPosition(mLayout.trophyRow[i]);
        addChild(trophy);
        *rows[i].trophy = trophy;
        VLLabelBMFont* label = VLLabelBMFont::labelWithString(
            LocalizedFormat::format("%.2f s", {double(rows[i].time)}), kOutlineFont);
        if (!label)
            continue;
        label->setAnchorPoint({1, 0});
        label->setPosition({trophy->position().x - trophy->contentSize().width * trophy->scaleX() - 5,
                            trophy->position().y});
        // The time fits the gap left of its trophy, so that the row's three times stay apart.
        {
            const float gap = mLayout.trophyRow[1].x - mLayout.trophyRow[0].x -
                              trophy->contentSize().width * trophy->scaleX() - 8;
            const float width = label->contentSize().width;
            if (width > 0 && gap > 0 && width > gap)
                label->setScale(gap / width);
        }
        addChild(label);
        *rows[i].label = label;
    }
    updateLicenseBest();
}

std::string HudLayer::licenseBestText(float timeBest) {
    return timeBest > 0 ? LocalizedFormat::format("Best %.2f s", {double(timeBest)}) : std::string();
}

void HudLayer::updateLicenseBest() {
    const License* license = mLicense.get();
    if (!license)
        return;
    const std::string text = licenseBestText(license->timeBest());
    if (!mLabelLicenseBest) {
        // Right of the gold trophy, on the trophy row.
        const float k = mTablet ? 2.0f : 1.0f;
        VLLabelBMFont* label = VLLabelBMFont::labelWithString(text.empty() ? " " : text, kOutlineFont);
        if (!label)
            return;
        label->setAnchorPoint({0, 0});
        label->setPosition({mLayout.trophyRow[2].x + 10 * k, mLayout.trophyRow[2].y});
        // As large as the row's times.
        if (mLabelGold)
            label->setScale(mLabelGold->scale());
        addChild(label);
        mLabelLicenseBest = label;
    }
    mLabelLicenseBest->setString(text.empty() ? " " : text);
}

void HudLayer::createLicenseWindow() {
    License* license = mLicense.get();
    if (!license)
        return;
    if (LicenseInfoLayer* window = LicenseInfoLayer::layerLicenseStart(license, mGameRef.get())) {
        window->setPosition({mScreenSize.width / 2, mScreenSize.height / 2});
        addChild(window, kWindowZ);
        mLicenseWindow = window;
    }
}

void HudLayer::closeLicenseStartWindow() {
    LicenseInfoLayer* window = mLicenseWindow.get();
    if (window && window->isStartWindow())
        window->closeLayer();
}

void HudLayer::licenseOver(int passed, float time, bool newBest, int gain) {
    License* license = mLicense.get();
    if (!license)
        return;
    const int trophy = license->getTrophyForTime(time);
    if (newBest)
        updateLicenseBest();
    if (LicenseInfoLayer* window = LicenseInfoLayer::layerLicenseOver(license, passed == 1, trophy, time,
                                                                      newBest, gain, mGameRef.get())) {
        window->setPosition({mScreenSize.width / 2, mScreenSize.height / 2});
        addChild(window, kWindowZ);
        mLicenseWindow = window;
    }
}

// ---- Conversations

void HudLayer::setConversationLauncher(RefPtr<ConversationLauncher> launcher) {
    launcherSlot() = std::move(launcher);
}

ConversationLauncher* HudLayer::conversationLauncher() {
    return launcherSlot().get();
}

int HudLayer::convoForLicense(int licenseId) {
    switch (licenseId) {
    case 0:
        return 4;
    case 2:
        return 5;
    case 3:
        return 6;
    case 11:
        return 40;
    case 17:
        return 41;
    case 18:
        return 42;
    default:
        return -1;
    }
}

int HudLayer::convoForChampion(int category, bool won) {
    switch (category) {
    case 1:
        return won ? 33 : 39;
    case 2:
        return won ? 38 : 34;
    case 3:
        return won ? 51 : 52;
    default:
        return won ? 29 : 28;
    }
}

void HudLayer::launchConvo(int id, bool onceOnly) {
    ConversationLauncher* launcher = conversationLauncher();
    if (!launcher)
        return;
    if (onceOnly && launcher->hasDoneConvo(id))
        return;
    if (!launcher->startConvo(id, this))
        Log::warning("hud: conversation %d cannot be made", id);
    // Marked even when it could not be made, so that a broken conversation is not tried at every start.
    if (onceOnly)
        launcher->setConvoDone(id);
}

void HudLayer::launchAfterExploConvo() {
    launchConvo(2, false);
}
void HudLayer::launchAfterBreakConvo() {
    launchConvo(convoForLicense(0), true);
}
void HudLayer::launchAfterStickyConvo() {
    launchConvo(convoForLicense(2), true);
}
void HudLayer::launchAfterObstacleConvo() {
    launchConvo(convoForLicense(3), true);
}
void HudLayer::launchAfterObstacleConvo2() {
    launchConvo(convoForLicense(11), true);
}
void HudLayer::launchAfterObstacleConvoA() {
    launchConvo(convoForLicense(17), true);
}
void HudLayer::launchAfterClassSLicense() {
    launchConvo(convoForLicense(18), true);
}

namespace {

int currentEventCategory() {
    const GameSettings settings = ProfileSettings::sharedInstance()->currentGameSettings();
    const Event* event = settings.event.get();
    const EventBundle* bundle = event ? event->eventBundle() : nullptr;
    return bundle ? bundle->licenseCategory() : 0;
}

} // namespace

void HudLayer::launchAfterWinChampionConvo() {
    launchConvo(convoForChampion(currentEventCategory(), true), false);
}

void HudLayer::launchAfterLoseChampionConvo() {
    launchConvo(convoForChampion(currentEventCategory(), false), false);
}

void HudLayer::scheduleLicenseConvo(int licenseId) {
    if (convoForLicense(licenseId) < 0)
        return;
    runAction(VLSequence::actions(
        {VLDelayTime::actionWithDuration(kConvoDelay), VLCallBlock::actionWithBlock([this, licenseId] {
             launchConvo(convoForLicense(licenseId), true);
         })}));
}

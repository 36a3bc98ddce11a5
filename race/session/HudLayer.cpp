/*
 * Builds the race's heads-up layer in two stages and runs its buttons and start lights. The first
 * stage, init, needs no race: it fills the texture, frame and animation caches, checks the number
 * formats and parks the start lights off screen. The second, createWithGameSettings, takes the
 * race's mode, picks the layout for it, makes the pause menu, sprites and labels, then starts the
 * tick. The race and its scenes must be set between the two, because the second stage reads both.
 * Art that cannot be loaded leaves a null field, which the button and light methods test before
 * use.
 */
#include "race/session/HudLayer.h"

#include "app/settings/GlobalSettings.h"
#include "career/LocalizedFormat.h"
#include "career/ProfileSettings.h"
#include "engine/actions/VLActionInstant.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "race/actors/Hero.h"
#include "race/session/GameLayer.h"
#include "race/session/HudArt.h"
#include "race/session/LightStartLayer.h"
#include "race/session/MiniMapLayer.h"
#include "race/session/PauseMenu.h"

#include <cstdio>
#include <mutex>
#include <set>

using hud_art::logMissingFrame;
using hud_art::spriteOfFrame;
using platform::Localization;
using platform::Log;

// The HUD's life and its making: its art, its labels, buttons and gauges for the race's mode, and its pause
// menu, its buttons and its start lights. The tick, the race messages, the licence's rows and windows and the
// conversations are defined in HudLayerTick, HudLayerMessages, HudLayerLicense and HudLayerConversations.

namespace {

constexpr float kBestLabelWidth = 99990;
// Asked for up front only: two buttons, three icons, nine speed frames and seven ammunition frames
// already make 21 sprites, so the batch has to grow past it.
constexpr int kHudBatchCapacity = 5;

// The localised form of a text with one number in it, when it has exactly the English text's conversion;
// the English text otherwise. Checked once, so that the tick can print it without parsing it.
std::string checkedFormat(const char* key, LocalizedFormat::Argument sample) {
    const std::string translation = Localization::localized(key);
    // A text that comes back as its own key has nothing to check, so it is returned without a
    // warning.
    if (translation == key)
        return key;
    const LocalizedFormat::Argument arguments[] = {sample};
    // The sample decides which conversion fits: callers pass 1.0 for a text with %.1f and 1 for
    // one with %d. The key is tried with the same sample, so a sample that does not suit the
    // English text also ends in the English text.
    if (LocalizedFormat::substitute(translation, arguments) && LocalizedFormat::substitute(key, arguments))
        return translation;
    Log::warning("hud: the translation of \"%s\" has other conversions; the English text is shown", key);
    return key;
}

} // namespace

void hud_art::logMissingFrame(const std::string& name) {
    // Both statics are shared by all HUDs and last as long as the process, so a later race does
    // not log the same name again. The lock covers the insertion as well as the logging.
    static std::mutex lock;
    static std::set<std::string, std::less<>> named;
    std::lock_guard guard(lock);
    // insert reports true only for a name not yet in the set.
    if (named.insert(name).second)
        Log::error("hud: the frame '%s' is missing; nothing is drawn in its place", name.c_str());
}

VLSprite* hud_art::spriteOfFrame(const std::string& name) {
    if (!VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name)) {
        logMissingFrame(name);
        return nullptr;
    }
    return VLSprite::spriteWithSpriteFrameName(name);
}

HudLayer* HudLayer::node() {
    auto* hud = newAutoreleased<HudLayer>();
    return hud->init() ? hud : nullptr;
}

HudLayer::HudLayer() = default;
HudLayer::~HudLayer() = default;

void HudLayer::preloadTextures() {
    VLTextureCache* textures = VLTextureCache::sharedTextureCache();
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    // The frames are cut from this texture, so they are registered only once the image has loaded.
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
    // Caches one animation from frames numbered 1 to count. A name already in the cache is left
    // alone, so building another HUD repeats no work.
    const auto add = [&](const char* name, const char* pattern, int count, float delay) {
        if (cache->animationByName(name))
            return;
        std::vector<VLSpriteFrame*> list;
        for (int i = 1; i <= count; ++i) {
            char frameName[32];
            std::snprintf(frameName, sizeof frameName, pattern, i);
            // A missing frame is skipped and the rest close up: a victory animation with four of
            // its five frames lasts 4 x 0.12 = 0.48 s instead of 0.6 s.
            if (VLSpriteFrame* frame = frames->spriteFrameByName(frameName))
                list.push_back(frame);
            else
                logMissingFrame(frameName);
        }
        // With no frames at all nothing is cached, so the next HUD tries again.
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
    // The order matters: loadAnimations looks its frames up in the cache that preloadTextures
    // fills.
    preloadTextures();
    loadAnimations();
    mScreenSize = VLDirector::sharedDirector()->winSize();
    mTablet = GlobalSettings::sharedInstance()->isOnIpad();
    // A provisional layout, since the mode is not known yet. It places the lights;
    // createWithGameSettings replaces it later without moving them.
    mLayout = HudLayout::forMode(GameSettings::kNoRace, mScreenSize, mTablet);
    mTimeFormat1 = checkedFormat("%.1f s", 1.0);
    mTimeFormat2 = checkedFormat("%.2f s", 1.0);
    mKillsFormat = checkedFormat("%d kills", 1);

    // The lights wait, hidden, just above the top edge.
    if (LightStartLayer* lights = LightStartLayer::node()) {
        mLightStartLayer = lights;
        // Makes the anchor count, so that the position below means the middle of the layer's
        // bottom edge. showLight and hideLight compute their heights from that edge.
        lights->setIgnoreAnchorPointForPosition(false);
        lights->setAnchorPoint({0.5f, 0});
        lights->setPosition(mLayout.lights);
        lights->setVisible(false);
        addChild(lights, kWindowZ);
    }
    createLabels();
    return true;
}

// Held weakly, so the HUD does not keep the race alive; gameRef and hero return null once it is
// gone. Call this before createWithGameSettings, because createHud hands the race to the mini-map.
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
    // The sprite goes into the batch when there is one and straight onto the layer otherwise, so
    // createHud makes the batch before it asks for sprites. Batched sprites draw from the batch's
    // one texture, so the frame has to come from the HUD sheet.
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

    // Sets mPauseButton, which the menu below is built around. When the button could not be made,
    // the HUD has no menu either.
    createPauseMenuWith(mCurrentMode);
    createHud(mCurrentMode);
    createVictory();
    if (mPauseButton) {
        mMenu = VLMenu::menuWithItems({mPauseButton.get()});
        if (mMenu) {
            // At the origin, the button's layout position is also its position on the HUD.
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
        // The pairs hold pointers, so storing through field sets the member itself, and a label
        // that could not be made leaves its member null.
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
        // A copy, so that the shift stays out of mLayout. y grows upwards: with the layout's y at
        // 300 and a best-time label 20 high, the last lap goes to 280.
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
    // Scheduled last, once the nodes the tick works on exist; the forced update then spares the
    // HUD a wait for the first interval.
    schedule(&HudLayer::update, tickIntervalFor(mCurrentMode));
    forceUpdate();
}

void HudLayer::createPauseMenuWith(int mode) {
    ProfileSettings* profile = ProfileSettings::sharedInstance();
    switch (mode) {
    case GameSettings::kLicenseTest:
        // The one licence case that leaves the profile's menu settings as they are; the other
        // licence tests, career events and training overwrite them.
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
    // The scenes are passed on here, so a setRaceScenes call made later does not reach this menu.
    mPauseLayer = PauseMenu::menuWithBackScene(mRaceScenes, mPauseBackLabel);
    if (mPauseLayer) {
        addChild(mPauseLayer.get(), kPauseMenuZ);
        mPauseLayer->setCanPause(true);
        mPauseLayer->setHudLayerRef(this);
    } else {
        Log::error("hud: the pause menu cannot be built");
    }
    // Two sprites of one frame, because the normal and pressed looks are separate nodes; the
    // pressed one is tinted to about half brightness (128 of 255).
    VLSprite* normal = spriteOfFrame("pauseButton.png");
    VLSprite* selected = spriteOfFrame("pauseButton.png");
    if (!normal || !selected)
        return;
    selected->setColor({128, 128, 128});
    // The item keeps the block and the HUD keeps the item, so a strong reference here would form a
    // cycle and neither would be freed.
    WeakRef<HudLayer> self = this;
    VLMenuItemSprite* item = VLMenuItemSprite::itemWithNormalSprite(normal, selected, [self](VLMenuItem*) {
        if (HudLayer* hud = self.get())
            hud->pauseRace();
    });
    if (!item)
        return;
    item->setPosition(mLayout.pauseButton);
    mPauseButton = item;
}

void HudLayer::pauseRace() {
    GameLayer* game = gameRef();
    if (mPauseLayer && game)
        mPauseLayer->onPauseButton(game, game->isGameStarted());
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
    // The nine frames lie on top of each other with only the first visible, and a gauge value is
    // shown by choosing one. Index i holds file i + 1: half the top speed gives floor(8 x 0.5) =
    // 4, which is speedFrame5.png.
    for (int i = 0; i < kSpeedFrames; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "speedFrame%d.png", i + 1);
        mSpeedGauge[std::size_t(i)] = hudSprite(name, mLayout.speedGauge, i == 0);
    }
    // Stacked in the same way, but the index is rounded up: a fill of 0.1 gives ceil(0.6) = 1, so
    // ammoFrame1.png stands for empty alone.
    for (int i = 0; i < kAmmoFrames; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "ammoFrame%d.png", i + 1);
        mAmmoGauge[std::size_t(i)] = hudSprite(name, mLayout.ammoGauge, i == 0);
    }
    // Several weapons bring a second gauge, but linked ones get no second button, so mGunButton2
    // can be null while the second gauge exists.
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

// ---- The buttons

void HudLayer::enableButtons(bool enabled) {
    // The menu holds only the pause button; the throttle and gun sprites are not affected.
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
    // Disabled before the fade, so the button takes no press while it is still partly visible.
    pause->setIsEnabled(false);
    pause->runAction(VLSequence::actions({VLFadeOut::actionWithDuration(kButtonFade), VLHide::action()}));
}

void HudLayer::getRidOfButtons() {
    // The fades run on the buttons themselves, so the delay of the same 0.4 s is what keeps
    // invisButtons from cutting them short.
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
    // Does nothing while the lights are already shown, so startLightCountdown can call it whether
    // or not they were brought down earlier.
    LightStartLayer* lights = mLightStartLayer.get();
    if (!lights || mLightShown)
        return;
    mLightShown = true;
    lights->setVisible(true);
    // Ends a hideLight slide that is still running; its last step would otherwise hide the lights
    // again.
    lights->stopAllActions();
    const CGPoint p = lights->position();
    // Stops with the layer's top edge at the top of the screen: on a screen 320 high, lights 100
    // high come to rest at y = 220.
    lights->runAction(
        VLMoveTo::actionWithDuration(kLightSlide, {p.x, mScreenSize.height - lights->contentSize().height}));
}

float HudLayer::startLightCountdown() {
    // Without the lights the caller still gets a positive number, a flat 1, in place of the value
    // from startAnim.
    if (!mLightStartLayer)
        return 1.0f;
    showLight();
    return mLightStartLayer->startAnim();
}

void HudLayer::hideLight() {
    LightStartLayer* lights = mLightStartLayer.get();
    // Only lights that were shown are put away, so a repeated call does not restart the slide.
    if (!lights || !mLightShown)
        return;
    mLightShown = false;
    lights->stopAnim();
    const CGPoint p = lights->position();
    lights->stopAllActions();
    // At y = screen height the bottom edge meets the top of the screen, so the layer is out of
    // view before it is hidden, and the next showLight slides down from there.
    lights->runAction(VLSequence::actions(
        {VLMoveTo::actionWithDuration(kLightSlide, {p.x, mScreenSize.height}), VLHide::action()}));
}

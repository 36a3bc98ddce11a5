#pragma once

#include "career/GameSettings.h"
#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "engine/core/time/VLAction.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayer.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItem.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/RefPtr.h"
#include "race/actors/RaceHud.h"
#include "race/session/HudLayout.h"
#include "race/session/LightStartLayer.h"
#include "race/session/MiniMapLayer.h"
#include "race/session/RaceScenes.h"

#include <array>
#include <string>
#include <vector>

class ConversationLauncher;
class GameLayer;
class Hero;
class License;
class PauseMenu;
class LicenseInfoLayer;

// The race's heads-up layer, over the race layer: the on-screen throttle, gun and pause buttons, the speed
// and ammunition gauges, the boost icons, the time, lap, speed and best-time labels, the start lights, the
// mini-map, the lap and elimination messages, the victory animation and the finishing place, and the
// conversations the race starts. It owns no race logic: every value it shows is read from the race and the
// player's boat on its own tick, and nothing it does changes the race.
//
// Positions come from the screen's size (points), so that any window size gets the layout; a tablet doubles
// every distance and label scale.
class HudLayer : public VLLayer, public RaceHud {
public:
    // The z order the weather takes on the HUD.
    static constexpr int kWeatherZ = -100;
    // The begin-race window, the lights and the mini-map stand at this z on the HUD.
    static constexpr int kWindowZ = 2;
    static constexpr int kPauseMenuZ = 10;
    static constexpr float kTickInterval = 0.1f;
    static constexpr float kLicenseTickInterval = 1.0f / 60;
    static constexpr int kSpeedFrames = 9;
    static constexpr int kAmmoFrames = 7;
    // The label counter runs 0..kLabelCycle.
    static constexpr int kLabelCycle = 6;
    static constexpr float kBlinkFromTime = 2.0f;
    static constexpr int kBlinks = 10;
    static constexpr float kLightSlide = 0.2f;
    static constexpr float kButtonFade = 0.4f;
    static constexpr float kVictoryScale = 4.0f;
    static constexpr float kVictoryFrameDelay = 0.12f;
    static constexpr float kCoinFrameDelay = 0.08f;
    static constexpr float kMessageScaleTo = 1.2f;
    static constexpr float kMessageTime = 2.0f;
    static constexpr float kLastLapLimit = 999.0f;
    static constexpr float kConvoDelay = 0.25f;
    static constexpr float kAfterExploConvoDelay = 3.0f;
    static constexpr vlColor3B kOrange{255, 127, 0};
    static constexpr vlColor3B kWhite{255, 255, 255};
    static constexpr const char* kHudSheet = "hud.plist";
    static constexpr const char* kHudSheetImage = "hud.png";
    static constexpr const char* kWindowSheet = "window.plist";
    static constexpr const char* kWindowSheetImage = "window.png";
    static constexpr const char* kLargeOutlineFont = "zozazFontLargeOutline2.fnt";
    static constexpr const char* kNoticeFont = "zozazFont2.fnt";
    static constexpr const char* kOutlineFont = "zozazFontOutline2.fnt";

    // What a boost icon does on a tick: its next state, and what it shows.
    enum class IconAction { None, Show, Blink, Hide };
    struct IconStep {
        int next = 0;
        IconAction action = IconAction::None;
        float blinkTime = 0;
    };

    [[nodiscard]] static HudLayer* node();
    HudLayer();
    ~HudLayer() override;
    [[nodiscard]] bool init() override;

    // "hud" and "window" with their frames into the caches, with the pixel art's nearest filtering.
    static void preloadTextures();
    // "victory_anim" and "chest_coin_anim" into the animation cache, once.
    static void loadAnimations();

    // The race this HUD shows; not owned.
    void setGameRef(GameLayer* game);
    GameLayer* gameRef() const;

    // Where the pause menu and the end-race screen lead; set before the HUD is built (the standard ones
    // otherwise).
    void setRaceScenes(RaceScenes scenes) { mRaceScenes = std::move(scenes); }
    const RaceScenes& raceScenes() const { return mRaceScenes; }

    // Builds the HUD of the race settings' mode once; a second call changes nothing.
    virtual void createWithGameSettings(const GameSettings& settings);
    // The menu the title menu reopens after the race, and the pause button.
    void createPauseMenuWith(int mode);
    // What the pause button does: the pause menu over the race, at any moment of it, the start lights
    // included (resumed at once before the start, through the countdown after it).
    void pauseRace();
    void createHud(int mode);

    // ---- The tick

    void update(float dt) override;
    void updateSpeedGauge();
    void updateAmmoGauge();
    void updateSpeedLabel();
    void updateLabels(bool force);
    void manageMiniIcons();
    void forceUpdate() override;
    void enableButtons(bool enabled);
    void invisButtons();
    void fadeOutButtons();
    void getRidOfButtons() override;
    // At the end of a race whose end screen leads on (retry, exit), the pause button fades out and goes.
    void getRidOfPauseButton();
    void onExitTransitionDidStart() override;

    // ---- The start lights

    void showLight() override;
    float startLightCountdown() override;
    void hideLight() override;

    // ---- Race messages

    void createLabels();
    void updateLapLbl(int lap, int maxLaps, bool lapOverFlag) override;
    void updateLapLbl(int lap, int lapOver) override;
    void lapOver();
    void showLastLap(float seconds, bool isBest) override;
    void setBestTimeDisabledLook(bool disabled) override;
    void updateBestTimeLbl();
    void updateBestTime();
    void updateBestKill();
    void changeTimeLblColor(vlColor3B color);
    void flashTime();
    void racerEliminated() override;
    void createVictory();
    void startVictoryAnim() override;
    void fadeInVictoryAnim();
    void fadeOutVictoryAnim();
    void invisVictoryAnim();
    // What of the top row the victory banner covers: the mini-map, the lap label and the licence's trophy
    // row, hidden while it shows.
    std::vector<VLNode*> topRowUnderVictory() const;
    // The boost icons of the top row, which go clear while the victory banner shows.
    std::vector<VLSprite*> miniIcons() const;
    void showTrophyFor(int place) override;
    // A window over the race at `box` on the screen (the end screen's results): the labels whose letters it
    // would cross, the best and last-lap times at the top right of a narrow screen, step aside for good.
    void stepAsideFrom(const CGRect& box);
    void showLicenseTrophyTime();
    // The licence's start window, over the race at the screen's centre.
    void createLicenseWindow();
    // The start window goes when the race starts, however it was started.
    void closeLicenseStartWindow();
    // The result of a licence test: the medal of the time, the best time when it is new, and the result
    // window. `passed` is 1 for a passed test; `gain` the rise of the bundle's trophy.
    virtual void licenseOver(int passed, float time, bool newBest, int gain);
    // The licence's best time on the trophy row.
    void updateLicenseBest();
    static std::string licenseBestText(float timeBest);
    VLLabelBMFont* labelLicenseBest() const { return mLabelLicenseBest.get(); }
    // The trophy row's trophy and time of a medal: 0 bronze, 1 silver, 2 gold; null outside a licence test.
    VLSprite* licenseTrophy(int medal) const;
    VLLabelBMFont* licenseTime(int medal) const;
    LicenseInfoLayer* licenseWindow() const { return mLicenseWindow.get(); }

    // ---- Conversations

    // The story's conversations, which the HUD starts; set at start-up. Without one nothing is started (an
    // error in the log) and once-only conversations are not marked. A HUD off the stage, or leaving it,
    // starts none and marks none: a once-only conversation counts as played once it is on the screen.
    static void setConversationLauncher(RefPtr<ConversationLauncher> launcher);
    static ConversationLauncher* conversationLauncher();
    void launchAfterExploConvo();
    void launchAfterBreakConvo();
    void launchAfterStickyConvo();
    void launchAfterObstacleConvo();
    void launchAfterObstacleConvo2();
    void launchAfterObstacleConvoA();
    void launchAfterClassSLicense();
    void launchAfterWinChampionConvo();
    void launchAfterLoseChampionConvo();
    // Schedules the licence's once-only conversation after set-up, when its licence has one.
    void scheduleLicenseConvo(int licenseId);

    // ---- The rules, apart from the nodes

    // The gauge frames: floor(8 speed / top) within 0..8, 0 for a top speed that is not positive; ceil(6
    // fill) within 0..6, 0 for a fill that is not a number.
    static int speedGaugeIndex(float speed, float topSpeed);
    static int ammoGaugeIndex(float fill);
    // A boost icon's step from its state (0 idle, 1 shown, 2 ending) on the boost's remaining time.
    static IconStep stepMiniIcon(int state, float timer);
    static float tickIntervalFor(int mode);
    // Whether the time label is written on this tick of the counter.
    static bool refreshesTimeLabel(int mode, int counter, bool force);
    static std::string lapMessageFor(bool bestAllTime, bool bestForRace, int lap);
    static std::string lapLabelFor(int lap, int maxLaps);
    static std::string placeTextFor(int place);
    // The trophy a finishing place earns: 3 gold, 2 silver, 1 bronze, 0 none.
    static int trophyForPlace(int place);
    // The conversation of a licence's once-only launcher; -1 when the licence has none.
    static int convoForLicense(int licenseId);
    // The conversation after a championship of the licence category, won or lost.
    static int convoForChampion(int category, bool won);
    // The speed the label shows for a horizontal velocity.
    static float speedLabelValue(float velocityX, bool tablet);

    // ---- What it shows

    int currentMode() const { return mCurrentMode; }
    bool isCreated() const { return mIsCreated; }
    const HudLayout& layout() const { return mLayout; }
    int labelCounter() const { return mCurrentLabelUpdatedCount; }
    int miniIconStatus(int index) const { return mMiniIconStatus[std::size_t(index)]; }
    // The frame index shown; -1 when none.
    int shownSpeedFrame() const;
    int shownAmmoFrame() const;
    const std::string& pauseBackLabel() const { return mPauseBackLabel; }
    LightStartLayer* lightLayer() const { return mLightStartLayer.get(); }
    MiniMapLayer* miniMapLayer() const { return mMiniMapLayer.get(); }
    VLLabelBMFont* labelLap() const { return mLabelLap.get(); }
    VLLabelBMFont* labelSpeed() const { return mLabelSpeed.get(); }
    VLLabelBMFont* labelTimeToGoal() const { return mLabelTimeToGoal.get(); }
    VLLabelBMFont* labelPowerUpNotice() const { return mLabelPowerUpNotice.get(); }
    VLLabelBMFont* labelBestTime() const { return mLabelBestTime.get(); }
    VLLabelBMFont* labelBestAllTime() const { return mLabelBestAllTime.get(); }
    VLLabelBMFont* labelLastLap() const { return mLabelLastLap.get(); }
    VLLabelBMFont* lapOverLabel() const { return mLapOverLbl.get(); }
    VLLabelBMFont* trophyWindowLabel() const { return mTrophyWindowLbl.get(); }
    VLSprite* trophyWindowContainer() const { return mTrophyWindowContainer.get(); }
    VLSprite* victorySprite() const { return mVictorySprite.get(); }
    VLSprite* gazButton() const { return mGazButton.get(); }
    VLSprite* gunButton() const { return mGunButton.get(); }
    VLSprite* gunButton2() const { return mGunButton2.get(); }
    VLSprite* speedMiniIcon() const { return mSpeedMiniIcon.get(); }
    VLSprite* damageMiniIcon() const { return mDamageMiniIcon.get(); }
    VLSprite* magnetMiniIcon() const { return mMagnetMiniIcon.get(); }
    VLMenuItem* pauseButton() const { return mPauseButton.get(); }
    PauseMenu* pauseLayer() const { return mPauseLayer.get(); }
    VLMenu* menu() const { return mMenu.get(); }
    bool hasSecondaryGauge() const { return mAmmoGaugeB[0] != nullptr; }

private:
    Hero* hero() const;
    // A sprite of a HUD frame in the batch; null (its name logged once) when the frame is missing.
    VLSprite* hudSprite(const char* frame, CGPoint position, bool visible);
    VLLabelBMFont* makeLabel(const std::string& text, const char* font, const HudLayout::Label& placed);
    // The ammunition the boat's guns hold (the second: or its active system's energy), 0 to 1; 0 without.
    float ammoFill(bool secondary) const;
    bool heroHasMultipleWeapons() const;
    bool heroHasLinkedWeapons() const;
    void stepIcon(int index, VLSprite* icon, float timer, const char* notice);
    void launchConvo(int id, bool onceOnly);
    // A conversation started over the race: the licence's start window, whose title its speaker's name
    // would cross, waits under it and comes back when it is over.
    void waitForConversation(VLNode* conversation);
    void showTimeLabel(float seconds, int decimals);

    WeakRef<GameLayer> mGameRef;
    CGSize mScreenSize{0, 0};
    bool mTablet = false;
    HudLayout mLayout;
    std::array<RefPtr<VLSprite>, kSpeedFrames> mSpeedGauge{};
    std::array<RefPtr<VLSprite>, kAmmoFrames> mAmmoGauge{};
    std::array<RefPtr<VLSprite>, kAmmoFrames> mAmmoGaugeB{};
    RefPtr<VLSprite> mSpeedMiniIcon;
    RefPtr<VLSprite> mMagnetMiniIcon;
    RefPtr<VLSprite> mDamageMiniIcon;
    std::array<int, 3> mMiniIconStatus{};
    RefPtr<VLSprite> mGazButton;
    RefPtr<VLSprite> mGunButton;
    RefPtr<VLSprite> mGunButton2;
    RefPtr<VLMenuItem> mPauseButton;
    RefPtr<PauseMenu> mPauseLayer;
    RaceScenes mRaceScenes = RaceScenes::standard();
    RefPtr<VLMenu> mMenu;
    RefPtr<VLSpriteBatchNode> mHudBatch;
    RefPtr<VLLabelBMFont> mLabelLap;
    RefPtr<VLLabelBMFont> mLabelSpeed;
    RefPtr<VLLabelBMFont> mLabelTimeToGoal;
    RefPtr<VLLabelBMFont> mLabelPowerUpNotice;
    RefPtr<VLLabelBMFont> mLabelBestTime;
    RefPtr<VLLabelBMFont> mLabelBestAllTime;
    RefPtr<VLLabelBMFont> mLabelLastLap;
    int mCurrentLabelUpdatedCount = 0;
    int mCurrentMode = GameSettings::kNoRace;
    WeakRef<License> mLicense;
    RefPtr<VLSprite> mLilTrophyBronze;
    RefPtr<VLLabelBMFont> mLabelBronze;
    RefPtr<VLSprite> mLilTrophySilver;
    RefPtr<VLLabelBMFont> mLabelSilver;
    RefPtr<VLSprite> mLilTrophyGold;
    RefPtr<VLLabelBMFont> mLabelGold;
    RefPtr<VLLabelBMFont> mLabelLicenseBest;
    WeakRef<LicenseInfoLayer> mLicenseWindow;
    // The conversation this HUD started, while it plays.
    WeakRef<VLNode> mConversation;
    std::string mPauseBackLabel;
    RefPtr<LightStartLayer> mLightStartLayer;
    RefPtr<MiniMapLayer> mMiniMapLayer;
    RefPtr<VLLabelBMFont> mLapOverLbl;
    RefPtr<VLAction> mLapOverAction;
    RefPtr<VLAction> mVictoryAnim;
    RefPtr<VLSprite> mVictorySprite;
    RefPtr<VLSprite> mTrophyWindowContainer;
    RefPtr<VLLabelBMFont> mTrophyWindowLbl;
    bool mIsInSceneTransition = false;
    bool mIsCreated = false;
    bool mLightShown = false;
    // The time label's texts, checked once: the localised form when it has the English conversions.
    std::string mTimeFormat1;
    std::string mTimeFormat2;
    std::string mKillsFormat;
};

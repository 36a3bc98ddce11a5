#pragma once

#include "engine/nodes/VLLayerColor.h"
#include "platform/core/RefPtr.h"
#include "race/session/RaceScenes.h"
#include "ui/widgets/ControlProtocol.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

class ControlProfile;
class GameLayer;
class HudLayer;
class Navig2DMenuContainer;
class VLLabelBMFont;
class VLMenu;
class VLMenuItemSprite;
class VLNode;
class WKLWindow;

// The overlay that stops a running race: resume (through a "2", "1" countdown once the race is under way),
// restart the same race, or leave to the back scene after a mid-game save. The HUD builds one per race; a
// class operation reaches the live one, so that the shell (when the window loses focus) and the controller's
// pause button can pause and resume the race without a reference to the HUD.
//
// While it is shown the director is paused; frames are still drawn. The countdown is two timed steps of
// 0.5 s on the director's frame clock, with the director still paused, so every frame of it is drawn and
// events keep coming; a second resume while it runs does nothing.
//
// From outside the HUD (PauseIfYouCanPlz: the window losing focus, the controller) a race is paused only
// once it has started and while it is not over. The HUD's pause button (a click, Escape, and a controller's
// pause after a finish with no end screen) also pauses a race before its start, resuming at once, and a race
// that is over but has no end screen (solo, a licence test, the intro), which is left through this menu. Once
// a race with an end screen is over the menu refuses to open, its button gone, so nothing here saves or
// restarts while that end is paying out; the mid-game save goes through the save queue after any save
// before it.
class PauseMenu : public VLLayerColor, public ControlProtocol {
public:
    static constexpr std::uint8_t kOpacity = 100;
    static constexpr float kCountdownStep = 0.5f;
    static constexpr float kLeaveFade = 0.4f;
    static constexpr int kMenuTouchPriority = -1000;
    static constexpr int kOpenSound = 36;
    static constexpr int kCountdownSound = 29;
    static constexpr int kRestartSound = 34;
    static constexpr float kButtonScale = 0.75f;
    static constexpr float kButtonPadding = 15;
    // The countdown's digits, at this scale on a phone (doubled on a tablet).
    static constexpr const char* kFont = "zozazFontLarge2.fnt";
    static constexpr float kCountdownScale = 1.5f;

    // Autoreleased; null when the layer cannot be built.
    [[nodiscard]] static PauseMenu* menuWithBackScene(RaceScenes scenes, const std::string& backLabel);
    PauseMenu();
    ~PauseMenu() override;
    // The leave button goes to `scenes.back`, restart to `scenes.race`; `backLabel` is the leave button's.
    [[nodiscard]] bool initWithBackSceneClass(RaceScenes scenes, const std::string& backLabel);

    // Pauses the race of the live menu when it can (YES); with `resume`, a shown menu resumes through the
    // countdown instead (NO). NO without a live menu, before the race starts or once it is over.
    static bool PauseIfYouCanPlz(bool resume);
    // The menu between the end of its enter transition and its exit; null otherwise.
    static PauseMenu* liveInstance();

    // Shows the menu over the race (which gets the controller back on resume) and pauses everything;
    // `countdown`: resume through the countdown.
    void onPauseButton(GameLayer* layerUnder, bool countdown);
    void onPlayButton();
    void resume();
    void onRestartButton();
    void onStopButton();
    void createNavig(std::span<VLNode* const> items);
    void setupControllerForLayer() override;
    void handleControl(bool pressed, int code);

    void setCanPause(bool canPause) { mCanPause = canPause; }
    bool canPause() const { return mCanPause; }
    void setHudLayerRef(HudLayer* hud);
    HudLayer* hudLayerRef() const;

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    bool isResuming() const { return mIsResuming; }
    bool hasRestartCountDown() const { return mHasRestartCountDown; }
    // The countdown's digit while it shows; empty otherwise.
    std::string countdownText() const;
    VLLabelBMFont* countDownLabel() const { return mCountDownTxt.get(); }
    WKLWindow* window() const { return mPauseMenu.get(); }
    VLMenu* menu() const { return mMenu.get(); }
    VLMenuItemSprite* resumeButton() const { return mResume.get(); }
    VLMenuItemSprite* restartButton() const { return mRestart.get(); }
    VLMenuItemSprite* leaveButton() const { return mMainMenu.get(); }
    ControlProfile* controlProfile() const { return mControlProfile.get(); }
    Navig2DMenuContainer* navig() const { return mNavigButton.get(); }

private:
    // Whether the race under the HUD can be paused from outside it (the window losing focus, the
    // controller): it has started and is not over. A finished race is left through what stands over it (its
    // end screen, the licence's result window) or through the HUD's own pause button.
    bool raceCanPause() const;
    void showCountdownStep(int step);
    void stepCountdown(float dt);
    void hideMenu();

    bool mIsResuming = false;
    RefPtr<VLLabelBMFont> mCountDownTxt;
    RefPtr<WKLWindow> mPauseMenu;
    RefPtr<VLMenuItemSprite> mMainMenu;
    RefPtr<VLMenuItemSprite> mRestart;
    RefPtr<VLMenuItemSprite> mResume;
    RefPtr<VLMenu> mMenu;
    WeakRef<HudLayer> mHudLayerRef;
    RaceScenes mScenes;
    bool mHasRestartCountDown = false;
    // The screen under the menu, named again as the race resumes.
    std::string mCoveredScreen;
    RefPtr<ControlProfile> mControlProfile;
    RefPtr<Navig2DMenuContainer> mNavigButton;
    WeakRef<GameLayer> mLayerUnder;
    bool mCanPause = false;
    // The countdown: its step (1 "2", 2 "1") and the time in it, on the frame observer's clock.
    int mCountdownStep = 0;
    float mCountdownTime = 0;
    std::uint64_t mFrameObserver = 0;
    bool mIsLeaving = false;
};

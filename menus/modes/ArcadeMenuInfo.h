#pragma once

#include "menus/modes/ArcadeChoices.h"
#include "menus/modes/ModeMenuScreen.h"

#include <array>
#include <vector>

class MainMenuLayer;
class Roza;
class VLLabelBMFont;
class VLMenu;
class VLSprite;

// The arcade set-up: a boat, a track, the laps, the opponents and a gun, each stepped by the arrows beside
// its window, with Back and Start. Boats and tracks of classes whose licence is not completed are listed
// with a lock (the boat drawn black) and cannot be raced. Start stores the choices and races at once: game
// mode 3 with opponents, 4 alone, guns only with opponents and a gun chosen. Made with the title menu, hidden
// until its Arcade entry shows it.
class ArcadeMenuInfo : public ModeMenuScreen {
public:
    // The choice windows, in the pad's order; Back and Start follow them.
    enum Choice { kRoza, kTrack, kGun, kLaps, kOpponents, kChoices };

    static constexpr float kGunScale = 0.48f;
    static constexpr float kLongGunScale = 0.45f;
    static constexpr std::size_t kLongGunName = 16;
    // The boat's attributes: top speed, acceleration, braking and downforce.
    static constexpr std::size_t kAttributeLines = 4;

    ArcadeMenuInfo();
    ~ArcadeMenuInfo() override;

    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static ArcadeMenuInfo* layerWithParent(MainMenuLayer* parent) {
        return made<ArcadeMenuInfo>(parent);
    }
    [[nodiscard]] bool initWithParent(MainMenuLayer* parent);

    // Builds the lists from the completed licence categories and reads the stored choices.
    void load();
    // Stores the choices (only Start does).
    bool save() const;

    void previousRoza();
    void nextRoza();
    void previousTrack();
    void nextTrack();
    void previousLap();
    void nextLap();
    void previousOpponents();
    void nextOpponents();
    void previousGuns();
    void nextGuns();

    void updateRozaLabel();
    void updateTrackLabel();
    void updateLapLabel();
    void updateOppoLabel();
    void updateGunLabel();
    // Start answers only with an open boat, drawn, on an open track.
    void updateStartButton();

    const RozaInfo& currentRozaInfos() const;
    const TrackInfos& currentTrackInfos() const;

    void showMenu() override;
    // Makes the layer invisible.
    void hideMenu() override;
    // Every element back off the screen, the arrows gone at once.
    void hideAnimation();
    // Back: slid out, then the title menu again.
    void closeAndGoToParent() override;
    // Start: the choices stored, the race set and started in place of this scene. Nothing while Start is
    // disabled.
    void startArcadeGame();
    // The race settings of these choices (the boat a new one of the chosen type, its first gun the chosen
    // one).
    static void setGameSettings(const ArcadeChoices& choices, const RozaInfo& roza, const TrackInfos& track);
    // The scale of a gun name, before the content scale factor.
    static float gunLabelScale(const std::string& name);

    const std::vector<RozaInfo>& rozas() const { return mRozaArray; }
    const std::vector<TrackInfos>& tracks() const { return mTrackArray; }
    const ArcadeChoices& choices() const { return mChoices; }
    int rozaClassSupported() const { return mRozaClassSupported; }
    VLMenuItemSprite* startButton() const { return mStartButton.get(); }
    VLMenuItemSprite* backButton() const { return mBackButton.get(); }
    VLMenuItemSprite* arrow(Choice choice, bool left) const;
    WKLWindow* choiceWindow(Choice choice) const;
    VLLabelBMFont* lapLabel() const { return mLabelLap.get(); }
    VLLabelBMFont* opponentsLabel() const { return mLabelOpponents.get(); }
    VLLabelBMFont* trackLabel() const { return mLabelTrack.get(); }
    VLLabelBMFont* gunLabel() const { return mLabelGuns.get(); }
    VLLabelBMFont* rozaLabel() const { return mLabelRoza.get(); }
    // The boat's attribute of a row of its table, 0 the top one: its name and its value.
    VLLabelBMFont* statName(std::size_t row) const { return mStatNames.at(row).get(); }
    VLLabelBMFont* statValue(std::size_t row) const { return mStatValues.at(row).get(); }
    Roza* roza() const { return mRoza.get(); }
    VLSprite* rozaLock() const { return mRozaLock.get(); }
    VLSprite* trackLock() const { return mTrackLock.get(); }
    VLMenu* menu() const { return mArcadeMenu.get(); }

protected:
    void pressA(const VLNode* row) override;
    void startPressed() override { startArcadeGame(); }

private:
    bool createArcadeMenu();
    bool createAllArrows();
    void step(Choice choice, bool left);

    CGSize winSize{};
    ArcadeChoices mChoices;
    int mRozaClassSupported = 1;
    WeakRef<MainMenuLayer> mParentLayer;
    RefPtr<VLMenu> mArcadeMenu;
    RefPtr<VLMenuItemSprite> mBackButton, mStartButton;
    RefPtr<WKLWindow> mArcadeWindow;
    std::array<RefPtr<WKLWindow>, kChoices> mWindows;
    RefPtr<VLLabelBMFont> mLabelLap, mLabelOpponents, mLabelTrack, mLabelGuns, mLabelRoza;
    std::array<RefPtr<VLLabelBMFont>, kAttributeLines> mStatNames, mStatValues;
    RefPtr<Roza> mRoza;
    RefPtr<VLSprite> mRozaLock, mTrackLock;
    std::vector<RozaInfo> mRozaArray;
    std::vector<TrackInfos> mTrackArray;
};

#pragma once

#include "menus/modes/ModeMenuScreen.h"
#include "menus/modes/TrackInfos.h"

#include <array>
#include <string>
#include <vector>

class MainMenuLayer;
class Roza;
class RozaStats;
class VLLabelBMFont;
class VLMenu;
class VLSprite;
class WKLGrid;

// Training: a track (with the locks of the classes whose licence is not passed), one of the player's boats
// on any open track, and four pages of statistics; Start runs a practice race (game mode 5). The story's
// conversation 14 plays over it on every showing until it is done.
class TrainingLayer : public ModeMenuScreen {
public:
    // The statistics pages.
    enum StatsMode { kBestTimes, kRozaStats, kMoarStats, kProfileStats, kStatsModes };
    // A time above this shows as "--".
    static constexpr float kLongestTime = 999;
    static constexpr int kConvo = 14;

    // What a statistics page shows: its title, two row titles, three column titles and the six cells
    // (cells[column][row]).
    struct StatsPage {
        std::string title;
        std::array<std::string, 2> rows;
        std::array<std::string, 3> columns;
        std::array<std::array<std::string, 2>, 3> cells;
    };

    TrainingLayer();
    ~TrainingLayer() override;

    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static TrainingLayer* layerWithParent(MainMenuLayer* parent) {
        return made<TrainingLayer>(parent);
    }
    [[nodiscard]] bool initWithParent(MainMenuLayer* parent);

    // The chosen boat shown again, from the player's boats as they are now.
    void refreshMenu() override;
    void showMenu() override;
    // Every element back off the screen, the arrows gone at once.
    void hideMenu() override;
    // Back: the choice stored, slid out, then the career menu.
    void closeAndGoToParent() override;

    void contructTrackArray();
    void load();
    bool save() const;

    void previousTrack();
    void nextTrack();
    void updateTrackLabel();
    void previousRozaSelected();
    void nextRozaSelected();
    void showRoza();
    // Start answers on an open track with a boat.
    void updateStartButton();
    void previousStatsMode();
    void nextStatsMode();
    // The visible screen's name: "training" and the page of statistics shown, 1 to 4.
    void nameScreen() const;
    void updateStatsGrid();

    // Start: the choice stored, the practice race set and started in place of this scene.
    void startEvent();
    void setGameSettings();

    // The page of the mode for the boat (none: type and class 0) on the track type; an empty page for a mode
    // outside 0-3.
    static StatsPage statsPage(int mode, const RozaStats* boat, int trackType);
    // A best time as the pages show it: "%.2fs", or "--" for none (not above 0) or one above 999.
    static std::string timeText(float seconds);

    const std::vector<TrackInfos>& tracks() const { return mTrackArray; }
    const TrackInfos& currentTrackInfos() const;
    int currentTrackIndex() const { return mCurrentTrackIndex; }
    int currentIndex() const { return mCurrentIndex; }
    RozaStats* currentRozaStats() const { return mCurrentRozaStats.get(); }
    int statsMode() const { return mCurrentMode; }
    Roza* roza() const { return mCurrentRoza.get(); }
    VLMenuItemSprite* startButton() const { return mStartButItem.get(); }
    VLMenuItemSprite* backButton() const { return mBackButItem.get(); }
    VLMenuItemSprite* trackArrow(bool left) const;
    VLMenuItemSprite* rozaArrow(bool left) const;
    VLMenuItemSprite* statsArrow(bool left) const;
    WKLWindow* trackWindow() const { return mTrackWindow.get(); }
    WKLWindow* statsWindow() const { return mDescription.get(); }
    WKLWindow* rozaWindow() const { return mRozaInfo.get(); }
    VLLabelBMFont* trackLabel() const { return mLabelTrackName.get(); }
    VLLabelBMFont* rozaLabel() const { return mLabelRoza.get(); }
    VLSprite* trackLock() const { return mTrackLock.get(); }
    // The page shown: title, row titles, column titles and cells as the labels hold them.
    StatsPage shownPage() const;
    // The title of the statistics' row 0 (upper) or 1.
    VLLabelBMFont* rowTitle(int row) const { return (row == 0 ? mRow1TitleLbl : mRow2TitleLbl).get(); }

protected:
    void pressA(const VLNode* row) override;
    void startPressed() override { startEvent(); }

private:
    bool createEventSelectionMenu();
    bool createStatsGrid();
    // The owned boat at the index becomes the choice; none for an index outside the list.
    void chooseRoza(int index);
    void stepRoza(bool forward);

    WeakRef<MainMenuLayer> mParentLayer;
    RefPtr<VLMenu> mShopMenu;
    RefPtr<WKLWindow> mTitleWindow, mDescription, mRozaInfo, mTrackWindow;
    RefPtr<VLMenuItemSprite> mStartButItem, mBackButItem;
    int mCurrentMode = kBestTimes;
    RefPtr<VLLabelBMFont> mLabelDescriptionTitle, mRow1TitleLbl, mRow2TitleLbl, mColumn1TitleLbl,
        mColumn2TitleLbl, mColumn3TitleLbl, m1_1Lbl, m1_2Lbl, m2_1Lbl, m2_2Lbl, m3_1Lbl, m3_2Lbl;
    RefPtr<WKLGrid> mGrid;
    RefPtr<VLLabelBMFont> mLabelTrackName, mLabelRoza;
    RefPtr<VLSprite> mRozaCard, mTrackLock;
    // One of the player's boats: held, so that a boat sold meanwhile is still drawn until the next refresh.
    RefPtr<RozaStats> mCurrentRozaStats;
    RefPtr<Roza> mCurrentRoza;
    int mCurrentIndex = -1;
    std::vector<TrackInfos> mTrackArray;
    int mCurrentTrackIndex = 0;
};

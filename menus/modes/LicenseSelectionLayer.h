#pragma once

#include "menus/modes/ModeMenuScreen.h"
#include "menus/modes/ProfileRecord.h"

#include <span>
#include <vector>

class License;
class LicenseBundle;
class LicenseLayer;
class Roza;
class ScrollingMenu;
class VLLabelBMFont;
class VLMenu;
class VLMenuItem;
class VLMenuItemLicense;
class VLSprite;

// The tests of one licence category: a strip of test cards (a lock, a flag for a test never run, or the
// trophy and best time), the selected test's name, description and medal times, the boat it is driven
// with, Back and Start. A bronze on a test opens the next one; the test last selected in each category is
// remembered per profile; Start races the test.
class LicenseSelectionLayer : public ModeMenuScreen {
public:
    static constexpr const char* kRecordName = "licdic";
    static constexpr const char* kPositionField = "pos";

    LicenseSelectionLayer();
    ~LicenseSelectionLayer() override;

    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static LicenseSelectionLayer* layerWithParent(LicenseLayer* parent, LicenseBundle* bundle);
    [[nodiscard]] bool initWithParent(LicenseLayer* parent, LicenseBundle* bundle);

    void showMenu() override;
    void hideMenu() override;
    void invisible();
    // Back: the record saved, this screen slid out, the categories back.
    void closeAndGoToParent() override;
    // Start: the record saved, then the selected test raced (a locked one refused).
    void startLicense();
    // The selection menu hidden until the screen comes in.
    void fadeOutLicenseMenu();
    // The card's test becomes the selection: its windows filled, its id noted in the record.
    void setDescriptionWindowForLicense(VLMenuItemLicense* card);
    // Scroll the strip by one card.
    void moveLeftInSlidingMenu();
    void moveRightInSlidingMenu();
    bool save() const;

    // The race settings of a test: game mode 1, one lap, no opponents, no track, the test's boat and music,
    // guns for the shooting tests only.
    static void setGameSettingsWithLicense(License* license);
    // Every test after one with a trophy opens (in memory only).
    static void unlockLicenses(LicenseBundle* bundle);

    LicenseBundle* bundle() const { return mCurLicenseBundle.get(); }
    License* selectedLicense() const { return mCurrentLicenseSelected.get(); }
    ScrollingMenu* strip() const { return mLicenseScrollingMenu.get(); }
    const std::vector<RefPtr<VLMenuItemLicense>>& cards() const { return mCards; }
    VLMenu* selectionMenu() const { return mLicenseSelectionMenu.get(); }
    VLMenuItemSprite* startButton() const { return mStartButItem.get(); }
    VLMenuItemSprite* backButton() const { return mBackButItem.get(); }
    VLMenuItemSprite* placeholder() const { return mBidon.get(); }
    VLLabelBMFont* titleLabel() const { return mLabelDescriptionTitle.get(); }
    VLLabelBMFont* descriptionLabel() const { return mLabelDescription.get(); }
    VLLabelBMFont* medalLabel(int trophy) const;
    VLLabelBMFont* boatLabel() const { return mLabelRoza.get(); }
    Roza* boat() const { return mCurrentRoza.get(); }
    const ProfileRecord& record() const { return mRecord; }

protected:
    void handlePress(int code) override;

private:
    bool createLicenseSelectionMenu();
    std::vector<VLMenuItem*> buildArrayFor(LicenseBundle* bundle);
    VLMenuItemLicense* createMenuItemFor(License* license);
    void showRozaForLicense(License* license);
    void loadWith(std::span<VLMenuItem* const> cards);
    // Start answers only while a test with a boat is selected.
    void refreshStart();

    WeakRef<LicenseBundle> mCurLicenseBundle;
    WeakRef<LicenseLayer> mParentLayer;
    RefPtr<ScrollingMenu> mLicenseScrollingMenu;
    std::vector<RefPtr<VLMenuItemLicense>> mCards;
    RefPtr<VLMenu> mLicenseSelectionMenu;
    RefPtr<WKLWindow> mTitleWindow, mDescriptionWindow, mRozaWindow;
    RefPtr<VLMenuItemSprite> mStartButItem, mBackButItem, rozaItem, mBidon;
    RefPtr<VLLabelBMFont> mLabelDescriptionTitle, mLabelDescription;
    RefPtr<VLLabelBMFont> mLabelDescriptionTimeBronze, mLabelDescriptionTimeSilver, mLabelDescriptionTimeGold;
    RefPtr<VLSprite> mRozaCard;
    RefPtr<VLLabelBMFont> mLabelRoza;
    RefPtr<Roza> mCurrentRoza;
    RefPtr<License> mCurrentLicenseSelected;
    ProfileRecord mRecord{kRecordName};
    bool mDisableSfx = false;
};

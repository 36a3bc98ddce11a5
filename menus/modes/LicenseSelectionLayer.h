#pragma once

#include "menus/modes/CardStripScreen.h"

#include <array>
#include <span>
#include <vector>

class License;
class LicenseBundle;
class LicenseLayer;
class Roza;
class VLLabelBMFont;
class VLMenuItemLicense;
class VLSprite;

// The tests of one licence category: a strip of test cards (a lock, a flag for a test never run, or the
// trophy and best time), the selected test's name, description and medal times, the boat it is driven
// with, Back and Start. A bronze on a test opens the next one; the test last selected in each category is
// remembered per profile; Start races the test.
class LicenseSelectionLayer : public CardStripScreen {
public:
    static constexpr const char* kRecordName = "licdic";

    LicenseSelectionLayer();
    ~LicenseSelectionLayer() override;

    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static LicenseSelectionLayer* layerWithParent(LicenseLayer* parent, LicenseBundle* bundle) {
        return made<LicenseSelectionLayer>(parent, bundle);
    }
    [[nodiscard]] bool initWithParent(LicenseLayer* parent, LicenseBundle* bundle);

    void showMenu() override;
    void hideMenu() override;
    void fadeOutLicenseMenu() { fadeOutSelectionMenu(); }
    // The card's test becomes the selection: its windows filled, its id noted in the record.
    void setDescriptionWindowForLicense(VLMenuItemLicense* card);
    // Start: the record saved, then the selected test raced (a locked one refused).
    void startLicense();

    // The race settings of a test: game mode 1, one lap, no opponents, no track, the test's boat and music,
    // guns for the shooting tests only.
    static void setGameSettingsWithLicense(License* license);

    LicenseBundle* bundle() const { return mCurLicenseBundle.get(); }
    License* selectedLicense() const { return mCurrentLicenseSelected.get(); }
    const std::vector<RefPtr<VLMenuItemLicense>>& cards() const { return mCards; }
    VLMenuItemSprite* placeholder() const { return mBidon.get(); }
    VLLabelBMFont* medalLabel(int trophy) const;
    // The medal of the trophy (3 gold, 2 silver, 1 bronze) beside its time; null for another.
    VLSprite* medal(int trophy) const {
        return trophy >= 1 && trophy <= 3 ? mMedals[static_cast<std::size_t>(3 - trophy)].get() : nullptr;
    }
    Roza* boat() const { return mCurrentRoza.get(); }

protected:
    const VLNode* stripRow() const override { return mBidon.get(); }
    void chooseCard(VLMenuItem* card) override;
    bool showsCard(const VLMenuItem* card) const override;
    void startPressed() override { startLicense(); }

private:
    bool createLicenseSelectionMenu();
    std::vector<VLMenuItem*> buildArrayFor(LicenseBundle* bundle);
    VLMenuItemLicense* createMenuItemFor(License* license);
    void showRozaForLicense(License* license);
    void loadWith(std::span<VLMenuItem* const> cards);
    // Start answers only while a test with a boat is selected.
    void refreshStart();

    WeakRef<LicenseBundle> mCurLicenseBundle;
    std::vector<RefPtr<VLMenuItemLicense>> mCards;
    RefPtr<WKLWindow> mTitleWindow;
    RefPtr<VLMenuItemSprite> mBidon;
    // The gold, silver and bronze medals beside their times.
    std::array<RefPtr<VLSprite>, 3> mMedals;
    RefPtr<VLLabelBMFont> mLabelDescriptionTimeBronze, mLabelDescriptionTimeSilver, mLabelDescriptionTimeGold;
    RefPtr<Roza> mCurrentRoza;
    RefPtr<License> mCurrentLicenseSelected;
};

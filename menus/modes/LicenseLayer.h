#pragma once

#include "menus/modes/ModeMenuScreen.h"

#include <array>

class LicenseBundle;
class LicenseSelectionLayer;
class MainMenuLayer;
class VLLabelBMFont;
class VLMenu;
class VLSprite;

// The licence categories C, B, A and S as four cards, each with its card picture, its trophy or lock, and
// the gold prize for passing it or what opens it. An open card slides the cards out and shows that
// category's tests (a LicenseSelectionLayer made afresh for the visit); Back returns to the title menu's
// career submenu. During the tutorial card C pulses and the others are dimmed.
class LicenseLayer : public ModeMenuScreen {
public:
    static constexpr int kCategories = 4;
    static constexpr const char* kFont = "zozazFont2.fnt";

    LicenseLayer();
    ~LicenseLayer() override;

    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static LicenseLayer* layerWithParent(MainMenuLayer* parent);
    [[nodiscard]] bool initWithParent(MainMenuLayer* parent);

    void showMenu() override;
    void hideMenu() override;
    void invisible();
    // Back: slides out, and the title menu's career submenu comes in.
    void closeAndGoToParent() override;
    // The category's tests after `delay` seconds, this screen slid out first.
    void closeAndGoToLicense(LicenseBundle* bundle, float delay);
    void closeAndGoToBundle(LicenseBundle* bundle, float delay) override;
    using ModeMenuLayer::closeAndGoToBundle;

    VLMenu* menu() const { return mLicenseMenu.get(); }
    VLMenuItemSprite* card(int category) const;
    VLMenuItemSprite* backButton() const { return mBackButItem.get(); }
    WKLWindow* titleWindow() const { return mTitleWindow.get(); }
    // The lock or trophy of the card; null when it has neither.
    VLSprite* statusSprite(int category) const;
    // The prize or the hint of the card; null when it has neither.
    VLLabelBMFont* prizeLabel(int category) const;
    // The tests of the category last opened, while they exist.
    LicenseSelectionLayer* selectionLayer() const { return mLicenseSelectionLayer.get(); }

protected:
    void handlePress(int code) override;

private:
    bool createLicenseMenu();
    VLMenuItemSprite* createCard(int category, bool tutorial);
    void pickCard(int category);

    WeakRef<MainMenuLayer> mParentLayer;
    RefPtr<VLMenu> mLicenseMenu;
    RefPtr<WKLWindow> mTitleWindow;
    RefPtr<VLMenuItemSprite> mBackButItem;
    std::array<RefPtr<VLSprite>, kCategories> mStatusSprite;
    std::array<RefPtr<VLLabelBMFont>, kCategories> mLabelGoldPrize;
    std::array<RefPtr<VLMenuItemSprite>, kCategories> mLicButItem;
    // A child of this layer while it exists.
    WeakRef<LicenseSelectionLayer> mLicenseSelectionLayer;
};

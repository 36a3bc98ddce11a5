#pragma once

#include "menus/modes/ModeMenuScreen.h"

#include <array>

class EventBundle;
class EventClassSelectionLayer;
class MainMenuLayer;
class VLLabelBMFont;
class VLMenu;
class VLSprite;

// The career's four event bundles (classes C, B, A and S) as cards, each with its card picture, its lock or
// trophy and the gold prize for completing it. Made, the bundles' locks catch up with the licences passed.
// An open card slides the cards out and shows that bundle's events (an EventClassSelectionLayer made afresh
// for every bundle opened); Back returns to the title menu's career submenu. During the tutorial card C
// pulses and the others are dimmed.
class EventClassLayer : public ModeMenuScreen {
public:
    static constexpr int kCategories = 4;
    static constexpr const char* kFont = "zozazFont2.fnt";

    EventClassLayer();
    ~EventClassLayer() override;

    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static EventClassLayer* layerWithParent(MainMenuLayer* parent);
    [[nodiscard]] bool initWithParent(MainMenuLayer* parent);

    void showMenu() override;
    void hideMenu() override;
    void invisible();
    // Back: slides out, and the title menu's career submenu comes in.
    void closeAndGoToParent() override;
    // The bundle's events after `delay` seconds, this screen slid out first; the events of a bundle opened
    // before are emptied and replaced.
    void closeAndGoToEventBundle(EventBundle* bundle, float delay);
    void closeAndGoToBundle(EventBundle* bundle, float delay) override;
    using ModeMenuLayer::closeAndGoToBundle;

    // The title menu this layer belongs to; null once it is gone.
    MainMenuLayer* parentMenu() const { return mParentLayer.get(); }
    VLMenu* menu() const { return mEventClassMenu.get(); }
    VLMenuItemSprite* card(int category) const;
    VLMenuItemSprite* backButton() const { return mBackButItem.get(); }
    WKLWindow* titleWindow() const { return mTitleWindow.get(); }
    // The lock or trophy of the card; null when it has neither.
    VLSprite* statusSprite(int category) const;
    VLLabelBMFont* prizeLabel(int category) const;
    // The events of the bundle last opened, while they exist.
    EventClassSelectionLayer* selectionLayer() const { return mEventsSelectionLayer.get(); }

protected:
    void handlePress(int code) override;

private:
    bool createEventClassMenu();
    VLMenuItemSprite* createCard(int category, bool tutorial);
    void pickCard(int category);

    WeakRef<MainMenuLayer> mParentLayer;
    RefPtr<VLMenu> mEventClassMenu;
    RefPtr<WKLWindow> mTitleWindow;
    RefPtr<VLMenuItemSprite> mBackButItem;
    std::array<RefPtr<VLSprite>, kCategories> mStatusSprite;
    std::array<RefPtr<VLLabelBMFont>, kCategories> mLabelGoldPrize;
    std::array<RefPtr<VLMenuItemSprite>, kCategories> mEvButItem;
    // A child of this layer while it exists.
    WeakRef<EventClassSelectionLayer> mEventsSelectionLayer;
};

#pragma once

#include "career/RozaAttributes.h"
#include "engine/nodes/VLLayerColor.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RefPtr.h"
#include "story/WKLMenuProtocol.h"

#include <array>
#include <span>
#include <string>
#include <vector>

class ControlProfile;
class EquipmentItem;
class MainMenuLayer;
class Navig2DMenuContainer;
class RozaStats;
class ScrollingMenu;
class VLDrawNode;
class VLLabelBMFont;
class VLMenu;
class VLMenuItem;
class VLMenuItemRoza;
class VLMenuItemSprite;
class VLSprite;
class WKLSlot;
class WKLSlotMenu;
class WKLWindow;

// The boat shop under the title menu: a carousel of every boat, the "Information" window with the shown
// boat's stat bars (or the part of the touched slot), the "Roza Systems" window with the boat and its twelve
// equipment slots, the gold and tool counters, and the buttons to buy, select or upgrade, to open the store
// screen, to go back and to race. Made on the first visit and kept while the title menu lives.
//
// Buying and upgrading ask first in a confirmation window that holds the shop weakly; while it is up the
// shop darkens and takes every touch.
class ShopLayer : public VLLayerColor, public WKLMenuProtocol {
public:
    static constexpr int kSoundCardSelected = 35;
    static constexpr int kSoundConfirm = 36;
    static constexpr int kSoundStore = 34;
    static constexpr int kSoundRefused = 38;
    static constexpr float kBackPitch = 0.7f;
    static constexpr int kShopConvo = 20;
    static constexpr int kAfterFirstRaceConvo = 19;
    static constexpr int kInCampaignConvo = 18;
    static constexpr float kAchievementInterval = 3.0f;
    static constexpr std::uint8_t kModalOpacity = 100;
    static constexpr int kModalTouchPriority = -1000;
    static constexpr const char* kPositionKey = "shoppos";
    static constexpr int kSlotCount = 12;

    // Which of Buy, the gold price, Select, More (gold) and the lock requirement a boat shows.
    struct BoatButtons {
        bool buy = false, goldPrice = false, select = false, moreGold = false, lockInfo = false;
        friend bool operator==(const BoatButtons&, const BoatButtons&) = default;
    };
    // `current`: the boat is its class's current boat. A price equal to the gold is affordable.
    static BoatButtons buttonsFor(bool owned, bool current, bool locked, int gold, int price,
                                  bool licenseCompleted);

    // What the parts window offers for a part: Upgrade (or Install), More (tools), or nothing.
    struct PartOffer {
        bool upgrade = false, moreTools = false;
        friend bool operator==(const PartOffer&, const PartOffer&) = default;
    };
    static PartOffer offerFor(bool owned, int upgradesLeft, int tools, int price);
    // Grows by one tool per upgrade already done.
    static int upgradePrice(const EquipmentItem& item);

    // The right edges of a stat row's bars, and the blue bar's left edge, for a bar starting at `x` that
    // is `width` long at a stat of 100. Nothing is clamped.
    struct StatRow {
        float green = 0, blueLeft = 0, blueRight = 0, yellow = 0;
    };
    static StatRow statRowFor(float base, float total, float potential, float x, float width);

    // The slot order of the twelve slots: engines, bodies, passive systems, active system, guns, brake.
    struct SlotPlace {
        int category, index, column, row;
    };
    static const std::array<SlotPlace, kSlotCount>& slotPlaces();

    // "Requires %d more %@" for a locked boat.
    static std::string lockText(const RozaStats& roza);

    ShopLayer();
    ~ShopLayer() override;

    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static ShopLayer* layerWithParent(MainMenuLayer* parent);
    [[nodiscard]] bool initWithParent(MainMenuLayer* parent);

    void showMenu() override;
    void hideMenu() override;
    void hideMenuInstantly();
    void invisible();
    // Back: the shop slides out and the parent opens the career submenu.
    void closeAndGoToParent() override;
    void setupControllerForLayer() override;

    // ---- Boats
    void rozaSelected(VLMenuItemRoza* item, bool playSound);
    // Opens the purchase question (only when the gold suffices).
    void askBuy();
    void afterBuyConfirmation(VLNode* window, int button);
    // Adds the shown boat when it is not owned and charges it when the gold suffices; false (nothing
    // charged or saved) otherwise.
    bool buyRoza();
    void selectRoza();
    void savePos() const;
    // The item of the saved boat type; the first item when none has it. Moves the carousel there.
    void loadPos();
    // The race link.
    void goToEvents();

    // ---- Slots and parts
    void handleSlotTouch(WKLSlot* slot);
    void updatePartsWindow(EquipmentItem* item);
    void askUpgrade();
    void afterUpgradeConfirmation(VLNode* window, int button);

    // ---- Store, conversations, controller
    void openStore(bool tools);
    bool launchConvo(int id);
    void controlEvent(bool pressed, int code);
    // The nearest slot with an item from `index`, forward or backward; -1 when none.
    int idxOfSelectSlot(int index, bool forward) const;
    bool activateSlot(int index, bool forward);

    void onExit() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void registerWithTouchDispatcher() override;

    // ---- For the lab and the tests
    ScrollingMenu* boatsMenu() const { return mBoatsMenu.get(); }
    const std::vector<RefPtr<VLMenuItemRoza>>& items() const { return mItems; }
    VLMenuItemRoza* currentItem() const { return mCurrentRozaSelected.get(); }
    VLMenuItemSprite* backButton() const { return mBackButItem.get(); }
    VLMenuItemSprite* buyButton() const { return mBuyButItem.get(); }
    VLMenuItemSprite* buyMoreButton() const { return mBuyMoreButItem.get(); }
    VLMenuItemSprite* upgradeButton() const { return mUpgradeButItem.get(); }
    VLMenuItemSprite* upgradeMoreButton() const { return mUpgradeMoreButItem.get(); }
    VLMenuItemSprite* selectButton() const { return mSelectButItem.get(); }
    VLMenuItemSprite* raceLink() const { return mQuickEventLink.get(); }
    WKLWindow* confirmationWindow() const { return mConfirmationWindow.get(); }
    WKLSlot* slot(int index) const;
    WKLSlot* selectedSlot() const { return mCurrentSlotSelected.get(); }
    int selectedSlotIndex() const { return mCurrentSlotSelectedIdx; }
    Navig2DMenuContainer* navigation() const { return mNavigButton.get(); }
    VLLabelBMFont* lockLabel() const { return mLockInfoLabel.get(); }
    VLNode* lockInfo() const { return mLockInfoContainer.get(); }
    VLNode* goldPrice() const { return mGoldCostContainer.get(); }
    VLNode* toolPrice() const { return mToolCostContainer.get(); }
    VLLabelBMFont* toolPriceLabel() const { return mLabelToolCost.get(); }
    VLLabelBMFont* goldPriceLabel() const { return mLabelGoldCost.get(); }
    VLLabelBMFont* coinsLabel() const { return mLabelCoins.get(); }
    VLLabelBMFont* toolsLabel() const { return mLabelTools.get(); }
    VLLabelBMFont* statLabel(int row) const;
    VLLabelBMFont* infoLabel() const { return mInfoLabel.get(); }
    VLLabelBMFont* partLevelLabel() const { return mPartUpgradeLeftLbl.get(); }
    VLLabelBMFont* partUpgradeLabel() const { return mPartUpgradeLbl.get(); }
    VLLabelBMFont* partNameLabel() const { return mPartNameLbl.get(); }
    VLLabelBMFont* partStatsLabel() const { return mPartStatsLbl.get(); }
    VLNode* partsContainer() const { return mPartsContainer.get(); }
    VLNode* statsContainer() const { return mStatsContainer.get(); }
    VLDrawNode* linkedWeaponBox() const { return mLinkedWeaponBox.get(); }
    int overrideQuickLinkCategory() const { return mOverrideQuickLinkCategory; }

private:
    // Writes the career just saved to disk; `what` names the purchase in the log.
    static void keepPurchase(const char* what);
    bool createShopMenu();
    bool createPartsWindow();
    void createGoldCostContainer();
    void createToolCostContainer();
    void createStatsBars(CGPoint position, CGSize size);
    std::vector<VLMenuItem*> buildArrayForRoza();
    void applyColorFor(VLMenuItemRoza* item);
    void changeStatsBars(const RozaStats& roza);
    void hideStatsBars();
    void setupSlotsPos();
    void updateSystemWindow(RozaStats& roza);
    void refreshEquipmentSlots(RozaStats& roza);
    void updateUpgradeTextFor(const EquipmentItem& item);
    void refreshToolLbl();
    void refreshGoldLbl();
    // The counters, and what the shown boat or part offers for them.
    void showBalance();
    // A purchase is credited by the store helper whether or not the store screen is still open: the shop
    // hears of each one itself.
    void observePurchases();
    void createNavig(std::span<VLNode* const> items);
    void changeEventDelegatesForModalWindow();
    void reinitEventDelegates();
    // Centred over the darkened shop, which then takes every touch.
    void openConfirmation(WKLWindow* confirm);
    void closeConfirmation();
    void moveLeftInSlidingMenu();
    void moveRightInSlidingMenu();
    void update(float dt) override;
    void placeButtons(bool shown, float seconds);

    WeakRef<MainMenuLayer> mParentLayer;
    RefPtr<VLMenu> mShopMenu;
    RefPtr<WKLWindow> mManufacturerWindow, mStatsWindow, mSystemWindow;
    RefPtr<VLMenuItemSprite> mBackButItem, mBuyButItem, mBuyMoreButItem, mUpgradeButItem, mUpgradeMoreButItem,
        mSelectButItem, mQuickEventLink;
    WeakRef<WKLWindow> mUpgradeFace;
    RefPtr<ScrollingMenu> mBoatsMenu;
    std::vector<RefPtr<VLMenuItemRoza>> mItems;
    RefPtr<VLMenuItemSprite> mBidonScrollMenu, mBidonGearArea;
    RefPtr<VLNode> mStatsContainer;
    std::array<RefPtr<VLDrawNode>, 5> mGreenStatsBar, mBlueStatsBar, mYellowStatsBar;
    std::array<RefPtr<VLLabelBMFont>, 5> mStatsLabel;
    CGPoint mStatsBarPos;
    CGSize mStatsBarSize;
    RefPtr<VLLabelBMFont> mInfoLabel;
    RefPtr<VLNode> mLockInfoContainer;
    RefPtr<VLLabelBMFont> mLockInfoLabel;
    RefPtr<VLSprite> mLockInfoSprite;
    RefPtr<VLNode> mPartsContainer;
    RefPtr<VLLabelBMFont> mPartNameLbl, mPartStatsLbl, mPartUpgradeLbl, mPartUpgradeLeftLbl;
    WeakRef<WKLSlot> mCurrentSlotSelected;
    RefPtr<VLMenuItemRoza> mCurrentRozaSelected;
    RefPtr<VLSprite> mSystemWindowRoza;
    std::array<CGPoint, kSlotCount> mSlotPos{};
    std::array<RefPtr<WKLSlot>, kSlotCount> mSlots;
    int mCurrentSlotSelectedIdx = 0;
    RefPtr<VLDrawNode> mLinkedWeaponBox;
    RefPtr<WKLSlotMenu> mMenuSlot;
    RefPtr<VLSprite> mCoin;
    RefPtr<VLLabelBMFont> mLabelCoins, mLabelGoldCost, mLabelTools, mLabelToolCost;
    RefPtr<VLNode> mGoldCostContainer, mToolCostContainer;
    RefPtr<VLSprite> mToolSpi;
    int mLastSavedRozaTypePos = 0;
    WeakRef<WKLWindow> mConfirmationWindow;
    bool mDisableSfx = false;
    int mOverrideQuickLinkCategory = -1;
    RefPtr<ControlProfile> mControlProfile;
    RefPtr<Navig2DMenuContainer> mNavigButton;
    float mAchievementClock = 0;
    platform::NotificationCenter::Subscription mPurchaseObservation;
};

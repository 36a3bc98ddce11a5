#pragma once

#include "engine/nodes/VLLayerColor.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RefPtr.h"
#include "ui/widgets/hud/ProgressHUD.h"

#include <functional>
#include <string>
#include <vector>

class ControlProfile;
class Navig2DMenuContainer;
class VLLabelBMFont;
class VLLabelTTF;
class VLMenu;
class VLMenuItemSprite;
class VLSprite;
class WKLWindow;

namespace platform {
class PaymentTransaction;
}

// The store screen that the boat shop opens for gold ("Treasure") or for tools ("Toolbox"): a framed window
// with a small and a large offer at the store's local prices, the player's balance, and a close button
// whose block learns whether something was bought. Buying runs under the progress overlay; the store
// helper (WKL_IAP) credits and saves a purchase, so the screen only shows the new balance.
//
// While it is open it takes every touch below the overlay and the "Error!" window, and its own control
// profile: up and down choose, A presses, B closes. The caller's profile comes back when it closes.
class IapScreenLayer : public VLLayerColor {
public:
    using Block = std::function<void(bool hasBought)>;

    // Seconds before a products request gives up waiting, and a message stays up.
    static constexpr float kTimeout = 60;
    static constexpr float kMessageSeconds = 2.5f;
    static constexpr int kTouchPriority = -1000;
    static constexpr int kMenuTouchPriority = -1001;
    static constexpr const char* kPriceFont = "arial";
    static constexpr float kPriceFontSize = 16;
    // Over the window and the balance, under the "Error!" window.
    static constexpr int kHudZ = 8;

    // Autoreleased; null when the screen cannot be built. The caller adds it over its own layer.
    [[nodiscard]] static IapScreenLayer* layerFor(bool tools, Block block);
    IapScreenLayer();
    ~IapScreenLayer() override;
    [[nodiscard]] bool initFor(bool tools, Block block);

    // ---- The store's flow
    void requestProducts();
    void productsLoaded();
    void fillPrices();
    // The product of the index (0 large tools, 1 large gold, 2 small tools, 3 small gold), found by its
    // identifier; nothing when the store did not return it.
    void buy(int index);
    void productPurchased(const std::string& productIdentifier);
    void productPurchaseFailed(const platform::PaymentTransaction* transaction);
    void timeout();
    void requireInternetWarning();
    void dismissHUD();
    void refreshCurrency();
    // The price text of the store's product, as the locale writes it.
    static std::string getStringPrice(const std::string& locale, double price);

    // The offers' presses: nothing while the store has given no products.
    void pressSmallOffer();
    void pressLargeOffer();
    // Calls the block with whether something was bought, gives the controller back and leaves.
    void close();

    void setupControllerForLayer();
    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;

    bool hasBought() const { return mHasBought; }
    bool isForTools() const { return mIsForTools; }
    int smallAmount() const { return mSmallAmount; }
    int largeAmount() const { return mLargeAmount; }
    WKLWindow* backWindow() const { return mBackWindow.get(); }
    // The price labels by product index.
    VLLabelTTF* priceLabel(int index) const;
    VLLabelBMFont* currencyLabel() const { return mLabelCurrency.get(); }
    VLSprite* currencySprite() const { return mSprite.get(); }
    // The progress overlay while it is up, and the "Error!" window while it is open.
    ProgressHUD* hud() const { return mHud.get(); }
    WKLWindow* errorWindow() const { return mErrorWindow.get(); }
    VLMenu* menu() const { return mMenu.get(); }
    VLMenuItemSprite* closeButton() const { return mBackButton.get(); }
    ControlProfile* controlProfile() const { return mControlProfile.get(); }

private:
    void createPriceLabels();
    bool createIapMenuFor(bool tools);
    void createNavig(std::vector<VLNode*> items);
    // The overlay over the root view controller's view (this layer when there is none).
    VLNode* hudView();
    void showHUD(const std::string& label);
    void removeHUD(bool animated);
    void showMessage(const std::string& label, const std::string& details, const std::string& image);
    // Every delayed call at once.
    void cancelDelayedCalls();
    void onTimeout(float dt);
    void onDismissHUD(float dt);
    void press(int index);
    void giveControllerBack();

    RefPtr<WKLWindow> mBackWindow;
    RefPtr<VLMenuItemSprite> mBackButton;
    RefPtr<VLMenuItemSprite> mSmallOffer;
    RefPtr<VLMenuItemSprite> mLargeOffer;
    RefPtr<VLMenu> mMenu;
    bool mHasBought = false;
    bool mIsForTools = false;
    // The screen under the store's, named again as it goes.
    std::string mCoveredScreen;
    bool mClosed = false;
    RefPtr<VLSprite> mSprite;
    int mSmallAmount = 0;
    int mLargeAmount = 0;
    RefPtr<VLLabelTTF> mSmallToolPrice;
    RefPtr<VLLabelTTF> mLargeToolPrice;
    RefPtr<VLLabelTTF> mSmallTreasurePrice;
    RefPtr<VLLabelTTF> mLargeTreasurePrice;
    RefPtr<VLLabelBMFont> mSmallAmountLbl;
    RefPtr<VLLabelBMFont> mLargeAmountLbl;
    RefPtr<VLLabelBMFont> mLabelCurrency;
    Block mBlock;
    RefPtr<ControlProfile> mControlProfile;
    WeakRef<ControlProfile> mCallerProfile;
    RefPtr<Navig2DMenuContainer> mNavigButton;
    RefPtr<ProgressHUD> mHud;
    WeakRef<WKLWindow> mErrorWindow;
    std::vector<platform::NotificationCenter::Subscription> mObservations;
};

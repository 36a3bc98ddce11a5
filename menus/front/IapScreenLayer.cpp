/*
 * Runs a purchase screen from building its window to handing the result back to its caller.
 * Construction lays out the offers, asks the store for products if none are loaded, and subscribes
 * to the store's notifications, which then drive prices, balance and error messages. A press goes
 * through press and buy, and the answer returns as productPurchased or productPurchaseFailed. One
 * overlay and two delayed calls are shared by loading, buying and messages, so each answer cancels
 * the calls before it takes the overlay down. The control profile is taken in onEnter and given
 * back in close or onExit, whichever comes first.
 */
#include "menus/front/IapScreenLayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/shell/Tools.h"
#include "app/shell/VisibleScreen.h"
#include "app/shell/WKL_IAP.h"
#include "app/sounds/WKLSounds.h"
#include "career/GlobalDataManager.h"
#include "career/PilotPlayer.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MenuButtons.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/PaymentTransaction.h"
#include "sharing/core/Reachability.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLWindow.h"
#include "ui/widgets/hud/ProgressHUD.h"

#include <cstdio>

using platform::Log;

namespace {

constexpr const char* kStoreFont = "zozazFontLargeOutline2.fnt";
constexpr int kBuySound = 34;
constexpr int kBoughtSound = 41;
constexpr int kCloseSound = 36;
// The width kept for the widest price, in phone points.
constexpr float kPriceColumn = 56;
constexpr std::size_t kErrorLineLength = 24;

std::string text(const char* key) {
    return platform::Localization::localized(key);
}

} // namespace

IapScreenLayer* IapScreenLayer::layerFor(bool tools, Block block) {
    auto* layer = newAutoreleased<IapScreenLayer>();
    return layer->initFor(tools, std::move(block)) ? layer : nullptr;
}

IapScreenLayer::IapScreenLayer() = default;

IapScreenLayer::~IapScreenLayer() {
    // A delayed call still pending must not fire on a destroyed layer.
    cancelDelayedCalls();
}

bool IapScreenLayer::initFor(bool tools, Block block) {
    // Black at alpha 200 of 255, about 78% opaque, so the caller's screen stays dimly visible
    // behind the window.
    if (!VLLayerColor::initWithColor({0, 0, 0, 200}))
        return false;
    mBlock = std::move(block);
    mIsForTools = tools;
    setTouchMode(kVLTouchesOneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);

    const float k = MenuButtons::deviceFactor();
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    mBackWindow = newAutoreleased<WKLWindow>();
    if (!mBackWindow->initWithSize({400 * k, 220 * k}, 220, text("Get More"), 99999, {0, 0}, false, 1,
                                   WKLWindow::kStyleHeader, {255, 0, 0}, {0, 0, 255}))
        return false;
    mBackWindow->setPosition({screen.width / 2, screen.height / 2});
    addChild(mBackWindow.get(), 2);
    // Without these two lines the layer's own black and its alpha of 200 could pass down to the
    // window and its children.
    setCascadeColorEnabled(false);
    setCascadeOpacityEnabled(false);

    // The order matters: the labels are children of the window, and fillPrices at the end writes
    // into them.
    createPriceLabels();
    if (!createIapMenuFor(tools))
        return false;
    requestProducts();
    // Each handler gets a strong reference for the length of the call, so the layer survives
    // whatever the handler triggers. A notification without the object key passes an empty value
    // instead of failing.
    const auto observe = [this](const char* name, auto handler) {
        mObservations.push_back(platform::NotificationCenter::defaultCenter().observe(
            name, [weak = WeakRef<IapScreenLayer>(this), handler](const platform::Notification& n) {
                if (RefPtr<IapScreenLayer> self = weak.get()) {
                    const auto found = n.userInfo.find(IAPHelper::kObjectKey);
                    handler(*self, found == n.userInfo.end() ? platform::PropertyValue() : found->second);
                }
            }));
    };
    observe(IAPHelper::kProductPurchased, [](IapScreenLayer& self, const platform::PropertyValue& object) {
        self.productPurchased(object.string() ? *object.string() : std::string());
    });
    // The transaction can arrive as null, which productPurchaseFailed accepts and shows as an
    // error with no description.
    observe(IAPHelper::kProductPurchaseFailed,
            [](IapScreenLayer& self, const platform::PropertyValue& object) {
                self.productPurchaseFailed(object.objectAs<platform::PaymentTransaction>());
            });
    // Covers products loaded before this screen opened, for which requestProducts sends no request
    // and no notification needs to come.
    fillPrices();
    return true;
}

void IapScreenLayer::createPriceLabels() {
    const float k = MenuButtons::deviceFactor();
    const CGSize window = mBackWindow->contentSize();
    const auto make = [&](float heightFraction, bool shown) {
        VLLabelTTF* label = VLLabelTTF::labelWithString("", kPriceFont, kPriceFontSize * k);
        if (!label)
            return RefPtr<VLLabelTTF>();
        // Anchored at the right edge, so prices of different lengths end on the same line and grow
        // leftwards into the price column.
        label->setAnchorPoint({1, 0.5f});
        label->setPosition({window.width - 15 * k, heightFraction * window.height});
        // Each screen shows its own currency's prices: the other pair stands at the same places.
        label->setVisible(shown);
        mBackWindow->addChild(label, 2);
        return RefPtr<VLLabelTTF>(label);
    };
    // All four labels are made, though only one pair is visible, so fillPrices can write every
    // product without asking which kind of screen this is. The fractions 0.64 and 0.24 put the
    // prices just below the centres of the offers at 0.65 and 0.25.
    mSmallToolPrice = make(0.64f, mIsForTools);
    mLargeToolPrice = make(0.24f, mIsForTools);
    mSmallTreasurePrice = make(0.64f, !mIsForTools);
    mLargeTreasurePrice = make(0.24f, !mIsForTools);
}

// Fails only when one of the three buttons is missing. Icons, amounts and the balance are left out
// if they cannot be made, so later code tests those pointers before using them.
bool IapScreenLayer::createIapMenuFor(bool tools) {
    const float k = MenuButtons::deviceFactor();
    const CGSize window = mBackWindow->contentSize();
    const GlobalSettings* settings = GlobalSettings::sharedInstance();
    mSmallAmount = tools ? settings->smallToolIAP() : settings->smallCoinIAP();
    mLargeAmount = tools ? settings->largeToolIAP() : settings->largeCoinIAP();
    const char* icon = tools ? "tool.png" : "coin1.png";

    // The left icon ends at 135 and the right one starts at 260, which leaves 125 points, times k,
    // free between them.
    for (const auto& [anchor, x] : {std::pair<CGPoint, float>{{1, 0.5f}, 135}, {{0, 0.5f}, 260}})
        if (VLSprite* sprite = VLSprite::spriteWithSpriteFrameName(icon)) {
            sprite->setAnchorPoint(anchor);
            sprite->setPosition({x * k, 200 * k});
            mBackWindow->addChild(sprite, 2);
        }

    WeakRef<IapScreenLayer> weak(this);
    // Both offers differ only in label, colour and action, so the action is passed as a member
    // pointer. The strong reference keeps the layer alive until that action returns.
    const auto offer = [&](const char* label, vlColor3B center, void (IapScreenLayer::*action)()) {
        return MenuButtons::textButton(
            label, {210, 42}, WKLWindow::kStyleFooter, {195, 195, 212}, center,
            [weak, action] {
                if (RefPtr<IapScreenLayer> self = weak.get())
                    (self.get()->*action)();
            },
            200);
    };
    mSmallOffer =
        offer(tools ? "Small Toolbox" : "Small Treasure", {102, 200, 170}, &IapScreenLayer::pressSmallOffer);
    mLargeOffer =
        offer(tools ? "Large Toolbox" : "Large Treasure", {50, 220, 110}, &IapScreenLayer::pressLargeOffer);
    mBackButton = MenuButtons::frameButton("deleteProfile.png", [weak] {
        if (RefPtr<IapScreenLayer> self = weak.get())
            self->close();
    });
    if (!mSmallOffer || !mLargeOffer || !mBackButton)
        return false;
    mSmallOffer->setAnchorPoint({0, 0.5f});
    mSmallOffer->setPosition({0.04f * window.width, 0.65f * window.height});
    mLargeOffer->setAnchorPoint({0, 0.5f});
    mLargeOffer->setPosition({0.04f * window.width, 0.25f * window.height});
    // Ten points in, the button would lie on the top-right corner piece's rivet: it stands left of the piece.
    mBackButton->setAnchorPoint({1, 1});
    mBackButton->setPosition(
        {mBackWindow->endBeforeTopRightCorner(window.width - 10 * k), window.height - 6 * k});
    mMenu = VLMenu::menuWithItems({mSmallOffer.get(), mLargeOffer.get(), mBackButton.get()});
    mMenu->setPosition({0, 0});
    // One below the layer's own -1000, which puts the menu ahead of the layer: otherwise the layer
    // would take the touches meant for the buttons.
    mMenu->setTouchPriority(kMenuTouchPriority);
    mBackWindow->addChild(mMenu.get(), 2);

    const auto amount = [&](VLMenuItemSprite* button, int value) {
        // Hides the text() helper inside this lambda. The longest int takes 11 characters, so with
        // " x" and the terminator 14 of the 32 are used.
        char text[32];
        std::snprintf(text, sizeof text, "%d x", value);
        VLLabelBMFont* label = VLLabelBMFont::labelWithString(text, kStoreFont);
        if (!label)
            return RefPtr<VLLabelBMFont>();
        label->setAnchorPoint({0, 0.5f});
        const CGPoint at = button->position();
        label->setPosition({at.x + button->contentSize().width + 10 * k, at.y});
        mBackWindow->addChild(label, 2);
        VLSprite* sprite = VLSprite::spriteWithSpriteFrameName(icon);
        // Our bitmap font is wider than the window was drawn for: the amount shrinks to leave the price
        // its column, up to the icon centred 13 points past it.
        const float iconHalf = sprite ? sprite->contentSize().width / 2 : 0;
        // With k = 1, a 400-wide window and a 210-wide button at 16, the label starts at 236. A
        // 20-wide icon leaves 400 - 71 - 236 - 13 - 10 = 70, so a 100-wide amount is scaled to
        // 0.7.
        const float room = window.width - (15 + kPriceColumn) * k - label->position().x - 13 * k - iconHalf;
        const float width = label->contentSize().width;
        // Amounts that fit keep their full size. The test on room also prevents a zero or negative
        // scale when the button leaves no space at all.
        if (width > room && room > 0)
            label->setScale(room / width);
        if (sprite) {
            // The width was measured unscaled, so it is multiplied by the scale to find the drawn
            // end. In the example above the icon is centred at 236 + 70 + 13 = 319 and ends at
            // 329, where the 56-point price column begins.
            sprite->setPosition({label->position().x + width * label->scale() + 13 * k, at.y - 2 * k});
            mBackWindow->addChild(sprite, 2);
        }
        return RefPtr<VLLabelBMFont>(label);
    };
    mSmallAmountLbl = amount(mSmallOffer.get(), mSmallAmount);
    mLargeAmountLbl = amount(mLargeOffer.get(), mLargeAmount);

    mLabelCurrency = VLLabelBMFont::labelWithString("0", kStoreFont);
    mSprite = VLSprite::spriteWithSpriteFrameName(icon);
    // The balance belongs to the layer and not to the window, because refreshCurrency places it in
    // screen coordinates.
    if (mLabelCurrency)
        addChild(mLabelCurrency.get(), 2);
    if (mSprite)
        addChild(mSprite.get(), 2);
    refreshCurrency();
    // The order is that of the column on screen, small offer, large offer, then close, and the
    // controller's up and down follow it.
    createNavig({mSmallOffer.get(), mLargeOffer.get(), mBackButton.get()});
    return true;
}

void IapScreenLayer::createNavig(std::vector<VLNode*> items) {
    mNavigButton = RefPtr<Navig2DMenuContainer>::make();
    // One column with a row for each item, which is why the control profile passes on up and down
    // but not left and right.
    mNavigButton->initWithSize({1, static_cast<float>(items.size())}, true);
    mNavigButton->populateContainer(items);
}

void IapScreenLayer::requestProducts() {
    // Subscribed before the early returns below, so the prices still appear if products arrive
    // through a request this screen did not start.
    mObservations.push_back(platform::NotificationCenter::defaultCenter().observe(
        IAPHelper::kProductsLoaded, [weak = WeakRef<IapScreenLayer>(this)](const platform::Notification&) {
            if (RefPtr<IapScreenLayer> self = weak.get())
                self->productsLoaded();
        }));
    if (Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() ==
        Reachability::ReachabilityNotReachable) {
        Log::info("No internet connection!");
        requireInternetWarning();
        return;
    }
    WKL_IAP* store = WKL_IAP::sharedHelper();
    // A list that is already loaded is not asked for again, and no overlay is shown for it.
    if (!store || store->products())
        return;
    showHUD(text("Loading..."));
    store->requestProducts();
    // productsLoaded cancels this call. If it fires first, the overlay turns into the timeout
    // message, but the subscription stays, so a late answer still fills the prices.
    scheduleOnce(&IapScreenLayer::onTimeout, kTimeout);
}

void IapScreenLayer::productsLoaded() {
    // Cancelled first: a timeout left running would put its message over a store that has already
    // loaded. It also stops a pending dismissal from closing a later overlay.
    cancelDelayedCalls();
    dismissHUD();
    fillPrices();
}

void IapScreenLayer::fillPrices() {
    const WKL_IAP* store = WKL_IAP::sharedHelper();
    if (!store)
        return;
    // Until products are loaded the fallback is an empty list, so the loop does nothing and the
    // labels stay blank.
    for (const RefPtr<platform::StoreProduct>& product : store->products().value_or(IAPHelper::Products{}))
        if (VLLabelTTF* label =
                priceLabel(WKL_IAP::getINappIdFromProdIdentifier(product->productIdentifier())))
            label->setString(getStringPrice(product->priceLocale(), product->price()));
}

std::string IapScreenLayer::getStringPrice(const std::string& locale, double price) {
    return Tools::getStringPrice(locale, price);
}

VLLabelTTF* IapScreenLayer::priceLabel(int index) const {
    switch (index) {
    case 0:
        return mLargeToolPrice.get();
    case 1:
        return mLargeTreasurePrice.get();
    case 2:
        return mSmallToolPrice.get();
    case 3:
        return mSmallTreasurePrice.get();
    default:
        // An identifier that maps to no known index ends here, and fillPrices skips that product.
        return nullptr;
    }
}

void IapScreenLayer::pressSmallOffer() {
    // Tools have the even indices and gold the odd ones; large offers are 0 and 1, small ones 2
    // and 3. On the gold screen the small offer is therefore 3, whose price is
    // mSmallTreasurePrice.
    press(mIsForTools ? 2 : 3);
}

void IapScreenLayer::pressLargeOffer() {
    press(mIsForTools ? 0 : 1);
}

void IapScreenLayer::press(int index) {
    const WKL_IAP* store = WKL_IAP::sharedHelper();
    // Products not loaded and a loaded but empty list are treated alike: no sound and no purchase.
    if (!store || !store->products() || store->products()->empty())
        return;
    MenuButtons::playSound(kBuySound);
    buy(index);
}

void IapScreenLayer::buy(int index) {
    WKL_IAP* store = WKL_IAP::sharedHelper();
    if (!store)
        return;
    for (const RefPtr<platform::StoreProduct>& product : store->products().value_or(IAPHelper::Products{}))
        if (WKL_IAP::getINappIdFromProdIdentifier(product->productIdentifier()) == index) {
            // Raised before the purchase is handed to the store, and lowered again by
            // productPurchased or productPurchaseFailed.
            GlobalSettings::sharedInstance()->setIsInIAPTransaction(true);
            store->buyProduct(product.get());
            // No timeout: the payment queue always answers, and a purchase still under way must not read
            // as failed.
            showHUD(text("Processing..."));
            return;
        }
    Log::warning("store: the store gave no product %d; nothing is bought", index);
}

void IapScreenLayer::productPurchased(const std::string& productIdentifier) {
    GlobalSettings::sharedInstance()->setIsInIAPTransaction(false);
    cancelDelayedCalls();
    dismissHUD();
    // The store helper has credited and saved it; the screen shows it.
    mHasBought = WKL_IAP::getINappIdFromProdIdentifier(productIdentifier) >= 0;
    if (!mHasBought)
        return;
    MenuButtons::playSound(kBoughtSound);
    refreshCurrency();
}

void IapScreenLayer::productPurchaseFailed(const platform::PaymentTransaction* transaction) {
    GlobalSettings::sharedInstance()->setIsInIAPTransaction(false);
    cancelDelayedCalls();
    dismissHUD();
    // The player cancelled on purpose, so the overlay goes and no error window opens.
    if (transaction && transaction->errorCode() == platform::PaymentTransaction::kErrorPaymentCancelled)
        return;
    const std::string description = transaction ? transaction->errorDescription() : std::string();
    // At most one error window is open: a new failure replaces the old window instead of stacking
    // on it.
    if (WKLWindow* open = mErrorWindow.get())
        open->removeFromParentAndCleanup(true);
    auto* window = newAutoreleased<WKLWindow>();
    WeakRef<IapScreenLayer> weak(this);
    if (!window->initConfirmWindowWithTxt(
            text("Error!") + "\n" + WKLWindow::wrappedText(description, kErrorLineLength), 4,
            WKLWindow::kStyleOk, WKLWindow::kDefaultCornerColor, {200, 30, 30}, [weak](bool) {
                // When the window closes, this screen's profile already exists, so the call makes
                // it current again instead of building a second one.
                if (RefPtr<IapScreenLayer> self = weak.get())
                    self->setupControllerForLayer();
            }))
        return;
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    window->setPosition({screen.width / 2, screen.height / 2});
    // Above the overlay's 8 and the store window's 2.
    addChild(window, 10);
    // Held weakly because the layer's children own the window; once it is closed and released,
    // errorWindow() gives null.
    mErrorWindow = window;
}

void IapScreenLayer::timeout() {
    // The "Loading..." overlay is normally still up and is turned into the message in place. Only
    // if it has gone is a new one built.
    if (ProgressHUD* hud = mHud.get()) {
        if (VLSprite* icon = VLSprite::spriteWithFile("Icon-Small.png"))
            hud->setCustomView(icon);
        hud->setMode(ProgressHUD::kModeCustomView);
        hud->setLabelText(text("Timeout"));
        hud->setDetailsLabelText(text("Please try again later"));
    } else {
        showMessage(text("Timeout"), text("Please try again later"), "Icon-Small.png");
    }
    scheduleOnce(&IapScreenLayer::onDismissHUD, kMessageSeconds);
}

void IapScreenLayer::requireInternetWarning() {
    // Picks the larger icon file for an iPad or for any display with a scale factor of 2 or more.
    const bool large = GlobalSettings::sharedInstance()->isOnIpad() ||
                       VLDirector::sharedDirector()->contentScaleFactor() >= 2;
    showMessage(text("Failed"), text("An internet connection is required :("),
                large ? "Icon@2x.png" : "Icon.png");
    scheduleOnce(&IapScreenLayer::onDismissHUD, kMessageSeconds);
}

void IapScreenLayer::showHUD(const std::string& label) {
    Tools::MenuStatus(false, this);
    // Only one overlay exists at a time; the old one goes without animation so that the two do not
    // overlap.
    removeHUD(false);
    auto* hud = newAutoreleased<ProgressHUD>();
    // mHud is still null here, and showMessage relies on that to notice that there is no overlay.
    if (!hud->initWithView(hudView()))
        return;
    hud->setLabelText(label);
    mHud = hud;
    // The root view controller keeps the overlay over its view; without one (tests) it covers this screen.
    if (RootViewController* root = AppDelegate::getViewController())
        root->setHud(hud);
    else
        addChild(hud, kHudZ);
    hud->show(true);
}

void IapScreenLayer::removeHUD(bool animated) {
    // Moved into a local first: mHud is already empty while the overlay is being taken down, and
    // the local reference keeps the overlay alive until the function ends.
    RefPtr<ProgressHUD> hud = std::move(mHud);
    if (!hud)
        return;
    RootViewController* root = AppDelegate::getViewController();
    // The root's overlay is cleared only if it is still this one, so an overlay set by someone
    // else is left alone. The animation applies only to an overlay lying on this layer.
    if (root && root->hud() == hud.get())
        root->setHud(nullptr);
    else if (hud->parent() == this)
        ProgressHUD::hideHUDForView(this, animated);
}

void IapScreenLayer::showMessage(const std::string& label, const std::string& details,
                                 const std::string& image) {
    showHUD(label);
    ProgressHUD* hud = mHud.get();
    if (!hud) {
        Log::error("store: no overlay for \"%s\"", label.c_str());
        return;
    }
    hud->setDetailsLabelText(details);
    if (VLSprite* icon = VLSprite::spriteWithFile(image))
        hud->setCustomView(icon);
    else
        Log::error("store: no image %s", image.c_str());
    hud->setMode(ProgressHUD::kModeCustomView);
}

void IapScreenLayer::dismissHUD() {
    // Undoes the call in showHUD. It stands outside removeHUD, so it runs even when no overlay
    // could be built.
    Tools::MenuStatus(true, this);
    removeHUD(true);
}

VLNode* IapScreenLayer::hudView() {
    if (RootViewController* root = AppDelegate::getViewController())
        if (VLNode* view = root->view())
            return view;
    return this;
}

void IapScreenLayer::cancelDelayedCalls() {
    unschedule(&IapScreenLayer::onTimeout);
    unschedule(&IapScreenLayer::onDismissHUD);
}

void IapScreenLayer::onTimeout(float) {
    unschedule(&IapScreenLayer::onTimeout);
    timeout();
}

void IapScreenLayer::onDismissHUD(float) {
    unschedule(&IapScreenLayer::onDismissHUD);
    dismissHUD();
}

void IapScreenLayer::refreshCurrency() {
    const PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
    if (!mLabelCurrency || !player)
        return;
    const float k = MenuButtons::deviceFactor();
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    // The text is set before anything is placed, because the tool icon's position depends on the
    // label's new width.
    mLabelCurrency->setString(std::to_string(mIsForTools ? player->currentTool() : player->currentGold()));
    if (mIsForTools) {
        mLabelCurrency->setAnchorPoint({1, 0.5f});
        // The tool balance is pinned to the right edge and grows leftwards, pushing its icon
        // along. On a 480-wide screen with k = 1, a 40-wide number ends at 475 and the icon is
        // centred at 475 - 40 - 20 = 415.
        mLabelCurrency->setPosition({screen.width - 5 * k, screen.height - 18 * k});
        if (mSprite)
            mSprite->setPosition({mLabelCurrency->position().x - mLabelCurrency->contentSize().width - 20 * k,
                                  mLabelCurrency->position().y});
    } else {
        mLabelCurrency->setAnchorPoint({0.5f, 0.5f});
        mLabelCurrency->setPosition({70 * k, screen.height - 18 * k});
        if (mSprite)
            mSprite->setPosition({20 * k, screen.height - 20 * k});
    }
}

void IapScreenLayer::close() {
    // A touch and a controller press can both ask to close; the flag makes the block run once.
    if (mClosed)
        return;
    mClosed = true;
    MenuButtons::playSound(kCloseSound, 0.6f);
    cancelDelayedCalls();
    dismissHUD();
    // The block and the removal from the parent may drop the last other reference, so this one
    // keeps the layer alive to the end of the function.
    RefPtr<IapScreenLayer> keep(this);
    if (mBlock)
        mBlock(mHasBought);
    // onExit calls this again when the layer is removed; by then mControlProfile is null and the
    // second call changes nothing.
    giveControllerBack();
    removeFromParentAndCleanup(true);
}

void IapScreenLayer::setupControllerForLayer() {
    RootViewController* root = AppDelegate::getViewController();
    if (!mControlProfile) {
        WeakRef<IapScreenLayer> weak(this);
        // The layer owns the profile, so the block holds the layer weakly; a strong reference
        // would make a cycle and neither would be freed.
        mControlProfile = ControlProfile::profileWithBlock([weak](bool pressed, int code) {
            RefPtr<IapScreenLayer> self = weak.get();
            if (!pressed || !self || !self->mNavigButton)
                return;
            if (code == ControlEvent::kUp || code == ControlEvent::kDown || code == ControlEvent::kA)
                self->mNavigButton->pressControl(code);
            else if (ControlEvent::isBack(code))
                self->close();
        });
        mControlProfile->setOwner(this);
        // The caller's profile comes back when the screen closes.
        if (root) {
            // Read before the screen's own profile is added, or the screen would remember itself
            // as its caller.
            mCallerProfile = root->currentControlProfile();
            root->addControlProfile(mControlProfile.get());
        }
    } else if (root) {
        root->setControlProfile(mControlProfile.get());
    }
    if (root)
        root->setupMFIController();
    // The selection is coloured only while a controller is in use, so players using touch see no
    // highlighted button.
    if (GlobalSettings::sharedInstance()->isControllerActivated() && mNavigButton)
        mNavigButton->colorCurrentSelection();
}

void IapScreenLayer::onEnter() {
    VLLayerColor::onEnter();
    mCoveredScreen = VisibleScreen::enter(mIsForTools ? "store tools" : "store gold");
    setupControllerForLayer();
}

void IapScreenLayer::giveControllerBack() {
    RootViewController* root = AppDelegate::getViewController();
    if (root && mControlProfile) {
        root->removeControlProfile(mControlProfile.get());
        // The "Error!" window took the controller over and forgot the caller's.
        if (!root->currentControlProfile())
            if (RefPtr<ControlProfile> caller = mCallerProfile.get())
                root->setControlProfile(caller.get());
    }
    // Cleared so that a later onEnter builds a fresh profile and records the caller's profile
    // again.
    mControlProfile = nullptr;
}

void IapScreenLayer::onExit() {
    VisibleScreen::enter(mCoveredScreen);
    giveControllerBack();
    // The overlay hangs on the root view, over every scene: a screen that goes without closing (its scene
    // replaced while "Processing...") takes it along, and its delayed calls with it.
    cancelDelayedCalls();
    removeHUD(false);
    VLLayerColor::onExit();
}

void IapScreenLayer::registerWithTouchDispatcher() {
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

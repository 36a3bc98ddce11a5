#include "menus/front/ShopLayer.h"

#include "app/shell/IAPHelper.h"
#include "career/CloudUserDefaults.h"
#include "career/LocalizedFormat.h"
#include "career/PilotPlayer.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/IapScreenLayer.h"
#include "menus/front/ShopLook.h"
#include "platform/core/Log.h"
#include "ui/widgets/WKLSlot.h"

using platform::Log;

namespace {

// Points between a price and the button beside it, and between its icon and its number.
constexpr float kPriceGap = 8;
constexpr float kPriceIconGap = 3;

// Where a price ends: left of the widest button that can stand beside it, level with the buttons' middle.
CGPoint priceOrigin() {
    const float f = shop_look::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    return {win.width - (5 + shop_look::kMoreWidth + kPriceGap) * f, 26 * f};
}

} // namespace

// ---- The counters and the store link

void shop_look::setPrice(VLNode* container, VLLabelBMFont* price, int amount) {
    if (!price)
        return;
    price->setString(LocalizedFormat::format("%d", {amount}));
    placeBefore(container ? container->getChildByTag(kPriceIconTag) : nullptr, price);
}

void shop_look::placeBefore(VLNode* icon, const VLLabelBMFont* text) {
    if (!icon || !text)
        return;
    icon->setPosition({-text->contentSize().width * text->scaleX() - kPriceIconGap * k() -
                           icon->contentSize().width * icon->scaleX() / 2,
                       0});
}

void ShopLayer::createGoldCostContainer() {
    const float f = shop_look::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    mCoin = shop_look::frame("coin1.png");
    if (mCoin) {
        mCoin->setPosition({20 * f, win.height - 20 * f});
        addChild(mCoin.get(), 2);
    }
    mLabelCoins =
        shop_look::label(LocalizedFormat::format("%d", {shop_look::player()->currentGold()}),
                         shop_look::kOutlineFont, {70 * f, win.height - 18 * f}, 1, {0.5f, 0.5f}, this, 2);
    // The price of the shown boat, left of the buttons at the bottom right.
    mGoldCostContainer = VLNode::node();
    mGoldCostContainer->setPosition(priceOrigin());
    addChild(mGoldCostContainer.get(), 2);
    if (VLSprite* coin = shop_look::frame("coin1.png"))
        mGoldCostContainer->addChild(coin, 0, shop_look::kPriceIconTag);
    mLabelGoldCost =
        shop_look::label("0", shop_look::kOutlineFont, {0, 0}, 1, {1, 0.5f}, mGoldCostContainer.get());
    shop_look::setPrice(mGoldCostContainer.get(), mLabelGoldCost.get(), 0);
}

void ShopLayer::createToolCostContainer() {
    const float f = shop_look::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    mLabelTools = shop_look::label(LocalizedFormat::format("%d", {shop_look::player()->currentTool()}),
                                   shop_look::kOutlineFont, {win.width - 5 * f, win.height - 18 * f}, 1,
                                   {1, 0.5f}, this, 2);
    mToolSpi = shop_look::frame("tool.png");
    if (mToolSpi)
        addChild(mToolSpi.get(), 2);
    refreshToolLbl();
    mToolCostContainer = VLNode::node();
    mToolCostContainer->setPosition(priceOrigin());
    mToolCostContainer->setVisible(false);
    addChild(mToolCostContainer.get(), 2);
    if (VLSprite* tool = shop_look::frame("tool.png"))
        mToolCostContainer->addChild(tool, 0, shop_look::kPriceIconTag);
    mLabelToolCost =
        shop_look::label("0", shop_look::kOutlineFont, {0, 0}, 1, {1, 0.5f}, mToolCostContainer.get());
    shop_look::setPrice(mToolCostContainer.get(), mLabelToolCost.get(), 0);
}

void ShopLayer::refreshToolLbl() {
    if (!mLabelTools)
        return;
    mLabelTools->setString(LocalizedFormat::format("%d", {shop_look::player()->currentTool()}));
    if (mToolSpi) {
        const CGPoint at = mLabelTools->position();
        mToolSpi->setPosition({at.x - mLabelTools->contentSize().width - 20 * shop_look::k(), at.y});
    }
}

void ShopLayer::refreshGoldLbl() {
    if (mLabelCoins)
        mLabelCoins->setString(LocalizedFormat::format("%d", {shop_look::player()->currentGold()}));
}

void ShopLayer::showBalance() {
    refreshGoldLbl();
    refreshToolLbl();
    if (WKLSlot* slot = mCurrentSlotSelected.get(); slot && slot->equipment())
        updatePartsWindow(slot->equipment());
    else
        rozaSelected(mCurrentRozaSelected.get(), false);
}

void ShopLayer::observePurchases() {
    mPurchaseObservation = platform::NotificationCenter::defaultCenter().observe(
        IAPHelper::kProductPurchased, [weak = WeakRef<ShopLayer>(this)](const platform::Notification&) {
            ShopLayer* self = weak.get();
            if (!self)
                return;
            // Only a shop on show takes the credit to its prices and buttons: one not yet shown (it is made
            // hidden, its menu on) or leaving (its menu goes off as it starts to slide out, the layer hides
            // after) shows its balance when it is shown, so that nothing of it comes up over the menu in
            // front.
            if (self->visible() && self->mShopMenu && self->mShopMenu->enabled()) {
                self->showBalance();
            } else {
                self->refreshGoldLbl();
                self->refreshToolLbl();
            }
        });
}

void ShopLayer::keepPurchase(const char* what) {
    // What was paid for is on disk at once, as a store credit is: a game killed in the shop neither loses
    // the purchase nor gives the gold or tools back.
    if (!CloudUserDefaults::synchronize())
        Log::error("shop: the %s just bought could not be written to disk", what);
}

void ShopLayer::openStore(bool tools) {
    shop_look::play(kSoundStore);
    WeakRef<ShopLayer> weak(this);
    // The store shows the balance itself, near the shop's own counter: one counter at a time.
    VLLabelBMFont* counter = tools ? mLabelTools.get() : mLabelCoins.get();
    IapScreenLayer* store = IapScreenLayer::layerFor(tools, [weak, tools](bool bought) {
        ShopLayer* self = weak.get();
        if (!self)
            return;
        if (VLLabelBMFont* shown = tools ? self->mLabelTools.get() : self->mLabelCoins.get())
            shown->setVisible(true);
        if (bought)
            self->showBalance();
        self->setupControllerForLayer();
    });
    if (!store) {
        Log::error("shop: the store screen could not be opened");
        return;
    }
    if (counter)
        counter->setVisible(false);
    addChild(store, 20);
}

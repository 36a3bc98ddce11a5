#include "menus/front/ShopLayer.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/sounds/WKLSounds.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/front/MenuButtons.h"
#include "platform/Localization.h"
#include "ui/Navig2DMenuContainer.h"
#include "ui/WKLWindow.h"

namespace {

constexpr float kSlide = 0.3f;

} // namespace

ShopLayer* ShopLayer::layerWithParent(MainMenuLayer* parent) {
    auto* layer = newAutoreleased<ShopLayer>();
    return layer->initWithParent(parent) ? layer : nullptr;
}

bool ShopLayer::initWithParent(MainMenuLayer* parent) {
    if (!VLLayer::init())
        return false;
    mParent = parent;
    const float k = MenuButtons::deviceFactor();
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    auto* window = newAutoreleased<WKLWindow>();
    if (!window->initWithSize({220 * k, 120 * k}, 230, platform::Localization::localized("Shop"), 100000,
                              {0, 20 * k}, false, 4, 0))
        return false;
    mWindow = window;
    window->setPosition({screen.width / 2, -screen.height / 2});
    addChild(window);

    WeakRef<ShopLayer> weak(this);
    VLMenuItemSprite* back = MenuButtons::textButton(
        "Back", {122, 45}, 40, WKLWindow::kDefaultCornerColor, WKLWindow::kDefaultCenterColor, [weak] {
            if (WKLSounds* sounds = WKLSounds::existingInstance())
                sounds->playSFXWithPitch(0.7f, 0, 36, false);
            if (ShopLayer* self = weak.get())
                self->closeAndGoToParent();
        });
    if (!back)
        return false;
    back->setPosition({window->contentSize().width / 2, 32 * k});
    mMenu = VLMenu::menuWithItems({back});
    mMenu->setPosition({0, 0});
    window->addChild(mMenu.get());
    return true;
}

void ShopLayer::showMenu() {
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    mWindow->stopAllActions();
    mWindow->runAction(VLMoveTo::actionWithDuration(kSlide, {screen.width / 2, screen.height / 2}));
    mMenu->setEnabled(true);
    // A or B leaves, as Back does.
    WeakRef<ShopLayer> weak(this);
    Navig2DMenuContainer::installControlProfile(mControlProfile, nullptr, [weak](bool pressed, int code) {
        if (pressed && (code == ControlEvent::kA || code == ControlEvent::kB))
            if (ShopLayer* self = weak.get())
                self->closeAndGoToParent();
    });
}

void ShopLayer::onExit() {
    if (RootViewController* root = AppDelegate::getViewController())
        root->removeControlProfile(mControlProfile.get());
    VLLayer::onExit();
}

void ShopLayer::hideMenu() {
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    mWindow->stopAllActions();
    mWindow->runAction(VLMoveTo::actionWithDuration(kSlide, {screen.width / 2, -screen.height / 2}));
    mMenu->setEnabled(false);
}

void ShopLayer::closeAndGoToParent() {
    if (!mMenu->enabled())
        return;
    hideMenu();
    WeakRef<MainMenuLayer> parent = mParent;
    runAction(
        VLSequence::actionOne(VLDelayTime::actionWithDuration(kSlide), VLCallBlock::actionWithBlock([parent] {
                                  if (MainMenuLayer* menu = parent.get())
                                      menu->tryToStartCampaignMenu();
                              })));
}

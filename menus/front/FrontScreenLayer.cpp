/*
 * Builds a front-end screen from a background and one Back button, styled by the look it is given.
 * The button and the controller's handler both end in onBack, and both hold the screen weakly, so
 * a press that outlives it does nothing. The control profile is held only between onEnter and
 * onExit.
 */
#include "menus/front/FrontScreenLayer.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/sounds/WKLSounds.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTransitionFade.h"
#include "menus/front/MenuButtons.h"
#include "ui/Navig2DMenuContainer.h"

FrontScreenLayer* FrontScreenLayer::layerWithLook(const Look& look) {
    auto* layer = newAutoreleased<FrontScreenLayer>();
    return layer->initWithLook(look) ? layer : nullptr;
}

bool FrontScreenLayer::initWithLook(const Look& look) {
    if (!VLLayer::init())
        return false;
    mFadeSeconds = look.fadeSeconds;
    // The background may be missing without failing the screen. It lies at -2 and the menu at -1,
    // so children added later at 0 or above draw over both.
    if (VLSprite* background = MenuButtons::background())
        addChild(background, -2);
    const float k = MenuButtons::deviceFactor();
    WeakRef<FrontScreenLayer> weak(this);
    VLMenuItemSprite* back = MenuButtons::textButton(
        "Back", {122, 45}, look.backStyle, look.cornerColor, look.centerAndSideColor, [weak] {
            if (WKLSounds* sounds = WKLSounds::existingInstance())
                sounds->playSFXWithPitch(0.7f, 0, 36, false);
            if (FrontScreenLayer* self = weak.get())
                self->onBack();
        });
    if (!back)
        return false;
    back->setAnchorPoint({0, 0});
    back->setPosition({10 * k, 10 * k});
    mMenu = VLMenu::menuWithItems({back});
    mMenu->setPosition({0, 0});
    addChild(mMenu.get(), -1);
    return true;
}

void FrontScreenLayer::onEnter() {
    VLLayer::onEnter();
    WeakRef<FrontScreenLayer> weak(this);
    Navig2DMenuContainer::installControlProfile(mControlProfile, nullptr, [weak](bool pressed, int code) {
        if (pressed && (code == ControlEvent::kA || code == ControlEvent::kB))
            if (FrontScreenLayer* self = weak.get())
                self->onBack();
    });
}

void FrontScreenLayer::onExit() {
    // Removed before the base class exits, so controller input stops reaching a screen that is
    // leaving.
    if (RootViewController* root = AppDelegate::getViewController())
        root->removeControlProfile(mControlProfile.get());
    VLLayer::onExit();
}

void FrontScreenLayer::onBack() {
    if (mLeaving)
        return;
    VLScene* title = AppDelegate::mainMenuScene();
    if (!title)
        return;
    // Set only once the title scene exists: a failed build leaves Back usable, while a second
    // press during the fade cannot replace the scene again.
    mLeaving = true;
    VLDirector::sharedDirector()->replaceScene(VLTransitionFade::transitionWithDuration(mFadeSeconds, title));
}

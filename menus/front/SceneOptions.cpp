/*
 * Hosts the options layer, built on the first entry and kept for later ones, and leads back to the
 * title scene.
 */
#include "menus/front/SceneOptions.h"

#include "app/shell/AppDelegate.h"
#include "app/sounds/WKLSounds.h"
#include "engine/core/scene/VLDirector.h"
#include "menus/front/OptionsLayer.h"
#include "platform/core/Log.h"

VLScene* SceneOptions::scene() {
    auto* scene = newAutoreleased<SceneOptions>();
    return scene->init() ? scene : nullptr;
}

bool SceneOptions::init() {
    return VLScene::init();
}

void SceneOptions::onEnter() {
    VLScene::onEnter();
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->stopAllEffectButMenu();
    load();
}

void SceneOptions::load() {
    if (mOptionsLayer)
        return;
    auto layer = RefPtr<OptionsLayer>::make();
    if (!layer->init()) {
        platform::Log::error("options: the screen cannot be built");
        return;
    }
    layer->setPosition({0, 0});
    layer->setAnchorPoint({0, 0});
    // Stored only after init() has succeeded, so a failed build leaves it null and the next entry
    // tries again.
    mOptionsLayer = layer;
    addChild(layer.get());
}

void SceneOptions::androidBackButton() {
    // Without a title scene the press does nothing and the options stay up.
    if (VLScene* title = AppDelegate::mainMenuScene())
        VLDirector::sharedDirector()->replaceScene(title);
}

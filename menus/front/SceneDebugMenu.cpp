/*
 * Shows the DebugLayer on a scene of its own; the layer is built on entry, so when that fails the
 * scene stays up empty and the next entry tries again.
 */
#include "menus/front/SceneDebugMenu.h"

#include "app/shell/VisibleScreen.h"
#include "menus/front/DebugLayer.h"
#include "platform/core/Log.h"

VLScene* SceneDebugMenu::scene() {
    auto* scene = newAutoreleased<SceneDebugMenu>();
    return scene->init() ? scene : nullptr;
}

void SceneDebugMenu::onEnter() {
    VLScene::onEnter();
    VisibleScreen::enter("debug menu");
    load();
}

void SceneDebugMenu::load() {
    if (mDebugLayer)
        return;
    DebugLayer* layer = DebugLayer::layer();
    if (!layer) {
        platform::Log::error("debug menu: the screen cannot be built");
        return;
    }
    mDebugLayer = layer;
    addChild(layer, 0);
}

#include "menus/front/SceneOptions.h"

#include "menus/front/FrontScreenLayer.h"
#include "ui/WKLWindow.h"

VLScene* SceneOptions::scene() {
    auto* scene = newAutoreleased<SceneOptions>();
    return scene->init() ? scene : nullptr;
}

bool SceneOptions::init() {
    if (!VLScene::init())
        return false;
    FrontScreenLayer* layer = FrontScreenLayer::layerWithLook(
        {40, WKLWindow::kDefaultCornerColor, WKLWindow::kDefaultCenterColor, 0.75f});
    if (!layer)
        return false;
    addChild(layer);
    return true;
}

#include "menus/front/SceneProfile.h"

#include "menus/front/FrontScreenLayer.h"

VLScene* SceneProfile::scene() {
    auto* scene = newAutoreleased<SceneProfile>();
    return scene->init() ? scene : nullptr;
}

bool SceneProfile::init() {
    if (!VLScene::init())
        return false;
    FrontScreenLayer* layer = FrontScreenLayer::layerWithLook({8, {220, 150, 0}, {244, 20, 22}, 0.5f});
    if (!layer)
        return false;
    addChild(layer);
    return true;
}

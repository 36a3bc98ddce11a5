/*
 * Hosts the profile layer, built on the first entry and kept for later ones; the back button
 * replaces the scene with a newly made options scene.
 */
#include "menus/front/SceneProfile.h"

#include "engine/core/scene/VLDirector.h"
#include "menus/front/ProfileLayer.h"
#include "menus/front/SceneOptions.h"
#include "platform/core/Log.h"

VLScene* SceneProfile::scene() {
    auto* scene = newAutoreleased<SceneProfile>();
    return scene->init() ? scene : nullptr;
}

bool SceneProfile::init() {
    return VLScene::init();
}

void SceneProfile::onEnter() {
    VLScene::onEnter();
    load();
}

void SceneProfile::load() {
    if (mProfileLayer)
        return;
    auto layer = RefPtr<ProfileLayer>::make();
    // On failure the local reference releases the layer, and the scene stays up without it.
    if (!layer->init()) {
        platform::Log::error("profiles: the screen cannot be built");
        return;
    }
    layer->setPosition({0, 0});
    layer->setAnchorPoint({0, 0});
    mProfileLayer = layer;
    addChild(layer.get());
}

void SceneProfile::androidBackButton() {
    if (VLScene* options = SceneOptions::scene())
        VLDirector::sharedDirector()->replaceScene(options);
}

/*
 * Keeps the title menu only while the scene is settled on screen: the layer is built after the
 * entering transition has ended and dropped as the leaving one starts, so each showing gets a new
 * layer.
 */
#include "menus/front/SceneMainMenu.h"

#include "app/sounds/WKLSounds.h"
#include "engine/core/textures/VLTextureCache.h"
#include "menus/front/MainMenuLayer.h"
#include "platform/core/Log.h"

VLScene* SceneMainMenu::scene() {
    auto* scene = newAutoreleased<SceneMainMenu>();
    return scene->init() ? scene : nullptr;
}

SceneMainMenu::SceneMainMenu() = default;

SceneMainMenu::~SceneMainMenu() = default;

void SceneMainMenu::load() {
    if (mMainMenuLayer)
        return;
    auto* layer = newAutoreleased<MainMenuLayer>();
    if (!layer->init()) {
        platform::Log::error("main menu: the title menu cannot be built");
        return;
    }
    mMainMenuLayer = layer;
    addChild(layer, 0);
}

void SceneMainMenu::onEnterTransitionDidFinish() {
    VLScene::onEnterTransitionDidFinish();
    load();
    WKLSounds::startBackGroundMusic(kMusic, true);
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->stopAllEffectButMenu();
}

void SceneMainMenu::onExitTransitionDidStart() {
    if (mMainMenuLayer) {
        // Removing it runs its own leave, which takes its controller profile away.
        mMainMenuLayer->removeFromParentAndCleanup(true);
        // Left set, it would make load() return early on the next entry, and the scene would come
        // back without its menu.
        mMainMenuLayer = nullptr;
    }
    VLScene::onExitTransitionDidStart();
}

void SceneMainMenu::onExit() {
    VLScene::onExit();
    // The layer was let go earlier, so textures that only it used can be freed now.
    VLTextureCache::sharedTextureCache()->removeUnusedTextures();
}

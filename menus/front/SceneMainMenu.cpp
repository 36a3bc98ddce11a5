#include "menus/front/SceneMainMenu.h"

#include "app/settings/GlobalSettings.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLSprite.h"
#include "platform/Log.h"
#include "platform/Ref.h"

VLScene* SceneMainMenu::scene() {
    auto* scene = newAutoreleased<SceneMainMenu>();
    return scene->init() ? scene : nullptr;
}

const char* SceneMainMenu::backgroundImageName() {
    const GlobalSettings* settings = GlobalSettings::sharedInstance();
    if (settings->isOnIpad())
        return "mainBG_ipad.png";
    return settings->isOnRetina4() ? "mainBGRetina4.png" : "mainBG.png";
}

bool SceneMainMenu::init() {
    if (!VLScene::init())
        return false;
    const char* image = backgroundImageName();
    if (VLSprite* background = VLSprite::spriteWithFile(image)) {
        // Pixel art: neighbours are never blended.
        background->texture()->setAliasTexParameters();
        background->setAnchorPoint({0, 0});
        background->setPosition({0, 0});
        addChild(background);
    } else {
        platform::Log::error("main menu: no background %s", image);
    }
    return true;
}

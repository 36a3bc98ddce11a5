/*
 * Supplies the usual destinations as lambdas, so no scene is requested until one is called.
 */
#include "race/session/RaceScenes.h"

#include "app/shell/AppDelegate.h"
#include "race/session/SceneGame.h"

RaceScenes RaceScenes::standard() {
    return {[] { return AppDelegate::mainMenuScene(); },
            [] { return static_cast<VLScene*>(SceneGame::scene()); }};
}

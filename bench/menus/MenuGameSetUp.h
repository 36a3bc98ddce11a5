#pragma once

#include "app/shell/LoadingScreenLayer.h"
#include "app/sounds/WKLSounds.h"
#include "career/CareerCoders.h"
#include "career/GlobalDataManager.h"
#include "story/StoryCoders.h"

// What the game has made by the time a menu opens: the save coders, the story, the career data, the
// sounds and the preloaded sheets. Every menu benchmark starts from it, so that it times the menu alone.
inline void setUpGameForMenus() {
    registerCareerCoders();
    installStory();
    GlobalDataManager::sharedInstance();
    WKLSounds::sharedInstance();
    LoadingScreenLayer::preloadSheets();
}

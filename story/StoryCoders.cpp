/*
 * Connects the story to the save data and the HUD at start-up.
 */
#include "story/StoryCoders.h"

#include "career/GlobalDataManager.h"
#include "platform/core/CoderRegistry.h"
#include "race/session/HudLayer.h"
#include "story/StoryConversationLauncher.h"
#include "story/StoryCoordinator.h"

void registerStoryCoders() {
    platform::CoderRegistry::add<StoryCoordinator>(StoryCoordinator::kCodingClassName);
}

void installStory() {
    registerStoryCoders();
    // Only the function's address is handed over here; no coordinator is made yet.
    GlobalDataManager::setStoryRecordFactory(&StoryCoordinator::create);
    HudLayer::setConversationLauncher(RefPtr<StoryConversationLauncher>::make());
}

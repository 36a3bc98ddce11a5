/*
 * Bridges race screens to the story: done-flags go to the current coordinator, and conversations
 * are created, attached and started here. Without a coordinator, every conversation reads as not
 * done and marking one has no effect.
 */
#include "story/StoryConversationLauncher.h"

#include "story/ConversationWindow.h"
#include "story/ConversationWindowCreator.h"
#include "story/StoryCoordinator.h"

bool StoryConversationLauncher::hasDoneConvo(int id) const {
    const StoryCoordinator* story = StoryCoordinator::current();
    return story && story->hasDoneConvo(id);
}

void StoryConversationLauncher::setConvoDone(int id) {
    if (StoryCoordinator* story = StoryCoordinator::current())
        story->setConvoDone(id);
}

VLNode* StoryConversationLauncher::startConvo(int id, VLNode* host) {
    if (!host)
        return nullptr;
    ConversationWindow* conversation = ConversationWindowCreator::createConvo(id, nullptr);
    // Null tells the caller that nothing was started.
    if (!conversation)
        return nullptr;
    conversation->setPosition({0, 0});
    host->addChild(conversation, kConversationZ);
    conversation->startConvo();
    return conversation;
}

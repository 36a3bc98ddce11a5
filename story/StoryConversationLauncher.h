#pragma once

#include "race/session/ConversationLauncher.h"

// The story's conversations as the race's screens start them: the profile's done-flags and conversations
// made by ConversationWindowCreator. The HUD passes itself as the conversation's parent but not as its host,
// so a conversation over a race ends without telling the HUD.
class StoryConversationLauncher : public ConversationLauncher {
public:
    bool hasDoneConvo(int id) const override;
    void setConvoDone(int id) override;
    VLNode* startConvo(int id, VLNode* host) override;

    // The z order of a conversation over its parent: above the parent's windows.
    static constexpr int kConversationZ = 1000;
};

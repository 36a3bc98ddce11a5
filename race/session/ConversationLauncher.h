#pragma once

#include "platform/core/Ref.h"

class VLNode;

// The story's conversations as the race's screens start them: whether one was already played (its
// done-flag), marking it played, and making one and starting it over a host. The story implements it with
// its conversation player and hands it to the HUD at start-up; the race decides which id starts when.
class ConversationLauncher : public Ref {
public:
    ~ConversationLauncher() override = default;

    virtual bool hasDoneConvo(int id) const = 0;
    virtual void setConvoDone(int id) = 0;
    // Makes the conversation of the id, adds it to `host` at (0, 0) and starts it: the conversation, which
    // leaves the host when it ends; null when there is no conversation of that id.
    virtual VLNode* startConvo(int id, VLNode* host) = 0;
};

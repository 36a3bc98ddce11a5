#pragma once

#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"
#include "race/session/ConversationLauncher.h"

#include <set>
#include <vector>

// The story's conversations as the race sees them, written down: the done-flags raised (a new profile has
// none), and each conversation started over its host, which a plain node stands for until the test ends it
// (none when `makes` is off).
class RecordingLauncher : public ConversationLauncher {
public:
    bool hasDoneConvo(int id) const override { return done.count(id) != 0; }
    void setConvoDone(int id) override { done.insert(id); }
    VLNode* startConvo(int id, VLNode* host) override {
        started.push_back(id);
        hosts.push_back(host);
        if (!makes || !host)
            return nullptr;
        VLNode* conversation = VLNode::node();
        host->addChild(conversation);
        shown = conversation;
        return conversation;
    }
    std::set<int> done;
    std::vector<int> started;
    std::vector<VLNode*> hosts;
    WeakRef<VLNode> shown;
    bool makes = true;
};

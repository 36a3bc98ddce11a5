#pragma once

#include "app/shell/ControlEvent.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <functional>

class VLNode;

// A screen's handler of control events, installed on the root view controller while the screen is up.
class ControlProfile : public Ref {
public:
    using Block = std::function<void(bool pressed, int button)>;

    // An autoreleased profile around the block.
    [[nodiscard]] static ControlProfile* profileWithBlock(Block block);
    // Keeps the block; an empty block leaves the profile without one, and its events go nowhere.
    void initWithBlock(Block block) { mBlock = std::move(block); }

    void triggerEvent(const ControlEvent& event) const;
    bool hasBlock() const { return static_cast<bool>(mBlock); }

    // The node that shows the screen (not retained). With one, the profile takes presses only while a
    // touch could reach that node: it is on the stage and shown, with every node above it.
    void setOwner(VLNode* owner);
    VLNode* owner() const { return mOwner.get(); }
    // True without an owner.
    bool ownerTakesInput() const;

private:
    Block mBlock;
    WeakRef<VLNode> mOwner;
};

#pragma once

#include "app/shell/ControlEvent.h"
#include "platform/core/Ref.h"

#include <functional>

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

private:
    Block mBlock;
};

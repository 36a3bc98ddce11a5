#pragma once

#include "engine/core/scene/VLNode.h"

// The root of what the director runs: a window-sized node, its anchor ignored for position. The game's
// scenes subclass it and override init().
class VLScene : public VLNode {
public:
    [[nodiscard]] static VLScene* node();

    [[nodiscard]] virtual bool init();
};

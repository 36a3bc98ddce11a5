#pragma once

#include "engine/core/scene/VLNode.h"

// Whether the node is drawn as far as visibility goes: it and every node above it visible. What a touch or
// a key may reach asks this, since a hidden parent hides a child that still says it is visible.
inline bool vlNodeIsShown(const VLNode* node) {
    for (; node; node = node->parent())
        if (!node->visible())
            return false;
    return true;
}

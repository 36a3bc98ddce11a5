#pragma once

#include "engine/core/scene/VLNode.h"
#include "engine/nodes/VLParticleBatchNode.h"
#include "engine/nodes/VLParticleSystem.h"
#include "engine/nodes/VLSpriteBatchNode.h"

namespace bench {

// The node pass of a race frame without the GL draw: particles stepped into their batches by `frame`
// seconds, dirty quads rewritten into the sprite batches.
inline void writeQuads(VLNode& node, float frame) {
    if (auto* particles = dynamic_cast<VLParticleBatchNode*>(&node)) {
        for (const RefPtr<VLNode>& child : particles->children())
            static_cast<VLParticleSystem*>(child.get())->update(frame);
        return;
    }
    if (auto* batch = dynamic_cast<VLSpriteBatchNode*>(&node)) {
        batch->sortAllChildren();
        batch->updateQuads();
        return;
    }
    for (const RefPtr<VLNode>& child : node.children())
        writeQuads(*child, frame);
}

} // namespace bench

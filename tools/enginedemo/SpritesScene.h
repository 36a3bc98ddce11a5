#pragma once

#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"

#include <vector>

class VLSprite;
class VLSpriteBatchNode;

// Sprites from the generated boat sheet: a large speedboat bobbing through its frame animation on its own,
// over a batch of 2,000 small sprites (spray, buoys and boats) drifting and bouncing across the harbour
// water. The console shows the draw calls of a frame: one for the batch and one for the lone sprite.
class SpritesScene : public VLNode {
public:
    static constexpr int kBatchedSprites = 2000;

    static VLNode* scene();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw() override;
    void visit() override;

private:
    struct Mover {
        VLSprite* sprite; // owned by the batch
        CGPoint velocity;
    };

    RefPtr<VLSpriteBatchNode> _batch;
    std::vector<Mover> _movers;
    long _frame = 0;
};

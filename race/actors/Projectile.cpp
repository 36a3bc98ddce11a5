#include "race/actors/Projectile.h"

#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/Log.h"

using platform::Log;

namespace {

constexpr const char* kAtlas = "roza.png";
constexpr const char* kAtlasFrames = "roza.plist";
// The frame whose texture the batch draws from: every frame of the atlas shares it.
constexpr const char* kBatchFrame = "bulletA.png";

struct SharedBatch {
    RefPtr<VLSpriteBatchNode> batch;
};

SharedBatch& shared() {
    static SharedBatch state;
    return state;
}

} // namespace

void Projectile::PreloadWithBaseNode(VLNode* baseNode, RaceLayer*) {
    SharedBatch& state = shared();
    if (!state.batch) {
        VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(kAtlas);
        if (!texture) {
            Log::error("Projectile: %s cannot be loaded; shots are not drawn", kAtlas);
            return;
        }
        VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
        frames->addSpriteFramesWithFile(kAtlasFrames);
        if (VLSpriteFrame* frame = frames->spriteFrameByName(kBatchFrame); frame && frame->texture())
            texture = frame->texture();
        state.batch = VLSpriteBatchNode::batchNodeWithTexture(texture, kBatchCapacity);
        if (!state.batch)
            return;
    }
    if (baseNode && state.batch->parent() != baseNode) {
        state.batch->removeFromParentAndCleanup(false);
        baseNode->addChild(state.batch.get(), 0);
    }
}

VLSpriteBatchNode* Projectile::GetBatchNode() {
    return shared().batch.get();
}

void Projectile::CleanBatchNode() {
    SharedBatch& state = shared();
    if (state.batch)
        state.batch->removeFromParentAndCleanup(true);
    state.batch = nullptr;
}

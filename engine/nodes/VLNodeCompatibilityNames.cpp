// The older operation names of the sprite and the animate action, which build from the current ones.

#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/Log.h"

// The older names are built on one another here; only their callers are told to move on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

VLSprite* VLSprite::spriteWithBatchNode(VLSpriteBatchNode* batchNode, CGRect rect) {
    auto* sprite = newAutoreleased<VLSprite>();
    return sprite->initWithBatchNode(batchNode, rect) ? sprite : nullptr;
}

bool VLSprite::initWithBatchNode(VLSpriteBatchNode* batchNode, CGRect rect) {
    if (!batchNode || !batchNode->textureAtlas()) {
        platform::Log::warning("VLSprite: no batch node to take the texture from");
        return false;
    }
    if (!initWithTexture(batchNode->textureAtlas()->texture(), rect))
        return false;
    setBatchNode(batchNode);
    return true;
}

namespace {

// A copy, so that the caller's animation keeps its own flag and timing.
RefPtr<VLAnimation> restoringCopy(VLAnimation* animation, bool restoreOriginalFrame) {
    RefPtr<VLAnimation> copy = animation->copy();
    copy->setRestoreOriginalFrame(restoreOriginalFrame);
    return copy;
}

} // namespace

VLAnimate* VLAnimate::actionWithAnimation(VLAnimation* animation, bool restoreOriginalFrame) {
    auto* action = newAutoreleased<VLAnimate>();
    return action->initWithAnimation(animation, restoreOriginalFrame) ? action : nullptr;
}

VLAnimate* VLAnimate::actionWithDuration(float duration, VLAnimation* animation, bool restoreOriginalFrame) {
    auto* action = newAutoreleased<VLAnimate>();
    return action->initWithDuration(duration, animation, restoreOriginalFrame) ? action : nullptr;
}

bool VLAnimate::initWithAnimation(VLAnimation* animation, bool restoreOriginalFrame) {
    if (!animation)
        return initWithAnimation(nullptr);
    return initWithAnimation(restoringCopy(animation, restoreOriginalFrame).get());
}

bool VLAnimate::initWithDuration(float duration, VLAnimation* animation, bool restoreOriginalFrame) {
    if (!animation)
        return initWithAnimation(nullptr);
    RefPtr<VLAnimation> copy = restoringCopy(animation, restoreOriginalFrame);
    if (!copy->frames().empty())
        copy->setDelayPerUnit(duration / float(copy->frames().size()));
    return initWithAnimation(copy.get());
}

#pragma GCC diagnostic pop

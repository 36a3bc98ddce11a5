/*
 * Makes a sprite from a named frame and stores its map cell once that succeeds.
 */
#include "race/course/DeniedSprite.h"

#include "engine/nodes/VLSpriteFrameCache.h"
#include "race/course/SpriteDeco.h"

DeniedSprite* DeniedSprite::spriteWithPtInMap(CGPoint cell) {
    auto* sprite = newAutoreleased<DeniedSprite>();
    return sprite->initWithPtInMap(cell) ? sprite : nullptr;
}

bool DeniedSprite::initWithPtInMap(CGPoint cell) {
    // The frame is looked up by name, so its sheet must be loaded first.
    VLSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(SpriteDeco::kSheetFrames);
    if (!initWithSpriteFrameName(kFrameName))
        return false;
    mPtInMap = cell;
    return true;
}

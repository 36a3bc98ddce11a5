/*
 * Runs the looping shore sprites of the course and the single batch node, sheet and animation set
 * they share. The first request for a sprite or for the batch loads the sheet and builds the
 * animations from its frames; later requests return early while the batch is held. Each sprite
 * then takes its picture from an animation's first frame, a named frame or the bare sheet, and
 * gets its own pair of actions. The caller starts the animation and keeps passing in the boat's x,
 * from which the sprite decides whether it shows and when it moves on by a lap.
 */
#include "race/course/TerrainAnimation.h"

#include "engine/actions/VLRepeatForever.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLAnimationFrame.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"

#include <array>
#include <cstdio>
#include <vector>

using platform::Log;

namespace {

// One row per animation: the formatted names must match frames of the sheet's plist, or the
// animation is left out.
struct TerrainAnimationRecipe {
    const char* name;
    const char* frameFormat; // %d counts 1 to 4
    float delay;
};

constexpr std::array<TerrainAnimationRecipe, 5> kTerrainAnimations{{
    {TerrainAnimation::kCrowdAnimation, "crowd%d.png", 0.15f},
    {TerrainAnimation::kCrowdAnimationB, "crowdB%d.png", 0.15f},
    {TerrainAnimation::kCrowdAnimationA, "crowdA%d.png", 0.15f},
    {TerrainAnimation::kCrowdAnimationS, "crowdS%d.png", 0.15f},
    {TerrainAnimation::kFlagAnimation, "checkFlagFrame%d.png", 0.12f},
}};
constexpr int kFramesPerAnimation = 4;

// Handed out by reference so that loading and clearing replace the same holder; null means not
// loaded, which is what lets the next preload run again.
RefPtr<VLSpriteBatchNode>& terrainBatch() {
    static RefPtr<VLSpriteBatchNode> batch;
    return batch;
}

} // namespace

void TerrainAnimation::preloadTextures() {
    RefPtr<VLSpriteBatchNode>& batch = terrainBatch();
    if (batch)
        return;
    batch = VLSpriteBatchNode::batchNodeWithFile(kSheetImage, kBatchCapacity);
    if (!batch) {
        // The crowds and flags still stand (without pictures) in a batch of no picture.
        Log::warning("TerrainAnimation: the sheet %s cannot be loaded", kSheetImage);
        // The fallback continues with the steps below, so the guard above finds a batch next time
        // and the load isn't tried again until the batch is cleared.
        batch = newAutoreleased<VLSpriteBatchNode>();
        if (!batch->init()) {
            batch = nullptr;
            return;
        }
    }
    // The batch goes with the director, as the caches do, if no race lets it go first.
    VLDirector::addCachePurger(&TerrainAnimation::ClearBatchNode, false);
    VLTextureCache::sharedTextureCache()->addImage(kSheetImage);
    VLSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(kSheetFrames);
    setupAnimations();
}

void TerrainAnimation::setupAnimations() {
    VLAnimationCache* animations = VLAnimationCache::sharedAnimationCache();
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    for (const TerrainAnimationRecipe& recipe : kTerrainAnimations) {
        // Removed before the frames are gathered, so a rebuild that lacks a frame leaves no older
        // animation under this name.
        animations->removeAnimationByName(recipe.name);
        std::vector<VLSpriteFrame*> collected;
        for (int i = 1; i <= kFramesPerAnimation; ++i) {
            char name[64];
            // For "crowdB%d.png" the loop asks for crowdB1.png to crowdB4.png.
            std::snprintf(name, sizeof name, recipe.frameFormat, i);
            if (VLSpriteFrame* frame = frames->spriteFrameByName(name))
                collected.push_back(frame);
            else
                frames->reportMissingFrame(name);
        }
        // An animation with a frame missing would flicker through empty pictures.
        if (collected.size() != std::size_t(kFramesPerAnimation)) {
            Log::warning("TerrainAnimation: the animation %s is not built; a frame of it is missing",
                         recipe.name);
            continue;
        }
        animations->addAnimation(VLAnimation::animationWithSpriteFrames(collected, recipe.delay),
                                 recipe.name);
    }
}

// The caller gets a plain pointer without ownership. It is null only when the pictureless fallback
// fails to initialise too.
VLSpriteBatchNode* TerrainAnimation::GetTerrainBatchNode() {
    preloadTextures();
    return terrainBatch().get();
}

void TerrainAnimation::ClearBatchNode() {
    RefPtr<VLSpriteBatchNode>& batch = terrainBatch();
    // The parent must let go as well: dropping only this reference would leave the old batch in
    // the scene beside a newly built one.
    if (batch)
        batch->removeFromParent();
    batch = nullptr;
}

TerrainAnimation* TerrainAnimation::animationWithAnimation(const std::string& animation, CGPoint pos,
                                                           float visiblityWidth, float terrainLenght, int z) {
    auto* sprite = newAutoreleased<TerrainAnimation>();
    return sprite->initWithAnimation(animation, pos, visiblityWidth, terrainLenght, z) ? sprite : nullptr;
}

TerrainAnimation* TerrainAnimation::animationWithFile(const std::string& frameName, CGPoint pos,
                                                      float visiblityWidth, float terrainLenght, int z) {
    auto* sprite = newAutoreleased<TerrainAnimation>();
    return sprite->initWithFile(frameName, pos, visiblityWidth, terrainLenght, z) ? sprite : nullptr;
}

TerrainAnimation::TerrainAnimation() = default;
TerrainAnimation::~TerrainAnimation() = default;

namespace {

// A plain sprite on the sheet's picture, for a sprite without a frame of its own.
bool initPlain(VLSprite& sprite) {
    // Without a batch or a picture in it, the sprite falls back to a bare init, so a missing sheet
    // alone doesn't make creation fail.
    VLSpriteBatchNode* batch = TerrainAnimation::GetTerrainBatchNode();
    VLTexture2D* texture = batch ? batch->texture() : nullptr;
    return texture ? sprite.initWithTexture(texture, {}) : sprite.init();
}

} // namespace

bool TerrainAnimation::initWithAnimation(const std::string& animation, CGPoint pos, float visiblityWidth,
                                         float terrainLenght, int z) {
    // Must come before the lookup, since it fills the animation cache.
    preloadTextures();
    VLAnimation* found =
        animation.empty() ? nullptr : VLAnimationCache::sharedAnimationCache()->animationByName(animation);
    if (!animation.empty() && !found)
        Log::warning("TerrainAnimation: no animation %s in the cache; the sprite stands without it",
                     animation.c_str());
    const bool made = found && !found->frames().empty()
                          ? initWithSpriteFrame(found->frames().front()->spriteFrame())
                          : initPlain(*this);
    if (!made)
        return false;
    // Creates the two actions, so it has to run before the animation found is installed in them.
    initPos(pos, visiblityWidth, terrainLenght, z);
    if (found) {
        mAnimate->QVsetAnimation(found);
        mAnimAction->setInnerAction(mAnimate.get());
    }
    return true;
}

bool TerrainAnimation::initWithFile(const std::string& frameName, CGPoint pos, float visiblityWidth,
                                    float terrainLenght, int z) {
    preloadTextures();
    // An unknown frame gives a sprite without picture and the frame cache's log line.
    const bool made = frameName.empty() ? initPlain(*this) : initWithSpriteFrameName(frameName);
    if (!made)
        return false;
    initPos(pos, visiblityWidth, terrainLenght, z);
    return true;
}

// Each call makes fresh actions, dropping an animation installed earlier.
void TerrainAnimation::initPos(CGPoint pos, float visiblityWidth, float terrainLenght, int) {
    mOriginalPos = pos;
    setPosition(pos);
    mVisibilityWidth = visiblityWidth;
    mTerrainLenght = terrainLenght;
    mAnimate = VLAnimate::actionWithDuration(0);
    mAnimAction = RefPtr<VLRepeatForever>::make(mAnimate.get());
}

// Needs a sprite whose init succeeded, as the actions are used unchecked. The cache isn't loaded
// here; init has done that.
bool TerrainAnimation::setAnimation(const std::string& name) {
    VLAnimation* found = VLAnimationCache::sharedAnimationCache()->animationByName(name);
    if (!found) {
        Log::warning("TerrainAnimation: no animation %s in the cache; the sprite keeps its own",
                     name.c_str());
        return false;
    }
    mAnimate->QVsetAnimation(found);
    mAnimAction->setInnerAction(mAnimate.get());
    return true;
}

void TerrainAnimation::startAnimation() {
    if (mAnimAction)
        runAction(mAnimAction.get());
}

// The action stays referenced by the sprite, so it can be started again.
void TerrainAnimation::stopAnimation() {
    if (mAnimAction)
        stopAction(mAnimAction.get());
}

// Undoes the laps added by adjustVisibility but leaves the visible flag as it is.
void TerrainAnimation::resetPosition() {
    setPosition(mOriginalPos);
}

// With a width of 300 and a lap of 5000, a sprite at 100 hides once the boat passes 400 and moves
// to 5100; it shows again when the boat reaches 4800. At exactly the width it counts as near in
// both branches, so it doesn't flicker there. The move happens only on hiding from behind, one lap
// per call, so calls must follow the boat closely.
void TerrainAnimation::adjustVisibility(float boatX) {
    const CGPoint at = position();
    if (visible()) {
        if (at.x - boatX > mVisibilityWidth) {
            setVisible(false);
        } else if (boatX - at.x > mVisibilityWidth) {
            setVisible(false);
            setPosition({at.x + mTerrainLenght, at.y});
        }
    } else if (at.x - mVisibilityWidth <= boatX) {
        setVisible(true);
    }
}

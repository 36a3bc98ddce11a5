/*
 * Makes the sky's decoration sprites from one shared sheet, along with the looping animations some
 * of them play. Both init methods first run preloadTextures, which loads the sheet's image and
 * frames and only then builds the animations, since these look their frames up by name. The sprite
 * then takes its frame, home position and speed, and an animated one also runs an endless action
 * on the cached animation. The animations sit in a shared cache, so decorations of the same kind
 * use the same one.
 */
#include "race/course/SpriteDeco.h"

#include "engine/actions/VLRepeatForever.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"

#include <array>
#include <vector>

using platform::Log;

namespace {

struct AnimationRecipe {
    const char* name;
    std::array<const char*, 4> frames; // null past the last
    float delay;
};

// The sun and sunset name their second frame again as the fourth, so the loop goes 1, 2, 3, 2 and
// swings back instead of jumping from 3 to 1. The night city has three frames and a null that ends
// its list.
constexpr std::array<AnimationRecipe, 3> kAnimations{{
    {SpriteDeco::kSunAnimation, {"hotSun.png", "hotSun2.png", "hotSun3.png", "hotSun2.png"}, 0.1f},
    {SpriteDeco::kSunsetAnimation, {"sunset.png", "sunset2.png", "sunset3.png", "sunset2.png"}, 0.15f},
    {SpriteDeco::kVegasAnimation, {"cityNight.png", "cityNight2.png", "cityNight3.png", nullptr}, 0.15f},
}};

} // namespace

void SpriteDeco::preloadTextures() {
    VLTextureCache::sharedTextureCache()->addImage(kSheetImage);
    VLSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(kSheetFrames);
    setupAnimations();
}

void SpriteDeco::setupAnimations() {
    VLAnimationCache* animations = VLAnimationCache::sharedAnimationCache();
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    for (const AnimationRecipe& recipe : kAnimations) {
        // Every new decoration comes through here, so animations already cached are skipped. One
        // that could not be built earlier is tried again.
        if (animations->animationByName(recipe.name))
            continue;
        std::vector<VLSpriteFrame*> collected;
        bool complete = true;
        for (const char* name : recipe.frames) {
            if (!name)
                break;
            VLSpriteFrame* frame = frames->spriteFrameByName(name);
            if (!frame) {
                frames->reportMissingFrame(name);
                complete = false;
                break;
            }
            collected.push_back(frame);
        }
        // An animation with a frame missing would flicker through empty pictures.
        if (!complete) {
            Log::warning("SpriteDeco: the animation %s is not built; a frame of it is missing", recipe.name);
            continue;
        }
        animations->removeAnimationByName(recipe.name);
        animations->addAnimation(VLAnimation::animationWithSpriteFrames(collected, recipe.delay),
                                 recipe.name);
    }
}

SpriteDeco* SpriteDeco::decoWithFile(const std::string& frameName, CGPoint pos, bool isFixed, float speed) {
    auto* deco = newAutoreleased<SpriteDeco>();
    return deco->initWithFile(frameName, pos, isFixed, speed) ? deco : nullptr;
}

SpriteDeco* SpriteDeco::decoWithAnimation(const std::string& animationName, CGPoint pos, bool isFixed) {
    auto* deco = newAutoreleased<SpriteDeco>();
    return deco->initWithAnimation(animationName, pos, isFixed) ? deco : nullptr;
}

SpriteDeco::SpriteDeco() = default;
SpriteDeco::~SpriteDeco() = default;

bool SpriteDeco::initWithFile(const std::string& frameName, CGPoint pos, bool isFixed, float speed) {
    preloadTextures();
    // An empty name has no frame to look up, so the sprite is set up bare.
    const bool made = frameName.empty() ? VLSprite::init() : initWithSpriteFrameName(frameName);
    if (!made)
        return false;
    _mSpeed = speed;
    placeAt(pos, isFixed);
    return true;
}

bool SpriteDeco::initWithAnimation(const std::string& animationName, CGPoint pos, bool isFixed) {
    preloadTextures();
    if (!initWithSpriteFrameName(kAnimationStartFrame))
        return false;
    placeAt(pos, isFixed);
    _mSpeed = 2;
    VLAnimation* animation = VLAnimationCache::sharedAnimationCache()->animationByName(animationName);
    if (!animation) {
        Log::warning("SpriteDeco: no animation %s in the cache; the decoration stands still",
                     animationName.c_str());
        // Still a success: the caller gets a sprite resting on its start frame, and
        // animateAction() stays null.
        return true;
    }
    mAnimateAction = VLRepeatForever::actionWithAction(VLAnimate::actionWithAnimation(animation));
    runAction(mAnimateAction.get());
    return true;
}

// The home is kept apart from the node's position, because the sky moves the node every frame and
// needs an unmoved point to start from.
void SpriteDeco::placeAt(CGPoint pos, bool isFixed) {
    _originalPos = pos;
    setPosition(pos);
    _isFixed = isFixed;
}

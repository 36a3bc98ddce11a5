#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/RefPtr.h"

#include <string>

class VLAnimate;
class VLRepeatForever;
class VLSpriteBatchNode;

// A shore animation along the course: a cheering crowd or a waving chequered flag (or its still pole). It
// plays a looping animation of the shared animation cache, shows only while the player's boat is within its
// visibility width, and once the boat has left it behind by more than that it moves one course length ahead,
// so that a handful of sprites stand at the start of every lap.
//
// The art is one sheet ("terrainAnimation.png" with "terrainAnimation.plist") in one batch node shared by all
// of them, built with the five animations by the first preloadTextures and dropped by ClearBatchNode. A
// missing sheet, frame or animation gives a sprite without that picture or animation, with a log line.
// Main thread only.
class TerrainAnimation : public VLSprite {
public:
    static constexpr const char* kSheetImage = "terrainAnimation.png";
    static constexpr const char* kSheetFrames = "terrainAnimation.plist";
    static constexpr unsigned kBatchCapacity = 5;
    static constexpr const char* kCrowdAnimation = "crowd_animation";
    static constexpr const char* kCrowdAnimationB = "crowd_animation_B";
    static constexpr const char* kCrowdAnimationA = "crowd_animation_A";
    static constexpr const char* kCrowdAnimationS = "crowd_animation_S";
    static constexpr const char* kFlagAnimation = "flag_animation";
    static constexpr const char* kFlagPoleFrame = "checkFlagBack.png";

    // Once: the shared batch node, the sheet in the texture and frame caches, and the animations.
    static void preloadTextures();
    // Builds the five animations anew from the frame cache; one whose frames are missing is left out.
    static void setupAnimations();
    // The shared batch node, after preloadTextures; null when the sheet cannot be loaded.
    static VLSpriteBatchNode* GetTerrainBatchNode();
    // Takes the shared batch node out of its parent and lets it go; the next preloadTextures builds anew.
    static void ClearBatchNode();

    // Autoreleased; an empty animation name gives a plain sprite on the sheet.
    [[nodiscard]] static TerrainAnimation* animationWithAnimation(const std::string& animation, CGPoint pos,
                                                                  float visiblityWidth, float terrainLenght,
                                                                  int z);
    // Autoreleased; an empty frame name gives a plain sprite on the sheet.
    [[nodiscard]] static TerrainAnimation* animationWithFile(const std::string& frameName, CGPoint pos,
                                                             float visiblityWidth, float terrainLenght,
                                                             int z);

    TerrainAnimation();
    ~TerrainAnimation() override;

    // A sprite on the animation's first frame, placed, with the animation installed (not yet started).
    [[nodiscard]] bool initWithAnimation(const std::string& animation, CGPoint pos, float visiblityWidth,
                                         float terrainLenght, int z);
    using VLSprite::initWithFile;
    [[nodiscard]] bool initWithFile(const std::string& frameName, CGPoint pos, float visiblityWidth,
                                    float terrainLenght, int z);
    // Places the sprite and keeps its widths; the animation actions start empty. The z order is the caller's.
    void initPos(CGPoint pos, float visiblityWidth, float terrainLenght, int z);

    // Installs the named animation of the cache; an unknown name leaves the current one (a log line).
    bool setAnimation(const std::string& name);
    void startAnimation();
    void stopAnimation();
    void resetPosition();
    // Hides the sprite far ahead of or behind the boat's x, carrying it a lap ahead when left behind, and
    // shows it again once the boat comes within its width.
    void adjustVisibility(float boatX);

    CGPoint originalPos() const { return mOriginalPos; }
    float visibilityWidth() const { return mVisibilityWidth; }
    float terrainLenght() const { return mTerrainLenght; }
    VLAnimate* animate() const { return mAnimate.get(); }

private:
    CGPoint mOriginalPos;
    RefPtr<VLRepeatForever> mAnimAction;
    RefPtr<VLAnimate> mAnimate;
    float mVisibilityWidth = 0;
    float mTerrainLenght = 0;
};

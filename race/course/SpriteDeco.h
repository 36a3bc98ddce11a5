#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/RefPtr.h"

#include <string>

class VLAction;

// One decoration painted on the sky behind the course: a sun, a cloud, an island, a skyline. It keeps its
// home position in sky units, and either stays in place on screen (fixed) or scrolls with the sky's offset at
// its own parallax speed; the sky scales and places it every frame. Its art is a frame of the decoration
// sheet ("deco.png" with "deco.plist"); the animated ones play one of three cached animations for ever.
//
// A sheet or frame that cannot be found gives a plain sprite, with the caches' log line.
class SpriteDeco : public VLSprite {
public:
    static constexpr const char* kSheetImage = "deco.png";
    static constexpr const char* kSheetFrames = "deco.plist";
    // The cached animations and the frame an animated decoration starts on.
    static constexpr const char* kSunAnimation = "deco_anim";
    static constexpr const char* kSunsetAnimation = "deco_sunset_anim";
    static constexpr const char* kVegasAnimation = "deco_vegas_anim";
    static constexpr const char* kAnimationStartFrame = "star.png";

    // The decoration sheet into the texture and sprite-frame caches, then the animations.
    static void preloadTextures();
    // Builds each of the three animations the animation cache does not hold yet. An animation whose frames
    // are not all in the sprite-frame cache is not built (one log line).
    static void setupAnimations();

    // Autoreleased; an empty frame name gives a plain sprite.
    [[nodiscard]] static SpriteDeco* decoWithFile(const std::string& frameName, CGPoint pos, bool isFixed,
                                                  float speed);
    [[nodiscard]] static SpriteDeco* decoWithAnimation(const std::string& animationName, CGPoint pos,
                                                       bool isFixed);

    SpriteDeco();
    ~SpriteDeco() override;

    using VLSprite::initWithFile;
    [[nodiscard]] bool initWithFile(const std::string& frameName, CGPoint pos, bool isFixed, float speed);
    // Starts on "star.png" with speed 2, then plays the animation for ever (a still sprite when the cache
    // has no such animation).
    [[nodiscard]] bool initWithAnimation(const std::string& animationName, CGPoint pos, bool isFixed);

    bool isFixed() const { return _isFixed; }
    void setIsFixed(bool fixed) { _isFixed = fixed; }
    CGPoint originalPos() const { return _originalPos; }
    void setOriginalPos(CGPoint pos) { _originalPos = pos; }
    float mSpeed() const { return _mSpeed; }
    void setMSpeed(float speed) { _mSpeed = speed; }
    VLAction* animateAction() const { return mAnimateAction.get(); }

private:
    void placeAt(CGPoint pos, bool isFixed);

    CGPoint _originalPos;
    bool _isFixed = false;
    float _mSpeed = 0;
    RefPtr<VLAction> mAnimateAction;
};

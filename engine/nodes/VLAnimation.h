#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class VLAnimationFrame;
class VLSpriteFrame;
class VLTexture2D;

// An ordered list of frames, each shown for some delay units of `delayPerUnit` seconds, played `loops`
// times by the frame animation action; it may ask for the sprite's earlier picture to be put back at the
// end. Frames are shared between copies of an animation, not copied.
class VLAnimation : public Ref {
public:
    using Frames = std::vector<RefPtr<VLAnimationFrame>>;

    [[nodiscard]] static VLAnimation* animation();
    [[nodiscard]] static VLAnimation* animationWithSpriteFrames(const std::vector<VLSpriteFrame*>& frames,
                                                                float delay = 0);
    [[nodiscard]] static VLAnimation* animationWithAnimationFrames(const Frames& frames, float delayPerUnit,
                                                                   std::uint32_t loops);

    VLAnimation();
    ~VLAnimation() override;

    [[nodiscard]] bool init() { return initWithSpriteFrames({}, 0); }
    // One unit per frame.
    [[nodiscard]] bool initWithSpriteFrames(const std::vector<VLSpriteFrame*>& frames, float delay = 0);
    [[nodiscard]] bool initWithAnimationFrames(const Frames& frames, float delayPerUnit, std::uint32_t loops);

    void addSpriteFrame(VLSpriteFrame* frame);
    // The whole image; nothing (with the cache's log line) when it cannot be loaded.
    void addSpriteFrameWithFilename(const std::string& file);
    void addSpriteFrameWithTexture(VLTexture2D* texture, CGRect rect);

    // One loop, in seconds.
    float duration() const { return _totalDelayUnits * _delayPerUnit; }
    RefPtr<VLAnimation> copy() const;
    std::string description() const override;

    const Frames& frames() const { return _frames; }
    void setFrames(Frames frames);
    float totalDelayUnits() const { return _totalDelayUnits; }
    float delayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delay) { _delayPerUnit = delay; }
    bool restoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    std::uint32_t loops() const { return _loops; }
    void setLoops(std::uint32_t loops) { _loops = loops; }

    // ---- Older names, kept as forwarders
    [[nodiscard, deprecated("use animationWithSpriteFrames")]] static VLAnimation*
    animationWithFrames(const std::vector<VLSpriteFrame*>& frames, float delay = 0) {
        return animationWithSpriteFrames(frames, delay);
    }
    [[nodiscard, deprecated("use initWithSpriteFrames")]] bool
    initWithFrames(const std::vector<VLSpriteFrame*>& frames, float delay = 0) {
        return initWithSpriteFrames(frames, delay);
    }
    [[deprecated("use addSpriteFrame")]] void addFrame(VLSpriteFrame* frame) { addSpriteFrame(frame); }
    [[deprecated("use addSpriteFrameWithFilename")]] void addFrameWithFilename(const std::string& file) {
        addSpriteFrameWithFilename(file);
    }
    [[deprecated("use addSpriteFrameWithTexture")]] void addFrameWithTexture(VLTexture2D* texture,
                                                                             CGRect rect) {
        addSpriteFrameWithTexture(texture, rect);
    }

private:
    Frames _frames;
    float _totalDelayUnits = 0;
    float _delayPerUnit = 0;
    bool _restoreOriginalFrame = false;
    std::uint32_t _loops = 1;
};

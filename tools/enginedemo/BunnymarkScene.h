#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/scene/VLNode.h"
#include "engine/core/textures/VLTexture2D.h"
#include "platform/core/RefPtr.h"

#include <array>
#include <chrono>
#include <random>
#include <string>
#include <vector>

class VLSprite;
class VLSpriteBatchNode;

// The sprite benchmark: sprites of one texture, made at the sprite's size, bounce under gravity in batch
// nodes, each wholly inside the window (they bounce on their edges), and more are added in steps until the
// median of 30 frames takes longer than a 60 Hz frame. Frames are paced by the swap alone, as any game loop
// runs them: the CPU prepares the next frame while the renderer may still work on the last. The time spent
// adding sprites between steps counts in no frame. Each step prints its median frame and 95th percentile;
// the last line is "bunnymark: N sprites at 60 fps, median frame M ms, 95th percentile P ms", N being the
// largest count that still held 60 fps and M and P that step's (with N 0, the first step's). Sprites spread
// over as many batches as the 16-bit indices need.
class BunnymarkScene : public VLNode {
public:
    static constexpr int kTimedFrames = 30;
    static constexpr double kFrameBudgetMs = 1000.0 / 60.0;
    // The run is unpaced; this only bounds it.
    static constexpr long kMaxFrames = 1000000;

    static VLNode* scene();
    // "WxH" in points, e.g. "26x37" (the default) or "2x2"; false for anything else.
    static bool setSpriteSize(const std::string& text);
    // The same in pixels of the device, for comparing with programs that count pixels.
    static bool setSpriteSizeInPixels(const std::string& text);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Bunny {
        VLSprite* sprite; // owned by its batch
        CGPoint velocity;
    };

    void addBunnies(int count);
    // Ends the run with the result line.
    void finish();

    RefPtr<VLTexture2D> _texture;
    CGPoint _halfSize;                        // of a sprite, in points
    std::vector<VLSpriteBatchNode*> _batches; // children of this scene
    std::vector<Bunny> _bunnies;
    std::array<double, kTimedFrames> _frameMs{};
    int _timed = 0;
    Clock::time_point _last;
    bool _timing = false;
    int _held = 0;
    double _heldMedian = 0, _heldP95 = 0; // of the frames that last held
    bool _done = false;
    std::mt19937 _random{1136};
};

#pragma once

#include "engine/nodes/VLLayerRGBA.h"
#include "platform/core/RefPtr.h"

#include <string>

class VLSprite;

// The start lights: a row of four lamps that light up after random waits, the last one green. The race
// asks when green comes, and starts a moment after it.
class LightStartLayer : public VLLayerRGBA {
public:
    static constexpr int kSequenceTag = 342;
    static constexpr float kScale = 2.0f;
    static constexpr int kLightsSound = 29;

    [[nodiscard]] static LightStartLayer* node();
    [[nodiscard]] bool init() override;
    // Runs the lights and answers the seconds from now to green: 3d + 1.0, with d drawn from 0 to 0.598 s.
    float startAnim();
    // Shows green at once, if the lights were still changing, and stops everything.
    void stopAnim();
    // Shows the frame in place of the last; the layer takes the shown lamps' size.
    void showLight(const std::string& frameName);
    // The frame shown now.
    const std::string& shownFrame() const { return mShownFrame; }

    // The random wait of the lights, from a draw of the game's random source.
    static float delayForDraw(int draw) { return static_cast<float>(draw % 300) / 500.0f; }

private:
    RefPtr<VLSprite> mLightSpi;
    std::string mShownFrame;
};

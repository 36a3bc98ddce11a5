#pragma once

#include "audio/VASoundSource.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The audio engine at work, drawn as it plays: a row of the 32 OpenAL sources lit by group while they sound,
// blips placed in the stereo field by pan (left to right), pitch (height) and gain (size), the looping
// engine hum's pitch on a gauge as a pitch bender sweeps it, and the music's volume as it fades in and out.
// With a capture file the mix goes through OpenAL's loopback device into a WAV file instead of a sound card,
// one frame's worth of samples per frame.
class AudioScene : public VLNode {
public:
    static VLNode* scene();
    // Must be set before the scene is made; empty plays to the sound card.
    static void setCaptureFile(const std::string& path);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw() override;

private:
    struct Blip {
        float pan = 0;
        float pitch = 1;
        float gain = 0;
        float age = 99;
    };

    void playBlip();
    void startPitchSweep();
    void capture(float dt);
    void writeCapture();

    float _time = 0;
    float _nextBlip = 0;
    float _nextChime = 1;
    int _blipCount = 0;
    int _cycle = -1;
    bool _fadingOut = false;
    std::array<Blip, 10> _blips{};
    std::size_t _nextSlot = 0;
    RefPtr<VASoundSource> _hum;
    // Capture: the mix so far, the fraction of a sample frame carried to the next frame, the last levels.
    std::vector<std::int16_t> _mix;
    std::vector<std::int16_t> _block;
    double _carry = 0;
    float _levelLeft = 0;
    float _levelRight = 0;
};

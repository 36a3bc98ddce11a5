#pragma once

#include "platform/core/Ref.h"

#include <cstdint>

// What shows the frame statistics over the scene: the director measures, this draws. The labels that do it
// belong with the text rendering, above this module, so they come in through this interface.
class VLStatsDisplay : public Ref {
public:
    // New figures, at most every tenth of a second.
    virtual void refresh(float frameRate, float secondsPerFrame, std::uint32_t drawCalls) = 0;
    // Every frame while statistics are shown, after the scene.
    virtual void draw() = 0;

protected:
    VLStatsDisplay() = default;
};

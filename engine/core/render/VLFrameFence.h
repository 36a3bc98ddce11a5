#pragma once

#include <GLES2/gl2.h>

#include <array>

// Bounds the frames the driver holds. A swap that presents nothing (an offscreen surface) or that does not
// wait for the screen lets the CPU run ahead of the renderer, and every frame queued keeps its vertex data
// and commands: with Mesa's software rasteriser that is a third of a megabyte a frame of a race, without
// end. Each frame gets a fence once it is handed over, and the next frame starts only when the frame two
// back is done, so one frame is drawn while the one before it is still rendered, as games do on every GPU.
//
// Without fences (an ES 2.0 driver without GL_APPLE_sync) each frame is finished before the next starts.
// The fences belong to the context that was current when they were made; `clear` them while it still is.
class VLFrameFence {
public:
    static constexpr int kFramesInFlight = 2;

    VLFrameFence() = default;
    VLFrameFence(const VLFrameFence&) = delete;
    VLFrameFence& operator=(const VLFrameFence&) = delete;

    // The current frame has been handed to the driver (its swap issued): waits for the frame
    // kFramesInFlight back, then fences this one.
    void frameSubmitted();
    // Forgets the fences (deleting them in the current context).
    void clear();

private:
    std::array<GLsync, kFramesInFlight> _fences{};
    // The slot of the oldest fence, which the next frame waits for.
    int _oldest = 0;
    bool _toldNoFences = false;
};

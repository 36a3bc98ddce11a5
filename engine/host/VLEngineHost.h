#pragma once

#include "platform/core/FrameLoop.h"
#include "platform/core/LaunchOptions.h"

#include <GLES2/gl2.h>

class VLDirectorDisplayLink;
class VLGLView;

// The engine put together as a program runs it: the launch options applied (device, log level, seed), the
// main thread's frame loop, a GL view on the device's screen and the display-link director on it, scripted
// input before each frame and the screenshot of the last one. The game, the engine demo and the lab each
// build one and then only choose their scenes.
//
//     VLEngineHost host(options);
//     VLGLView* view = host.createView();
//     VLDirectorDisplayLink* director = host.attachDirector(view, true);
//     director->runWithScene(scene);
//     return host.run() ? 0 : 1;
class VLEngineHost {
public:
    // Sets the current device profile, the log level from WAKELOOP_LOG_LEVEL and, when given, the seed.
    explicit VLEngineHost(const platform::LaunchOptions& options);
    // Detaches the director from the loop and purges it, with everything it still shows.
    ~VLEngineHost();
    VLEngineHost(const VLEngineHost&) = delete;
    VLEngineHost& operator=(const VLEngineHost&) = delete;

    // A view the size of the device's screen in points; autoreleased, null (with the driver's reason in the
    // log) when no GL ES 2.0 context can be had.
    VLGLView* createView(const std::string& pixelFormat, GLuint depthFormat, bool preserveBackbuffer = false,
                         bool multiSampling = false, unsigned numberOfSamples = 0);
    // The engine's usual surface: RGB565 colour with a packed 24-bit depth and 8-bit stencil buffer.
    VLGLView* createView();

    // Makes the display-link director the shared one and sets it up on the view: 1/60 s frames, 2-D
    // projection, retina when asked for and the screen has it, the statistics overlay when the options
    // asked for it, frames from this host's loop.
    VLDirectorDisplayLink* attachDirector(VLGLView* view, bool retina);

    // Starts the animation, runs the loop until the frame limit or a quit, and writes the screenshot. A run
    // without a frame limit ends when the window closes: its last picture is drawn once more for the shot,
    // as the quit arrives and before anyone else hears of it. False when a screenshot was asked for and
    // could not be written.
    bool run();
    // What the program returns after run() gave `ran`: 128 + the signal when SIGINT or SIGTERM ended the
    // run (as a shell reports a process a signal ended), else 0, or 1 when `ran` is false.
    int exitStatus(bool ran) const;

    platform::FrameLoop& loop() { return _loop; }
    const platform::LaunchOptions& options() const { return _options; }
    VLDirectorDisplayLink* director() const { return _director; }

private:
    // Draws the current scene once more into the screenshot, once per run.
    void takeLastShot();

    platform::LaunchOptions _options;
    // First, so that everything autoreleased from here on lands in its pool.
    platform::FrameLoop _loop;
    VLDirectorDisplayLink* _director = nullptr;
    bool _lastShotTaken = false;
    bool _lastShotWritten = false;
};

#pragma once

#include "platform/core/PngImage.h"

#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace platform {

// The game's one window with its OpenGL ES 2.0 context: RGB565 colour where the driver offers it, 24-bit
// depth, 8-bit stencil, no multisampling. Without a display SDL's offscreen driver gives the same context on
// Mesa's software renderer, so everything above runs unchanged in CI.
//
// The context comes through GLX on X11 (with an ES 2 profile, where the driver offers one) and through EGL
// everywhere else; WAKELOOP_GL=egl or glx chooses instead, and the log says which path was taken and why.
// Both give the engine the same ES context and extensions.
class Window {
public:
    enum class GLPath { Egl, Glx };

    struct Options {
        std::string title = "Wakeloop";
        int widthPixels = 960;
        int heightPixels = 640;
        // Bits of the depth and stencil buffers asked for. A surface that never tests depth is better
        // without them: a software renderer then neither keeps nor clears them every frame.
        int depthBits = 24;
        int stencilBits = 8;
    };

    // Initialises SDL's video and opens the window; null with `error` filled when there is no usable GL.
    static std::unique_ptr<Window> open(const Options& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int drawableWidth() const;
    int drawableHeight() const;
    bool isOffscreen() const { return _offscreen; }
    // The way the context was made, as SDL really took it.
    GLPath glPath() const { return _glPath; }
    // "EGL" or "GLX".
    static const char* glPathName(GLPath path);
    // Bits of the colour buffer the driver really gave (5/6/5 or 8/8/8).
    int redBits() const { return _redBits; }
    int greenBits() const { return _greenBits; }
    int blueBits() const { return _blueBits; }
    int depthBits() const { return _depthBits; }
    int stencilBits() const { return _stencilBits; }

    void makeCurrent();
    // Whether this window's context is the calling thread's current one.
    bool isCurrent() const;
    // Asks for a swap interval; false when the driver refuses (Xvfb, offscreen), and the caller paces.
    bool setSwapInterval(int interval);

    // Shows the frame just drawn. When a capture is armed, the frame is read back first.
    void present();
    // The next `present` also writes its frame to `path` as PNG.
    void captureNextPresent(const std::string& path);
    // Reads the current back buffer as RGBA rows from the top.
    PngImage readFramebuffer() const;
    // Whether the last armed capture was written; the error when not.
    bool lastCaptureSucceeded() const { return _captureOk; }
    const std::string& lastCaptureError() const { return _captureError; }

    SDL_Window* sdlWindow() const { return _window; }

private:
    Window() = default;

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _offscreen = false;
    GLPath _glPath = GLPath::Egl;
    int _redBits = 0, _greenBits = 0, _blueBits = 0, _depthBits = 0, _stencilBits = 0;
    std::string _capturePath;
    bool _captureOk = false;
    std::string _captureError;
};

} // namespace platform

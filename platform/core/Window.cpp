#include "platform/core/Window.h"

#include "platform/core/Log.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <SDL.h>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

using GLPath = Window::GLPath;

struct PathChoice {
    GLPath path;
    std::string reason;
};

// The path a driver gets unless WAKELOOP_GL says otherwise. On X11, GLX with an ES 2 profile, as SDL's own
// renderer takes: measured against EGL there (bench/bunnymark-compare --same-path), Mesa's software swap
// through GLX hands the frame to the X server in shared memory and holds steady, while EGL sends it down the
// socket and its frame times scatter. Wayland and the offscreen driver have EGL alone.
PathChoice choosePath(const char* driver) {
    const bool x11 = driver && std::strcmp(driver, "x11") == 0;
    PathChoice choice{x11 ? GLPath::Glx : GLPath::Egl,
                      x11 ? "the faster path on X11 (WAKELOOP_GL=egl takes EGL)"
                          : std::string("the only path of the ") + (driver ? driver : "?") + " video driver"};
    const char* asked = std::getenv("WAKELOOP_GL");
    if (!asked || !*asked)
        return choice;
    if (std::strcmp(asked, "egl") == 0)
        return {GLPath::Egl, "WAKELOOP_GL=egl"};
    if (std::strcmp(asked, "glx") == 0) {
        if (x11)
            return {GLPath::Glx, "WAKELOOP_GL=glx"};
        Log::warning("WAKELOOP_GL=glx, but GLX serves X11 alone and the video driver is %s",
                     driver ? driver : "?");
        return choice;
    }
    Log::warning("WAKELOOP_GL='%s' is neither egl nor glx; ignored", asked);
    return choice;
}

// SDL reads these when the first GL window loads the GL library, and loads it anew once the last goes. They
// override SDL's environment variables of the same names, so that the log names the path really taken.
void requestPath(GLPath path) {
    const char* egl = path == GLPath::Egl ? "1" : "0";
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, egl, SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_OPENGL_ES_DRIVER, egl, SDL_HINT_OVERRIDE);
}

void requestAttributes(bool rgb565, int depthBits, int stencilBits) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, rgb565 ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, rgb565 ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, rgb565 ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
}

} // namespace

std::unique_ptr<Window> Window::open(const Options& options, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error)
            *error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window());
    const char* driver = SDL_GetCurrentVideoDriver();
    window->_offscreen = driver && std::strcmp(driver, "offscreen") == 0;

    PathChoice choice = choosePath(driver);
    // A GLX that gives no context at all leaves EGL to try.
    std::string glxError;
    for (GLPath path : {choice.path, GLPath::Egl}) {
        requestPath(path);
        // RGB565 first, as the game asks; drivers without a 16-bit visual get the nearest 8-bit one.
        for (bool rgb565 : {true, false}) {
            requestAttributes(rgb565, options.depthBits, options.stencilBits);
            window->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                               SDL_WINDOWPOS_CENTERED, options.widthPixels,
                                               options.heightPixels, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
            if (!window->_window)
                continue;
            window->_context = SDL_GL_CreateContext(window->_window);
            if (window->_context)
                break;
            SDL_DestroyWindow(window->_window);
            window->_window = nullptr;
        }
        if (window->_context || path == GLPath::Egl)
            break;
        glxError = SDL_GetError();
    }
    if (!window->_context) {
        if (error)
            *error = std::string("cannot create an OpenGL ES 2.0 context: ") + SDL_GetError();
        return nullptr;
    }
    // What SDL really took: GLX without an ES 2 profile sends it to EGL by itself.
    window->_glPath = eglGetCurrentContext() != EGL_NO_CONTEXT ? GLPath::Egl : GLPath::Glx;
    if (window->_glPath != choice.path)
        choice.reason = glxError.empty() ? "GLX offers no OpenGL ES 2 profile here"
                                         : "GLX gave no context (" + glxError + ")";
    Log::info("GL through %s: %s", glPathName(window->_glPath), choice.reason.c_str());
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &window->_redBits);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &window->_greenBits);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &window->_blueBits);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &window->_depthBits);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &window->_stencilBits);
    Log::info("window %dx%d on %s, GL \"%s\" by \"%s\" from \"%s\", colour %d/%d/%d, depth %d, stencil %d",
              window->drawableWidth(), window->drawableHeight(), driver ? driver : "?",
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VENDOR)), window->_redBits, window->_greenBits,
              window->_blueBits, window->_depthBits, window->_stencilBits);
    return window;
}

const char* Window::glPathName(GLPath path) {
    return path == GLPath::Glx ? "GLX" : "EGL";
}

Window::~Window() {
    if (_context)
        SDL_GL_DeleteContext(_context);
    if (_window)
        SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return h;
}

void Window::makeCurrent() {
    SDL_GL_MakeCurrent(_window, _context);
}

bool Window::isCurrent() const {
    return _context && SDL_GL_GetCurrentContext() == _context;
}

bool Window::setSwapInterval(int interval) {
    return !_offscreen && SDL_GL_SetSwapInterval(interval) == 0;
}

void Window::captureNextPresent(const std::string& path) {
    _capturePath = path;
}

PngImage Window::readFramebuffer() const {
    const int w = drawableWidth(), h = drawableHeight();
    PngImage image(w, h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL rows start at the bottom; images start at the top.
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> row(rowBytes);
    for (int y = 0; y < h / 2; ++y) {
        std::uint8_t* top = image.pixel(0, y);
        std::uint8_t* bottom = image.pixel(0, h - 1 - y);
        std::memcpy(row.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.data(), rowBytes);
    }
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 255; // the colour buffer has no alpha worth keeping
    return image;
}

void Window::present() {
    if (!_capturePath.empty()) {
        _captureOk = readFramebuffer().write(_capturePath, &_captureError);
        if (_captureOk)
            Log::info("screenshot written to %s", _capturePath.c_str());
        else
            Log::error("screenshot failed: %s", _captureError.c_str());
        _capturePath.clear();
    }
    SDL_GL_SwapWindow(_window);
}

} // namespace platform

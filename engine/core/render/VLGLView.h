#pragma once

#include "engine/core/base/VLDelegate.h"
#include "engine/core/base/VLGeometry.h"
#include "engine/core/input/VLTouch.h"
#include "engine/core/render/VLES2Renderer.h"
#include "platform/core/InputEvents.h"
#include "platform/core/RefPtr.h"

#include <GLES2/gl2.h>
#include <string>
#include <vector>

class VLEvent;
class VLTouchDelegate;
union SDL_Event;

// The surface the engine draws on: a window of the device's screen with its GL ES context, owned through
// the renderer. It presents each frame, tells the director its size after layout, and turns the
// platform's mouse and touch-screen events into the engine's touches for its touch delegate (the
// director's touch dispatcher).
//
// The frame is in points; the window gets the device screen's pixels (points x the screen's scale), which is
// the drawable the renderer reports and the size `surfaceSize` gives.
class VLGLView : public Ref {
public:
    static constexpr const char* kEAGLColorFormatRGB565 = "EAGLColorFormat565";
    static constexpr const char* kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";

    // Autoreleased views; null (with the reason logged) when no GL ES 2.0 context can be had.
    [[nodiscard]] static VLGLView* viewWithFrame(CGRect frame);
    [[nodiscard]] static VLGLView* viewWithFrame(CGRect frame, const std::string& pixelFormat);
    [[nodiscard]] static VLGLView* viewWithFrame(CGRect frame, const std::string& pixelFormat,
                                                 GLuint depthFormat);
    [[nodiscard]] static VLGLView* viewWithFrame(CGRect frame, const std::string& pixelFormat,
                                                 GLuint depthFormat, bool preserveBackbuffer,
                                                 bool multiSampling, unsigned numberOfSamples);

    VLGLView();
    ~VLGLView() override;

    [[nodiscard]] bool initWithFrame(CGRect frame);
    [[nodiscard]] bool initWithFrame(CGRect frame, const std::string& pixelFormat);
    [[nodiscard]] bool initWithFrame(CGRect frame, const std::string& pixelFormat, GLuint depthFormat);
    [[nodiscard]] bool initWithFrame(CGRect frame, const std::string& pixelFormat, GLuint depthFormat,
                                     bool preserveBackbuffer, bool multiSampling, unsigned numberOfSamples);
    // Creates the renderer (and with it the window and context); false when it cannot be made.
    bool setupSurfaceWithSharegroup();

    // "EAGLColorFormat565" gives GL_RGB565, anything else GL_RGBA8_OES.
    static GLenum convertZozazFormat(const std::string& pixelFormat);

    // Reads the surface size back and hands it to the shared director.
    void layoutSubviews();
    // Discards what the next frame does not need and shows the frame.
    void swapBuffers();

    CGPoint convertPointFromViewToSurface(CGPoint point) const;
    CGRect convertRectFromViewToSurface(CGRect rect) const;

    // Passed on to the touch delegate, when there is one.
    void touchesBegan(const VLTouchSet& touches, VLEvent* event);
    void touchesMoved(const VLTouchSet& touches, VLEvent* event);
    void touchesEnded(const VLTouchSet& touches, VLEvent* event);
    void touchesCancelled(const VLTouchSet& touches, VLEvent* event);

    // One platform event: mouse and fingers become touches, a resized window is laid out again.
    void handleEvent(const SDL_Event& event);

    // Not retained.
    void setTouchDelegate(VLDelegate<VLTouchDelegate> delegate) { _touchDelegate = delegate; }
    VLTouchDelegate* touchDelegate() const { return _touchDelegate.get(); }

    // The view accepts a content scale factor; the window keeps the screen's pixels either way.
    void setContentScaleFactor(float factor) { _contentScaleFactor = factor; }
    float contentScaleFactor() const { return _contentScaleFactor; }

    void lockOpenGLContext() {}
    void unlockOpenGLContext() {}

    CGRect frame() const { return _frame; }
    CGRect bounds() const { return {{0, 0}, _frame.size}; }
    CGSize surfaceSize() const { return _size; }
    const std::string& pixelFormat() const { return _pixelFormat; }
    GLuint depthFormat() const { return _depthFormat; }
    bool preserveBackbuffer() const { return _preserveBackbuffer; }
    bool multiSampling() const { return _multiSampling; }
    unsigned requestedSamples() const { return _requestedSamples; }
    bool discardFramebufferSupported() const { return _discardFramebufferSupported; }
    VLES2Renderer* renderer() const { return _renderer.get(); }
    platform::Window* context() const { return _renderer ? _renderer->context() : nullptr; }

private:
    void dispatch(const platform::PointerEvent& pointer, double timestamp);

    CGRect _frame;
    RefPtr<VLES2Renderer> _renderer;
    std::string _pixelFormat = kEAGLColorFormatRGB565;
    GLuint _depthFormat = 0;
    bool _preserveBackbuffer = false;
    CGSize _size;
    bool _discardFramebufferSupported = false;
    VLDelegate<VLTouchDelegate> _touchDelegate;
    bool _multiSampling = false;
    unsigned _requestedSamples = 0;
    float _contentScaleFactor = 1;

    platform::InputEvents _input;
    // Reused from event to event so that input allocates only when a finger first goes down.
    std::vector<platform::PointerEvent> _pointers;
    std::vector<std::pair<std::int64_t, RefPtr<VLTouch>>> _touches;
    VLTouchSet _touchSet;
};

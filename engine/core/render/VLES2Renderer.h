#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/render/VLFrameFence.h"
#include "platform/core/Ref.h"
#include "platform/core/Window.h"

#include <GLES2/gl2.h>
#include <memory>
#include <string>

// Owns the GL ES 2.0 context of the GL view and the framebuffer it presents. On this platform the window
// system provides the colour, depth and stencil buffers of the window surface as framebuffer 0, so the
// renderer's buffers are that surface: opening it creates the context, and a resize reads its size back.
// Multisampling needs the APPLE resolve extension, which Mesa lacks; the configuration then reports no
// samples and the renderer draws single-sampled.
class VLES2Renderer : public Ref {
public:
    VLES2Renderer();
    ~VLES2Renderer() override;

    // Opens the surface (a window of `surface`'s pixel size, or an offscreen one) with its context and makes
    // the context current. False, with `error` filled, when no GL ES 2.0 context can be had.
    [[nodiscard]] bool initWithDepthFormat(GLuint depthFormat, GLuint pixelFormat, bool multiSampling,
                                           unsigned numberOfSamples, const platform::Window::Options& surface,
                                           std::string* error = nullptr);
    // Reads the surface's size back; whether its framebuffer is complete.
    bool resizeFromLayer();

    CGSize backingSize() const {
        return {static_cast<float>(_backingWidth), static_cast<float>(_backingHeight)};
    }
    GLint backingWidth() const { return _backingWidth; }
    GLint backingHeight() const { return _backingHeight; }
    unsigned samplesToUse() const { return _samplesToUse; }
    bool multiSampling() const { return _multiSampling; }
    GLuint depthFormat() const { return _depthFormat; }
    GLuint pixelFormat() const { return _pixelFormat; }
    // The window surface is framebuffer 0 with its own colour buffer; there is no multisample buffer.
    GLuint defaultFrameBuffer() const { return 0; }
    GLuint colorRenderBuffer() const { return 0; }
    GLuint msaaFrameBuffer() const { return 0; }
    GLuint msaaColorBuffer() const { return 0; }
    GLuint defaultFramebuffer() const { return 0; }
    GLuint colorRenderbuffer() const { return 0; }
    GLuint msaaFramebuffer() const { return 0; }
    GLuint msaaColorbuffer() const { return 0; }

    // The context and its surface.
    platform::Window* context() const { return _window.get(); }
    void makeCurrent();
    // Shows the frame just drawn, then waits until the renderer is at most VLFrameFence::kFramesInFlight
    // frames behind, so that the driver's queue stays bounded however far ahead the CPU could run.
    void present();
    std::string description() const override;

private:
    std::unique_ptr<platform::Window> _window;
    VLFrameFence _frameFence;
    GLint _backingWidth = 0;
    GLint _backingHeight = 0;
    unsigned _samplesToUse = 0;
    bool _multiSampling = false;
    GLuint _depthFormat = 0;
    GLuint _pixelFormat = 0;
};

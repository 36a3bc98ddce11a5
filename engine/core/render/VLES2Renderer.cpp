#include "engine/core/render/VLES2Renderer.h"

#include "engine/core/render/VLConfiguration.h"
#include "engine/core/render/VLGLShim.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

VLES2Renderer::VLES2Renderer() = default;

// The fences go with the context that made them; one made current meanwhile by someone else keeps its own.
VLES2Renderer::~VLES2Renderer() {
    if (_window && _window->isCurrent())
        _frameFence.clear();
}

bool VLES2Renderer::initWithDepthFormat(GLuint depthFormat, GLuint pixelFormat, bool multiSampling,
                                        unsigned numberOfSamples, const platform::Window::Options& surface,
                                        std::string* error) {
    std::string reason;
    // Depth and stencil come with a depth format, as a renderbuffer would; without one the surface has
    // neither, so a 2-D view neither clears nor carries a buffer it never tests.
    platform::Window::Options options = surface;
    if (depthFormat == 0)
        options.depthBits = options.stencilBits = 0;
    _window = platform::Window::open(options, &reason);
    if (!_window) {
        platform::Log::error("VLES2Renderer: %s", reason.c_str());
        if (error)
            *error = reason;
        return false;
    }
    _window->makeCurrent();
    _depthFormat = depthFormat;
    _pixelFormat = pixelFormat;
    if (multiSampling) {
        // A new context may have a driver other than the last one asked.
        VLConfiguration::purgeSharedConfiguration();
        const auto maxSamples =
            static_cast<unsigned>(std::max(0, VLConfiguration::sharedConfiguration()->maxSamplesAllowed()));
        _samplesToUse = std::min(maxSamples, numberOfSamples);
        _multiSampling = _samplesToUse > 0;
        if (!_multiSampling)
            platform::Log::info("VLES2Renderer: multisampling is not available; drawing single-sampled");
    }
    return true;
}

bool VLES2Renderer::resizeFromLayer() {
    if (!_window)
        return false;
    _backingWidth = _window->drawableWidth();
    _backingHeight = _window->drawableHeight();
    VLGLShim::checkError("-[VLES2Renderer resizeFromLayer:]", __LINE__);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    VLGLShim::checkError("-[VLES2Renderer resizeFromLayer:]", __LINE__);
    return complete;
}

void VLES2Renderer::makeCurrent() {
    if (_window)
        _window->makeCurrent();
}

void VLES2Renderer::present() {
    if (!_window)
        return;
    _window->present();
    _frameFence.frameSubmitted();
}

std::string VLES2Renderer::description() const {
    char text[96];
    std::snprintf(text, sizeof text, "<VLES2Renderer = %p | size = %ix%i>", static_cast<const void*>(this),
                  _backingWidth, _backingHeight);
    return text;
}

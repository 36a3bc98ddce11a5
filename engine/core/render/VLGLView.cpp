/*
 * Builds a drawing surface through a renderer and feeds platform input to a touch delegate. The
 * factories and the shorter initWithFrame overloads end in the six-argument initWithFrame, which
 * stores the request before creating the renderer; without a renderer, layout, presenting and
 * pointer handling return early. Two coordinate spaces meet here: _frame in points and _size in
 * surface pixels, the latter refreshed from the renderer at each layout. An event enters through
 * handleEvent, is translated into _pointers and reaches the delegate one pointer at a time through
 * dispatch, with _touches carrying finger identity from event to event.
 */
#include "engine/core/render/VLGLView.h"

#include "engine/core/input/VLTouchDelegate.h"
#include "engine/core/render/VLConfiguration.h"
#include "engine/core/render/VLGLShim.h"
#include "engine/core/scene/VLDirector.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"

#include <GLES2/gl2ext.h>
#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace {

// The extra retain is the reference that the autorelease pool later gives up, so the view outlives
// the RefPtrs that drop theirs on return. After a failed init nothing is retained, and the RefPtrs
// alone let the view go.
VLGLView* autoreleased(RefPtr<VLGLView> view, bool made) {
    if (!made)
        return nullptr;
    view->retain();
    view->autorelease();
    return view.get();
}

} // namespace

VLGLView* VLGLView::viewWithFrame(CGRect frame) {
    RefPtr<VLGLView> view = RefPtr<VLGLView>::make();
    const bool made = view->initWithFrame(frame);
    return autoreleased(view, made);
}

VLGLView* VLGLView::viewWithFrame(CGRect frame, const std::string& pixelFormat) {
    RefPtr<VLGLView> view = RefPtr<VLGLView>::make();
    const bool made = view->initWithFrame(frame, pixelFormat);
    return autoreleased(view, made);
}

VLGLView* VLGLView::viewWithFrame(CGRect frame, const std::string& pixelFormat, GLuint depthFormat) {
    RefPtr<VLGLView> view = RefPtr<VLGLView>::make();
    const bool made = view->initWithFrame(frame, pixelFormat, depthFormat);
    return autoreleased(view, made);
}

VLGLView* VLGLView::viewWithFrame(CGRect frame, const std::string& pixelFormat, GLuint depthFormat,
                                  bool preserveBackbuffer, bool multiSampling, unsigned numberOfSamples) {
    RefPtr<VLGLView> view = RefPtr<VLGLView>::make();
    const bool made = view->initWithFrame(frame, pixelFormat, depthFormat, preserveBackbuffer, multiSampling,
                                          numberOfSamples);
    return autoreleased(view, made);
}

VLGLView::VLGLView() = default;

VLGLView::~VLGLView() = default;

bool VLGLView::initWithFrame(CGRect frame) {
    return initWithFrame(frame, kEAGLColorFormatRGB565, 0);
}

bool VLGLView::initWithFrame(CGRect frame, const std::string& pixelFormat) {
    return initWithFrame(frame, pixelFormat, 0);
}

bool VLGLView::initWithFrame(CGRect frame, const std::string& pixelFormat, GLuint depthFormat) {
    return initWithFrame(frame, pixelFormat, depthFormat, false, false, 0);
}

bool VLGLView::initWithFrame(CGRect frame, const std::string& pixelFormat, GLuint depthFormat,
                             bool preserveBackbuffer, bool multiSampling, unsigned numberOfSamples) {
    // The fields must be set before the setup call, which takes no arguments and reads the frame,
    // formats and sample request from them.
    _frame = frame;
    _pixelFormat = pixelFormat;
    _depthFormat = depthFormat;
    _preserveBackbuffer = preserveBackbuffer;
    _multiSampling = multiSampling;
    _requestedSamples = numberOfSamples;
    return setupSurfaceWithSharegroup();
}

bool VLGLView::setupSurfaceWithSharegroup() {
    const float screenScale = platform::DeviceProfile::current().screenScale;
    platform::Window::Options surface;
    // Rounds to the nearest pixel and asks for at least one, so an empty frame still gives a 1 x 1
    // window. A width of 333 points at scale 1.5 is 499.5, which becomes 500.
    surface.widthPixels = std::max(1, static_cast<int>(std::lround(_frame.size.width * screenScale)));
    surface.heightPixels = std::max(1, static_cast<int>(std::lround(_frame.size.height * screenScale)));
    // Held in a local until it has initialised, so a failure leaves _renderer as it was, which is
    // null on the first setup.
    RefPtr<VLES2Renderer> renderer = RefPtr<VLES2Renderer>::make();
    if (!renderer->initWithDepthFormat(_depthFormat, convertZozazFormat(_pixelFormat), _multiSampling,
                                       _requestedSamples, surface))
        return false;
    _renderer = renderer;
    // The renderer's answer replaces the request here, while _requestedSamples keeps the number
    // that was asked for.
    _multiSampling = _renderer->multiSampling();
    _discardFramebufferSupported = VLConfiguration::sharedConfiguration()->supportsDiscardFramebuffer();
    // The size is read back after the resize, so _size holds what the renderer reports rather than
    // the pixels requested above. The director is not told here; layoutSubviews does that.
    _renderer->resizeFromLayer();
    _size = _renderer->backingSize();
    return true;
}

GLenum VLGLView::convertZozazFormat(const std::string& pixelFormat) {
    return pixelFormat == kEAGLColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

void VLGLView::layoutSubviews() {
    if (!_renderer)
        return;
    // The order matters: the director must be given the size read after the resize, or it would
    // project for the old surface.
    _renderer->resizeFromLayer();
    _size = _renderer->backingSize();
    VLDirector::sharedDirector()->reshapeProjection(_size);
}

void VLGLView::swapBuffers() {
    if (!_renderer)
        return;
    // The depth of a finished frame is never read again; telling the driver saves a write-back on tilers.
    if (_discardFramebufferSupported && _depthFormat != 0) {
        // GL_DEPTH_EXT names the depth of the default framebuffer; a framebuffer object would take
        // GL_DEPTH_ATTACHMENT. The discard has to come before present, while this frame's depth is
        // still the current one.
        const GLenum attachments[] = {GL_DEPTH_EXT};
        VLGLShim::discardFramebuffer(GL_FRAMEBUFFER, 1, attachments);
    }
    _renderer->present();
}

// Scales by proportion: with bounds 400 points wide and a surface of 800 pixels, x = 100 gives
// 200. The bounds must not be empty, since their width and height are divisors.
CGPoint VLGLView::convertPointFromViewToSurface(CGPoint point) const {
    const CGRect b = bounds();
    return {(point.x - b.origin.x) / b.size.width * _size.width,
            (point.y - b.origin.y) / b.size.height * _size.height};
}

CGRect VLGLView::convertRectFromViewToSurface(CGRect rect) const {
    const CGRect b = bounds();
    // Only the origin is shifted by the bounds' origin; the width and height are lengths and are
    // just scaled.
    return {convertPointFromViewToSurface(rect.origin),
            {rect.size.width * _size.width / b.size.width, rect.size.height * _size.height / b.size.height}};
}

void VLGLView::touchesBegan(const VLTouchSet& touches, VLEvent* event) {
    if (VLTouchDelegate* delegate = touchDelegate())
        delegate->touchesBegan(touches, event);
}

void VLGLView::touchesMoved(const VLTouchSet& touches, VLEvent* event) {
    if (VLTouchDelegate* delegate = touchDelegate())
        delegate->touchesMoved(touches, event);
}

void VLGLView::touchesEnded(const VLTouchSet& touches, VLEvent* event) {
    if (VLTouchDelegate* delegate = touchDelegate())
        delegate->touchesEnded(touches, event);
}

void VLGLView::touchesCancelled(const VLTouchSet& touches, VLEvent* event) {
    if (VLTouchDelegate* delegate = touchDelegate())
        delegate->touchesCancelled(touches, event);
}

void VLGLView::handleEvent(const SDL_Event& event) {
    // A size change is used up here and never becomes a pointer. Every other event goes on to the
    // translator, which may yield several pointers or none.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        layoutSubviews();
        return;
    }
    if (!_renderer)
        return;
    _pointers.clear();
    _input.translate(event, _renderer->context()->drawableWidth(), _renderer->context()->drawableHeight(),
                     _pointers);
    // SDL stamps events in milliseconds; touches are given seconds, so 2500 becomes 2.5.
    const double timestamp = event.common.timestamp / 1000.0;
    for (const platform::PointerEvent& pointer : _pointers)
        dispatch(pointer, timestamp);
}

// Finds or creates the touch for the pointer's id, updates it, then calls the handler for its
// phase with a set of one. Two fingers in one event therefore give two calls. The handlers receive
// a null event.
void VLGLView::dispatch(const platform::PointerEvent& pointer, double timestamp) {
    // Window pixels to view points, origin still at the top left as touches have it.
    const CGRect b = bounds();
    // The inverse of convertPointFromViewToSurface: pixel 200 on an 800-pixel surface under
    // 400-point bounds is point 100. The lower limit of 1 keeps an unsized surface from dividing
    // by zero.
    const CGPoint location{pointer.x * b.size.width / std::max(1.0f, _size.width),
                           pointer.y * b.size.height / std::max(1.0f, _size.height)};
    auto found = std::find_if(_touches.begin(), _touches.end(),
                              [&](const auto& entry) { return entry.first == pointer.id; });
    using Phase = platform::PointerEvent::Phase;
    if (pointer.phase == Phase::Began) {
        // A second Began for an id already held keeps its existing touch, with the earlier
        // location and time, instead of adding a duplicate entry.
        if (found == _touches.end())
            found = _touches.insert(
                _touches.end(),
                {pointer.id, RefPtr<VLTouch>::make(static_cast<long>(pointer.id), location, timestamp)});
    } else if (found == _touches.end()) {
        return; // a finger this view never saw go down
    } else {
        found->second->moveTo(location, timestamp);
    }
    // The touch stays alive through the delegates even when a handler drops the view meanwhile.
    const RefPtr<VLTouch> touch = found->second;
    // The entry goes before the handler runs, so the list no longer holds a finished finger while
    // the delegate works, and the same id can later start a new touch.
    if (pointer.phase == Phase::Ended || pointer.phase == Phase::Cancelled)
        _touches.erase(found);
    _touchSet.assign(1, touch.get());
    switch (pointer.phase) {
    case Phase::Began:
        touchesBegan(_touchSet, nullptr);
        break;
    case Phase::Moved:
        touchesMoved(_touchSet, nullptr);
        break;
    case Phase::Ended:
        touchesEnded(_touchSet, nullptr);
        break;
    case Phase::Cancelled:
        touchesCancelled(_touchSet, nullptr);
        break;
    }
}

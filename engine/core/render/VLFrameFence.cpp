/*
 * Keeps a small ring of GL fences, one slot per frame in flight. Each submitted frame waits on the
 * fence in the oldest slot, replaces it with its own and moves on, so the third frame waits for
 * the first.
 */
#include "engine/core/render/VLFrameFence.h"

#include "engine/core/render/VLGLShim.h"
#include "platform/core/Log.h"

#include <GLES2/gl2ext.h>

namespace {

// A frame that takes longer than this is reported once; the wait goes on, as a swap's would.
constexpr GLuint64 kSlowFrameNanoseconds = 1'000'000'000;

} // namespace

void VLFrameFence::frameSubmitted() {
    if (!VLGLShim::hasFenceSync()) {
        if (!_toldNoFences) {
            _toldNoFences = true;
            platform::Log::info("the GL driver has no fences: every frame is finished before the next");
        }
        glFinish();
        return;
    }
    GLsync& slot = _fences[static_cast<std::size_t>(_oldest)];
    if (slot) {
        GLenum result = VLGLShim::clientWaitSync(slot, kSlowFrameNanoseconds);
        if (result == GL_TIMEOUT_EXPIRED_APPLE) {
            platform::Log::warning("a frame took the renderer more than a second");
            while (result == GL_TIMEOUT_EXPIRED_APPLE)
                result = VLGLShim::clientWaitSync(slot, kSlowFrameNanoseconds);
        }
        // A failed wait says nothing about the frame, so everything queued is finished instead.
        if (result == GL_WAIT_FAILED_APPLE)
            glFinish();
        VLGLShim::deleteSync(slot);
    }
    // The new fence takes the slot just emptied, which keeps the ring in submission order.
    slot = VLGLShim::fenceSync();
    _oldest = (_oldest + 1) % kFramesInFlight;
}

void VLFrameFence::clear() {
    for (GLsync& fence : _fences) {
        VLGLShim::deleteSync(fence);
        fence = nullptr;
    }
    _oldest = 0;
}

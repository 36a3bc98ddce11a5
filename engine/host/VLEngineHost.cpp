#include "engine/host/VLEngineHost.h"

#include "engine/core/render/VLGLView.h"
#include "engine/core/scene/VLDirectorDisplayLink.h"
#include "engine/host/VLRasteriserThreads.h"
#include "engine/nodes/VLStatsLabels.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <GLES2/gl2ext.h>
#include <SDL.h>
#include <cstdlib>
#include <sys/resource.h>

using platform::Log;

namespace {

constexpr std::size_t kLaunchHeapBytes = std::size_t{24} << 20;

} // namespace

VLEngineHost::VLEngineHost(const platform::LaunchOptions& options)
    : _options(options), _loop({1.0 / 60.0, options.frames}) {
    VLRasteriserThreads::choose();
    if (const char* level = std::getenv("WAKELOOP_LOG_LEVEL")) {
        Log::Level parsed;
        if (Log::parseLevel(level, parsed))
            Log::setLevel(parsed);
        else
            Log::warning("WAKELOOP_LOG_LEVEL='%s' is not a level; keeping info", level);
    }
    // The frame loop's memory rule from the launch on: the launch's large buffers (decoded pictures, the GL
    // driver's) then come back from the heap instead of mapping fresh pages, each a fault the start-up pays.
    platform::FrameLoop::keepFreedMemory();
    // The way to the first frames writes some 22 MB of fresh heap (the GL driver's context and textures, the
    // pictures, the sounds): mapped now in one call instead of a page fault per 4 KiB on the way.
    platform::FrameLoop::populateHeap(kLaunchHeapBytes);
    platform::DeviceProfile::setCurrent(_options.device);
    if (_options.seed)
        platform::Random::srand(*_options.seed);

    _loop.setBeforeFrame([this](long frame) {
        _options.input.play(frame);
        if (!_options.screenshot.empty() && frame == _options.frames - 1 && _director && _director->view())
            _director->view()->context()->captureNextPresent(_options.screenshot);
    });
    // Added before the director's own observer, so that the picture is taken while the scene still stands.
    _loop.addEventObserver([this](const SDL_Event& event) {
        if (event.type != SDL_QUIT || _options.screenshot.empty() || _options.frames != 0)
            return;
        takeLastShot();
    });
}

VLEngineHost::~VLEngineHost() {
    if (_director)
        _director->setRunLoop(nullptr);
    VLDirector::purgeSharedDirector();
    VLDirector::setDefaultDirector(nullptr);
}

VLGLView* VLEngineHost::createView(const std::string& pixelFormat, GLuint depthFormat,
                                   bool preserveBackbuffer, bool multiSampling, unsigned numberOfSamples) {
    const CGRect screen{
        {0, 0},
        {static_cast<float>(_options.device.widthPoints), static_cast<float>(_options.device.heightPoints)}};
    return VLGLView::viewWithFrame(screen, pixelFormat, depthFormat, preserveBackbuffer, multiSampling,
                                   numberOfSamples);
}

VLGLView* VLEngineHost::createView() {
    return createView(VLGLView::kEAGLColorFormatRGB565, GL_DEPTH24_STENCIL8_OES);
}

VLDirectorDisplayLink* VLEngineHost::attachDirector(VLGLView* view, bool retina) {
    VLDirector::setDefaultDirector(&VLDirectorDisplayLink::create);
    VLDirector::setStatsDisplayFactory(&VLStatsLabels::create);
    _director = dynamic_cast<VLDirectorDisplayLink*>(VLDirector::sharedDirector());
    if (!_director) {
        // A director of another kind made before the host (a headless one) cannot drive the view.
        VLDirector::purgeSharedDirector();
        _director = static_cast<VLDirectorDisplayLink*>(VLDirector::sharedDirector());
    }
    _director->setAnimationInterval(1.0 / 60.0);
    _director->setView(view);
    _director->setProjection(VLDirector::Projection2D);
    if (retina)
        _director->enableRetinaDisplay(true);
    _director->setDisplayStats(_options.stats);
    _director->setRunLoop(&_loop);
    return _director;
}

void VLEngineHost::takeLastShot() {
    if (_lastShotTaken || !_director || !_director->view())
        return;
    platform::Window* window = _director->view()->context();
    window->captureNextPresent(_options.screenshot);
    _director->mainLoop(_director->displayLink() ? _director->displayLink()->timestamp() : 0);
    _lastShotTaken = true;
    _lastShotWritten = window->lastCaptureSucceeded();
}

int VLEngineHost::exitStatus(bool ran) const {
    if (const int signal = _loop.quitSignal())
        return 128 + signal;
    return ran ? 0 : 1;
}

bool VLEngineHost::run() {
    if (_director)
        _director->startAnimation();
    _loop.run();
    // What a run cost in memory, for whoever checks that a long run stays bounded.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        Log::info("%ld frames, peak resident memory %ld MB", _loop.frameCount(), usage.ru_maxrss / 1024);
    if (_options.screenshot.empty())
        return true;
    if (_options.frames == 0) {
        takeLastShot();
        return _lastShotWritten;
    }
    return _director && _director->view() && _director->view()->context()->lastCaptureSucceeded();
}

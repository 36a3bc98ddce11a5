#include "platform/FrameLoop.h"

#include "platform/DispatchQueue.h"

#include <SDL.h>
#include <thread>

namespace platform {

FrameLoop::FrameLoop(Options options) : _options(options) {}

bool FrameLoop::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            _quit = true;
        if (_onEvent)
            _onEvent(event);
    }
    return !_quit;
}

void FrameLoop::pace(Clock::time_point& deadline) {
    const auto step =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(_options.interval));
    deadline += step;
    const auto now = Clock::now();
    if (deadline > now) {
        std::this_thread::sleep_until(deadline);
    } else if (now - deadline > step) {
        // Far behind (a stall, a debugger): start afresh rather than racing to catch up.
        deadline = now;
    }
}

void FrameLoop::run() {
    const Clock::time_point start = Clock::now();
    Clock::time_point deadline = start;
    while (!_quit) {
        if (isFixedStep() && _frames >= _options.maxFrames)
            break;
        if (!pumpEvents())
            break;
        if (_beforeFrame)
            _beforeFrame(_frames);
        // Work handed to the main thread by other threads (and delayed main-queue tasks now due) runs here,
        // once per frame, before the frame sees the state it may change.
        DispatchQueue::main().drain();
        const double timestamp = isFixedStep() ? static_cast<double>(_frames) * _options.interval
                                               : std::chrono::duration<double>(Clock::now() - start).count();
        if (_onFrame)
            _onFrame(timestamp);
        ++_frames;
        // Objects autoreleased during the frame die here, at one fixed point after updates and drawing.
        _pool.drain();
        if (!isFixedStep())
            pace(deadline);
    }
}

} // namespace platform

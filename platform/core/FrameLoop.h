#pragma once

#include "platform/core/AutoreleasePool.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

union SDL_Event;

namespace platform {

class Window;

// The main thread's loop: run the before-frame hook, pump events, drain the main dispatch queue, run one
// frame, drain the autorelease pool, keep time.
//
// Every platform event goes to each event observer in the order they were added: the director takes the
// touches, the application its lifecycle. An observer may be removed while an event is being handed out;
// it hears nothing more from then on.
//
// Shown on a screen, the loop is paced to the animation interval by the clock (swap intervals are refused
// by some drivers, so it cannot rely on them). A run with a frame limit is unpaced and steps the time by
// exactly one interval per frame, so that a headless run gives the same frames every time.
//
// From its making on, SIGINT and SIGTERM end its run at the next frame the way a closed window does: a quit
// event that every observer hears (the application saves on it), then the loop's end. A second signal while
// the program ends kills it at once; a signal the program was started to ignore stays ignored.
class FrameLoop {
public:
    struct Options {
        double interval = 1.0 / 60.0;
        long maxFrames = 0; // 0 runs until quit; otherwise a deterministic run of that many frames
    };
    // Gets the frame's timestamp in seconds: steady-clock time, or frame index x interval when fixed.
    using FrameHandler = std::function<void(double timestamp)>;
    using EventHandler = std::function<void(const SDL_Event& event)>;
    using ObserverToken = std::uint64_t;

    explicit FrameLoop(Options options);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    void setFrameHandler(FrameHandler handler) { _onFrame = std::move(handler); }
    // Returns the token that removes the observer again; tokens are never 0.
    ObserverToken addEventObserver(EventHandler observer);
    void removeEventObserver(ObserverToken token);
    // Runs before the frame of the given index (0-based), ahead of that frame's events, so that events it
    // pushes are seen by the same frame; the last frame is maxFrames - 1.
    void setBeforeFrame(std::function<void(long frame)> handler) { _beforeFrame = std::move(handler); }

    // Runs frames until quit, after keepFreedMemory().
    void run();
    void requestQuit() { _quit = true; }
    // The signal that ended the run, or 0.
    int quitSignal() const { return _quitSignal; }
    // Makes the C heap keep what is freed instead of giving it back to the system. A software GL driver
    // allocates and frees buffers of megabytes on every draw; handed back and fetched anew each time, every
    // frame pays page faults and the kernel's zero fill for them. Affects the whole process; idempotent.
    static void keepFreedMemory();
    // Maps `bytes` of the calling thread's heap in one call, ahead of a known large allocation that will be
    // written whole: touched page by page, each 4 KiB costs a page fault, about 10 us on a virtual machine,
    // while mapping them at once costs a tenth of that. Needs keepFreedMemory(), which keeps the pages in the
    // heap for the allocation; without the kernel's populate call (Linux 5.14) it does nothing.
    static void populateHeap(std::size_t bytes);

    double interval() const { return _options.interval; }
    void setInterval(double seconds) { _options.interval = seconds; }
    long frameCount() const { return _frames; }
    bool isFixedStep() const { return _options.maxFrames > 0; }
    AutoreleasePool& pool() { return _pool; }

    // Pumps SDL's queue into the handler; returns false once a quit was asked for.
    bool pumpEvents();

private:
    using Clock = std::chrono::steady_clock;

    void pace(Clock::time_point& deadline);

    struct EventObserver {
        ObserverToken token;
        // Shared so that a running handler stays alive when an observer added meanwhile moves the list.
        std::shared_ptr<const EventHandler> handler;
    };

    class QuitSignals;

    Options _options;
    std::unique_ptr<QuitSignals> _signals;
    FrameHandler _onFrame;
    std::vector<EventObserver> _eventObservers;
    ObserverToken _nextObserverToken = 1;
    int _dispatchDepth = 0;
    std::function<void(long)> _beforeFrame;
    AutoreleasePool _pool;
    long _frames = 0;
    bool _quit = false;
    int _quitSignal = 0;
};

} // namespace platform

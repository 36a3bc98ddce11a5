#include "platform/core/FrameLoop.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Set by the handler, read by the loop: all a signal handler may safely do.
volatile std::sig_atomic_t gPendingSignal = 0;

extern "C" void noteQuitSignal(int signal) {
    gPendingSignal = signal;
}

} // namespace

// SIGINT and SIGTERM reach the loop for as long as it lives; each goes back to what it was afterwards.
class FrameLoop::QuitSignals {
public:
    QuitSignals() {
        gPendingSignal = 0;
        struct sigaction action {};
        action.sa_handler = &noteQuitSignal;
        sigemptyset(&action.sa_mask);
        // The first ends the loop; a second finds the default again and ends the process, should its end
        // hang.
        action.sa_flags = SA_RESETHAND;
        // A signal the program was started to ignore (a background job's SIGINT) stays ignored.
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            ::sigaction(kSignals[i], nullptr, &_previous[i]);
            if (_previous[i].sa_handler != SIG_IGN)
                ::sigaction(kSignals[i], &action, nullptr);
        }
    }
    ~QuitSignals() {
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &_previous[i], nullptr);
    }
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    static int take() {
        const int signal = gPendingSignal;
        gPendingSignal = 0;
        return signal;
    }

private:
    static constexpr std::array<int, 2> kSignals{SIGINT, SIGTERM};
    std::array<struct sigaction, 2> _previous{};
};

FrameLoop::FrameLoop(Options options) : _options(options), _signals(std::make_unique<QuitSignals>()) {}

FrameLoop::~FrameLoop() = default;

FrameLoop::ObserverToken FrameLoop::addEventObserver(EventHandler observer) {
    const ObserverToken token = _nextObserverToken++;
    _eventObservers.push_back({token, std::make_shared<const EventHandler>(std::move(observer))});
    return token;
}

void FrameLoop::removeEventObserver(ObserverToken token) {
    for (EventObserver& entry : _eventObservers)
        if (entry.token == token) {
            // While an event is handed out the entry only falls silent, so that the walk stays valid; it
            // is swept once the walk is over.
            entry.token = 0;
            if (_dispatchDepth == 0)
                std::erase_if(_eventObservers, [](const EventObserver& e) { return e.token == 0; });
            return;
        }
}

bool FrameLoop::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            _quit = true;
        ++_dispatchDepth;
        // By index: an observer may add another, which first hears the next event.
        const std::size_t count = _eventObservers.size();
        for (std::size_t i = 0; i < count; ++i)
            if (_eventObservers[i].token != 0) {
                const std::shared_ptr<const EventHandler> handler = _eventObservers[i].handler;
                (*handler)(event);
            }
        if (--_dispatchDepth == 0)
            std::erase_if(_eventObservers, [](const EventObserver& e) { return e.token == 0; });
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

void FrameLoop::keepFreedMemory() {
    // Blocks up to 32 MiB (the most glibc allows here) come from the heap rather than from a mapping of
    // their own, and up to 512 MiB of free heap top stays mapped.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

void FrameLoop::populateHeap(std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    void* block = std::malloc(bytes);
    if (!block)
        return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
    std::free(block);
#else
    (void)bytes;
#endif
}

void FrameLoop::run() {
    keepFreedMemory();
    const Clock::time_point start = Clock::now();
    Clock::time_point deadline = start;
    while (!_quit) {
        if (isFixedStep() && _frames >= _options.maxFrames)
            break;
        if (const int signal = QuitSignals::take()) {
            // Heard by the observers as a closed window is, in this frame's events.
            _quitSignal = signal;
            Log::info("quitting on signal %d (%s)", signal, signal == SIGINT ? "SIGINT" : "SIGTERM");
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            if (SDL_PushEvent(&quit) != 1)
                _quit = true;
        }
        if (_beforeFrame)
            _beforeFrame(_frames);
        if (!pumpEvents())
            break;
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

#pragma once

#include "analytics/crashasync/crash_async_image_list.h"
#include "analytics/crashasync/crash_async_thread_state.h"

#include <cstddef>
#include <cstdint>

// The frame walker's result codes.
enum crash_frame_error : int {
    CRASH_FRAME_ESUCCESS = 0,
    CRASH_FRAME_EUNKNOWN = 1,
    CRASH_FRAME_ENOFRAME = 2,
    CRASH_FRAME_EBADFRAME = 3,
    CRASH_FRAME_ENOTSUP = 4,
    CRASH_FRAME_EINVAL = 5,
    CRASH_FRAME_INTERNAL = 6,
    CRASH_FRAME_EBADREG = 7,
};

// "No error", "Unknown error", "No frames are available", "Corrupted frame", ...; "Unhandled error code"
// for a code outside the list.
const char* crash_frame_error_text(int code);

// Walks a thread's stack along its frame records (the saved frame pointer, then the return address), from
// a starting state, reading memory through the kernel so that a broken chain ends the walk instead of
// faulting. Code built without frame pointers leaves no chain to follow; the game's own code keeps them.
// The walk ends at a frame pointer of 0, at a return address at or below 0x1000, at a chain that runs the
// wrong way ("Corrupted frame"), or after kMaxFrames frames. Async-signal-safe; no allocation.
class crash_frame_walker {
public:
    static constexpr std::uint32_t kMaxFrames = 512;
    // Return addresses at or below this are the end of the stack, not code.
    static constexpr std::uint64_t kLowestReturnAddress = 0x1000;

    // `images` (may be null) are the process's images, which a report names its frames' symbols from.
    explicit crash_frame_walker(const crash_async_thread_state& initial,
                                const crash_async_image_list* images = nullptr);

    // Steps to the next frame (the first call gives the starting state itself): CRASH_FRAME_ESUCCESS, or
    // CRASH_FRAME_ENOFRAME at the end of the stack, or another code when the chain is broken.
    int next();

    // The current frame's register; CRASH_FRAME_EBADREG when the frame does not hold it.
    int getRegister(std::size_t index, std::uint64_t* value) const;
    const char* registerName(std::size_t index) const { return _current.registerName(index); }
    std::size_t registerCount() const { return _current.registerCount(); }
    std::uint32_t depth() const { return _depth; }
    const crash_async_thread_state& currentFrame() const { return _current; }
    const crash_async_image_list* images() const { return _images; }

private:
    // The caller's frame from the current frame's record, checked against the frame before it.
    static int readFramePointer(const crash_async_thread_state& current,
                                const crash_async_thread_state* previous, crash_async_thread_state* caller);

    const crash_async_image_list* _images = nullptr;
    std::uint32_t _depth = 0;
    crash_async_thread_state _previous;
    crash_async_thread_state _current;
};

/*
 * Each call to next() steps one frame: the first hands out the starting state, and later ones have
 * readFramePointer build the caller's state from the memory at the current frame pointer. The two
 * newest states are kept so that each step can check which way the chain runs. A failed step
 * changes nothing, so the last good frame stays readable after the walk ends.
 */
#include "analytics/crashasync/crash_frame_walker.h"

#include "analytics/crashasync/crash_async_read.h"

using State = crash_async_thread_state;

const char* crash_frame_error_text(int code) {
    switch (code) {
    case CRASH_FRAME_ESUCCESS:
        return "No error";
    case CRASH_FRAME_EUNKNOWN:
        return "Unknown error";
    case CRASH_FRAME_ENOFRAME:
        return "No frames are available";
    case CRASH_FRAME_EBADFRAME:
        return "Corrupted frame";
    case CRASH_FRAME_ENOTSUP:
        return "Operation not supported";
    case CRASH_FRAME_EINVAL:
        return "Invalid argument";
    case CRASH_FRAME_INTERNAL:
        return "Internal error";
    case CRASH_FRAME_EBADREG:
        return "Invalid register";
    default:
        return "Unhandled error code";
    }
}

crash_frame_walker::crash_frame_walker(const crash_async_thread_state& initial,
                                       const crash_async_image_list* images)
    : _images(images), _current(initial) {}

int crash_frame_walker::next() {
    if (_depth == 0) {
        _depth = 1;
        return CRASH_FRAME_ESUCCESS;
    }
    if (_depth >= kMaxFrames)
        return CRASH_FRAME_ENOFRAME;

    State caller;
    // At depth 1 `_previous` holds no frame yet, so null is passed and the direction check starts
    // with the step from the second frame to the third.
    const int status = readFramePointer(_current, _depth >= 2 ? &_previous : nullptr, &caller);
    if (status != CRASH_FRAME_ESUCCESS)
        return status;
    // A return address of exactly 0x1000 still ends the walk; 0x1001 is the lowest one accepted.
    if (!caller.hasRegister(State::kPC) || caller.getRegister(State::kPC) <= kLowestReturnAddress)
        return CRASH_FRAME_ENOFRAME;

    // The states shift only once the caller has passed its checks, and in this order, since
    // `_current` is overwritten next.
    _previous = _current;
    _current = caller;
    ++_depth;
    return CRASH_FRAME_ESUCCESS;
}

int crash_frame_walker::getRegister(std::size_t index, std::uint64_t* value) const {
    if (!_current.hasRegister(index))
        return CRASH_FRAME_EBADREG;
    *value = _current.getRegister(index);
    return CRASH_FRAME_ESUCCESS;
}

int crash_frame_walker::readFramePointer(const State& current, const State* previous, State* caller) {
    if (!current.hasRegister(State::kFP))
        return CRASH_FRAME_EBADFRAME;
    const std::uint64_t framePointer = current.getRegister(State::kFP);
    if (framePointer == 0)
        return CRASH_FRAME_ENOFRAME;

    if (previous && previous->hasRegister(State::kFP)) {
        const std::uint64_t previousPointer = previous->getRegister(State::kFP);
        // A record that points at itself would repeat one frame to the limit: it counts as the wrong way.
        const bool wrongWay = current.stackDirection() == State::kStackGrowsDown
                                  ? framePointer <= previousPointer
                                  : framePointer >= previousPointer;
        if (wrongWay)
            return CRASH_FRAME_EBADFRAME;
    }

    // Two general registers: the caller's frame pointer, then the return address.
    std::uint64_t record[2] = {};
    if (current.registerWidth() == 8) {
        if (crash_async_read(framePointer, 0, record, sizeof record) != CRASH_ESUCCESS)
            return CRASH_FRAME_EBADFRAME;
    } else {
        // A 32-bit record has its return address 4 bytes in, not 8, so it is read narrow and then
        // widened.
        std::uint32_t narrow[2] = {};
        if (crash_async_read(framePointer, 0, narrow, sizeof narrow) != CRASH_ESUCCESS)
            return CRASH_FRAME_EBADFRAME;
        record[0] = narrow[0];
        record[1] = narrow[1];
    }

    *caller = current;
    // The copy keeps the state's register width and stack direction for the next step. Its
    // registers are cleared because the record gives just two of them, and the callee's values
    // must not pass for the caller's.
    caller->clearAllRegisters();
    caller->setRegister(State::kFP, record[0]);
    caller->setRegister(State::kPC, record[1]);
    return CRASH_FRAME_ESUCCESS;
}

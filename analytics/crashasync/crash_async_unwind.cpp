#include "analytics/crashasync/crash_async_unwind.h"

#include "analytics/crashasync/crash_async_image_list.h"
#include "analytics/crashasync/crash_async_read.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <unwind.h>

// The unwinder's own lookup of a code address's unwind table; declared by no public header.
struct crash_unwind_bases {
    void* text;
    void* data;
    void* function;
};
extern "C" const void* _Unwind_Find_FDE(void* pc, crash_unwind_bases* bases);

namespace {

using State = crash_async_thread_state;

#if defined(__aarch64__)
constexpr int kDwarfFramePointer = 29;
#else
constexpr int kDwarfFramePointer = 6;
#endif
constexpr std::uint64_t kLowestCode = 0x1000;

bool hasUnwindTable(std::uint64_t returnAddress) {
    crash_unwind_bases bases{};
    // The call before the return address: a call that ends a function returns past its table's range.
    return _Unwind_Find_FDE(reinterpret_cast<void*>(returnAddress - 1), &bases) != nullptr;
}

// One walk by the unwind tables. Frames are kept from the first one whose address is `from` (or from the
// first frame at all when `from` is 0, after `skip` frames); each kept frame's canonical frame address
// must lie in the stack and grow.
struct UnwindTableWalk {
    std::uint64_t from = 0;
    std::size_t skip = 0;
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint64_t* frames = nullptr;
    std::size_t capacity = 0;
    std::size_t count = 0;
    bool found = false;
    bool leftTheStack = false;
    std::uint64_t lastCfa = 0;
    std::uint64_t lastFramePointer = 0;
};

_Unwind_Reason_Code takeUnwoundFrame(_Unwind_Context* context, void* data) {
    auto* walk = static_cast<UnwindTableWalk*>(data);
    int beforeInstruction = 0;
    const std::uint64_t ip = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (!walk->found) {
        if (walk->from != 0 ? ip != walk->from : walk->skip > 0) {
            if (walk->from == 0)
                --walk->skip;
            return _URC_NO_REASON;
        }
        walk->found = true;
    } else {
        const std::uint64_t cfa = _Unwind_GetCFA(context);
        if (ip <= kLowestCode || cfa < walk->low || cfa > walk->high || cfa < walk->lastCfa) {
            walk->leftTheStack = true;
            return _URC_END_OF_STACK;
        }
    }
    if (walk->count == walk->capacity)
        return _URC_END_OF_STACK;
    walk->frames[walk->count++] = ip;
    walk->lastCfa = _Unwind_GetCFA(context);
    walk->lastFramePointer = _Unwind_GetGR(context, kDwarfFramePointer);
    return _URC_NO_REASON;
}

// Runs the walk, then goes on by frame pointers from a last frame that had no unwind table. Inlined, so that
// the frames a caller skips are its own.
__attribute__((always_inline)) inline std::size_t walkTablesThenFramePointers(UnwindTableWalk& walk) {
    _Unwind_Backtrace(&takeUnwoundFrame, &walk);
    if (!walk.found || walk.leftTheStack || walk.count == 0)
        return walk.count;
    const std::uint64_t last = walk.frames[walk.count - 1];
    // The outermost frame of a thread has a table that ends the walk; only code without one goes on.
    if (hasUnwindTable(walk.count == 1 ? last + 1 : last))
        return walk.count;
    const std::uint64_t low = walk.lastCfa > walk.low ? walk.lastCfa - 2 * sizeof(std::uint64_t) : walk.low;
    return crash_async_walk_frame_pointers(walk.lastFramePointer, low, walk.high, walk.frames, walk.count,
                                           walk.capacity);
}

std::uint64_t currentStackPointer() {
    return reinterpret_cast<std::uint64_t>(__builtin_frame_address(0));
}

} // namespace

bool crash_async_stack_bounds(std::uint64_t sp, std::uint64_t* low, std::uint64_t* high) {
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    std::size_t filled = 0;
    bool found = false;
    for (;;) {
        ssize_t got = 0;
        do {
            got = read(fd, buffer + filled, sizeof buffer - filled);
        } while (got < 0 && errno == EINTR);
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < filled && !found; ++i) {
            if (buffer[i] != '\n')
                continue;
            crash_maps_entry entry;
            if (crash_async_parse_maps_line(buffer + lineStart, i - lineStart, &entry) && sp >= entry.start &&
                sp < entry.end) {
                *low = entry.start;
                *high = entry.end;
                found = true;
            }
            lineStart = i + 1;
        }
        if (found)
            break;
        if (lineStart == 0 && filled == sizeof buffer) {
            filled = 0;
            continue;
        }
        crash_async_memcpy(buffer, buffer + lineStart, filled - lineStart);
        filled -= lineStart;
    }
    close(fd);
    return found;
}

std::size_t crash_async_walk_frame_pointers(std::uint64_t framePointer, std::uint64_t low, std::uint64_t high,
                                            std::uint64_t* frames, std::size_t count, std::size_t capacity) {
    constexpr std::uint64_t kRecord = 2 * sizeof(std::uint64_t);
    std::uint64_t fp = framePointer;
    while (count < capacity) {
        if (fp < low || fp > high || high - fp < kRecord || fp % sizeof(std::uint64_t) != 0)
            break;
        std::uint64_t record[2] = {};
        if (crash_async_read(fp, 0, record, sizeof record) != CRASH_ESUCCESS || record[1] <= kLowestCode)
            break;
        frames[count++] = record[1];
        // The caller's record lies further up the stack, never at or below this one.
        if (record[0] <= fp)
            break;
        fp = record[0];
    }
    return count;
}

__attribute__((noinline)) std::size_t crash_async_unwind_from_caller(std::uint64_t* frames,
                                                                     std::size_t capacity) {
    UnwindTableWalk walk;
    // This function's frame and its caller's.
    walk.skip = 2;
    walk.frames = frames;
    walk.capacity = capacity;
    if (!crash_async_stack_bounds(currentStackPointer(), &walk.low, &walk.high))
        return 0;
    return walkTablesThenFramePointers(walk);
}

std::size_t crash_async_unwind_from_signal(const State& interrupted, std::uint64_t* frames,
                                           std::size_t capacity) {
    if (capacity == 0 || !interrupted.hasRegister(State::kPC))
        return 0;
    const std::uint64_t pc = interrupted.getRegister(State::kPC);
    const std::uint64_t sp = interrupted.hasRegister(State::kSP) ? interrupted.getRegister(State::kSP) : 0;
    const std::uint64_t fp = interrupted.hasRegister(State::kFP) ? interrupted.getRegister(State::kFP) : 0;
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    if (!crash_async_stack_bounds(sp, &low, &high)) {
        frames[0] = pc;
        return 1;
    }
    UnwindTableWalk walk;
    walk.from = pc;
    walk.low = low;
    walk.high = high;
    walk.frames = frames;
    walk.capacity = capacity;
    walk.lastCfa = sp;
    const std::size_t count = walkTablesThenFramePointers(walk);
    if (walk.found)
        return count;

    // The tables did not reach the interrupted frame (a jump to no code, or code the unwinder does not
    // know): its frame, then the return address a call just pushed when the pc is no code at all, then
    // frame pointers.
    std::size_t taken = 0;
    frames[taken++] = pc;
    std::uint8_t code = 0;
    std::uint64_t pushed = 0;
    if (crash_async_read(pc, 0, &code, 1) != CRASH_ESUCCESS && sp >= low && sp + 8 <= high &&
        crash_async_read(sp, 0, &pushed, sizeof pushed) == CRASH_ESUCCESS && pushed > kLowestCode &&
        taken < capacity)
        frames[taken++] = pushed;
    return crash_async_walk_frame_pointers(fp, sp > low ? sp : low, high, frames, taken, capacity);
}

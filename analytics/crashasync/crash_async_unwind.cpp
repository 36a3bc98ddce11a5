#include "analytics/crashasync/crash_async_unwind.h"

#include "analytics/crashasync/crash_async_image_list.h"
#include "analytics/crashasync/crash_async_read.h"

#include <algorithm>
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

// Stops a walk that could otherwise run on along a damaged chain; a stack of eight megabytes holds no more
// frames than this.
constexpr std::uint64_t kMaxWalkedFrames = 1u << 20;

// The frames a walk finds, innermost first. A stack deeper than the room keeps its innermost half and its
// outermost half (the outer one in a ring while the walk goes on), so that a runaway recursion still shows
// where it began and the thread's entry.
class FrameKeeper {
public:
    FrameKeeper(std::uint64_t* frames, std::size_t capacity, std::size_t count = 0)
        : _frames(frames), _capacity(capacity), _seen(count) {}

    bool full() const { return _seen >= kMaxWalkedFrames || _capacity == 0; }
    std::uint64_t seen() const { return _seen; }
    std::uint64_t last() const { return _last; }

    void add(std::uint64_t pc) {
        _last = pc;
        if (_seen < _capacity)
            _frames[_seen] = pc;
        else if (ring() > 0)
            _frames[inner() + (_seen - inner()) % ring()] = pc;
        ++_seen;
    }
    // The frames in order; their count.
    std::size_t finish() {
        if (_seen <= _capacity)
            return static_cast<std::size_t>(_seen);
        if (ring() > 0) {
            const std::size_t oldest = static_cast<std::size_t>((_seen - inner()) % ring());
            std::rotate(_frames + inner(), _frames + inner() + oldest, _frames + _capacity);
        }
        return _capacity;
    }

private:
    std::size_t inner() const { return (_capacity + 1) / 2; }
    std::size_t ring() const { return _capacity - inner(); }

    std::uint64_t* _frames;
    std::size_t _capacity;
    std::uint64_t _seen;
    std::uint64_t _last = 0;
};

// Frame-pointer steps from `framePointer` within [low, high).
void walkFramePointers(std::uint64_t framePointer, std::uint64_t low, std::uint64_t high,
                       FrameKeeper& keeper) {
    constexpr std::uint64_t kRecord = 2 * sizeof(std::uint64_t);
    std::uint64_t fp = framePointer;
    while (!keeper.full()) {
        if (fp < low || fp > high || high - fp < kRecord || fp % sizeof(std::uint64_t) != 0)
            break;
        std::uint64_t record[2] = {};
        if (crash_async_read(fp, 0, record, sizeof record) != CRASH_ESUCCESS || record[1] <= kLowestCode)
            break;
        keeper.add(record[1]);
        // The caller's record lies further up the stack, never at or below this one.
        if (record[0] <= fp)
            break;
        fp = record[0];
    }
}

// One walk by the unwind tables. Frames are kept from the first one whose address is `from` (or from the
// first frame at all when `from` is 0, after `skip` frames); each kept frame's canonical frame address
// must lie in the stack and grow.
struct UnwindTableWalk {
    std::uint64_t from = 0;
    std::size_t skip = 0;
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    FrameKeeper* keeper = nullptr;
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
    if (walk->keeper->full())
        return _URC_END_OF_STACK;
    walk->keeper->add(ip);
    walk->lastCfa = _Unwind_GetCFA(context);
    walk->lastFramePointer = _Unwind_GetGR(context, kDwarfFramePointer);
    return _URC_NO_REASON;
}

// Runs the walk, then goes on by frame pointers from a last frame that had no unwind table. Inlined, so that
// the frames a caller skips are its own.
__attribute__((always_inline)) inline void walkTablesThenFramePointers(UnwindTableWalk& walk) {
    _Unwind_Backtrace(&takeUnwoundFrame, &walk);
    FrameKeeper& keeper = *walk.keeper;
    if (!walk.found || walk.leftTheStack || keeper.seen() == 0 || keeper.full())
        return;
    // The outermost frame of a thread has a table that ends the walk; only code without one goes on.
    if (hasUnwindTable(keeper.seen() == 1 ? keeper.last() + 1 : keeper.last()))
        return;
    const std::uint64_t low = walk.lastCfa > walk.low ? walk.lastCfa - 2 * sizeof(std::uint64_t) : walk.low;
    walkFramePointers(walk.lastFramePointer, low, walk.high, keeper);
}

// The stack that holds a stack pointer, among the lines of /proc/self/maps in their (ascending) order: the
// readable mapping that holds it; or, for a stack pointer that ran past its stack (into the guard page of a
// thread's stack, or below the main thread's, which can grow no further), the first readable mapping above
// it within the gap a guard leaves. Of an overflowed stack that is the part that can still be read.
class StackSearch {
public:
    static constexpr std::uint64_t kMaxGuardGap = 1u << 20;

    explicit StackSearch(std::uint64_t sp) : _sp(sp) {}
    // Takes the next line; true once the search is decided (found or not).
    bool take(const crash_maps_entry& entry) {
        if (entry.end <= _sp || !entry.readable)
            return entry.start > _sp && entry.start - _sp > kMaxGuardGap;
        if (entry.start > _sp && entry.start - _sp > kMaxGuardGap)
            return true;
        _low = entry.start;
        _high = entry.end;
        _found = true;
        return true;
    }
    bool found(std::uint64_t* low, std::uint64_t* high) const {
        if (_found) {
            *low = _low;
            *high = _high;
        }
        return _found;
    }

private:
    std::uint64_t _sp;
    std::uint64_t _low = 0;
    std::uint64_t _high = 0;
    bool _found = false;
};

std::uint64_t currentStackPointer() {
    return reinterpret_cast<std::uint64_t>(__builtin_frame_address(0));
}

// The start of the function whose unwind table covers `address`; 0 for code without one.
std::uint64_t functionStart(std::uint64_t address) {
    crash_unwind_bases bases{};
    if (!_Unwind_Find_FDE(reinterpret_cast<void*>(address), &bases))
        return 0;
    return reinterpret_cast<std::uint64_t>(bases.function);
}

// The direct calls and jumps of the processor: where the call that ends at a return address leads, and
// where a jump found at an offset of some code leads and ends.
#if defined(__x86_64__)
constexpr std::size_t kLongestJump = 5;

std::uint64_t directCallTarget(std::uint64_t returnAddress) {
    std::uint8_t call[5] = {};
    if (returnAddress < sizeof call ||
        crash_async_read(returnAddress - sizeof call, 0, call, sizeof call) != CRASH_ESUCCESS ||
        call[0] != 0xE8) // call rel32
        return 0;
    std::int32_t displacement = 0;
    crash_async_memcpy(&displacement, call + 1, sizeof displacement);
    return returnAddress + static_cast<std::uint64_t>(static_cast<std::int64_t>(displacement));
}

// A jump (jmp rel32 or jmp rel8) at code[at], of the code that starts at `address`: its target, and its end
// in `end`; 0 when there is none there. Every byte is tried as an instruction's start, so a jump is
// accepted only where its target is the one sought and its function is the caller's (see the caller).
std::uint64_t jumpTarget(const std::uint8_t* code, std::size_t size, std::size_t at, std::uint64_t address,
                         std::uint64_t* end) {
    if (code[at] == 0xE9 && at + 5 <= size) {
        std::int32_t displacement = 0;
        crash_async_memcpy(&displacement, code + at + 1, sizeof displacement);
        *end = address + at + 5;
        return *end + static_cast<std::uint64_t>(static_cast<std::int64_t>(displacement));
    }
    if (code[at] == 0xEB && at + 2 <= size) {
        *end = address + at + 2;
        return *end +
               static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(code[at + 1])));
    }
    return 0;
}
#elif defined(__aarch64__)
constexpr std::size_t kLongestJump = 4;

// The signed 26-bit word offset of a b or bl instruction, in bytes.
std::int64_t branchOffset(std::uint32_t word) {
    return static_cast<std::int64_t>(static_cast<std::int32_t>(word << 6) >> 6) * 4;
}

std::uint64_t directCallTarget(std::uint64_t returnAddress) {
    std::uint32_t word = 0;
    if (returnAddress < 4 || crash_async_read(returnAddress - 4, 0, &word, sizeof word) != CRASH_ESUCCESS ||
        (word & 0xFC000000u) != 0x94000000u) // bl
        return 0;
    return returnAddress - 4 + static_cast<std::uint64_t>(branchOffset(word));
}

std::uint64_t jumpTarget(const std::uint8_t* code, std::size_t size, std::size_t at, std::uint64_t address,
                         std::uint64_t* end) {
    if (at % 4 != 0 || at + 4 > size)
        return 0;
    std::uint32_t word = 0;
    crash_async_memcpy(&word, code + at, sizeof word);
    if ((word & 0xFC000000u) != 0x14000000u) // b
        return 0;
    *end = address + at + 4;
    return address + at + static_cast<std::uint64_t>(branchOffset(word));
}
#else
constexpr std::size_t kLongestJump = 0;

std::uint64_t directCallTarget(std::uint64_t) {
    return 0;
}

std::uint64_t jumpTarget(const std::uint8_t*, std::size_t, std::size_t, std::uint64_t, std::uint64_t*) {
    return 0;
}
#endif

// How far into a function its tail call is looked for: a function that ends in one is as a rule short.
constexpr std::uint64_t kMaxTailCallerBytes = 4096;

} // namespace

std::uint64_t crash_async_tail_call_site(std::uint64_t returnAddress, std::uint64_t function) {
    const std::uint64_t caller = directCallTarget(returnAddress);
    // The caller must be a function of its own (not a stub of the linker's tables, which jumps indirectly).
    if (caller == 0 || function == 0 || caller == function || functionStart(caller) != caller)
        return 0;
    constexpr std::size_t kChunk = 64;
    std::uint8_t code[kChunk + kLongestJump] = {};
    for (std::uint64_t offset = 0; kLongestJump > 0 && offset < kMaxTailCallerBytes; offset += kChunk) {
        // Past the caller's own code nothing more is its.
        if (offset > 0 && functionStart(caller + offset) != caller)
            break;
        // The last chunk of mapped code may have no bytes after it.
        std::size_t size = sizeof code;
        if (crash_async_read(caller + offset, 0, code, size) != CRASH_ESUCCESS) {
            size = kChunk;
            if (crash_async_read(caller + offset, 0, code, size) != CRASH_ESUCCESS)
                break;
        }
        for (std::size_t at = 0; at < kChunk && at < size; ++at) {
            std::uint64_t end = 0;
            if (jumpTarget(code, size, at, caller + offset, &end) == function &&
                functionStart(end - 1) == caller)
                return end;
        }
    }
    return 0;
}

bool crash_async_stack_bounds(std::uint64_t sp, std::uint64_t* low, std::uint64_t* high) {
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    std::size_t filled = 0;
    StackSearch search(sp);
    bool decided = false;
    for (;;) {
        ssize_t got = 0;
        do {
            got = read(fd, buffer + filled, sizeof buffer - filled);
        } while (got < 0 && errno == EINTR);
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < filled && !decided; ++i) {
            if (buffer[i] != '\n')
                continue;
            crash_maps_entry entry;
            decided =
                crash_async_parse_maps_line(buffer + lineStart, i - lineStart, &entry) && search.take(entry);
            lineStart = i + 1;
        }
        if (decided)
            break;
        if (lineStart == 0 && filled == sizeof buffer) {
            filled = 0;
            continue;
        }
        crash_async_memcpy(buffer, buffer + lineStart, filled - lineStart);
        filled -= lineStart;
    }
    close(fd);
    return search.found(low, high);
}

std::size_t crash_async_walk_frame_pointers(std::uint64_t framePointer, std::uint64_t low, std::uint64_t high,
                                            std::uint64_t* frames, std::size_t count, std::size_t capacity) {
    FrameKeeper keeper(frames, capacity, count);
    walkFramePointers(framePointer, low, high, keeper);
    return keeper.finish();
}

__attribute__((noinline)) std::size_t crash_async_unwind_from_caller(std::uint64_t* frames,
                                                                     std::size_t capacity) {
    FrameKeeper keeper(frames, capacity);
    UnwindTableWalk walk;
    // This function's frame and its caller's.
    walk.skip = 2;
    walk.keeper = &keeper;
    if (!crash_async_stack_bounds(currentStackPointer(), &walk.low, &walk.high))
        return 0;
    walkTablesThenFramePointers(walk);
    return keeper.finish();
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
    FrameKeeper keeper(frames, capacity);
    UnwindTableWalk walk;
    walk.from = pc;
    walk.low = low;
    walk.high = high;
    walk.keeper = &keeper;
    walk.lastCfa = sp;
    walkTablesThenFramePointers(walk);
    if (walk.found) {
        std::size_t count = keeper.finish();
        // Only where the walk kept every frame and there is room, so that listing the tail call drops none.
        if (count >= 2 && count < capacity) {
            if (const std::uint64_t site = crash_async_tail_call_site(frames[1], functionStart(pc))) {
                for (std::size_t i = count; i > 1; --i)
                    frames[i] = frames[i - 1];
                frames[1] = site;
                ++count;
            }
        }
        return count;
    }

    // The tables did not reach the interrupted frame (a jump to no code, or code the unwinder does not
    // know): its frame, then the return address a call just pushed when the pc is no code at all, then
    // frame pointers.
    keeper = FrameKeeper(frames, capacity);
    keeper.add(pc);
    std::uint8_t code = 0;
    std::uint64_t pushed = 0;
    if (crash_async_read(pc, 0, &code, 1) != CRASH_ESUCCESS && sp >= low && sp + 8 <= high &&
        crash_async_read(sp, 0, &pushed, sizeof pushed) == CRASH_ESUCCESS && pushed > kLowestCode)
        keeper.add(pushed);
    walkFramePointers(fp, sp > low ? sp : low, high, keeper);
    return keeper.finish();
}

#include "analytics/crashasync/crash_frame_walker.h"
#include "analytics/crashasync/crash_async_read.h"
#include "analytics/crashasync/crash_host_platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace {

using State = crash_async_thread_state;

State hostState(std::uint64_t pc, std::uint64_t fp) {
    State state;
    state.init(State::hostCpuType() ? State::hostCpuType() : State::kCpuTypeX86_64);
    state.setRegister(State::kPC, pc);
    state.setRegister(State::kFP, fp);
    state.setRegister(State::kSP, fp);
    return state;
}

std::uint64_t addressOf(const void* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

// The program counters of a walk, and the code it ended with.
struct Walk {
    std::vector<std::uint64_t> pcs;
    int end = CRASH_FRAME_ESUCCESS;
};

Walk walk(const State& start) {
    crash_frame_walker walker(start);
    Walk result;
    while ((result.end = walker.next()) == CRASH_FRAME_ESUCCESS) {
        std::uint64_t pc = 0;
        EXPECT_EQ(CRASH_FRAME_ESUCCESS, walker.getRegister(State::kPC, &pc));
        result.pcs.push_back(pc);
        if (result.pcs.size() > 2 * crash_frame_walker::kMaxFrames)
            break;
    }
    return result;
}

} // namespace

TEST(crash_frame_walkerTest, FramePointerZeroGivesExactlyOneFrame) {
    const Walk result = walk(hostState(0x5000, 0));
    EXPECT_EQ((std::vector<std::uint64_t>{0x5000}), result.pcs);
    EXPECT_EQ(CRASH_FRAME_ENOFRAME, result.end);
}

TEST(crash_frame_walkerTest, ChainsThatRunTheWrongWayOrEndLowStopTheWalk) {
    // Frame records as the stack holds them: {caller's frame pointer, return address}.
    std::uint64_t stack[8] = {};
    std::uint64_t* low = &stack[0];
    std::uint64_t* high = &stack[4];

    // From the higher record down to the lower one: the stack grows down, so a caller's frame lies above.
    high[0] = addressOf(low);
    high[1] = 0x6000;
    low[0] = 0;
    low[1] = 0x7000;
    Walk result = walk(hostState(0x5000, addressOf(high)));
    EXPECT_EQ((std::vector<std::uint64_t>{0x5000, 0x6000}), result.pcs);
    EXPECT_EQ(CRASH_FRAME_EBADFRAME, result.end);
    EXPECT_STREQ("Corrupted frame", crash_frame_error_text(result.end));

    // A return address of 0x1000 is the end of the stack, and is not a frame.
    high[0] = 0;
    high[1] = 0x1000;
    crash_frame_walker walker(hostState(0x5000, addressOf(high)));
    EXPECT_EQ(CRASH_FRAME_ESUCCESS, walker.next());
    EXPECT_EQ(CRASH_FRAME_ENOFRAME, walker.next());
    EXPECT_EQ(1u, walker.depth());
    std::uint64_t pc = 0;
    walker.getRegister(State::kPC, &pc);
    EXPECT_EQ(0x5000u, pc);

    // A record pointing at itself (code without frame pointers leaves such values in the register) is a
    // broken chain, not the same frame again to the walker's bound.
    low[0] = addressOf(low);
    low[1] = 0x8000;
    result = walk(hostState(0x5000, addressOf(low)));
    EXPECT_EQ((std::vector<std::uint64_t>{0x5000, 0x8000}), result.pcs);
    EXPECT_EQ(CRASH_FRAME_EBADFRAME, result.end);

    // A frame pointer into unmapped memory ends the walk as a broken chain, without a fault.
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, page);
    munmap(page, 4096);
    result = walk(hostState(0x5000, addressOf(page)));
    EXPECT_EQ(1u, result.pcs.size());
    EXPECT_EQ(CRASH_FRAME_EBADFRAME, result.end);
}

namespace {

std::uint64_t gReturnInto[3] = {};
std::vector<std::uint64_t> gWalked;

int recordWalk(crash_async_thread_state* state, void*) {
    gWalked = walk(*state).pcs;
    return 7;
}

// Three nested functions, each remembering where it returns to; the calls are not tail calls, so that each
// keeps its frame.
__attribute__((noinline)) int third() {
    gReturnInto[2] = addressOf(__builtin_return_address(0));
    const int result = crash_async_thread_state::capture(&recordWalk, nullptr);
    asm volatile("" ::: "memory");
    return result + 1;
}
__attribute__((noinline)) int second() {
    gReturnInto[1] = addressOf(__builtin_return_address(0));
    const int result = third();
    asm volatile("" ::: "memory");
    return result + 1;
}
__attribute__((noinline)) int first() {
    gReturnInto[0] = addressOf(__builtin_return_address(0));
    const int result = second();
    asm volatile("" ::: "memory");
    return result + 1;
}

} // namespace

TEST(crash_frame_walkerTest, RealWalkFindsTheReturnAddressesInOrder) {
    if (!State::hostCpuType())
        GTEST_SKIP() << "no thread state for this processor";
    EXPECT_EQ(10, first());
    ASSERT_GE(gWalked.size(), 4u);
    // The first frame is inside third(), right after its call of capture; then the callers in turn.
    EXPECT_GT(gWalked[0], addressOf(reinterpret_cast<const void*>(&third)));
    EXPECT_EQ(gReturnInto[2], gWalked[1]);
    EXPECT_EQ(gReturnInto[1], gWalked[2]);
    EXPECT_EQ(gReturnInto[0], gWalked[3]);
}

TEST(crash_frame_walkerTest, ReadsAreCheckedInsteadOfFaulting) {
    const std::uint64_t value = 0x1122334455667788;
    std::uint64_t copy = 0;
    EXPECT_EQ(CRASH_ESUCCESS, crash_async_read(addressOf(&value), 0, &copy, sizeof copy));
    EXPECT_EQ(value, copy);
    std::uint32_t half = 0;
    EXPECT_EQ(CRASH_ESUCCESS,
              crash_async_read_uint32(crash_async_byteorder_swapped(), addressOf(&value) + 8, -8, &half));
    EXPECT_EQ(__builtin_bswap32(static_cast<std::uint32_t>(value)), half);

    // An address whose sum with the offset wraps is refused before anything is read.
    copy = 0;
    EXPECT_EQ(CRASH_ENOMEM, crash_async_read(UINT64_MAX - 4, 8, &copy, sizeof copy));
    EXPECT_EQ(CRASH_ENOMEM, crash_async_read(4, -8, &copy, sizeof copy));
    EXPECT_EQ(0u, copy);

    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, page);
    munmap(page, 4096);
    EXPECT_EQ(CRASH_ENOTFOUND, crash_async_read(addressOf(page), 0, &copy, sizeof copy));
    EXPECT_EQ(CRASH_ENOTFOUND, crash_async_read(0, 0, &copy, sizeof copy));
}

TEST(crash_frame_walkerTest, ErrorTexts) {
    const char* const asyncTexts[] = {"No error",
                                      "Unknown error",
                                      "Output file can not be opened (or written to)",
                                      "No memory available",
                                      "Operation not supported",
                                      "Invalid argument",
                                      "Internal error",
                                      "Access denied",
                                      "Not found",
                                      "The input data is in an unknown or invalid format.",
                                      "Unhandled error code"};
    for (int code = 0; code <= 10; ++code)
        EXPECT_STREQ(asyncTexts[code], crash_async_error_text(code)) << code;
    const char* const frameTexts[] = {"No error",        "Unknown error",           "No frames are available",
                                      "Corrupted frame", "Operation not supported", "Invalid argument",
                                      "Internal error",  "Invalid register",        "Unhandled error code"};
    for (int code = 0; code <= 8; ++code)
        EXPECT_STREQ(frameTexts[code], crash_frame_error_text(code)) << code;
    EXPECT_STREQ("Unhandled error code", crash_frame_error_text(-1));
}

TEST(crash_frame_walkerTest, RegistersOfEachProcessor) {
    struct Case {
        std::uint32_t cpuType;
        std::size_t count;
        const char* names[3];
        const char* last;
        std::uint64_t framePointerDwarf;
    };
    const Case cases[] = {
        {State::kCpuTypeX86_64, 21, {"rip", "rbp", "rsp"}, "gs", 6},
        {State::kCpuTypeArm64, 34, {"pc", "fp", "sp"}, "cpsr", 29},
    };
    for (const Case& c : cases) {
        State state;
        ASSERT_EQ(CRASH_ESUCCESS, state.init(c.cpuType));
        EXPECT_EQ(c.count, state.registerCount());
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_STREQ(c.names[i], state.registerName(i));
        EXPECT_STREQ(c.last, state.registerName(c.count - 1));
        EXPECT_EQ(nullptr, state.registerName(c.count));
        std::size_t index = 99;
        ASSERT_TRUE(state.mapDwarfToRegister(c.framePointerDwarf, &index));
        EXPECT_EQ(State::kFP, index);
        std::uint64_t dwarf = 0;
        ASSERT_TRUE(state.mapRegisterToDwarf(State::kFP, &dwarf));
        EXPECT_EQ(c.framePointerDwarf, dwarf);

        // Clearing the volatile registers keeps the frame pointer and drops the program counter.
        state.setRegister(State::kPC, 1);
        state.setRegister(State::kFP, 2);
        state.clearVolatileRegisters();
        EXPECT_FALSE(state.hasRegister(State::kPC));
        EXPECT_TRUE(state.hasRegister(State::kFP));
    }
    State state;
    EXPECT_EQ(CRASH_ENOTSUP, state.init(12));
    // The reports name this machine's processor as the thread state knows it.
    EXPECT_EQ(State::hostCpuType(), crash_host_platform::kCpuType);
}

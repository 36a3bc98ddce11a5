#include "analytics/crashasync/crash_async_unwind.h"

#include "analytics/crashasync/TelemetryCrashSignalHandler.h"

#include "ForkedChild.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <iterator>
#include <unistd.h>

// A function that ends in a tail call, as the compiler makes one (the C library's pthread_kill is one, on
// the way from raise to the signal): it jumps to the start of another function, leaving no frame of its own.
// Written in assembly, so that the jump is there whatever the optimiser would do; the label after it is the
// address past the jump.
extern "C" {
__attribute__((visibility("hidden"))) std::uint64_t unwindTestTailCaller();
__attribute__((visibility("hidden"))) extern const char unwindTestTailCallerEnd[];
}

#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
#define UNWIND_TEST_JUMP "jmp"
#else
#define UNWIND_TEST_JUMP "b"
#endif
asm(R"(
    .text
    .p2align 4
    .globl unwindTestTailCaller
    .hidden unwindTestTailCaller
    .type unwindTestTailCaller, %function
unwindTestTailCaller:
    .cfi_startproc
    )" UNWIND_TEST_JUMP R"( unwindTestTailTarget
    .globl unwindTestTailCallerEnd
    .hidden unwindTestTailCallerEnd
unwindTestTailCallerEnd:
    .cfi_endproc
    .size unwindTestTailCaller, .-unwindTestTailCaller
)");
#define UNWIND_TEST_HAS_TAIL_CALLER 1
#endif

namespace {

int* volatile gTailTargetNowhere = reinterpret_cast<int*>(16);
volatile bool gTailTargetFaults = false;

std::uint64_t codeAddress(const void* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

} // namespace

// Answers its own return address, or faults there when asked, as the function a tail call led to.
extern "C" __attribute__((noinline, visibility("hidden"))) std::uint64_t unwindTestTailTarget() {
    if (gTailTargetFaults)
        *gTailTargetNowhere = 1;
    return codeAddress(__builtin_return_address(0));
}

namespace {

// Calls the target through the tail caller, and straight, each answering the target's return address; the
// empty statement after each call keeps the calls from being tail calls themselves.
__attribute__((noinline)) std::uint64_t callThroughTheTailCaller() {
    const std::uint64_t returnAddress = unwindTestTailCaller();
    asm volatile("" ::: "memory");
    return returnAddress;
}

__attribute__((noinline)) std::uint64_t callStraight() {
    const std::uint64_t returnAddress = unwindTestTailTarget();
    asm volatile("" ::: "memory");
    return returnAddress;
}

bool listsTheTailCall(int, siginfo_t*, void* uap, void*, const crash_signal_next*) {
    crash_async_thread_state state;
    state.initWithContext(*static_cast<const ucontext_t*>(uap));
    std::uint64_t frames[64] = {};
    const std::size_t count = crash_async_unwind_from_signal(state, frames, std::size(frames));
    const auto inCaller = [](std::uint64_t returnAddress) {
        const std::uint64_t caller = codeAddress(reinterpret_cast<const void*>(&callThroughTheTailCaller));
        return returnAddress > caller && returnAddress - caller < 256;
    };
    // The fault, the tail caller past its jump, then the function that called it: returning would fault
    // again, so the child ends here with the verdict.
    _exit(count >= 3 && frames[0] == state.getRegister(crash_async_thread_state::kPC) &&
                  frames[1] == codeAddress(unwindTestTailCallerEnd) && inCaller(frames[2])
              ? 0
              : 20);
}

} // namespace

TEST(crash_async_unwindTest, ATailCallIsFoundPastItsJumpAndNowhereElse) {
#ifndef UNWIND_TEST_HAS_TAIL_CALLER
    GTEST_SKIP() << "no tail caller for this processor";
#else
    const std::uint64_t target = codeAddress(reinterpret_cast<const void*>(&unwindTestTailTarget));
    const std::uint64_t throughTailCaller = callThroughTheTailCaller();
    EXPECT_EQ(crash_async_tail_call_site(throughTailCaller, target), codeAddress(unwindTestTailCallerEnd));
    // Called straight, there is no tail call between; nor does the tail caller's jump lead elsewhere.
    EXPECT_EQ(crash_async_tail_call_site(callStraight(), target), 0u);
    EXPECT_EQ(crash_async_tail_call_site(throughTailCaller,
                                         codeAddress(reinterpret_cast<const void*>(&callStraight))),
              0u);
#endif
}

// The frames of a fault in a function reached by a tail call list the tail caller between it and its
// caller, as a debugger that sees the tail call does.
TEST(crash_async_unwindTest, AFaultAfterATailCallListsTheTailCaller) {
#ifndef UNWIND_TEST_HAS_TAIL_CALLER
    GTEST_SKIP() << "no tail caller for this processor";
#else
    const ChildEnd end = inChild([] {
        if (!TelemetryCrashSignalHandler::sharedHandler().registerHandlerForSignal(SIGSEGV, &listsTheTailCall,
                                                                                   nullptr))
            return 10;
        gTailTargetFaults = true;
        callThroughTheTailCaller();
        return 11; // not reached
    });
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(0, end.status);
#endif
}

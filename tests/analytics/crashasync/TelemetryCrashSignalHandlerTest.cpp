#include "analytics/crashasync/TelemetryCrashSignalHandler.h"
#include "analytics/crashasync/crash_frame_walker.h"

#include "ForkedChild.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Every case runs in a forked child, since signal actions and the handler's chain belong to the whole
// process; the parent checks how the child ended.
namespace {

volatile sig_atomic_t gPlainCalls = 0;
volatile sig_atomic_t gInfoCalls = 0;
void plainHandler(int) {
    gPlainCalls = gPlainCalls + 1;
}
void infoHandler(int, siginfo_t*, void*) {
    gInfoCalls = gInfoCalls + 1;
}

void setAction(int signo, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signo, &action, nullptr);
}

bool handledCallback(int, siginfo_t*, void*, void*, const crash_signal_next*) {
    return true;
}

int gPipe = -1;
bool notHandledCallback(int, siginfo_t*, void*, void*, const crash_signal_next*) {
    const char mark = 'x';
    (void)!write(gPipe, &mark, 1);
    return false;
}

std::uintptr_t gFrame = 0;
bool frameCallback(int, siginfo_t*, void*, void*, const crash_signal_next*) {
    gFrame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return true;
}

// A real fault in our own code: the handler builds the thread's state from the signal's context and walks
// the stack from the faulting function out into its callers.
std::uintptr_t gOuterReturnsTo = 0;
int* volatile gNowhere = reinterpret_cast<int*>(16);

bool walkFromContext(int, siginfo_t*, void* uap, void*, const crash_signal_next*) {
    crash_async_thread_state state;
    state.initWithContext(*static_cast<const ucontext_t*>(uap));
    crash_frame_walker walker(state);
    std::uint64_t pcs[3] = {};
    for (std::uint64_t& pc : pcs)
        if (walker.next() != CRASH_FRAME_ESUCCESS ||
            walker.getRegister(crash_async_thread_state::kPC, &pc) != 0)
            _exit(20);
    // A leaf may have dropped its frame before it faults (the optimiser ends the frame as early as it can),
    // and the walk then goes from the fault straight to its caller's caller: the outer function's return
    // address is the second or the third frame. Returning would run the faulting instruction again, so the
    // child ends here with the verdict.
    _exit(pcs[1] == gOuterReturnsTo || pcs[2] == gOuterReturnsTo ? 0 : 21);
}

__attribute__((noinline)) int fault() {
    return *gNowhere;
}

__attribute__((noinline)) int outer() {
    gOuterReturnsTo = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    const int value = fault();
    asm volatile("" ::: "memory");
    return value + 1;
}

} // namespace

TEST(TelemetryCrashSignalHandlerTest, AFaultIsWalkedFromItsContextIntoTheCaller) {
    if (!crash_async_thread_state::hostCpuType())
        GTEST_SKIP() << "no thread state for this processor";
    const ChildEnd end = inChild([] {
        if (!TelemetryCrashSignalHandler::sharedHandler().registerHandlerForSignal(SIGSEGV, &walkFromContext,
                                                                                   nullptr))
            return 10;
        const int value = outer();
        return value == 0 ? 11 : 12; // not reached
    });
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(0, end.status);
}

TEST(TelemetryCrashSignalHandlerTest, SameSignalTwiceInstallsOneActionAndKeepsTheFirstPrevious) {
    const ChildEnd end = inChild([] {
        setAction(SIGUSR1, &plainHandler);
        TelemetryCrashSignalHandler& handler = TelemetryCrashSignalHandler::sharedHandler();
        if (!handler.registerHandlerWithSignal(SIGUSR1) || !handler.registerHandlerWithSignal(SIGUSR1))
            return 10;
        struct sigaction installed {};
        sigaction(SIGUSR1, nullptr, &installed);
        if ((installed.sa_flags & TelemetryCrashSignalHandler::kActionFlags) !=
            TelemetryCrashSignalHandler::kActionFlags)
            return 11;
        // The forwarder reaches the handler that was there before ours, once: had the second registration
        // saved our own action as the previous one, the forwarding would loop back into it.
        raise(SIGUSR1);
        return gPlainCalls == 1 ? 0 : 12;
    });
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(0, end.status);
}

TEST(TelemetryCrashSignalHandlerTest, NotHandledIsRaisedOnceMoreAndEndsTheProcessByTheSameSignal) {
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const ChildEnd end = inChild([&] {
        close(fds[0]);
        gPipe = fds[1];
        TelemetryCrashSignalHandler::sharedHandler().registerHandlerForSignal(SIGTRAP, &notHandledCallback,
                                                                              nullptr);
        raise(SIGTRAP);
        return 0; // not reached: the signal ends the child
    });
    close(fds[1]);
    char marks[8] = {};
    const ssize_t calls = read(fds[0], marks, sizeof marks);
    close(fds[0]);
    EXPECT_FALSE(end.exited);
    EXPECT_EQ(SIGTRAP, end.signal);
    EXPECT_EQ(1, calls) << "the callback ran once: one delivery, one re-raise under the default action";
}

TEST(TelemetryCrashSignalHandlerTest, ForwardingFollowsThePreviousAction) {
    const ChildEnd end = inChild([] {
        const int ignored = SIGUSR1, defaulted = SIGUSR2, plain = SIGRTMIN + 1, withInfo = SIGRTMIN + 2;
        setAction(ignored, SIG_IGN);
        setAction(defaulted, SIG_DFL);
        setAction(plain, &plainHandler);
        struct sigaction info {};
        info.sa_sigaction = &infoHandler;
        info.sa_flags = SA_SIGINFO;
        sigemptyset(&info.sa_mask);
        sigaction(withInfo, &info, nullptr);
        TelemetryCrashSignalHandler& handler = TelemetryCrashSignalHandler::sharedHandler();
        for (const int signo : {ignored, defaulted, plain, withInfo})
            if (!handler.registerHandlerWithSignal(signo))
                return 10;
        siginfo_t details{};
        struct Case {
            int signo;
            bool handled;
        };
        const Case cases[] = {
            {ignored, true}, {defaulted, false}, {plain, true}, {withInfo, true}, {SIGWINCH, false}};
        int failure = 20;
        for (const Case& c : cases) {
            ++failure;
            if (crash_forward_to_previous_handlers(c.signo, &details, nullptr, nullptr, nullptr) != c.handled)
                return failure;
        }
        return gPlainCalls == 1 && gInfoCalls == 1 ? 0 : 30;
    });
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(0, end.status);
}

// Every registration appends a forwarder and every successful one puts its callback at the front: six
// signals give six of each, the callbacks ahead of the forwarders. A failed registration adds no callback.
TEST(TelemetryCrashSignalHandlerTest, EveryRegistrationAddsAForwarderAndPutsItsCallbackAtTheFront) {
    const ChildEnd end = inChild([] {
        TelemetryCrashSignalHandler& handler = TelemetryCrashSignalHandler::sharedHandler();
        for (const int signo : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP})
            if (!handler.registerHandlerForSignal(signo, &handledCallback, nullptr))
                return 10;
        if (TelemetryCrashSignalHandler::forwarderCount() != 6)
            return 11;
        if (TelemetryCrashSignalHandler::callbackCount() != 12)
            return 12;
        // Its forwarder goes in before the system refuses the action; its callback does not.
        if (handler.registerHandlerForSignal(SIGKILL, &handledCallback, nullptr))
            return 13;
        if (TelemetryCrashSignalHandler::callbackCount() != 13)
            return 14;
        // Ahead of the callbacks that handle every signal: only at the front does it see one.
        if (!handler.registerHandlerForSignal(SIGUSR1, &frameCallback, nullptr))
            return 15;
        raise(SIGUSR1);
        if (gFrame == 0)
            return 16;
        TelemetryCrashSignalHandler::resetHandlers();
        return TelemetryCrashSignalHandler::callbackCount() == 0 ? 0 : 17;
    });
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(0, end.status);
}

TEST(TelemetryCrashSignalHandlerTest, HandlerRunsOnTheAlternateStack) {
    const ChildEnd end = inChild([] {
        TelemetryCrashSignalHandler& handler = TelemetryCrashSignalHandler::sharedHandler();
        if (!handler.registerHandlerForSignal(SIGUSR1, &frameCallback, nullptr))
            return 10;
        raise(SIGUSR1);
        const auto base = reinterpret_cast<std::uintptr_t>(handler.sigstk().ss_sp);
        if (handler.sigstk().ss_size != TelemetryCrashSignalHandler::kAlternateStackSize)
            return 11;
        return gFrame >= base && gFrame < base + handler.sigstk().ss_size ? 0 : 12;
    });
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(0, end.status);
}

TEST(TelemetryCrashSignalHandlerTest, AnInvalidSignalIsAnOperatingSystemError) {
    const ChildEnd end = inChild([] {
        CrashReporterError error;
        if (TelemetryCrashSignalHandler::sharedHandler().registerHandlerWithSignal(SIGKILL, &error))
            return 10;
        if (error.code() != CrashReporterError::OperatingSystem || error.posixError() != EINVAL)
            return 11;
        return error.description() == "Failed to register signal handler" ? 0 : 12;
    });
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(0, end.status);
}

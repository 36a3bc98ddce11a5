// Enables the crash reporter of the identifier given, then dies as told: "abort", "throw" (an exception
// nothing catches), "late-library" (a fault inside a library opened after enabling), "overflow" (a
// recursion that runs out of stack), "overflow-on-a-queue" (the same on a dispatch queue's thread that
// was running before the reporter was enabled), "two-threads" (two threads that fault at the same moment),
// "two-threads-while-writing" (the second as soon as the first one's report is open) or "late-in-exit" (a
// fault after every destructor of the program ran, as main returned). The report it
// leaves is the test's to read. With a third word "callback" it sets a post-crash callback first, which
// writes "post-crash callback N" (N the signal) to its standard output.

#include "analytics/crashasync/crash_async_image_list.h"
#include "analytics/telemetry/crash/TelemetryCrashReporter.h"
#include "platform/core/DispatchQueue.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

// Never reached: it only keeps the compiler from proving that the recursion has no end.
volatile int gDeepestCall = INT_MAX;

[[noreturn]] __attribute__((noinline)) void crashChildAborts() {
    std::abort();
}

[[noreturn]] __attribute__((noinline)) void crashChildThrows() {
    throw std::length_error("the child threw this");
}

__attribute__((noinline)) int crashChildFaultsInALateLibrary() {
    void* library = dlopen(CRASH_CHILD_LIBRARY, RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "crash child: %s\n", dlerror());
        return 3;
    }
    auto* fault = reinterpret_cast<void (*)()>(dlsym(library, "crashChildLibraryFault"));
    if (!fault)
        return 4;
    fault();
    return 5;
}

// Takes a few hundred bytes of stack a call and calls itself until the stack runs out.
__attribute__((noinline)) int crashChildRecurses(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    if (depth >= gDeepestCall)
        return frame[0];
    return crashChildRecurses(depth + 1) + frame[0];
}

// Not a tail call, so that its own frame stays below the recursion.
__attribute__((noinline)) int crashChildBeginsARecursion() {
    return crashChildRecurses(0) + 1;
}

int* volatile gNowhere = reinterpret_cast<int*>(16);

__attribute__((noinline)) void crashChildFaultsAlongside() {
    *gNowhere = 1;
}

// Both threads spin until both are running, then fault as one; or, given the pending report's path, the
// second faults as soon as the first one's report is open. Either way the second crash comes while the
// first one's report is being written.
int crashChildFaultsOnTwoThreads(const char* reportPath) {
    static std::atomic<int> ready{0};
    static std::atomic<bool> go{false};
    const auto fault = [](const char* waitFor) {
        ++ready;
        while (!go)
            ;
        while (waitFor && access(waitFor, F_OK) != 0)
            ;
        crashChildFaultsAlongside();
    };
    std::thread first(fault, nullptr);
    std::thread second(fault, reportPath);
    while (ready < 2)
        ;
    go = true;
    first.join();
    second.join();
    return 7;
}

// Set by main for "late-in-exit"; read by the last exit handler, which runs after the program's destructors.
std::atomic<bool> gFaultLateInExit{false};

__attribute__((noinline)) void crashChildFaultsLateInExit() {
    if (gFaultLateInExit)
        *gNowhere = 2;
}

// Registered before any static object of the program is made, so that it runs after all of them are
// destroyed: the crash reporter's among them.
__attribute__((constructor(101))) void crashChildRegistersTheLastExitHandler() {
    std::atexit(&crashChildFaultsLateInExit);
}

// In the signal handler: a line built in place, one write.
void crashChildCallback(siginfo_t* info, ucontext_t*, void*) {
    char line[] = "post-crash callback 00\n";
    const int signo = info ? info->si_signo : 0;
    line[sizeof line - 4] = static_cast<char>('0' + signo / 10 % 10);
    line[sizeof line - 3] = static_cast<char>('0' + signo % 10);
    (void)!write(STDOUT_FILENO, line, sizeof line - 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "callback") == 0))
        return 2;
    const auto queue = platform::DispatchQueue::serial("crash child");
    queue->sync([] {});
    const RefPtr<TelemetryCrashReporter> reporter = RefPtr<TelemetryCrashReporter>::make(
        argv[1], "1.0",
        TelemetryCrashReporterConfig(TelemetryCrashReporterConfig::kSignalHandlerTypeBSD,
                                     CRASH_SYMBOL_STRATEGY_ALL));
    if (argc == 4)
        reporter->setCrashCallbacks({0, nullptr, &crashChildCallback});
    if (!reporter->enableCrashReporterAndReturnError())
        return 1;
    if (std::strcmp(argv[2], "abort") == 0)
        crashChildAborts();
    if (std::strcmp(argv[2], "throw") == 0)
        crashChildThrows();
    if (std::strcmp(argv[2], "late-library") == 0)
        return crashChildFaultsInALateLibrary();
    if (std::strcmp(argv[2], "overflow") == 0)
        return crashChildBeginsARecursion();
    if (std::strcmp(argv[2], "two-threads") == 0)
        return crashChildFaultsOnTwoThreads(nullptr);
    if (std::strcmp(argv[2], "two-threads-while-writing") == 0)
        return crashChildFaultsOnTwoThreads(reporter->crashReportPath().c_str());
    if (std::strcmp(argv[2], "late-in-exit") == 0) {
        gFaultLateInExit = true;
        return 8;
    }
    if (std::strcmp(argv[2], "overflow-on-a-queue") == 0) {
        queue->sync([] { crashChildBeginsARecursion(); });
        return 6;
    }
    return 2;
}

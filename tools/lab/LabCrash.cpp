#include "tools/lab/LabCrash.h"

#include "platform/core/DispatchQueue.h"

#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace {

int* volatile gNowhere = reinterpret_cast<int*>(16);
// Never reached: it only keeps the compiler from proving that the recursion has no end.
volatile int gDeepestCall = INT_MAX;

bool& onAThread() {
    static bool thread = false;
    return thread;
}

// Each way of dying in a function of its own, so that the report's crashed thread names it.
__attribute__((noinline)) void labCrashBySegv() {
    *gNowhere = 1;
}

[[noreturn]] __attribute__((noinline)) void labCrashByAbort() {
    std::abort();
}

[[noreturn]] __attribute__((noinline)) void labCrashByThrow() {
    throw std::runtime_error("the lab threw this on purpose");
}

// A call that takes a few hundred bytes of stack and calls itself until the stack runs out.
__attribute__((noinline)) int labRecurse(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    if (depth >= gDeepestCall)
        return frame[0];
    return labRecurse(depth + 1) + frame[0];
}

[[noreturn]] __attribute__((noinline)) void labCrashByOverflow() {
    labRecurse(0);
    std::abort();
}

} // namespace

bool isLabDeath(const std::string& how) {
    return how == "segv" || how == "abort" || how == "throw" || how == "overflow";
}

void labDieBy(const std::string& how) {
    if (how == "segv")
        labCrashBySegv();
    else if (how == "abort")
        labCrashByAbort();
    else if (how == "throw")
        // Nothing up the stack catches it, so it is never unwound: the report finds the throw below.
        labCrashByThrow();
    else if (how == "overflow")
        labCrashByOverflow();
}

RefPtr<TelemetryCrashReporter> labCrashReporter() {
    return TelemetryCrashReporter::initWithConfiguration(TelemetryCrashReporterConfig(
        TelemetryCrashReporterConfig::kSignalHandlerTypeBSD, CRASH_SYMBOL_STRATEGY_ALL));
}

std::vector<platform::LaunchOptions::Extra> crashOptions() {
    return {
        {"--thread", "", "crash: die on a dispatch queue's thread instead of the main thread",
         [](const std::string&, std::string&) { return onAThread() = true; }},
    };
}

int runCrash(const std::string& how, std::FILE* out) {
    if (!isLabDeath(how))
        return 2;
    const RefPtr<TelemetryCrashReporter> reporter = labCrashReporter();
    CrashReporterError error;
    if (!reporter->enableCrashReporterAndReturnError(&error)) {
        std::fprintf(out, "the crash reporter cannot be enabled (%s %d): %s\n", error.domain(), error.code(),
                     error.description().c_str());
        return 1;
    }
    std::fprintf(out, "crash reporting on; dying by %s%s, the report goes to %s\n", how.c_str(),
                 onAThread() ? " on a queue's thread" : "", reporter->crashReportPath().c_str());
    std::fflush(out);
    if (onAThread())
        platform::DispatchQueue::serial("net.wakeloop.lab.crash")->sync([&how] { labDieBy(how); });
    else
        labDieBy(how);
    return 1;
}

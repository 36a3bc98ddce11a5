#include "tools/lab/LabCrash.h"

#include <cstdlib>
#include <stdexcept>

namespace {

int* volatile gNowhere = reinterpret_cast<int*>(16);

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

} // namespace

bool isLabDeath(const std::string& how) {
    return how == "segv" || how == "abort" || how == "throw";
}

void labDieBy(const std::string& how) {
    if (how == "segv")
        labCrashBySegv();
    else if (how == "abort")
        labCrashByAbort();
    else if (how == "throw")
        // Nothing up the stack catches it, so it is never unwound: the report finds the throw below.
        labCrashByThrow();
}

RefPtr<TelemetryCrashReporter> labCrashReporter() {
    return TelemetryCrashReporter::initWithConfiguration(TelemetryCrashReporterConfig(
        TelemetryCrashReporterConfig::kSignalHandlerTypeBSD, CRASH_SYMBOL_STRATEGY_ALL));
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
    std::fprintf(out, "crash reporting on; dying by %s, the report goes to %s\n", how.c_str(),
                 reporter->crashReportPath().c_str());
    std::fflush(out);
    labDieBy(how);
    return 1;
}

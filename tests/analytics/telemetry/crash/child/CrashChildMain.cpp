// Enables the crash reporter of the identifier given, then dies as told: "abort", "throw" (an exception
// nothing catches) or "late-library" (a fault inside a library opened after enabling). The report it leaves
// is the test's to read.

#include "analytics/crashasync/crash_async_image_list.h"
#include "analytics/telemetry/crash/TelemetryCrashReporter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>

namespace {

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const RefPtr<TelemetryCrashReporter> reporter = RefPtr<TelemetryCrashReporter>::make(
        argv[1], "1.0",
        TelemetryCrashReporterConfig(TelemetryCrashReporterConfig::kSignalHandlerTypeBSD,
                                     CRASH_SYMBOL_STRATEGY_ALL));
    if (!reporter->enableCrashReporterAndReturnError())
        return 1;
    if (std::strcmp(argv[2], "abort") == 0)
        crashChildAborts();
    if (std::strcmp(argv[2], "throw") == 0)
        crashChildThrows();
    if (std::strcmp(argv[2], "late-library") == 0)
        return crashChildFaultsInALateLibrary();
    return 2;
}

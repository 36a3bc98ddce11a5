// A crash report file of any bytes: decoded and checked, and when it is a report, printed as text.
#include "analytics/telemetry/crash/TelemetryCrashReport.h"
#include "analytics/telemetry/crash/TelemetryCrashReportTextFormatter.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Where a message goes wrong is a warning in the log, which would only slow the run down.
    platform::Log::setLevel(platform::Log::Level::Off);
    CrashReporterError error;
    const RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData({data, size}, &error);
    if (!report) {
        if (error.code() != CrashReporterError::InvalidCrashReport || error.description().empty())
            std::abort();
        return 0;
    }
    const std::string text = TelemetryCrashReportTextFormatter().formatReport(*report);
    if (text.find("Binary Images:\n") == std::string::npos)
        std::abort();
    return 0;
}

#pragma once

#include "analytics/telemetry/crash/TelemetryCrashReport.h"
#include "analytics/telemetry/crash/TelemetryCrashReporter.h"

#include <gtest/gtest.h>

#include <optional>

// The report a crash left for the reporter, decoded: null, with the test failed, where there is none or it
// does not decode (a report cut short, say).
inline RefPtr<TelemetryCrashReport> pendingReport(TelemetryCrashReporter& from) {
    CrashReporterError error;
    const std::optional<TelemetryCrashReporting::Data> data =
        from.loadPendingCrashReportDataAndReturnError(&error);
    EXPECT_TRUE(data) << error.description();
    if (!data)
        return nullptr;
    RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData(*data, &error);
    EXPECT_TRUE(report) << error.description() << " (" << data->size() << " bytes)";
    return report;
}

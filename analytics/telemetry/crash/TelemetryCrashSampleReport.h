#pragma once

#include "analytics/telemetry/crash/wkcrash.pb-c.h"

#include <cstdint>
#include <vector>

// Report files made in memory: any message packed behind the file's header, and a synthetic report of a
// crash on this kind of machine (x86_64, Linux, images identified by their build-ids) for the lab and the
// tests to print and check.
class TelemetryCrashSampleReport {
public:
    TelemetryCrashSampleReport() = delete;

    // "wkcrash", the version byte 1, then the message.
    static std::vector<std::uint8_t> fileWithMessage(const Wkcrash__CrashReport& message);
    // The synthetic x86_64 report: a SIGSEGV in the game's main thread with three symbolised frames and its
    // registers, a second thread, and two images.
    static std::vector<std::uint8_t> x86_64Report();
};

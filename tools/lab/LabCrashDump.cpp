/*
 * Turns crash report files into text, from up to three sources in one run. The option handlers set
 * two static flags, which printCrash reads later, and the third source is the path from
 * labDumpFile. printReportFile reads, decodes and formats one file, and printCrash folds the
 * results into a single exit code.
 */
#include "tools/lab/LabCrashDump.h"

#include "analytics/telemetry/crash/TelemetryCrashReport.h"
#include "analytics/telemetry/crash/TelemetryCrashReportTextFormatter.h"
#include "analytics/telemetry/crash/TelemetryCrashSampleReport.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "tools/lab/LabCrash.h"
#include "tools/lab/LabDump.h"

#include <string>
#include <unistd.h>

namespace {

// The option handler sets this through the reference; the assignment yields true, which is also
// what the handler returns.
bool& sampleChosen() {
    static bool sample = false;
    return sample;
}

bool& pendingChosen() {
    static bool pending = false;
    return pending;
}

bool printReportFile(std::FILE* out, const std::string& path) {
    std::string bytes;
    std::string problem;
    if (!platform::AtomicFile::read(path, bytes, &problem)) {
        std::fprintf(out, "%s cannot be read: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    // A view of `bytes` without a copy, so the string must stay alive and unchanged while the
    // report is decoded.
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size());
    CrashReporterError error;
    const RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData(data, &error);
    if (!report) {
        std::fprintf(out, "%s is no crash report (%s %d): %s\n", path.c_str(), error.domain(), error.code(),
                     error.description().c_str());
        return false;
    }
    std::fprintf(out, "%s: %zu bytes\n\n", path.c_str(), bytes.size());
    std::fputs(TelemetryCrashReportTextFormatter().formatReport(*report).c_str(), out);
    return true;
}

} // namespace

std::vector<platform::LaunchOptions::Extra> crashDumpOptions() {
    return {
        {"--sample", "", "dump crash: write the synthetic x86_64 report to a file and print it",
         [](const std::string&, std::string&) { return sampleChosen() = true; }},
        {"--pending", "", "dump crash: the report the last crash left ('wakeloop-lab crash segv' makes one)",
         [](const std::string&, std::string&) { return pendingChosen() = true; }},
    };
}

int printCrash(std::FILE* out) {
    if (!sampleChosen() && !pendingChosen() && labDumpFile().empty()) {
        std::fprintf(out, "dump crash wants --file FILE (a crash report file), --pending or --sample\n");
        return 2;
    }
    bool printed = true;
    if (sampleChosen()) {
        // The sample is written to disk and read back, so that it passes through the same reading
        // and decoding as any other report file.
        const std::string path = platform::Paths::cacheDir() + "/sample.wkcrash";
        std::string problem;
        if (platform::AtomicFile::write(path, TelemetryCrashSampleReport::x86_64Report(), &problem)) {
            printed = printReportFile(out, path) && printed;
        } else {
            std::fprintf(out, "%s cannot be written: %s\n", path.c_str(), problem.c_str());
            printed = false;
        }
    }
    if (pendingChosen()) {
        const std::string path = labCrashReporter()->crashReportPath();
        // A missing file is told apart from one that exists but cannot be read, which
        // printReportFile reports with its reason.
        if (access(path.c_str(), F_OK) == 0) {
            // The call stands to the left of && so that it runs even after an earlier failure; the
            // other way round, a failed sample would skip this report. With the sample printed and
            // nothing pending, the exit code is still 1.
            printed = printReportFile(out, path) && printed;
        } else {
            std::fprintf(out, "no crash report is pending at %s\n", path.c_str());
            printed = false;
        }
    }
    if (!labDumpFile().empty())
        printed = printReportFile(out, labDumpFile()) && printed;
    return printed ? 0 : 1;
}

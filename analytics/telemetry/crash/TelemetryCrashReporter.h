#pragma once

#include "analytics/crashasync/CrashReporterError.h"
#include "analytics/telemetry/TelemetryCrashReporting.h"
#include "analytics/telemetry/crash/TelemetryCrashReporterConfig.h"

#include "platform/core/BundleInfo.h"

#include <csignal>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <sys/types.h>

// Thrown where a crash reporter is misused or cannot be made; `name()` is its name in a log.
class CrashReporterException : public std::runtime_error {
public:
    static constexpr const char* kName = "CrashReporterException";
    explicit CrashReporterException(const std::string& reason) : std::runtime_error(reason) {}
    const char* name() const { return kName; }
};

// Called once after a crash report was written whole, in the signal handler of the crash (for an uncaught
// exception, that of the abort that follows its report): async-signal-safe code only.
struct CrashReporterCallbacks {
    std::uint32_t version = 0;
    void* context = nullptr;
    void (*handleSignal)(siginfo_t* info, ucontext_t* uap, void* context) = nullptr;
};

// The crash reporter: enabled once per process, it catches the fatal signals (SIGABRT, SIGBUS, SIGFPE,
// SIGILL, SIGSEGV, SIGTRAP) and uncaught exceptions and writes one report of the crash, the pending report
// "live_report.wkcrash" in its folder under the cache directory, which the next run's analytics session
// embeds, uploads and purges. Once it is enabled, every thread the platform starts has an alternate signal
// stack (crash_async_thread_stack.h), so that a stack overflow on any of them is reported too. A live
// report of the running process can be asked for at any time.
//
// Every instance shares the process's crash-time state: the writer's facts, the report's path, the image
// list with its symbols, and the callbacks; only one of them can ever be enabled.
class TelemetryCrashReporter : public TelemetryCrashReporting {
public:
    static constexpr const char* kPendingReportName = "live_report.wkcrash";
    static constexpr const char* kQueuedReportsName = "queued_reports";
    static constexpr const char* kDirectoryName = "crashreporter";
    static constexpr std::size_t kReportLimit = 65536;

    // The shared reporter of the main bundle with the default configuration, made on first use.
    static RefPtr<TelemetryCrashReporter> sharedReporter();
    // The main bundle's reporter of a configuration.
    static RefPtr<TelemetryCrashReporter> initWithConfiguration(const TelemetryCrashReporterConfig& config);
    // The bundle's identifier (else the process name, with a warning) and version (else "", with a
    // warning). Throws CrashReporterException when neither an identifier nor a process name is known.
    static RefPtr<TelemetryCrashReporter> initWithBundle(const platform::BundleInfo& bundle,
                                                         const TelemetryCrashReporterConfig& config);
    // What a program hands TelemetryCrashReporting::setFactory so that analytics makes this reporter.
    static Factory factory();

    TelemetryCrashReporter(std::string identifier, std::string version, TelemetryCrashReporterConfig config);

    bool enableCrashReporterAndReturnError(CrashReporterError* error = nullptr);
    bool enabled() const { return _enabled; }
    bool populateCrashReportDirectoryAndReturnError(CrashReporterError* error = nullptr) const;
    // The pending report's bytes as they stand, also those of a report its crash cut short (the decoder
    // refuses it); none when the file cannot be read, or is many times larger than any report (unread).
    std::optional<Data> loadPendingCrashReportDataAndReturnError(CrashReporterError* error = nullptr) const;
    bool purgePendingCrashReportAndReturnError(CrashReporterError* error = nullptr);
    std::optional<Data> generateLiveReportAndReturnError(CrashReporterError* error = nullptr);
    // A live report in which `thread` (a thread of this process) is the crashed one. For a thread other than
    // the caller, that thread is asked for its registers with a signal and waits while the report is
    // written; when it does not answer within a second, it is listed without frames. The caller is left
    // out of such a report.
    std::optional<Data> generateLiveReportWithThread(pid_t thread, CrashReporterError* error = nullptr);
    // Before enabling only: throws CrashReporterException once this reporter is enabled.
    void setCrashCallbacks(const CrashReporterCallbacks& callbacks);

    const std::string& applicationIdentifier() const { return _applicationIdentifier; }
    const std::string& applicationVersion() const { return _applicationVersion; }
    const TelemetryCrashReporterConfig& config() const { return _config; }
    const std::string& crashReportDirectory() const { return _crashReportDirectory; }
    std::string queuedCrashReportDirectory() const;
    std::string crashReportPath() const;
    // The writer's strategy of the configuration's bits: both number the same lookups alike.
    static unsigned mapToAsyncSymbolicationStrategy(unsigned strategy) { return strategy; }

    // Writes the pending report of an exception that ends the process (name, reason), with the calling
    // thread as the crashed one, when a reporter of this process is enabled and no report was written
    // yet; the abort that follows writes nothing over it. `throwFrames`, the return addresses from the
    // throw on, are the exception's backtrace and the crashed thread's frames; without them the thread's
    // frames are walked from here. False when nothing was written.
    static bool writeUncaughtExceptionReport(const std::string& name, const std::string& reason,
                                             std::span<const std::uint64_t> throwFrames = {});

    // TelemetryCrashReporting.
    bool enableCrashReporter(std::string* error) override;
    bool hasPendingCrashReport() const override;
    std::optional<Data> loadPendingCrashReportData(std::string* error) const override;
    bool purgePendingCrashReport(std::string* error) override;
    std::optional<Data> generateLiveReport(std::string* error) override;
    bool reportUncaughtException(const std::string& name, const std::string& reason) override;

private:
    bool _enabled = false;
    std::string _applicationIdentifier;
    std::string _applicationVersion;
    TelemetryCrashReporterConfig _config;
    std::string _crashReportDirectory;
};

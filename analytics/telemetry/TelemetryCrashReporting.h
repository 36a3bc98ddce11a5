#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the analytics facade and session need of a crash reporter: the report a crash left behind at the
// last run, and a report of the running process made on request. The program chooses whether it has one
// (TelemetryCrashReporter::factory() is the real one) and hands the facade a factory (`setFactory`);
// without one, crash reporting stays a stored switch and errors carry no report.
//
//     TelemetryCrashReporting::setFactory([](int handlerType, int symbolication) {
//         return makeCrashReporter(handlerType, symbolication);   // a RefPtr of the implementation
//     });
//
// Every operation that can fail returns none or NO and says why in `error` (when given).
class TelemetryCrashReporting : public Ref {
public:
    using Data = std::vector<std::uint8_t>;
    // The configuration the facade asks for: signals (not Mach exceptions) and every symbolication.
    static constexpr int kSignalHandlerTypeSignals = 0;
    static constexpr int kSymbolicationStrategyAll = 3;

    // Makes an unenabled reporter of the given configuration; none when it cannot be made.
    using Factory =
        std::function<RefPtr<TelemetryCrashReporting>(int signalHandlerType, int symbolicationStrategy)>;
    static void setFactory(Factory factory);
    // Null without a factory, or when the factory made none.
    static RefPtr<TelemetryCrashReporting> make(int signalHandlerType, int symbolicationStrategy);

    // Installs the handlers once per process.
    virtual bool enableCrashReporter(std::string* error) = 0;
    // A report of a crash of an earlier run waits on disk.
    virtual bool hasPendingCrashReport() const = 0;
    virtual std::optional<Data> loadPendingCrashReportData(std::string* error) const = 0;
    virtual bool purgePendingCrashReport(std::string* error) = 0;
    // A report of the calling thread, now.
    virtual std::optional<Data> generateLiveReport(std::string* error) = 0;
    // An exception that ends the process, caught where no terminate handler sees it: the pending report
    // is written now, with its name and reason. False when nothing was written (not enabled, or this
    // process already wrote its report).
    virtual bool reportUncaughtException(const std::string& name, const std::string& reason) = 0;
};

#pragma once

#include "analytics/crashasync/crash_async_image_list.h"

// How a crash reporter catches crashes and names their frames: the kind of handler (0 signals; 1 a Mach
// exception server, which this system has not) and the symbolication strategy bits (crash_symbol_strategy:
// bit 0 the images' symbol tables, bit 1 runtime metadata). Fixed once made.
class TelemetryCrashReporterConfig {
public:
    static constexpr unsigned kSignalHandlerTypeBSD = 0;
    static constexpr unsigned kSignalHandlerTypeMach = 1;

    // Signals, and no symbol lookup.
    static TelemetryCrashReporterConfig defaultConfiguration() { return {}; }

    TelemetryCrashReporterConfig() = default;
    TelemetryCrashReporterConfig(unsigned signalHandlerType, unsigned symbolicationStrategy)
        : _signalHandlerType(signalHandlerType), _symbolicationStrategy(symbolicationStrategy) {}

    unsigned signalHandlerType() const { return _signalHandlerType; }
    unsigned symbolicationStrategy() const { return _symbolicationStrategy; }

private:
    unsigned _signalHandlerType = kSignalHandlerTypeBSD;
    unsigned _symbolicationStrategy = CRASH_SYMBOL_STRATEGY_NONE;
};

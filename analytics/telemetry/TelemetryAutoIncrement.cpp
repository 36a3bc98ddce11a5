/*
 * Keeps one process-wide map of counters behind a mutex; a kind not yet present is inserted as 0
 * before the increment.
 */
#include "analytics/telemetry/TelemetryAutoIncrement.h"

TelemetryAutoIncrement& TelemetryAutoIncrement::instance() {
    static TelemetryAutoIncrement shared;
    return shared;
}

int TelemetryAutoIncrement::nextCountFor(int kind) {
    std::lock_guard lock(_mutex);
    return ++_counters[kind];
}

void TelemetryAutoIncrement::resetAll() {
    std::lock_guard lock(_mutex);
    _counters.clear();
}

/*
 * Holds one process-wide factory behind a mutex; setFactory replaces it and make calls whichever
 * is current.
 */
#include "analytics/telemetry/TelemetryCrashReporting.h"

#include <mutex>

namespace {

std::mutex& factoryMutex() {
    static std::mutex mutex;
    return mutex;
}

TelemetryCrashReporting::Factory& factorySlot() {
    static TelemetryCrashReporting::Factory factory;
    return factory;
}

} // namespace

void TelemetryCrashReporting::setFactory(Factory factory) {
    std::lock_guard lock(factoryMutex());
    factorySlot() = std::move(factory);
}

RefPtr<TelemetryCrashReporting> TelemetryCrashReporting::make(int signalHandlerType,
                                                              int symbolicationStrategy) {
    Factory factory;
    {
        // Only the copy is made under the lock; the factory runs after it is released, so it may
        // call setFactory or make itself without deadlock.
        std::lock_guard lock(factoryMutex());
        factory = factorySlot();
    }
    return factory ? factory(signalHandlerType, symbolicationStrategy) : nullptr;
}

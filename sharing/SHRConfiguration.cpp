/*
 * Keeps one configuration per process in a function-local static, whose mutex is taken for making,
 * reading and purging it.
 */
#include "sharing/SHRConfiguration.h"

#include "engine/core/base/VLException.h"
#include "sharing/SharingPUConfigurator.h"

#include <mutex>

namespace {

struct Shared {
    std::mutex mutex;
    RefPtr<SHRConfiguration> instance;
};

Shared& shared() {
    static Shared s;
    return s;
}

} // namespace

SHRConfiguration::SHRConfiguration(SharingPUConfigurator* configurator) : _configurator(configurator) {}

SHRConfiguration::~SHRConfiguration() = default;

SHRConfiguration* SHRConfiguration::sharedInstanceWithConfigurator(SharingPUConfigurator* configurator) {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    if (s.instance)
        throw VLException("IllegalStateException", "the sharing kit is already configured");
    s.instance = RefPtr<SHRConfiguration>::make(configurator);
    return s.instance.get();
}

SHRConfiguration* SHRConfiguration::sharedInstance() {
    Shared& s = shared();
    // The lock covers only the read; the raw pointer adds no reference, so a caller keeping it
    // across a purge needs its own.
    std::lock_guard lock(s.mutex);
    return s.instance.get();
}

void SHRConfiguration::purgeSharedInstance() {
    // Declared before the lock and so destroyed after it: the reference is released once the mutex
    // is free.
    RefPtr<SHRConfiguration> gone;
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    gone = std::move(s.instance);
}

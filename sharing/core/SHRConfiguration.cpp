/*
 * Holds one process-wide configuration behind a mutex and answers settings by passing name and
 * argument to its configurator. sharedInstance throws until sharedInstanceWithConfigurator has
 * run, while setting falls back to a default configurator. After a purge the kit counts as
 * unconfigured and can be configured again.
 */
#include "sharing/core/SHRConfiguration.h"

#include "engine/core/base/VLException.h"
#include "platform/core/Log.h"

#include <atomic>
#include <mutex>

namespace {

struct SharedConfiguration {
    std::mutex mutex;
    RefPtr<SHRConfiguration> instance;
};

SharedConfiguration& sharedConfiguration() {
    static SharedConfiguration s;
    return s;
}

} // namespace

SHRConfiguration::SHRConfiguration(DefaultSHRConfigurator* configurator) : _configurator(configurator) {}

SHRConfiguration::~SHRConfiguration() = default;

SHRConfiguration* SHRConfiguration::sharedInstanceWithConfigurator(DefaultSHRConfigurator* configurator) {
    SharedConfiguration& s = sharedConfiguration();
    std::lock_guard lock(s.mutex);
    // Tested under the same lock as the assignment, so of two racing calls one configures the kit
    // and the other throws.
    if (s.instance)
        throw VLException("IllegalStateException",
                          "SHRConfiguration has already been configured with a delegate.");
    // The temporary default lives until the end of this statement, by which time the constructor
    // has stored its own reference.
    s.instance = RefPtr<SHRConfiguration>::make(configurator ? configurator
                                                             : RefPtr<DefaultSHRConfigurator>::make().get());
    return s.instance.get();
}

SHRConfiguration* SHRConfiguration::sharedInstance() {
    SharedConfiguration& s = sharedConfiguration();
    std::lock_guard lock(s.mutex);
    if (!s.instance)
        throw VLException(
            "IllegalStateException",
            "The sharing kit must be configured before use: hand a subclass of "
            "DefaultSHRConfigurator to SHRConfiguration::sharedInstanceWithConfigurator at start-up "
            "(see the sharing kit's configuration in ARCHITECTURE.md).");
    return s.instance.get();
}

bool SHRConfiguration::isConfigured() {
    SharedConfiguration& s = sharedConfiguration();
    std::lock_guard lock(s.mutex);
    return s.instance != nullptr;
}

void SHRConfiguration::purgeSharedInstance() {
    // Declared before the lock and so destroyed after it: the configuration is released once the
    // mutex is free, and a destructor that reads a setting cannot deadlock.
    RefPtr<SHRConfiguration> gone;
    SharedConfiguration& s = sharedConfiguration();
    std::lock_guard lock(s.mutex);
    gone = std::move(s.instance);
}

platform::PropertyValue SHRConfiguration::configurationValue(std::string_view name,
                                                             const platform::PropertyValue& argument) const {
    return _configurator->value(name, argument);
}

platform::PropertyValue SHRConfiguration::setting(std::string_view name,
                                                  const platform::PropertyValue& argument) {
    // The reference is copied under the lock and used outside it. The configurator may then read
    // other settings itself, and a purge on another thread cannot destroy the configuration during
    // the call.
    RefPtr<SHRConfiguration> configuration;
    {
        SharedConfiguration& s = sharedConfiguration();
        std::lock_guard lock(s.mutex);
        configuration = s.instance;
    }
    if (configuration)
        return configuration->configurationValue(name, argument);
    static std::atomic<bool> told{false};
    // exchange returns the old value, so just the first caller sees false and logs, even with
    // several threads.
    if (!told.exchange(true))
        platform::Log::warning(
            "sharing: \"%.*s\" read before the kit was configured; using the kit's defaults",
            static_cast<int>(name.size()), name.data());
    // Made for the read and gone after it, so that nothing of the kit outlives its configuration.
    return RefPtr<DefaultSHRConfigurator>::make()->value(name, argument);
}

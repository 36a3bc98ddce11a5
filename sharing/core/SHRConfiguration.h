#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"
#include "sharing/core/DefaultSHRConfigurator.h"

#include <string_view>

// The sharing kit's configuration: made once per process from the application's configurator (the kit's
// DefaultSHRConfigurator or a subclass), which it keeps, and asked for every setting by its name.
//
//     AppDelegate::setUpSharing:  SHRConfiguration::sharedInstanceWithConfigurator(configurator.get());
//     anywhere in the kit:        SHRConfiguration::setting("maxFavCount").toInteger()
class SHRConfiguration : public Ref {
public:
    // Makes the configuration from the configurator and keeps it. A second call throws VLException
    // "IllegalStateException": the kit is configured once.
    static SHRConfiguration* sharedInstanceWithConfigurator(DefaultSHRConfigurator* configurator);
    // The configuration; throws VLException "IllegalStateException" before the kit is configured.
    static SHRConfiguration* sharedInstance();
    static bool isConfigured();
    // Forgets the configuration, for tests that start the game more than once in one process.
    static void purgeSharedInstance();

    // The setting of that name, with the argument where the setting takes one (a view controller's class
    // name, or a MIME type); nothing for a name no operation of the configurator answers.
    platform::PropertyValue configurationValue(std::string_view name,
                                               const platform::PropertyValue& argument = {}) const;
    DefaultSHRConfigurator* configurator() const { return _configurator.get(); }

    // What the kit's own parts read: the configured setting, or the kit's default while nothing has
    // configured the kit (logged once), so that a share built before start-up ends reads sane values
    // instead of ending the process.
    static platform::PropertyValue setting(std::string_view name,
                                           const platform::PropertyValue& argument = {});

    explicit SHRConfiguration(DefaultSHRConfigurator* configurator);
    ~SHRConfiguration() override;

private:
    RefPtr<DefaultSHRConfigurator> _configurator;
};

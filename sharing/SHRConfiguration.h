#pragma once

#include "platform/Ref.h"
#include "platform/RefPtr.h"

class SharingPUConfigurator;

// The sharing kit's configuration: made once per process from the game's configurator, which it keeps.
class SHRConfiguration : public Ref {
public:
    // Makes the configuration from the configurator and keeps it. A second call throws VLException
    // "IllegalStateException": the kit is configured once.
    static SHRConfiguration* sharedInstanceWithConfigurator(SharingPUConfigurator* configurator);
    // The configuration, null before it was made.
    static SHRConfiguration* sharedInstance();
    // Forgets the configuration, for tests that start the game more than once in one process.
    static void purgeSharedInstance();

    explicit SHRConfiguration(SharingPUConfigurator* configurator);
    ~SHRConfiguration() override;

    SharingPUConfigurator* configurator() const { return _configurator.get(); }

private:
    RefPtr<SharingPUConfigurator> _configurator;
};

#pragma once

// The sharing kit's readers ask its configuration for defaults: the game's settings once per fuzz process,
// with the log silenced so that refused inputs do not flood the run.
#include "platform/core/Log.h"
#include "platform/core/RefPtr.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SharingPUConfigurator.h"

inline void configureSharingForFuzzing() {
    static const bool configured = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        SHRConfiguration::sharedInstanceWithConfigurator(RefPtr<SharingPUConfigurator>::make().get());
        return true;
    }();
    (void)configured;
}

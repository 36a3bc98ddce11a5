/*
 * Configures the sharing kit before each test and drops it afterwards; a subclass chooses the
 * configurator by overriding configurator(), and its own SetUp and TearDown have to call these.
 */
#pragma once

#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SharingPUConfigurator.h"

#include <gtest/gtest.h>

// The kit configured with the game's configurator, and forgotten again after the test.
class ConfiguredSharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier test outside this fixture may have left configured.
        SHRConfiguration::purgeSharedInstance();
        SHR::purgeCurrentHelper();
        SHRConfiguration::sharedInstanceWithConfigurator(configurator().get());
    }
    void TearDown() override {
        SHR::purgeCurrentHelper();
        SHRConfiguration::purgeSharedInstance();
    }
    virtual RefPtr<DefaultSHRConfigurator> configurator() { return RefPtr<SharingPUConfigurator>::make(); }
};

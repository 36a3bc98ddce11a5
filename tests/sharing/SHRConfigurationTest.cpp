/*
 * Checks that the shared configuration accepts one configurator, refuses a second by throwing and
 * keeps the first. The instance is process-wide, so the test purges it before and after.
 */
#include "sharing/SHRConfiguration.h"

#include "engine/core/base/VLException.h"
#include "sharing/SharingPUConfigurator.h"

#include <gtest/gtest.h>

namespace {

TEST(SHRConfigurationTest, TheKitIsConfiguredOnceAndKeepsItsConfigurator) {
    SHRConfiguration::purgeSharedInstance();
    EXPECT_EQ(SHRConfiguration::sharedInstance(), nullptr);
    const RefPtr<SharingPUConfigurator> first = RefPtr<SharingPUConfigurator>::make();
    SHRConfiguration* configuration = SHRConfiguration::sharedInstanceWithConfigurator(first.get());
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(SHRConfiguration::sharedInstance(), configuration);
    EXPECT_EQ(configuration->configurator(), first.get());

    // The weak reference outlives the try block: unwinding releases the local strong one, so a
    // null here proves that the refused call kept no reference of its own.
    WeakRef<SharingPUConfigurator> second;
    try {
        const RefPtr<SharingPUConfigurator> again = RefPtr<SharingPUConfigurator>::make();
        second = again.get();
        SHRConfiguration::sharedInstanceWithConfigurator(again.get());
        ADD_FAILURE() << "a second configuration was accepted";
    } catch (const VLException& e) {
        EXPECT_EQ(e.name(), "IllegalStateException");
    }
    EXPECT_EQ(second.get(), nullptr) << "the refused configurator is not kept";
    EXPECT_EQ(SHRConfiguration::sharedInstance()->configurator(), first.get());
    SHRConfiguration::purgeSharedInstance();
}

} // namespace

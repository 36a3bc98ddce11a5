/*
 * Checks that each kind of counter runs on its own from one, and that a stored user identifier can
 * be removed again. Both tests work on shared instances, whose state may outlast a test.
 */
#include "analytics/telemetry/TelemetryAutoIncrement.h"
#include "analytics/telemetry/TelemetrySharedData.h"

#include <gtest/gtest.h>

namespace {

TEST(TelemetryAutoIncrementTest, KindsCountApartAndRestartAtOneAfterAReset) {
    TelemetryAutoIncrement& counters = TelemetryAutoIncrement::instance();
    // Counts left by earlier use would shift the expected numbers, so the test resets first.
    counters.resetAll();
    EXPECT_EQ(counters.nextCountFor(TelemetryAutoIncrement::Errors), 1);
    EXPECT_EQ(counters.nextCountFor(TelemetryAutoIncrement::Errors), 2);
    EXPECT_EQ(counters.nextCountFor(TelemetryAutoIncrement::Events), 1);
    counters.resetAll();
    EXPECT_EQ(counters.nextCountFor(TelemetryAutoIncrement::Events), 1);
    EXPECT_EQ(counters.nextCountFor(TelemetryAutoIncrement::Errors), 1);
}

TEST(TelemetrySharedDataTest, AnEmptyIdentifierRemovesTheStoredOne) {
    TelemetrySharedData& shared = TelemetrySharedData::instance();
    shared.storeAppCloudUserID("user-7");
    EXPECT_EQ(shared.storedAppCloudUserID(), "user-7");
    shared.storeAppCloudUserID("");
    EXPECT_FALSE(shared.storedAppCloudUserID());
}

} // namespace

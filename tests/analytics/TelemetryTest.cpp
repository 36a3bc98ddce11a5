/*
 * Runs one process-wide session through start, a logged error and a second start, which must leave
 * the error list empty.
 */
#include "analytics/Telemetry.h"

#include <gtest/gtest.h>

namespace {

TEST(TelemetryTest, ASessionRecordsItsKeyAndErrorsAndANewSessionStartsEmpty) {
    Telemetry::reset();
    EXPECT_EQ(Telemetry::sessionKey(), "");
    Telemetry::startSession("QH3RPLW8VN2KD5TYJ9MB");
    testing::internal::CaptureStderr();
    Telemetry::logError("Uncaught", "Crash!", "vector::at");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Uncaught: Crash! (vector::at)"), std::string::npos) << log;
    ASSERT_EQ(Telemetry::errors().size(), 1u);
    EXPECT_EQ(Telemetry::errors()[0].exception, "vector::at");
    EXPECT_EQ(Telemetry::sessionKey(), "QH3RPLW8VN2KD5TYJ9MB");
    Telemetry::startSession("SECOND");
    EXPECT_TRUE(Telemetry::errors().empty());
    // The session state outlives this test, so it is cleared for whichever test runs next in the
    // process.
    Telemetry::reset();
}

} // namespace

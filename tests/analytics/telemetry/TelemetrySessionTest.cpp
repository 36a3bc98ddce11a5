/*
 * Drives a telemetry session from outside and checks what it keeps, counts and refuses: events
 * against their limits, timed events, events recorded during a pause, and errors. SetUp resets the
 * shared auto-increment counters before every test, so the ids expected here begin at 1. Events go
 * in through recordEvent, and the event log, the counts per name and the completeness flag
 * together tell a refused event from one that was only counted. Order matters: a timed event
 * starts before it ends, and a pause is set before the resume time that lets its events move.
 */
#include "analytics/telemetry/TelemetrySession.h"
#include "analytics/telemetry/TelemetryAutoIncrement.h"
#include "analytics/telemetry/TelemetryMalformedData.h"

#include "platform/core/CompilerWarnings.h"

#include <gtest/gtest.h>

namespace {

using Protocol = TelemetryProtocolData;
using platform::PropertyValue;

// Reference-counted but otherwise empty, it gives a parameter a value that is neither number nor
// string.
class OpaqueValue : public Ref {};

class TelemetrySessionTest : public ::testing::Test {
protected:
    void SetUp() override { TelemetryAutoIncrement::instance().resetAll(); }
    RefPtr<TelemetrySession> session = RefPtr<TelemetrySession>::make();

    // The keys are p0 up to p(count - 1), each mapped to its own index, so parameters(10) ends
    // with p9 = 9.
    static TelemetryEvent::Parameters parameters(int count) {
        TelemetryEvent::Parameters out;
        // GCC 12 sees an overlap in the key's string growth that cannot happen.
        WKL_GCC_BOUNDS_FALSE_ALARM_BEGIN
        for (int i = 0; i < count; ++i)
            out["p" + std::to_string(i)] = i;
        WKL_GCC_BOUNDS_FALSE_ALARM_END
        return out;
    }
};

TEST_F(TelemetrySessionTest, TenParametersAreLoggedElevenOrNoNameAreRefused) {
    session->recordEvent("ten", parameters(10));
    EXPECT_EQ(session->eventLog().size(), 1u);
    EXPECT_TRUE(session->eventLogComplete());
    EXPECT_EQ(session->eventLog()[0]->eventLogId(), 1);

    // One parameter too many refuses the whole event: no entry, no count for the name, and the log
    // no longer complete.
    session->recordEvent("eleven", parameters(11));
    EXPECT_EQ(session->eventLog().size(), 1u);
    EXPECT_FALSE(session->eventLogComplete());
    EXPECT_FALSE(session->eventCounts().contains("eleven"));

    // A fresh session is needed because the first is already marked incomplete and could not show
    // the effect of the empty name.
    auto empty = RefPtr<TelemetrySession>::make();
    empty->recordEvent("");
    EXPECT_TRUE(empty->eventLog().empty());
    EXPECT_FALSE(empty->eventLogComplete());
}

TEST_F(TelemetrySessionTest, AParameterOfAnotherKindIsDroppedAndTheEventKept) {
    auto date = RefPtr<OpaqueValue>::make();
    session->recordEvent("shop", {{"when", PropertyValue(date.get())}, {"item", "boat"}});
    ASSERT_EQ(session->eventLog().size(), 1u);
    EXPECT_EQ(session->eventLog()[0]->parameters(), (TelemetryEvent::Parameters{{"item", "boat"}}));
    // A lost parameter is not a lost event, so completeness is unaffected.
    EXPECT_TRUE(session->eventLogComplete());
}

TEST_F(TelemetrySessionTest, TheHundredAndFirstNameIsDroppedUncountedAndTheThousandAndFirstEventCountedOnly) {
    for (int i = 0; i < 100; ++i)
        session->recordEvent("name" + std::to_string(i));
    EXPECT_TRUE(session->eventLogComplete());
    // name0 to name99 have used up the hundred distinct names, so this one gets neither a count
    // nor an entry.
    session->recordEvent("name100");
    EXPECT_FALSE(session->eventCounts().contains("name100"));
    EXPECT_EQ(session->eventCounts().size(), 100u);
    EXPECT_EQ(session->eventLog().size(), 100u);
    EXPECT_FALSE(session->eventLogComplete());

    auto busy = RefPtr<TelemetrySession>::make();
    // Repeating one name stays clear of the limit on names and reaches only that of 1000 entries:
    // the last tick raises the count to 1001 but is not logged.
    for (int i = 0; i < 1001; ++i)
        busy->recordEvent("tick");
    EXPECT_EQ(busy->eventCounts().at("tick"), 1001);
    EXPECT_EQ(busy->eventLog().size(), 1000u);
    EXPECT_FALSE(busy->eventLogComplete());
}

TEST_F(TelemetrySessionTest, WithLoggingOffEventsAreOnlyCounted) {
    session->setEventLoggingEnabled(false);
    session->recordEvent("quiet");
    session->recordEvent("quiet");
    EXPECT_EQ(session->eventCounts().at("quiet"), 2);
    EXPECT_TRUE(session->eventLog().empty());
    EXPECT_FALSE(session->eventLogComplete());
}

TEST_F(TelemetrySessionTest, EndingATimedEventEndsOnlyTheEarlierOfTwoAndKeepsItsParametersWithinTen) {
    session->recordEvent("race", parameters(10), true);
    session->recordEvent("race", {}, true);
    // The earlier race already holds p0 to p9, so "extra" would be its eleventh parameter and is
    // left out, though the event still ends. The later race keeps running until the next call,
    // which finds room for "place".
    session->endTimedEvent("race", {{"extra", 1}});
    const auto& log = session->eventLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0]->ended());
    EXPECT_EQ(log[0]->parameters(), parameters(10));
    EXPECT_TRUE(log[1]->isUnterminated());
    session->endTimedEvent("race", {{"place", 1}});
    EXPECT_EQ(log[1]->parameters(), (TelemetryEvent::Parameters{{"place", 1}}));
    session->endTimedEvent("race"); // none running: nothing happens
    session->endTimedEvent("other");
}

TEST_F(TelemetrySessionTest, EveryFinishMovesTheSessionsOwnEndsToTheLatestEndTime) {
    session->recordEvent("timed", {}, true);
    session->recordEvent("ended", {}, true);
    session->endTimedEvent("ended");
    const auto endedAt = session->eventLog()[1]->ended();
    // endTimedEvents takes its time from the session, so the end time is set before each call. The
    // running event ends at 50 and is marked as automatically ended, which the next finish moves
    // to 60; the one ended by name keeps its time.
    session->setEndTime(Protocol::dateWithSecondsSince1970(50.0));
    session->endTimedEvents();
    EXPECT_EQ(session->eventLog()[0]->ended(), Protocol::dateWithSecondsSince1970(50.0));
    EXPECT_TRUE(session->eventLog()[0]->automaticallyEnded());
    EXPECT_EQ(session->eventLog()[1]->ended(), endedAt);
    session->setEndTime(Protocol::dateWithSecondsSince1970(60.0));
    session->endTimedEvents();
    EXPECT_EQ(session->eventLog()[0]->ended(), Protocol::dateWithSecondsSince1970(60.0));
}

TEST_F(TelemetrySessionTest, EventsOfAPauseWaitAndMoveByTheirStart) {
    session->setPauseTime(Protocol::now());
    session->recordEvent("early");
    session->recordEvent("late");
    EXPECT_TRUE(session->eventLog().empty());
    ASSERT_EQ(session->pendingEventLog().size(), 2u);
    // The starts are overwritten so that the resume time of 20 falls between them: "early" at 10
    // moves to the event log, "late" at 30 keeps waiting.
    session->pendingEventLog()[0]->setStarted(Protocol::dateWithSecondsSince1970(10.0));
    session->pendingEventLog()[1]->setStarted(Protocol::dateWithSecondsSince1970(30.0));

    session->mergeValidPendingEventLog(); // no return to the foreground yet: none moves
    EXPECT_EQ(session->pendingEventLog().size(), 2u);
    session->setResumeTime(Protocol::dateWithSecondsSince1970(20.0));
    session->mergeValidPendingEventLog();
    ASSERT_EQ(session->eventLog().size(), 1u);
    EXPECT_EQ(session->eventLog()[0]->name(), "early");
    ASSERT_EQ(session->pendingEventLog().size(), 1u);

    // This merge takes what is left whatever its start. The count of 1 for "late" shows that
    // moving an event does not count it again.
    session->mergePendingEventLog();
    EXPECT_EQ(session->eventLog().size(), 2u);
    EXPECT_TRUE(session->pendingEventLog().empty());
    EXPECT_EQ(session->eventCounts().at("late"), 1);
}

TEST_F(TelemetrySessionTest, TheEleventhErrorIsCountedButNotKept) {
    for (int i = 0; i < 11; ++i)
        session->recordError("id" + std::to_string(i), "message", "E: reason", 2, {});
    EXPECT_EQ(session->totalErrorCount(), 11);
    ASSERT_EQ(session->errors().size(), 10u);
    // Ids start at 1 and indexes at 0, so the last error kept has id 10; the eleventh raised only
    // the total.
    EXPECT_EQ(session->errors()[9]->errorID(), 10);
}

TEST_F(TelemetrySessionTest, ErrorsDescribeTheirCauseAndKeepALiveReportOnlyWithCrashReporting) {
    const TelemetryMalformedData malformed("short reply");
    session->recordError("reply", "bad", &malformed, {1, 2});
    session->recordError("none", "bad", nullptr, {1, 2});
    session->recordError("io", "bad", std::make_error_code(std::errc::no_space_on_device), {});
    // Switched on just before the last error, so the bytes {1, 2} given with the first one were
    // not kept while those of the fourth are.
    session->setCrashReportingEnabled(true);
    session->recordError("kept", "bad", nullptr, {1, 2});
    const auto& errors = session->errors();
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0]->exceptionString(), "Malformed data: short reply");
    EXPECT_EQ(errors[0]->errorType(), TelemetryError::Exception);
    EXPECT_TRUE(errors[0]->reportData().empty());
    EXPECT_EQ(errors[1]->exceptionString(), "nil");
    // The text is the error code's message followed by the name of its category.
    EXPECT_EQ(errors[2]->exceptionString(), "No space left on device: generic");
    EXPECT_EQ(errors[2]->errorType(), TelemetryError::ErrorObject);
    EXPECT_EQ(errors[3]->reportData(), (TelemetryProtocolData::Data{1, 2}));
}

} // namespace

/*
 * Pins down the byte records written for telemetry events and errors, and checks that both objects
 * survive a keyed archive. The expected records are assembled by hand from literal bytes and text,
 * so a change of field order, width or number formatting shows up as a mismatch. Dates are set to
 * fixed seconds since 1970 wherever bytes are compared. The error test resets the shared ID
 * counter first, and the archive test registers the coders before it archives anything.
 */
#include "analytics/telemetry/TelemetryEvent.h"
#include "analytics/telemetry/TelemetryAutoIncrement.h"
#include "analytics/telemetry/TelemetryError.h"
#include "analytics/telemetry/TelemetrySession.h"

#include "platform/core/CompilerWarnings.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace {

using Protocol = TelemetryProtocolData;
using Data = Protocol::Data;
using platform::PropertyValue;

// A value a property list has no kind for, as a date passed as a parameter arrives.
class Opaque : public Ref {};

// The left side is taken by value, so a chain of + works on copies and a named operand such as
// head further down can be used twice.
Data operator+(Data a, const Data& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Data text(std::string_view s) {
    return Data(s.begin(), s.end());
}

TEST(TelemetryEventTest, TheRecordCarriesIdNameParametersOffsetAndDuration) {
    const auto sessionStart = Protocol::dateWithSecondsSince1970(1000.0);
    auto event = RefPtr<TelemetryEvent>::make();
    // The parameters are given as t, n, r, but the record lists them as n, r, t, in key order and
    // with the numbers written as text.
    event->initWithName("lap", true, {{"t", "x"}, {"n", 2}, {"r", 1.5}});
    event->setEventLogId(3);
    event->setStarted(Protocol::dateWithSecondsSince1970(1001.5));
    event->setEnded(Protocol::dateWithSecondsSince1970(1003.75));
    // Each string is led by a two-byte length. The offset is 1001.5 - 1000 = 1.5 s, so 1500 ms =
    // 0x05DC; the duration is 1003.75 - 1001.5 = 2.25 s, so 2250 ms = 0x08CA.
    const Data expected = Data{0x00, 0x03, 0x00, 0x03} + text("lap") + Data{0x00, 0x03} +
                          Data{0x00, 0x01, 'n', 0x00, 0x01, '2'} + Data{0x00, 0x01, 'r', 0x00, 0x03} +
                          text("1.5") + Data{0x00, 0x01, 't', 0x00, 0x01, 'x'} +
                          Data{0, 0, 0, 0, 0, 0, 0x05, 0xDC} + Data{0, 0, 0, 0, 0, 0, 0x08, 0xCA};
    EXPECT_EQ(event->dataRelativeToSessionStart(sessionStart), expected);

    // Untimed or unended events last 0; an event before the session's start has a negative offset.
    event->setTimed(false);
    // The end is still 1003.75, so the duration of 0 below comes from the cleared timed flag
    // alone.
    event->setStarted(Protocol::dateWithSecondsSince1970(999.0));
    EXPECT_EQ(event->duration(), 0);
    EXPECT_EQ(event->startOffsetFromSessionStart(sessionStart), -1000);
}

TEST(TelemetryEventTest, ParametersKeepStringsAndNumbersAndNeverGrowBeyondTen) {
    auto event = RefPtr<TelemetryEvent>::make();
    auto opaque = RefPtr<Opaque>::make();
    event->initWithName("e", false,
                        {{"s", "x"},
                         {"i", 1},
                         {"b", true},
                         {"date", PropertyValue(opaque.get())},
                         {"data", Data{1}},
                         {"list", PropertyValue::Array{}}});
    // The object, the raw bytes and the list are dropped without failing the call; the boolean
    // stays.
    EXPECT_EQ(event->parameters(), (TelemetryEvent::Parameters{{"s", "x"}, {"i", 1}, {"b", true}}));

    TelemetryEvent::Parameters ten;
    // GCC 12 sees an overlap in the key's string growth that cannot happen.
    WKL_GCC_BOUNDS_FALSE_ALARM_BEGIN
    for (int i = 0; i < 10; ++i)
        ten["p" + std::to_string(i)] = i;
    WKL_GCC_BOUNDS_FALSE_ALARM_END
    auto full = RefPtr<TelemetryEvent>::make();
    full->initWithName("full", true, ten);
    // At ten parameters an existing key can still be replaced, while a new key, as p10 below, is
    // ignored.
    full->updateParameters({{"p0", "replaced"}});
    EXPECT_EQ(full->parameters().at("p0").toString(), "replaced");
    full->updateParameters({{"p10", 10}});
    EXPECT_EQ(full->parameters().size(), 10u);
    EXPECT_FALSE(full->parameters().contains("p10"));
}

TEST(TelemetryErrorTest, TheRecordCarriesTheReportOnlyWhenThereIsOne) {
    // The counter is shared by the whole process; without the reset the ID of 1 would depend on
    // which tests ran before.
    TelemetryAutoIncrement::instance().resetAll();
    RefPtr<TelemetryError> error = TelemetryError::errorWithString("Uncaught", "Crash!", "nil", 2, {});
    EXPECT_EQ(error->errorID(), 1);
    error->setErrorID(7);
    error->setDate(Protocol::dateWithSecondsSince1970(1.5));
    const Data head = Data{0x00, 0x07, 0, 0, 0, 0, 0, 0, 0x05, 0xDC, 0x00, 0x08} + text("Uncaught") +
                      Data{0x00, 0x06} + text("Crash!") + Data{0x00, 0x03} + text("nil") + Data{0x02};
    Data out;
    error->appendToData(out);
    // Without a report the record ends in a single 0 byte, and no length follows.
    EXPECT_EQ(out, (head + Data{0x00}));

    RefPtr<TelemetryError> reported =
        TelemetryError::errorWithString("Uncaught", "Crash!", "nil", 2, {1, 2, 3});
    reported->setErrorID(7);
    reported->setDate(Protocol::dateWithSecondsSince1970(1.5));
    out.clear();
    reported->appendToData(out);
    // With a report the flag is 1, then come a four-byte length and the bytes themselves.
    EXPECT_EQ(out, (head + Data{0x01, 0x00, 0x00, 0x00, 0x03, 1, 2, 3}));
    // The description shows whole seconds: 1.5 s after 1970 reads 00:00:01.
    EXPECT_EQ(reported->description(),
              std::string(
                  "errorLogId[7] errorTime[1970-01-01 00:00:01 +0000] errorId[Uncaught] errorMessage[Crash!] "
                  "exception[nil] type[2]"));
}

TEST(TelemetryEventTest, EventsAndErrorsComeBackFromTheirArchives) {
    TelemetrySession::registerCoders();
    auto event = RefPtr<TelemetryEvent>::make();
    event->initWithName("race", true, {{"track", 4}});
    event->setEnded(Protocol::dateWithSecondsSince1970(2000.25));
    event->setAutomaticallyEnded(true);
    RefPtr<TelemetryError> error = TelemetryError::errorWithString("id", "message", "E: why", 1, {9, 8});

    const auto archive = platform::KeyedArchiver::archive(PropertyValue::Array{event.get(), error.get()});
    ASSERT_TRUE(archive);
    const PropertyValue back = platform::KeyedUnarchiver::unarchive(*archive);
    // These are plain pointers to objects reached through back, which has to outlive them.
    const auto* e = back[0].objectAs<TelemetryEvent>();
    const auto* r = back[1].objectAs<TelemetryError>();
    ASSERT_TRUE(e && r);
    EXPECT_EQ(e->name(), "race");
    EXPECT_EQ(e->started(), event->started());
    EXPECT_EQ(e->ended(), event->ended());
    EXPECT_TRUE(e->timed() && e->automaticallyEnded());
    EXPECT_EQ(e->parameters(), event->parameters());
    EXPECT_EQ(e->eventLogId(), event->eventLogId());
    EXPECT_EQ(r->errorID(), error->errorID());
    EXPECT_EQ(r->date(), error->date());
    EXPECT_EQ(r->exceptionString(), "E: why");
    EXPECT_EQ(r->errorType(), 1);
    EXPECT_EQ(r->reportData(), (Data{9, 8}));
}

} // namespace

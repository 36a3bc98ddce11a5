#include "TelemetryAnalyticsFixture.h"

#include "analytics/telemetry/TelemetryAutoIncrement.h"
#include "analytics/telemetry/TelemetryBodyReader.h"
#include "analytics/telemetry/TelemetryNetworkUtil.h"

#include "platform/core/SystemVersion.h"

#include <algorithm>
#include <initializer_list>

namespace {

using Data = TelemetryProtocolData::Data;
using Reader = TelemetryBodyReader;
using platform::PropertyValue;

// A byte table: numbers as the bytes written, texts with their 2-byte length.
struct Table {
    Data bytes;
    Table& operator()(std::initializer_list<int> values) {
        for (const int value : values)
            bytes.push_back(static_cast<std::uint8_t>(value));
        return *this;
    }
    Table& text(std::string_view value) {
        (*this)({int(value.size() >> 8), int(value.size() & 0xFF)});
        bytes.insert(bytes.end(), value.begin(), value.end());
        return *this;
    }
    Table& milliseconds(std::int64_t value) {
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        return *this;
    }
};

class TelemetryUploadBodyTest : public TelemetryAnalyticsFixture {
protected:
    static std::int64_t ms(Date date) {
        return static_cast<std::int64_t>(TelemetryProtocolData::secondsSince1970(date) * 1000);
    }
};

// The body of no sessions still holds every fixed field, five device properties and the checksum.
TEST_F(TelemetryUploadBodyTest, AnEmptyBodyHoldsEveryFixedFieldAndItsChecksum) {
    TelemetryGlobalVariableStorage::sharedInstance()->setAppVersion("1.2");
    RefPtr<TelemetrySession> session = newSession();
    Data body;
    onQueue([&] { body = session->dataForSessions({}); });

    const std::string vendor = TelemetryUtil::getIdentifierForVendor().value();
    const TelemetryUtil::Rect screen = TelemetryUtil::deviceScreenBounds();
    Table expected;
    expected({0x00, 0x1D, 0x00, 0x04, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00})
        .
        operator()({0x00, TelemetryUtil::isIPad() ? 8 : 2, 0x00, 0x8B})
        .milliseconds(ms(now()))
        .text("ANALYTICSTESTKEY")
        .text("1.2")({0x00, 0x01, 0x00, 0x06})
        // A zero byte, no report sent before, ad tracking on (no advertising service here to say no).
        .text(vendor)({0x00, 0x00, 0x01})
        .milliseconds(ms(now())) // the first start under this key is this one
        .milliseconds(ms(now()))({0x00, 0x05})
        .text("device.model.1")
        .text(TelemetryUtil::devicePlatform())({0x01})
        .text("device.os.version")
        .text(platform::SystemVersion::kEmulated)({0x01})
        .text("device.arch")
        .text(TelemetryUtil::deviceArchitecture())({0x00})
        .text("scr.width")
        .text(std::to_string(static_cast<long>(screen.width)))({0x01})
        .text("scr.height")
        .text(std::to_string(static_cast<long>(screen.height)))({0x01})({0x00, 0x00, 0x00})
        .
        operator()({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    const std::uint32_t crc = TelemetryUtil::dataChecksum(expected.bytes);
    expected({int(crc >> 24), int((crc >> 16) & 0xFF), int((crc >> 8) & 0xFF), int(crc & 0xFF)});
    EXPECT_EQ(body, expected.bytes);
    EXPECT_TRUE(Reader::read(body));

    // Reported again, the tracked properties are unchanged.
    onQueue([&] { body = session->dataForSessions({}); });
    const std::optional<Reader::Body> again = Reader::read(body);
    ASSERT_TRUE(again);
    for (const Reader::Property& property : again->deviceProperties)
        EXPECT_EQ(property.changeCode, property.key == "device.arch" ? 0 : 2) << property.key;
}

TEST_F(TelemetryUploadBodyTest, FlippingAnyByteFailsTheReader) {
    RefPtr<TelemetrySession> session = newSession();
    Data body;
    onQueue([&] { body = session->dataForSessions({PropertyValue(session.get())}); });
    ASSERT_TRUE(Reader::read(body));
    for (std::size_t i = 0; i < body.size(); ++i) {
        Data damaged = body;
        damaged[i] ^= 0x01;
        std::string why;
        EXPECT_FALSE(Reader::read(damaged, &why)) << "byte " << i;
        EXPECT_NE(why.find("checksum"), std::string::npos) << why;
    }
    // Cut anywhere, it is refused too, and nothing is read past the end.
    for (std::size_t size = 0; size < body.size(); size += 7)
        EXPECT_FALSE(Reader::read(TelemetryProtocolData::Bytes(body.data(), size)));
}

// The session record: never finished, a crash and two errors, no user id and no gender.
TEST_F(TelemetryUploadBodyTest, ARecordCarriesItsLengthErrorsCrashAndUnsetUserData) {
    RefPtr<TelemetrySession> session = newSession();
    Data record;
    onQueue([&] {
        TelemetryAutoIncrement::instance().resetAll();
        for (int i = 1; i <= 9; ++i)
            if (i == 7 || i == 9)
                session->recordError("id" + std::to_string(i), "message", "exception",
                                     TelemetryError::Exception, {});
            else
                TelemetryAutoIncrement::instance().nextCountFor(TelemetryAutoIncrement::Errors);
        session->setCrashReportData({0xC0, 0xFF, 0xEE});
        record = session->data();
    });
    std::size_t length = 0;
    const std::optional<Reader::Session> read = Reader::readSession(record, &length);
    ASSERT_TRUE(read);
    EXPECT_EQ(length, record.size());
    EXPECT_EQ(read->length, -1) << "never finished";
    EXPECT_EQ(read->totalErrors, 3);
    ASSERT_EQ(read->errors.size(), 3u);
    EXPECT_EQ(read->errors[0].id, 7);
    EXPECT_EQ(read->errors[1].id, 9);
    EXPECT_EQ(read->errors[2].id, 10);
    EXPECT_EQ(read->errors[2].type, TelemetryError::Crash);
    EXPECT_EQ(read->errors[2].report, (Data{0xC0, 0xFF, 0xEE}));
    EXPECT_EQ(read->userID, "");
    EXPECT_EQ(read->gender, 0xFF);

    // Where the user id sits: after the time zone and the network byte, two zero bytes.
    Table tail;
    tail.text(session->timeZone())({int(TelemetryNetworkUtil::networkStatus()), 0x00, 0x00, 0x01});
    EXPECT_NE(std::search(record.begin(), record.end(), tail.bytes.begin(), tail.bytes.end()), record.end());

    // The locale and time zone join the parameters before they are written.
    const auto parameter = [&](const std::string& key) {
        for (const Reader::Property& property : read->parameters)
            if (property.key == key)
                return property.value;
        return std::string("(missing)");
    };
    EXPECT_EQ(parameter("device.locale"), session->locale());
    EXPECT_EQ(parameter("default.timezone"), session->timeZone());
    EXPECT_NE(parameter("memory.total"), "(missing)");

    onQueue([&] { session->finishSession(); });
    advance(2);
    onQueue([&] {
        session->finishSession();
        record = session->data();
    });
    EXPECT_EQ(Reader::readSession(record)->length, 2000) << "to the last finish";
}

// Saved records go into the body as they are; an entry that is no record is skipped and not counted.
TEST_F(TelemetryUploadBodyTest, ABodyCountsOnlyTheRecordsItHolds) {
    RefPtr<TelemetrySession> saved = newSession();
    Data record;
    onQueue([&] { record = saved->data(); });
    RefPtr<TelemetrySession> session = newSession();
    Data body;
    onQueue([&] {
        body = session->dataForSessions(
            {PropertyValue(record), PropertyValue("not a record"), PropertyValue(session.get())});
    });
    const std::optional<Reader::Body> read = Reader::read(body);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sessions.size(), 2u);
}

} // namespace

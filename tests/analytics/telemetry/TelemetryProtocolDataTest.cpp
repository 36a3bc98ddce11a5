/*
 * Tests the primitive writers and readers of the telemetry wire format. Writers append to a buffer
 * passed in, so the main test runs each one on an empty buffer and compares the result with
 * literal bytes from a table. Further tests cover the cutting of long texts, the difference
 * between two optional dates, and the bounds checks of the readers, which throw instead of reading
 * past the end.
 */
#include "analytics/telemetry/TelemetryProtocolData.h"
#include "analytics/telemetry/TelemetryMalformedData.h"

#include "platform/core/CompilerWarnings.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Protocol = TelemetryProtocolData;
using Data = Protocol::Data;

Data dataOf(std::string_view text) {
    return Data(text.begin(), text.end());
}

// Gives the writer a fresh buffer, so each table row holds the bytes of its own call and nothing
// from the row before.
Data written(const std::function<void(Data&)>& write) {
    Data out;
    write(out);
    return out;
}

// The head of a buffer followed by `count` copies of `fill`.
Data prefixAnd(Data head, std::size_t count, std::uint8_t fill) {
    head.insert(head.end(), count, fill);
    return head;
}

// GCC 12 sees an overlap in the growth of the expected buffers that cannot happen.
WKL_GCC_BOUNDS_FALSE_ALARM_BEGIN
TEST(TelemetryProtocolDataTest, EncodingsAreBigEndianAndStringsCountBytes) {
    const std::string ascii300(300, 'x');
    std::string accented;
    for (int i = 0; i < 255; ++i)
        accented += "\xC3\xA9"; // é: one character, two bytes
    // 70000 is more than a two-byte length can express, but fits in four bytes as 0x00011170.
    const Data large(70000, 7);
    // Every row is computed while the table is built, and the loop at the end only compares.
    // Integers wider than their field keep the low bytes: 65537 is 0x00010001 and is written as a
    // ushort 00 01.
    const struct {
        const char* what;
        Data out;
        Data expected;
    } cases[] = {
        {"abc", written([](Data& d) { Protocol::appendString("abc", d); }), {0x00, 0x03, 'a', 'b', 'c'}},
        {"nil string", written([](Data& d) { Protocol::appendString({}, d); }), {0x00, 0x00}},
        {"empty string", written([](Data& d) { Protocol::appendString("", d); }), {0x00, 0x00}},
        {"300 characters", written([&](Data& d) { Protocol::appendString(ascii300, d); }),
         prefixAnd({0x00, 0xFF}, 255, 'x')},
        {"é", written([](Data& d) { Protocol::appendString("\xC3\xA9", d); }), {0x00, 0x02, 0xC3, 0xA9}},
        {"255 é", written([&](Data& d) { Protocol::appendString(accented, d); }),
         [&] {
             // The limit of 255 counts characters while the length prefix counts bytes: 255
             // characters of two bytes are all kept, and the prefix is 510 = 0x01FE.
             Data e{0x01, 0xFE};
             e.insert(e.end(), accented.begin(), accented.end());
             return e;
         }()},
        {"1.5 s after 1970",
         written([](Data& d) { Protocol::appendTimestamp(Protocol::dateWithSecondsSince1970(1.5), d); }),
         {0, 0, 0, 0, 0, 0, 0x05, 0xDC}},
        {"before 1970",
         written([](Data& d) { Protocol::appendTimestamp(Protocol::dateWithSecondsSince1970(-0.0019), d); }),
         Data(8, 0xFF)}, // -1.9 ms truncates toward zero: -1, not -2
        {"no date", written([](Data& d) { Protocol::appendTimestamp(std::nullopt, d); }), Data(8, 0)},
        {"bool", written([](Data& d) { Protocol::appendBoolean(true, d); }), {0x01}},
        {"byte -1", written([](Data& d) { Protocol::appendByte(-1, d); }), {0xFF}},
        {"ushort 65537", written([](Data& d) { Protocol::appendUshort(65537, d); }), {0x00, 0x01}},
        {"int -2", written([](Data& d) { Protocol::appendInt(-2, d); }), {0xFF, 0xFF, 0xFF, 0xFE}},
        {"long 258", written([](Data& d) { Protocol::appendLong(258, d); }), {0, 0, 0, 0, 0, 0, 0x01, 0x02}},
        {"float 1", written([](Data& d) { Protocol::appendFloat(1.0f, d); }), {0x3F, 0x80, 0x00, 0x00}},
        {"double -2", written([](Data& d) { Protocol::appendDouble(-2.0, d); }), {0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {"short data",
         written([](Data& d) { Protocol::appendShortData(dataOf("hi"), d); }),
         {0x00, 0x02, 'h', 'i'}},
        {"large data",
         written([](Data& d) { Protocol::appendLargeData(dataOf("hi"), d); }),
         {0x00, 0x00, 0x00, 0x02, 'h', 'i'}},
        {"70000 bytes as large data", written([&](Data& d) { Protocol::appendLargeData(large, d); }),
         prefixAnd({0x00, 0x01, 0x11, 0x70}, 70000, 7)},
        // Short data cannot say more than 65535: it is cut there, so the length stays true.
        {"70000 bytes as short data", written([&](Data& d) { Protocol::appendShortData(large, d); }),
         prefixAnd({0xFF, 0xFF}, 65535, 7)},
    };
    // A failed row prints its name and the loop goes on, so one run reports every row that
    // differs.
    for (const auto& c : cases)
        EXPECT_EQ(c.out, c.expected) << c.what;
}
WKL_GCC_BOUNDS_FALSE_ALARM_END

TEST(TelemetryProtocolDataTest, LongTextsAreCutToWholeCharacters) {
    // Exactly 255 is still within the limit; 256 loses one character.
    EXPECT_EQ(Protocol::limitStringLength(std::string(255, 'a')), std::string(255, 'a'));
    EXPECT_EQ(Protocol::limitStringLength(std::string(256, 'a')), std::string(255, 'a'));
    // A character outside the basic plane counts two: at 254 + 2 it no longer fits, and it is not split.
    const std::string emoji = "\xF0\x9F\x98\x80";
    EXPECT_EQ(Protocol::limitStringLength(std::string(254, 'a') + emoji), std::string(254, 'a'));
    // 253 + 2 is exactly 255, so here the emoji is kept with all four of its bytes.
    EXPECT_EQ(Protocol::limitStringLength(std::string(253, 'a') + emoji), std::string(253, 'a') + emoji);
}

TEST(TelemetryProtocolDataTest, IntervalsAreSignedMilliseconds) {
    const auto a = Protocol::dateWithSecondsSince1970(100.0);
    const auto b = Protocol::dateWithSecondsSince1970(102.5005);
    // The difference is 2500.5 ms, and the fraction is dropped toward zero in both directions:
    // 2500 and -2500, not -2501.
    EXPECT_EQ(Protocol::timeIntervalFrom(a, b), 2500);
    EXPECT_EQ(Protocol::timeIntervalFrom(b, a), -2500);
    // With either date missing the interval is 0, the same result as for two equal dates.
    EXPECT_EQ(Protocol::timeIntervalFrom(std::nullopt, b), 0);
    EXPECT_EQ(Protocol::timeIntervalFrom(a, std::nullopt), 0);
}

TEST(TelemetryProtocolDataTest, ReadersTakeBigEndianValuesAndThrowOnAShortBuffer) {
    const Data four{0x01, 0x1E, 0xFF, 0xFE};
    EXPECT_EQ(Protocol::getInt16FromData(four, 0), 0x011E);
    // The bytes 0xFF 0xFE are read as a signed value, so they give -2 and not 65534.
    EXPECT_EQ(Protocol::getInt16FromData(four, 2), -2);
    EXPECT_EQ(Protocol::getInt32FromData(four, 0), 0x011EFFFE);
    try {
        // Index 3 is inside the buffer, but the second byte would be at index 4, so the check has
        // to cover the whole width of the value.
        Protocol::getInt16FromData(four, 3);
        FAIL() << "no exception";
    } catch (const TelemetryMalformedData& e) {
        EXPECT_STREQ(e.name(), "Malformed data");
        // The message names the reader, the buffer's length and the index, and this check fixes
        // its exact wording.
        EXPECT_STREQ(e.what(), "TelemetryProtocolData::getInt16FromData: data len=4, ix=3");
    }
    // Four bytes from index 1 would end at index 4, one past the last. A negative index and an
    // empty buffer are refused in the same way.
    EXPECT_THROW(Protocol::getInt32FromData(four, 1), TelemetryMalformedData);
    EXPECT_THROW(Protocol::getInt16FromData(four, -1), TelemetryMalformedData);
    EXPECT_THROW(Protocol::getInt32FromData({}, 0), TelemetryMalformedData);
    // An index of 2^62 does not fit in 32 bits; cut down to that width it would become 0 and pass
    // as valid.
    EXPECT_THROW(Protocol::getInt16FromData(four, std::int64_t(1) << 62), TelemetryMalformedData);
}

} // namespace

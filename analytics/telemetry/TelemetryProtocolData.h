#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The analytics wire format: class operations that append one value to a byte buffer, big-endian, and the
// two readers the upload sender's reply parser uses. Every record and the upload body are built from these
// encodings alone, and every time value in them is signed 64-bit milliseconds since 1970.
//
//     TelemetryProtocolData::Data out;
//     TelemetryProtocolData::appendString("abc", out);          // 00 03 61 62 63
//     TelemetryProtocolData::appendTimestamp(date, out);        // 8 bytes of milliseconds; 0 for no date
//     std::int16_t v = TelemetryProtocolData::getInt16FromData(reply, 4);  // throws TelemetryMalformedData
class TelemetryProtocolData {
public:
    using Data = std::vector<std::uint8_t>;
    using Bytes = std::span<const std::uint8_t>;
    // A moment as the analytics component keeps it: seconds since 1970 UTC in a double.
    using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

    // The analytics component's one clock: every time stamp, pause and interval it keeps reads it. Tests set
    // their own (null restores the system clock); the clock may be asked from any thread.
    using Clock = std::function<Date()>;
    static void setClock(Clock clock);
    static Date now();
    static Date dateWithSecondsSince1970(double seconds) {
        return Date(std::chrono::duration<double>(seconds));
    }
    static double secondsSince1970(Date date) { return date.time_since_epoch().count(); }

    // Strings are cut to this many characters (UTF-16 units, as the service counts them) when longer.
    static constexpr std::size_t kMaxStringCharacters = 255;

    static void appendBoolean(bool value, Data& data);
    // The low 8 bits.
    static void appendByte(std::int64_t value, Data& data);
    // The low 16 bits.
    static void appendUshort(std::int64_t value, Data& data);
    static void appendInt(std::int32_t value, Data& data);
    static void appendLong(std::int64_t value, Data& data);
    static void appendFloat(float value, Data& data);
    static void appendDouble(double value, Data& data);
    // Milliseconds since 1970, truncated toward zero; 0 for no date.
    static void appendTimestamp(std::optional<Date> date, Data& data);
    // A 2-byte count of UTF-8 bytes, then the bytes of `limitStringLength(text)`; no text gives 00 00.
    static void appendString(std::string_view text, Data& data);
    // A 2-byte length, then the bytes. Short data holds at most 65535 bytes; a longer buffer is cut there,
    // so that the length always tells where the next field starts.
    static void appendShortData(Bytes bytes, Data& data);
    // A 4-byte length, then the bytes.
    static void appendLargeData(Bytes bytes, Data& data);

    // The text unchanged below 256 characters, else its first 255. A character outside the basic plane
    // counts 2, and one that would be split in half is left out whole, so the result is always UTF-8.
    static std::string limitStringLength(std::string_view text);
    // Milliseconds from the first date to the second, truncated toward zero (negative when the second is
    // earlier); 0 when either is missing.
    static std::int64_t timeIntervalFrom(std::optional<Date> from, std::optional<Date> to);

    // A big-endian signed value at a byte index. An index that leaves fewer bytes than the value needs
    // (negative ones too) throws TelemetryMalformedData, before any byte is read.
    static std::int16_t getInt16FromData(Bytes data, std::int64_t index);
    static std::int32_t getInt32FromData(Bytes data, std::int64_t index);
};

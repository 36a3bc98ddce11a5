/*
 * Turns values into the bytes of the analytics records, reads integers back from replies, and
 * holds the clock behind every time stamp. The integer, float, double and length encodings all end
 * in one big-endian writer, with floating-point values passed to it as their raw bits. Dates
 * become whole milliseconds through one shared conversion, so time stamps and intervals truncate
 * alike. Text and short data are cut before their length is written, which keeps length and
 * contents in step. Both readers go through one bounds-checked routine that throws before touching
 * a byte. The clock is the only shared state, and a mutex guards it.
 */
#include "analytics/telemetry/TelemetryProtocolData.h"

#include "analytics/telemetry/TelemetryMalformedData.h"

#include "platform/core/PropertyValue.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

void appendBigEndian(std::uint64_t value, int bytes, TelemetryProtocolData::Data& data) {
    // The highest byte goes first: 0x0102 in two bytes gives 01 at shift 8, then 02 at shift 0.
    // Bits above the requested width are dropped, which is how the byte and ushort writers keep
    // only the low bits.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        data.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Seconds to whole milliseconds, truncated toward zero; a value beyond the 64-bit range saturates and NaN
// reads 0 (the value type's lenient integer reading), so no date, however odd, makes it undefined.
std::int64_t milliseconds(double seconds) {
    return platform::PropertyValue(seconds * 1000.0).toInteger();
}

std::uint32_t readBigEndian(TelemetryProtocolData::Bytes data, std::int64_t index, int bytes,
                            const char* method) {
    // The size is tested before the subtraction, because with 3 bytes of data and 4 wanted the
    // unsigned difference would wrap to a huge number and let the index through. With 6 bytes and
    // 2 wanted, index 4 passes and 5 throws.
    if (index < 0 || data.size() < static_cast<std::uint64_t>(bytes) ||
        static_cast<std::uint64_t>(index) > data.size() - static_cast<std::uint64_t>(bytes)) {
        char reason[160];
        std::snprintf(reason, sizeof reason, "%s: data len=%zu, ix=%lld", method, data.size(),
                      static_cast<long long>(index));
        throw TelemetryMalformedData(reason);
    }
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | data[static_cast<std::size_t>(index) + static_cast<std::size_t>(i)];
    return value;
}

// The length of the UTF-8 sequence a lead byte starts; 1 for a byte that starts none, so that damaged
// text is still cut somewhere.
std::size_t sequenceLength(std::uint8_t lead) {
    // Leads above F4 would encode beyond Unicode's last code point, so they count as single
    // damaged bytes.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    // C0 and C1 could only start overlong forms, so they fall through to 1, as do ASCII and stray
    // continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    return 1;
}

} // namespace

void TelemetryProtocolData::appendBoolean(bool value, Data& data) {
    data.push_back(value ? 1 : 0);
}

void TelemetryProtocolData::appendByte(std::int64_t value, Data& data) {
    appendBigEndian(static_cast<std::uint64_t>(value), 1, data);
}

void TelemetryProtocolData::appendUshort(std::int64_t value, Data& data) {
    appendBigEndian(static_cast<std::uint64_t>(value), 2, data);
}

void TelemetryProtocolData::appendInt(std::int32_t value, Data& data) {
    appendBigEndian(static_cast<std::uint32_t>(value), 4, data);
}

void TelemetryProtocolData::appendLong(std::int64_t value, Data& data) {
    appendBigEndian(static_cast<std::uint64_t>(value), 8, data);
}

void TelemetryProtocolData::appendFloat(float value, Data& data) {
    appendBigEndian(std::bit_cast<std::uint32_t>(value), 4, data);
}

void TelemetryProtocolData::appendDouble(double value, Data& data) {
    appendBigEndian(std::bit_cast<std::uint64_t>(value), 8, data);
}

void TelemetryProtocolData::appendTimestamp(std::optional<Date> date, Data& data) {
    appendLong(date ? milliseconds(secondsSince1970(*date)) : 0, data);
}

void TelemetryProtocolData::appendString(std::string_view text, Data& data) {
    // The cut comes first, because the length written next must count the bytes that really follow
    // it.
    const std::string cut = limitStringLength(text);
    appendUshort(static_cast<std::int64_t>(cut.size()), data);
    data.insert(data.end(), cut.begin(), cut.end());
}

void TelemetryProtocolData::appendShortData(Bytes bytes, Data& data) {
    // A buffer of 70000 bytes is written as FF FF and its first 65535 bytes.
    const std::size_t size = std::min<std::size_t>(bytes.size(), 0xFFFF);
    appendUshort(static_cast<std::int64_t>(size), data);
    data.insert(data.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

void TelemetryProtocolData::appendLargeData(Bytes bytes, Data& data) {
    appendBigEndian(static_cast<std::uint32_t>(bytes.size()), 4, data);
    data.insert(data.end(), bytes.begin(), bytes.end());
}

std::string TelemetryProtocolData::limitStringLength(std::string_view text) {
    std::size_t units = 0;
    std::size_t cut = 0;
    for (std::size_t at = 0; at < text.size();) {
        // A sequence broken off at the end of the text is clamped to the bytes left, so the walk
        // cannot step past the end.
        const std::size_t length =
            std::min(sequenceLength(static_cast<std::uint8_t>(text[at])), text.size() - at);
        units += length == 4 ? 2 : 1;
        at += length;
        // The cut trails one character behind the count. After 254 ASCII letters a 4-byte
        // character raises the units from 254 to 256, so the text ends at byte 254 and that
        // character is dropped whole.
        if (units > kMaxStringCharacters)
            return std::string(text.substr(0, cut));
        cut = at;
    }
    return std::string(text);
}

std::int64_t TelemetryProtocolData::timeIntervalFrom(std::optional<Date> from, std::optional<Date> to) {
    if (!from || !to)
        return 0;
    // The difference is taken in seconds and truncated once: 1.0006 to 1.0014 gives 0, where
    // truncating each date first would give 1.
    return milliseconds(secondsSince1970(*to) - secondsSince1970(*from));
}

std::int16_t TelemetryProtocolData::getInt16FromData(Bytes data, std::int64_t index) {
    // The cast restores the sign: bytes FF FE read as 0xFFFE and return -2.
    return static_cast<std::int16_t>(
        readBigEndian(data, index, 2, "TelemetryProtocolData::getInt16FromData"));
}

std::int32_t TelemetryProtocolData::getInt32FromData(Bytes data, std::int64_t index) {
    return static_cast<std::int32_t>(
        readBigEndian(data, index, 4, "TelemetryProtocolData::getInt32FromData"));
}

namespace {

std::mutex& clockMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const TelemetryProtocolData::Clock>& clockSlot() {
    static std::shared_ptr<const TelemetryProtocolData::Clock> clock;
    return clock;
}

} // namespace

void TelemetryProtocolData::setClock(Clock clock) {
    std::lock_guard lock(clockMutex());
    // An empty function becomes a null pointer, which now() takes as the system clock.
    clockSlot() = clock ? std::make_shared<const Clock>(std::move(clock)) : nullptr;
}

TelemetryProtocolData::Date TelemetryProtocolData::now() {
    // Only the pointer is copied under the lock and the clock runs outside it, so a clock that
    // calls back into this class cannot deadlock, and a concurrent setClock cannot destroy the one
    // in use.
    std::shared_ptr<const Clock> clock;
    {
        std::lock_guard lock(clockMutex());
        clock = clockSlot();
    }
    return clock ? (*clock)() : Date(std::chrono::system_clock::now());
}

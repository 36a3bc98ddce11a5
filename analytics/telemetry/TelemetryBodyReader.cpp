/*
 * Decodes a binary upload body, or a lone session record, into plain structs, and renders a
 * decoded body as text for reading. A cursor walks the bytes once from front to back, so fields
 * must be asked for in exactly the order they are stored. Mismatches and short input throw inside
 * the helpers; the public readers turn that into an empty result and an optional message. A whole
 * body has its checksum tested before the first field is parsed, while a lone record carries none.
 */
#include "analytics/telemetry/TelemetryBodyReader.h"

#include "analytics/telemetry/TelemetryUtil.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// Big-endian reads that never pass the end: a read beyond it throws, and the reader refuses the body.
class Cursor {
public:
    explicit Cursor(TelemetryBodyReader::Bytes bytes) : _bytes(bytes) {}

    std::size_t offset() const { return _offset; }
    std::size_t remaining() const { return _bytes.size() - _offset; }

    // Shifts the bytes in from the right: 01 2C gives 1 << 8 | 0x2C = 300. The bounds check comes
    // first, so a refused read leaves the offset where it was. Sizes above 8 would push the
    // leading bytes out.
    std::uint64_t unsignedValue(std::size_t size) {
        need(size, "a number");
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value = value << 8 | _bytes[_offset + i];
        _offset += size;
        return value;
    }
    int u8() { return static_cast<int>(unsignedValue(1)); }
    int u16() { return static_cast<int>(unsignedValue(2)); }
    std::int32_t i32() { return static_cast<std::int32_t>(unsignedValue(4)); }
    std::int64_t i64() { return static_cast<std::int64_t>(unsignedValue(8)); }
    // Accepts 0 and 1 alone, so a read that has slipped out of step is likely to be caught here.
    // The offset is already past the flag when the message is built, hence the - 1.
    bool boolean() {
        const int value = u8();
        if (value > 1)
            throw std::runtime_error("a flag of " + std::to_string(value) + " at byte " +
                                     std::to_string(_offset - 1));
        return value == 1;
    }
    // Takes the bits as they stand rather than converting the number: 3F F0 followed by six zero
    // bytes gives 1.0.
    double real64() { return std::bit_cast<double>(unsignedValue(8)); }
    float real32() { return std::bit_cast<float>(static_cast<std::uint32_t>(unsignedValue(4))); }
    // Copies the range out, so the result does not depend on the input buffer staying alive. The
    // check must precede the iterator arithmetic, which would otherwise run past the end.
    TelemetryBodyReader::Data bytes(std::size_t size) {
        need(size, "bytes");
        TelemetryBodyReader::Data out(_bytes.begin() + static_cast<std::ptrdiff_t>(_offset),
                                      _bytes.begin() + static_cast<std::ptrdiff_t>(_offset + size));
        _offset += size;
        return out;
    }
    // Text is a 16-bit byte count and then the bytes, with no terminator: 00 02 68 69 gives "hi".
    // A count of 0 gives an empty string, and the encoding is not checked.
    std::string string() {
        const TelemetryBodyReader::Data text = bytes(static_cast<std::size_t>(u16()));
        return std::string(text.begin(), text.end());
    }
    TelemetryBodyReader::Data shortData() { return bytes(static_cast<std::size_t>(u16())); }
    // The length has 32 bits here instead of 16. A length larger than what remains throws before
    // memory is taken for it.
    TelemetryBodyReader::Data largeData() { return bytes(static_cast<std::size_t>(unsignedValue(4))); }
    void expect(std::uint64_t value, std::size_t size, const char* what) {
        // Kept before the read moves the offset, so the message names the byte where the field
        // starts.
        const std::size_t at = _offset;
        if (unsignedValue(size) != value)
            throw std::runtime_error(std::string(what) + " at byte " + std::to_string(at) + " is not " +
                                     std::to_string(value));
    }

private:
    void need(std::size_t size, const char* what) {
        // Compares with what remains instead of adding to the offset, so a huge size cannot
        // overflow. The offset never passes the end, which keeps the subtraction in remaining()
        // from wrapping.
        if (size > remaining())
            throw std::runtime_error(std::string("the body ends inside ") + what + " at byte " +
                                     std::to_string(_offset));
    }

    TelemetryBodyReader::Bytes _bytes;
    std::size_t _offset = 0;
};

// Callers read the count as the argument, so the cursor already stands on the first entry. An
// entry takes at least 5 bytes (two lengths and a code), so an overstated count soon throws at the
// end of the input.
std::vector<TelemetryBodyReader::Property> readProperties(Cursor& in, int count) {
    std::vector<TelemetryBodyReader::Property> properties;
    for (int i = 0; i < count; ++i) {
        TelemetryBodyReader::Property property;
        property.key = in.string();
        property.value = in.string();
        property.changeCode = in.u8();
        properties.push_back(std::move(property));
    }
    return properties;
}

std::vector<std::pair<std::string, std::string>> readPairs(Cursor& in, int count) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < count; ++i) {
        // Read in a statement of its own because the evaluation order of arguments in one call is
        // not fixed; key and value could otherwise change places.
        std::string key = in.string();
        pairs.emplace_back(std::move(key), in.string());
    }
    return pairs;
}

// A record states no total length: its end is found only by reading every field. The cursor is
// left on the byte after it, where the next record or the body's next count begins.
TelemetryBodyReader::Session readSessionRecord(Cursor& in) {
    TelemetryBodyReader::Session session;
    session.version = in.u16();
    session.appVersion = in.string();
    session.start = in.i64();
    session.length = in.i64();
    session.paused = in.i64();
    session.parameters = readProperties(in, in.u16());
    session.locale = in.string();
    session.timeZone = in.string();
    session.network = in.u8();
    session.userID = in.string();
    in.expect(1, 1, "the record's constant flag");
    session.latitude = in.real64();
    session.longitude = in.real64();
    session.accuracy = in.real32();
    session.pageViews = in.i32();
    session.gender = in.u8();
    // Without the flag no age bytes are stored, so reading them anyway would shift every later
    // field by 8 bytes.
    if (in.boolean())
        session.age = in.i64();
    for (int i = 0, count = in.u16(); i < count; ++i) {
        std::string name = in.string();
        session.eventCounts.emplace_back(std::move(name), in.i32());
    }
    for (int i = 0, count = in.u16(); i < count; ++i) {
        TelemetryBodyReader::Event event;
        event.id = in.u16();
        event.name = in.string();
        event.parameters = readPairs(in, in.u16());
        event.startOffset = in.i64();
        event.duration = in.i64();
        session.events.push_back(std::move(event));
    }
    session.logComplete = in.boolean();
    session.totalErrors = in.i32();
    for (int i = 0, count = in.u16(); i < count; ++i) {
        TelemetryBodyReader::Error error;
        error.id = in.u16();
        error.time = in.i64();
        error.errorId = in.string();
        error.message = in.string();
        error.exception = in.string();
        error.type = in.u8();
        // The report's length and bytes follow only when the flag is 1; otherwise the next error,
        // or the closing words, come directly.
        if (in.boolean())
            error.report = in.largeData();
        session.errors.push_back(std::move(error));
    }
    // These zero words also serve as a check that the lists above were read in step.
    in.expect(0, 2, "the record's first closing word");
    in.expect(0, 2, "the record's second closing word");
    return session;
}

TelemetryBodyReader::Body readBody(TelemetryBodyReader::Bytes bytes) {
    std::string why;
    // Must come first: it also guarantees at least 4 bytes, without which the subtraction below
    // would wrap.
    if (!TelemetryBodyReader::checksumHolds(bytes, &why))
        throw std::runtime_error(why);
    // Leaves the checksum out of the cursor's reach, so no field can run into it: of a 100-byte
    // body, 96 are parsed.
    const TelemetryBodyReader::Bytes covered = bytes.first(bytes.size() - 4);
    Cursor in(covered);
    TelemetryBodyReader::Body body;
    body.checksum = static_cast<std::uint32_t>(Cursor(bytes.last(4)).unsignedValue(4));
    in.expect(29, 2, "the first constant");
    in.expect(4, 2, "the second constant");
    in.expect(1, 2, "the third constant");
    in.expect(0, 8, "the fourth constant");
    in.expect(0, 2, "the fifth constant");
    body.deviceKind = in.u16();
    body.agentVersion = in.u16();
    body.built = in.i64();
    body.apiKey = in.string();
    body.appVersion = in.string();
    const int identifiers = in.u16();
    if (identifiers > 3)
        throw std::runtime_error(std::to_string(identifiers) + " identifiers, of three kinds");
    for (int i = 0; i < identifiers; ++i) {
        TelemetryBodyReader::Identifier identifier;
        identifier.kind = in.u16();
        // All the accepted kinds store a 16-bit length and then the bytes. Another kind is
        // refused, as its layout, and so the place of the next field, is unknown.
        if (identifier.kind == 4)
            identifier.value = in.shortData();
        else if (identifier.kind == 6 || identifier.kind == 7)
            identifier.value = in.bytes(static_cast<std::size_t>(in.u16()));
        else
            throw std::runtime_error("an identifier of unknown kind " + std::to_string(identifier.kind));
        body.identifiers.push_back(std::move(identifier));
    }
    in.expect(0, 1, "the constant after the identifiers");
    body.sentBefore = in.boolean();
    body.adTracking = in.boolean();
    body.firstStart = in.i64();
    body.sessionStart = in.i64();
    body.deviceProperties = readProperties(in, in.u16());
    in.expect(0, 2, "the constant after the device");
    in.expect(0, 1, "the flag after the device");
    // The count is read once, in the loop's initialiser. Each key then brings its own count of
    // values, which may be 0.
    for (int i = 0, count = in.u16(); i < count; ++i) {
        std::string key = in.string();
        std::vector<std::string> values;
        for (int j = 0, n = in.u16(); j < n; ++j)
            values.push_back(in.string());
        body.launchOptions.emplace_back(std::move(key), std::move(values));
    }
    for (int i = 0, count = in.u16(); i < count; ++i) {
        TelemetryBodyReader::Origin origin;
        origin.name = in.string();
        origin.parameters = readPairs(in, in.u16());
        body.origins.push_back(std::move(origin));
    }
    for (int i = 0, count = in.u16(); i < count; ++i)
        body.sessions.push_back(readSessionRecord(in));
    for (int i = 0, count = in.u16(); i < count; ++i) {
        TelemetryBodyReader::Data key = in.shortData();
        body.cookies.emplace_back(std::move(key), in.shortData());
    }
    // Leftover bytes mean that the layout read is not the layout written, so the body is refused
    // even though every field was decoded.
    if (in.remaining() != 0)
        throw std::runtime_error(std::to_string(in.remaining()) + " bytes follow the last field");
    return body;
}

// The backslash is escaped as well, so an escape in the output cannot be mistaken for literal
// text: 41 00 5C becomes A\x00\x5c.
std::string printable(const TelemetryBodyReader::Data& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        }
    }
    return text;
}

// Counts from the start of 1970 in UTC and drops the fraction: 1500 gives 1970-01-01 00:00:01 UTC.
// The "?" remains when the time cannot be split into a date.
std::string timeText(std::int64_t milliseconds) {
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm utc{};
    char text[40] = "?";
    if (::gmtime_r(&seconds, &utc))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

} // namespace

// The last four bytes, big-endian, must equal the checksum of everything before them. The size is
// tested first because taking the last 4 of a shorter span is undefined. The message is written
// only on failure, and the pointer may be null.
bool TelemetryBodyReader::checksumHolds(Bytes body, std::string* error) {
    if (body.size() < 4) {
        if (error)
            *error = "the body is shorter than its checksum";
        return false;
    }
    const auto stated = static_cast<std::uint32_t>(Cursor(body.last(4)).unsignedValue(4));
    const std::uint32_t computed = TelemetryUtil::dataChecksum(body.first(body.size() - 4));
    if (stated == computed)
        return true;
    if (error) {
        char text[96];
        std::snprintf(text, sizeof text, "the checksum %08" PRIx32 " is not the body's %08" PRIx32, stated,
                      computed);
        *error = text;
    }
    return false;
}

// Gives a complete body or nothing; fields decoded before a failure are dropped with the
// exception. On success the error string is left untouched.
std::optional<TelemetryBodyReader::Body> TelemetryBodyReader::read(Bytes body, std::string* error) {
    try {
        return readBody(body);
    } catch (const std::exception& failure) {
        if (error)
            *error = failure.what();
        return std::nullopt;
    }
}

// Bytes after the record are allowed, unlike in a whole body. The length, set only on success,
// tells how many were used, so a caller holding several records in a row can step to the next.
std::optional<TelemetryBodyReader::Session>
TelemetryBodyReader::readSession(Bytes record, std::size_t* length, std::string* error) {
    try {
        Cursor in(record);
        Session session = readSessionRecord(in);
        if (length)
            *length = in.offset();
        return session;
    } catch (const std::exception& failure) {
        if (error)
            *error = failure.what();
        return std::nullopt;
    }
}

std::string TelemetryBodyReader::describe(const Body& body) {
    std::string out;
    // A line is cut at 511 characters, so a long value loses its end but cannot overrun the
    // buffer. Format and arguments must match in type, hence the int casts in calls below.
    // Pointers from c_str() on temporaries stay valid until the call returns.
    const auto line = [&](const char* format, auto... values) {
        char text[512];
        std::snprintf(text, sizeof text, format, values...);
        out += text;
        out += '\n';
    };
    line("upload body: key %s, app version %s, agent %d, device kind %d, built %s", body.apiKey.c_str(),
         body.appVersion.c_str(), body.agentVersion, body.deviceKind, timeText(body.built).c_str());
    for (const Identifier& identifier : body.identifiers)
        line("  identifier %d: %s", identifier.kind, printable(identifier.value).c_str());
    line("  sent before %s, ad tracking %s, first start %s, session start %s", body.sentBefore ? "YES" : "NO",
         body.adTracking ? "YES" : "NO", timeText(body.firstStart).c_str(),
         timeText(body.sessionStart).c_str());
    for (const Property& property : body.deviceProperties)
        line("  device %s = %s (%d)", property.key.c_str(), property.value.c_str(), property.changeCode);
    // Shows just how many values or parameters there are; the contents stay in the body.
    for (const auto& [key, values] : body.launchOptions)
        line("  launch option %s: %zu values", key.c_str(), values.size());
    for (const Origin& origin : body.origins)
        line("  origin %s: %zu parameters", origin.name.c_str(), origin.parameters.size());
    line("  %zu sessions", body.sessions.size());
    for (const Session& session : body.sessions) {
        line("  session of %s, length %" PRId64 " ms, paused %" PRId64 " ms, version %s",
             timeText(session.start).c_str(), session.length, session.paused, session.appVersion.c_str());
        line("    %zu parameters, locale %s, time zone %s, network %d, user \"%s\", %d page views",
             session.parameters.size(), session.locale.c_str(), session.timeZone.c_str(), session.network,
             session.userID.c_str(), int(session.pageViews));
        line("    %zu events logged (%s), %zu names, %d errors reported, %zu kept", session.events.size(),
             session.logComplete ? "complete" : "incomplete", session.eventCounts.size(),
             int(session.totalErrors), session.errors.size());
        // Whether a report is mentioned depends on its bytes, not on the stored flag, so one
        // flagged with length 0 appears as none.
        for (const Error& error : session.errors)
            line("    error %d type %d: %s: %s (%s)%s", error.id, error.type, error.errorId.c_str(),
                 error.message.c_str(), error.exception.c_str(),
                 error.report.empty() ? "" : " with a report");
    }
    line("  %zu cookies, checksum %08" PRIx32, body.cookies.size(), body.checksum);
    return out;
}

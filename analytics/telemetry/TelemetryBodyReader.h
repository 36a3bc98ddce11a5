#pragma once

#include "analytics/telemetry/TelemetryProtocolData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reads an analytics upload body back into its fields: for the tests, the lab's loopback service and the
// lab's dumps; the sender checks a stored body's checksum with it before sending it. A body that ends
// early, holds more than its counts say, or whose checksum does not match is refused with the reason, and
// nothing is read past its end.
//
//     std::string why;
//     if (std::optional<TelemetryBodyReader::Body> body = TelemetryBodyReader::read(bytes, &why))
//         std::puts(TelemetryBodyReader::describe(*body).c_str());
class TelemetryBodyReader {
public:
    using Bytes = TelemetryProtocolData::Bytes;
    using Data = TelemetryProtocolData::Data;

    struct Property {
        std::string key;
        std::string value;
        int changeCode = 0;
        friend bool operator==(const Property&, const Property&) = default;
    };
    struct Event {
        int id = 0;
        std::string name;
        std::vector<std::pair<std::string, std::string>> parameters;
        std::int64_t startOffset = 0;
        std::int64_t duration = 0;
    };
    struct Error {
        int id = 0;
        std::int64_t time = 0;
        std::string errorId;
        std::string message;
        std::string exception;
        int type = 0;
        Data report;
    };
    struct Session {
        int version = 0;
        std::string appVersion;
        std::int64_t start = 0;
        std::int64_t length = 0;
        std::int64_t paused = 0;
        std::vector<Property> parameters;
        std::string locale;
        std::string timeZone;
        int network = 0;
        std::string userID;
        double latitude = 0;
        double longitude = 0;
        float accuracy = 0;
        std::int32_t pageViews = 0;
        int gender = 0; // 255 unknown
        std::optional<std::int64_t> age;
        std::vector<std::pair<std::string, std::int32_t>> eventCounts;
        std::vector<Event> events;
        bool logComplete = false;
        std::int32_t totalErrors = 0;
        std::vector<Error> errors;
    };
    struct Identifier {
        int kind = 0; // 7 advertising, 6 vendor, 4 hardware address (bytes)
        Data value;
    };
    struct Origin {
        std::string name;
        std::vector<std::pair<std::string, std::string>> parameters;
    };
    struct Body {
        int deviceKind = 0;
        int agentVersion = 0;
        std::int64_t built = 0;
        std::string apiKey;
        std::string appVersion;
        std::vector<Identifier> identifiers;
        bool sentBefore = false;
        bool adTracking = false;
        std::int64_t firstStart = 0;
        std::int64_t sessionStart = 0;
        std::vector<Property> deviceProperties;
        std::vector<std::pair<std::string, std::vector<std::string>>> launchOptions;
        std::vector<Origin> origins;
        std::vector<Session> sessions;
        std::vector<std::pair<Data, Data>> cookies;
        std::uint32_t checksum = 0;
    };

    // None (with the reason in `error`) for a body that is not whole and consistent.
    static std::optional<Body> read(Bytes body, std::string* error = nullptr);
    // Whether the body's last four bytes are the CRC-32 of the rest, as every body is written; false (with
    // the reason) for one cut short, damaged or replaced.
    static bool checksumHolds(Bytes body, std::string* error = nullptr);
    // One session record alone; `length` receives how many bytes it took.
    static std::optional<Session> readSession(Bytes record, std::size_t* length = nullptr,
                                              std::string* error = nullptr);
    // The body as lines of text, for people.
    static std::string describe(const Body& body);
};

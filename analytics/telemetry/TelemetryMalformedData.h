#pragma once

#include <stdexcept>
#include <string>

// What the wire format's readers throw when a reply is shorter than the value asked for: the upload
// sender's reply parser catches it and drops the reply. `name()` is the exception's name in the log.
class TelemetryMalformedData : public std::runtime_error {
public:
    static constexpr const char* kName = "Malformed data";

    explicit TelemetryMalformedData(const std::string& reason) : std::runtime_error(reason) {}
    const char* name() const { return kName; }
};

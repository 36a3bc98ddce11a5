#pragma once

#include "analytics/telemetry/TelemetryProtocolData.h"

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <optional>
#include <string>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// A failure the application reported: its id text and message, what the exception or error said, and the
// live crash report of the moment when crash reporting keeps one. Its id comes from the errors' running
// number of the session. Archived under the class name "TelemetryError".
class TelemetryError : public Ref {
public:
    using Date = TelemetryProtocolData::Date;
    using Data = TelemetryProtocolData::Data;

    static constexpr const char* kClassName = "TelemetryError";
    enum Type { ErrorObject = 1, Exception = 2, Crash = 3 };

    // Registers the class with the archive's class registry (once; later calls do nothing).
    static void registerForCoding();

    static RefPtr<TelemetryError> errorWithString(const std::string& errorString, const std::string& message,
                                                  const std::string& exceptionString, int errorType,
                                                  const Data& reportData);
    // Takes the next error id and the date now.
    void init();

    // The error's record in the session's upload: id, time, texts, type and the report when there is one.
    void appendToData(Data& data) const;
    std::string description() const override;

    int errorID() const { return _errorID; }
    void setErrorID(int id) { _errorID = id; }
    std::optional<Date> date() const { return _date; }
    void setDate(std::optional<Date> date) { _date = date; }
    const std::string& errorString() const { return _errorString; }
    const std::string& errorMessage() const { return _errorMessage; }
    const std::string& exceptionString() const { return _exceptionString; }
    int errorType() const { return _errorType; }
    const Data& reportData() const { return _reportData; }

    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    static RefPtr<TelemetryError> initWithCoder(platform::KeyedUnarchiver& coder);

private:
    int _errorID = 0;
    std::optional<Date> _date;
    std::string _errorString;
    std::string _errorMessage;
    std::string _exceptionString;
    int _errorType = 0;
    Data _reportData;
};

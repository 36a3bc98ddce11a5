#pragma once

#include "analytics/telemetry/TelemetryProtocolData.h"

#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <mutex>
#include <optional>
#include <string>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// A named happening the application reports, optionally timed (ended later) and with up to 10 parameters
// whose values are strings or numbers. Its id comes from the events' running number of the session.
// Archived under the class name "TelemetryEvent".
//
//     auto event = RefPtr<TelemetryEvent>::make();
//     event->initWithName("race", true, {{"track", 4}});
//     ...
//     TelemetryProtocolData::Data record = event->dataRelativeToSessionStart(sessionStart);
class TelemetryEvent : public Ref {
public:
    using Date = TelemetryProtocolData::Date;
    using Parameters = platform::PropertyValue::Dictionary;

    static constexpr const char* kClassName = "TelemetryEvent";
    static constexpr std::size_t kMaxParameters = 10;

    // Registers the class with the archive's class registry (once; later calls do nothing).
    static void registerForCoding();

    // Name, timed flag and parameters; started now, with the next event id.
    void initWithName(const std::string& name, bool timed = false, const Parameters& parameters = {});
    // The next event id.
    void updateID();
    // Sets the entries whose values are strings or numbers over the current parameters (the others are
    // dropped); when that would make more than 10, the parameters stay as they were.
    void updateParameters(const Parameters& parameters);

    bool isUnterminated() const { return _timed && !_ended; }
    // Milliseconds from the session's start to the event's, cut to 32 bits.
    std::int32_t startOffsetFromSessionStart(std::optional<Date> sessionStart) const;
    // Milliseconds from start to end of an ended timed event, cut to 32 bits; 0 otherwise.
    std::int32_t duration() const;
    // The event's record in the session's upload: id, name, parameters, start offset and duration.
    TelemetryProtocolData::Data dataRelativeToSessionStart(std::optional<Date> sessionStart) const;

    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }
    std::optional<Date> started() const { return _started; }
    void setStarted(std::optional<Date> date) { _started = date; }
    std::optional<Date> ended() const { return _ended; }
    void setEnded(std::optional<Date> date) { _ended = date; }
    bool timed() const { return _timed; }
    void setTimed(bool timed) { _timed = timed; }
    bool automaticallyEnded() const { return _automaticallyEnded; }
    void setAutomaticallyEnded(bool ended) { _automaticallyEnded = ended; }
    Parameters parameters() const;
    int eventLogId() const { return _eventLogId; }
    void setEventLogId(int id) { _eventLogId = id; }

    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    static RefPtr<TelemetryEvent> initWithCoder(platform::KeyedUnarchiver& coder);

private:
    mutable std::mutex _parametersMutex;
    std::string _name;
    std::optional<Date> _started;
    std::optional<Date> _ended;
    bool _timed = false;
    bool _automaticallyEnded = false;
    Parameters _parameters;
    int _eventLogId = 0;
};

/*
 * Builds a reported event and turns it into two forms: the byte record for a session's upload and
 * a keyed archive that can be read back. Parameters from a caller or from an archive both pass
 * through updateParameters, which filters and limits them. Both forms take them back through
 * parameters(), a copy made under the mutex. That mutex guards the parameters alone; the name,
 * dates, flags and id are read and written without it.
 */
#include "analytics/telemetry/TelemetryEvent.h"

#include "analytics/telemetry/TelemetryAutoIncrement.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/CoderRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

using platform::PropertyValue;
using Protocol = TelemetryProtocolData;

void TelemetryEvent::registerForCoding() {
    static std::once_flag once;
    std::call_once(once, [] { platform::CoderRegistry::add<TelemetryEvent>(kClassName); });
}

void TelemetryEvent::initWithName(const std::string& name, bool timed, const Parameters& parameters) {
    _name = name;
    _timed = timed;
    updateParameters(parameters);
    _started = Protocol::now();
    _automaticallyEnded = false;
    updateID();
}

void TelemetryEvent::updateID() {
    _eventLogId = TelemetryAutoIncrement::instance().nextCountFor(TelemetryAutoIncrement::Events);
}

// Merges into a copy, so the limit accepts or refuses the call as a whole. With 8 entries held, 3
// new keys make 11 and nothing changes; 2 new keys and 1 already held make 10 and are stored.
void TelemetryEvent::updateParameters(const Parameters& parameters) {
    if (parameters.empty())
        return;
    std::lock_guard lock(_parametersMutex);
    Parameters merged = _parameters;
    for (const auto& [key, value] : parameters)
        if (value.type() == PropertyValue::Type::String || value.isNumber())
            merged.insert_or_assign(key, value);
    if (merged.size() <= kMaxParameters)
        _parameters = std::move(merged);
}

TelemetryEvent::Parameters TelemetryEvent::parameters() const {
    std::lock_guard lock(_parametersMutex);
    return _parameters;
}

std::int32_t TelemetryEvent::startOffsetFromSessionStart(std::optional<Date> sessionStart) const {
    return static_cast<std::int32_t>(Protocol::timeIntervalFrom(sessionStart, _started));
}

// An untimed event gives 0 even when an end date was set.
std::int32_t TelemetryEvent::duration() const {
    if (!_timed || !_ended)
        return 0;
    return static_cast<std::int32_t>(Protocol::timeIntervalFrom(_started, _ended));
}

Protocol::Data TelemetryEvent::dataRelativeToSessionStart(std::optional<Date> sessionStart) const {
    Protocol::Data out;
    // One copy serves both the count and the loop, so the count written matches the pairs after it
    // even when another thread updates the parameters meanwhile.
    const Parameters values = parameters();
    Protocol::appendUshort(_eventLogId, out);
    Protocol::appendString(_name, out);
    Protocol::appendUshort(static_cast<std::int64_t>(values.size()), out);
    for (const auto& [key, value] : values) {
        Protocol::appendString(key, out);
        Protocol::appendString(TelemetryUtil::describe(value), out);
    }
    Protocol::appendLong(startOffsetFromSessionStart(sessionStart), out);
    Protocol::appendLong(duration(), out);
    return out;
}

// Each key written here must stay the same as the one initWithCoder reads.
void TelemetryEvent::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeString("name", _name);
    TelemetryUtil::encodeDate(coder, "started", _started);
    TelemetryUtil::encodeDate(coder, "ended", _ended);
    coder.encodeBool("timed", _timed);
    coder.encodeBool("automaticallyEnded", _automaticallyEnded);
    coder.encode("parameters", PropertyValue(parameters()));
    coder.encodeInt("eventLogId", _eventLogId);
}

RefPtr<TelemetryEvent> TelemetryEvent::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto event = RefPtr<TelemetryEvent>::make();
    event->_name = coder.decodeString("name");
    event->_started = TelemetryUtil::decodeDate(coder, "started");
    event->_ended = TelemetryUtil::decodeDate(coder, "ended");
    event->_timed = coder.decodeBool("timed");
    event->_automaticallyEnded = coder.decodeBool("automaticallyEnded");
    // A stored event is trusted no more than a caller's: only strings and numbers, at most 10.
    const PropertyValue parameters = coder.decode("parameters");
    if (const PropertyValue::Dictionary* entries = parameters.dictionary())
        event->updateParameters(*entries);
    // The stored id is put back as it was, without drawing a new one from the running number.
    event->_eventLogId = coder.decodeInt32("eventLogId");
    return event;
}

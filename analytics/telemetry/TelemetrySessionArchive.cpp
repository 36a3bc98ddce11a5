/*
 * Turns a session into a keyed archive and builds one back from it. Both directions use the same
 * string keys, so a key or value type changed on one side must change on the other. Simple fields
 * go in as they are, while maps and lists are first wrapped in property values, with events and
 * errors stored as nested objects. Reading applies the class's limits again and skips entries of
 * the wrong type, so one bad entry does not cost the whole session. The resume time, the reporting
 * and logging switches and the state of a waiting pause upload are not archived; a restored
 * session has the values its constructor gives them.
 */
#include "analytics/telemetry/TelemetrySession.h"

#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

using platform::PropertyValue;

// --- Archive ---

void TelemetrySession::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // Writes the class constant, not the member, so the number always describes the layout written
    // here.
    coder.encodeInt("serializationVersion", kSerializationVersion);
    TelemetryUtil::encodeDate(coder, "startTime", _startTime);
    TelemetryUtil::encodeDate(coder, "endTime", _endTime);
    TelemetryUtil::encodeDate(coder, "pauseTime", _pauseTime);
    coder.encodeInt("pauseIntervalMillis", _totalPauseIntervalMillis);
    PropertyValue::Dictionary params;
    for (const auto& [key, value] : _sessionParams)
        params.emplace(key, value);
    coder.encode("sessionParams", PropertyValue(std::move(params)));
    PropertyValue::Dictionary counts;
    for (const auto& [name, count] : _eventCounts)
        counts.emplace(name, count);
    coder.encode("eventCounts", PropertyValue(std::move(counts)));
    // One generic lambda serves the event and error lists: it wraps each object pointer in a
    // property value and keeps the order. An empty list becomes an empty array.
    const auto objects = [](const auto& list) {
        PropertyValue::Array items;
        items.reserve(list.size());
        for (const auto& item : list)
            items.emplace_back(item.get());
        return PropertyValue(std::move(items));
    };
    coder.encode("pendingEventLog", objects(_pendingEventLog));
    coder.encode("eventLog", objects(_eventLog));
    coder.encodeBool("eventLogComplete", _eventLogComplete);
    coder.encode("errors", objects(_errors));
    coder.encodeInt("totalErrorCount", _totalErrorCount);
    coder.encode("purchaseItems", PropertyValue(_purchaseItems));
    coder.encodeDouble("latitude", _latitude);
    coder.encodeDouble("longitude", _longitude);
    coder.encodeFloat("accuracy", _accuracy);
    coder.encodeBool("crashed", _crashed);
    if (!_crashReportData.empty())
        coder.encodeData("crashReportData", _crashReportData);
    coder.encodeString("apiKey", _apiKey);
    coder.encodeString("appVersion", _appVersion);
    // An unset user ID is written as "", which the reader turns back into unset.
    coder.encodeString("userID", userID());
    coder.encodeInt("pageViewCount", _pageViewCount);
    coder.encodeString("locale", _locale);
    coder.encodeString("timeZone", _timeZone);
    TelemetryUtil::encodeDate(coder, "age", _age);
    coder.encodeInt("gender", _gender);
    coder.encodeBool("sentAtPause", _sentAtPause);
}

RefPtr<TelemetrySession> TelemetrySession::initWithCoder(platform::KeyedUnarchiver& coder) {
    const std::int64_t version = coder.decodeInt("serializationVersion");
    // With the current version at 2, an archive marked 1 or 3 is refused, while 0 or less passes
    // and is read as the current layout.
    if (version >= 1 && version != kSerializationVersion)
        return nullptr;
    auto session = RefPtr<TelemetrySession>::make();
    session->_serializationVersion = kSerializationVersion;
    session->_startTime = TelemetryUtil::decodeDate(coder, "startTime");
    session->_endTime = TelemetryUtil::decodeDate(coder, "endTime");
    session->_pauseTime = TelemetryUtil::decodeDate(coder, "pauseTime");
    session->_totalPauseIntervalMillis = coder.decodeInt("pauseIntervalMillis");
    // The decoded value is declared in the condition so that it lives as long as the pointer taken
    // from it. Parameters that are not strings are skipped and do not count towards the limit.
    if (const PropertyValue params = coder.decode("sessionParams"); const auto* entries = params.dictionary())
        for (const auto& [key, value] : *entries)
            if (const std::string* text = value.string();
                text && session->_sessionParams.size() < kMaxSessionParams)
                session->_sessionParams.emplace(key, *text);
    if (const PropertyValue counts = coder.decode("eventCounts"); const auto* entries = counts.dictionary())
        for (const auto& [name, count] : *entries)
            if (count.isNumber() && session->_eventCounts.size() < kMaxEventNames)
                session->_eventCounts.emplace(name, static_cast<std::int32_t>(count.toInteger()));
    // Shared by both logs, each with its own limit of 1000. Only accepted events count: with 3
    // items of another type among 1002, all 999 events are kept. The order stays as stored.
    const auto readEvents = [&](std::string_view key, std::vector<RefPtr<TelemetryEvent>>& into) {
        const PropertyValue stored = coder.decode(key);
        if (const PropertyValue::Array* items = stored.array())
            for (const PropertyValue& item : *items)
                if (TelemetryEvent* event = item.objectAs<TelemetryEvent>();
                    event && into.size() < kMaxLoggedEvents)
                    into.emplace_back(event);
    };
    readEvents("pendingEventLog", session->_pendingEventLog);
    readEvents("eventLog", session->_eventLog);
    session->_eventLogComplete = coder.decodeBool("eventLogComplete");
    if (const PropertyValue errors = coder.decode("errors");
        const PropertyValue::Array* items = errors.array())
        for (const PropertyValue& item : *items)
            if (TelemetryError* error = item.objectAs<TelemetryError>();
                error && session->_errors.size() < kMaxErrors)
                session->_errors.emplace_back(error);
    // Read separately rather than taken from the list, because errors beyond the tenth are only
    // counted: after 12 reports the list holds 10 and this total is 12.
    session->_totalErrorCount = coder.decodeInt32("totalErrorCount");
    if (const PropertyValue items = coder.decode("purchaseItems");
        const PropertyValue::Array* list = items.array())
        session->_purchaseItems = *list;
    session->_latitude = coder.decodeDouble("latitude");
    session->_longitude = coder.decodeDouble("longitude");
    session->_accuracy = coder.decodeFloat("accuracy");
    session->_crashed = coder.decodeBool("crashed");
    session->_crashReportData = coder.decodeData("crashReportData");
    session->_apiKey = coder.decodeString("apiKey");
    session->_appVersion = coder.decodeString("appVersion");
    if (std::string userID = coder.decodeString("userID"); !userID.empty())
        session->_userID = std::move(userID);
    session->_pageViewCount = coder.decodeInt32("pageViewCount");
    session->_locale = coder.decodeString("locale");
    session->_timeZone = coder.decodeString("timeZone");
    session->_age = TelemetryUtil::decodeDate(coder, "age");
    session->_gender = coder.decodeInt32("gender");
    // Keeps the mark that an upload already took the session, which decides whether it is saved
    // again when replaced.
    session->_sentAtPause = coder.decodeBool("sentAtPause");
    return session;
}

/*
 * Builds the binary body that carries sessions to the server and hands it to the data sender.
 * Saved sessions are records already in bytes, while the current one is put in the list as an
 * object and written by data() when dataForSessions reaches it. Both writers append fields in a
 * fixed order, with counts ahead of lists, so a field added, dropped or moved shifts everything
 * behind it for the reader. Saved sessions are let go only once the sender has stored the body.
 * Writing also updates the tracked property digests, so building a body is not free of side
 * effects.
 */
#include "analytics/telemetry/TelemetrySession.h"

#include "analytics/telemetry/TelemetryBodyReader.h"
#include "analytics/telemetry/TelemetryDataSender.h"
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryNetworkUtil.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/SystemVersion.h"

#include <algorithm>
#include <set>
#include <stdexcept>

using platform::PropertyValue;
using Protocol = TelemetryProtocolData;
using Settings = TelemetryGlobalVariableStorage;

// --- Uploads ---

bool TelemetrySession::sendSessionsToServerIncludingCurrentSession(bool includeCurrent) {
    const RefPtr<Settings> settings = Settings::sharedInstance();
    // An opted-out user's saved sessions are discarded, except while a last session is still
    // marked as pending; that one is let through.
    if (TelemetryUtil::hasUserOptedOut() && !settings->optOutSessionPending()) {
        TelemetryUtil::log("TelemetrySession: User is opted out, not sending session report");
        setSavedSessions({});
        return false;
    }
    TelemetryUtil::log("TelemetrySession: Sending sessions to server, include current %s",
                       includeCurrent ? "YES" : "NO");
    PropertyValue::Array sessions = savedSessions();
    const RefPtr<TelemetryDataSender> sender = TelemetryDataSender::instance();
    // A run killed between storing a body and letting its sessions go left them saved as well: those the
    // stored bodies hold are on their way already.
    if (!sessions.empty() && sender) {
        const std::set<std::int64_t> stored = sender->storedSessionStarts();
        // The start time identifies a session here. A record whose start cannot be read is kept,
        // because nothing shows that it was stored before.
        std::erase_if(sessions, [&](const PropertyValue& record) {
            const std::optional<std::int64_t> start = recordStart(record);
            return start && stored.contains(*start);
        });
    }
    if (includeCurrent)
        sessions.emplace_back(this);
    // The mark is remembered and cleared before the body is built, and put back below if the body
    // was not stored.
    const bool pending = settings->optOutSessionPending();
    settings->setOptOutSessionPending(false);
    // Without a sender the body is not even built, because the second operand is skipped; the
    // result is then false and the saved sessions stay.
    const bool stored = sender && sender->sendSessionsData(dataForSessions(sessions));
    TelemetryUtil::log("TelemetrySession: Scheduled send %lu session(s).",
                       static_cast<unsigned long>(sessions.size()));
    // Only a stored body lets the saved sessions go; otherwise they wait for the next upload, and so does
    // the opted-out user's last one.
    if (stored)
        setSavedSessions({});
    else if (pending)
        settings->setOptOutSessionPending(true);
    return stored;
}

bool TelemetrySession::sentReportSuccessful() const {
    const RefPtr<TelemetryDataSender> sender = TelemetryDataSender::instance();
    return sender && sender->everSentReportSuccessfully();
}

// --- Records ---

std::optional<std::int64_t> TelemetrySession::recordStart(const PropertyValue& record) {
    const PropertyValue::Data* bytes = record.data();
    if (!bytes)
        return std::nullopt;
    // The bytes are those that data() wrote, so a change to its layout must be matched in
    // TelemetryBodyReader.
    const std::optional<TelemetryBodyReader::Session> session = TelemetryBodyReader::readSession(*bytes);
    if (!session)
        return std::nullopt;
    return session->start;
}

// Writes the session as one record. It is not a pure read: it refreshes two parameters and records
// tracked properties, so a second record with the same values carries 2 where the first had 1.
TelemetrySession::Data TelemetrySession::data() {
    // Set before the parameters are counted and written below, so that the record holds the
    // present locale and time zone.
    _sessionParams["device.locale"] = _locale;
    _sessionParams["default.timezone"] = _timeZone;
    Data out;
    // A version of 0 means that none was set, and the current one is used.
    Protocol::appendUshort(_serializationVersion == 0 ? kSerializationVersion : _serializationVersion, out);
    Protocol::appendString(_appVersion, out);
    Protocol::appendTimestamp(_startTime, out);
    Protocol::appendLong(sessionLength(), out);
    Protocol::appendLong(_totalPauseIntervalMillis, out);
    Protocol::appendUshort(static_cast<std::int64_t>(_sessionParams.size()), out);
    for (const auto& [key, value] : _sessionParams) {
        Protocol::appendString(key, out);
        Protocol::appendString(value, out);
        // Each parameter is followed by its change code: 0 untracked, 1 new or changed, 2 as last
        // recorded.
        Protocol::appendByte(updateIfTrackedAndChangedPropertyValue(value, key), out);
    }
    Protocol::appendString(_locale, out);
    Protocol::appendString(_timeZone, out);
    Protocol::appendByte(TelemetryNetworkUtil::networkStatus(), out);
    Protocol::appendString(userID(), out);
    Protocol::appendBoolean(true, out);
    Protocol::appendDouble(_latitude, out);
    Protocol::appendDouble(_longitude, out);
    Protocol::appendFloat(_accuracy, out);
    Protocol::appendInt(_pageViewCount, out);
    Protocol::appendByte(_gender, out);
    // The flag tells the reader whether a timestamp follows, since an absent age takes no further
    // bytes.
    Protocol::appendBoolean(_age.has_value(), out);
    if (_age)
        Protocol::appendTimestamp(_age, out);
    Protocol::appendUshort(static_cast<std::int64_t>(_eventCounts.size()), out);
    for (const auto& [name, count] : _eventCounts) {
        Protocol::appendString(name, out);
        Protocol::appendInt(count, out);
    }
    Protocol::appendUshort(static_cast<std::int64_t>(_eventLog.size()), out);
    for (const RefPtr<TelemetryEvent>& event : _eventLog) {
        // Events are written relative to the session's start, so they can be placed in time only
        // together with the start time above.
        const Data record = event->dataRelativeToSessionStart(_startTime);
        out.insert(out.end(), record.begin(), record.end());
    }
    Protocol::appendBoolean(_eventLogComplete, out);
    // A crash report is sent as one more error after the recorded ones, and therefore raises both
    // the total and the number of entries. With three errors recorded and listed, a crash makes
    // both numbers 4.
    const bool crash = !_crashReportData.empty();
    // The total counts errors that did not fit in the list too, while the next number must equal
    // the entries that follow.
    Protocol::appendInt(_totalErrorCount + (crash ? 1 : 0), out);
    Protocol::appendUshort(static_cast<std::int64_t>(_errors.size()) + (crash ? 1 : 0), out);
    std::uint16_t largestId = 0;
    for (const RefPtr<TelemetryError>& error : _errors) {
        error->appendToData(out);
        largestId = std::max(largestId, static_cast<std::uint16_t>(error->errorID()));
    }
    if (crash) {
        // The crash takes the number after the largest in use, so it cannot share one with a
        // listed error: after 1, 2 and 5 it gets 6, and with no errors it gets 1.
        Protocol::appendUshort(largestId + 1, out);
        Protocol::appendTimestamp(Protocol::now(), out);
        Protocol::appendString("", out);
        Protocol::appendString("", out);
        Protocol::appendString("", out);
        Protocol::appendByte(TelemetryError::Crash, out);
        Protocol::appendByte(1, out);
        Protocol::appendLargeData(_crashReportData, out);
    }
    Protocol::appendUshort(0, out);
    Protocol::appendUshort(0, out);
    return out;
}

// Writes the whole body: a header, the device's identifiers and properties, launch options,
// origins, the session records, cookies and a checksum. The order of the calls is the format
// itself.
TelemetrySession::Data TelemetrySession::dataForSessions(const PropertyValue::Array& sessions) {
    const RefPtr<Settings> settings = Settings::sharedInstance();
    Data out;
    Protocol::appendUshort(29, out);
    Protocol::appendUshort(4, out);
    Protocol::appendUshort(1, out);
    Protocol::appendLong(0, out);
    Protocol::appendUshort(0, out);
    Protocol::appendUshort(TelemetryUtil::isIPad() ? 8 : 2, out);
    Protocol::appendUshort(kAgentVersion, out);
    Protocol::appendTimestamp(Protocol::now(), out);
    Protocol::appendString(_apiKey, out);
    Protocol::appendString(_appVersion, out);

    const std::optional<std::string> advertising = TelemetryUtil::getTelemetryId();
    const std::optional<std::string> vendor = TelemetryUtil::getIdentifierForVendor();
    const std::optional<platform::Digest::Sha1> hardware = TelemetryUtil::getMACUID();
    // The count has to agree with the three conditions below: with a vendor and a hardware
    // identifier but no advertising one it is 2. A new kind of identifier must be added in both
    // places.
    Protocol::appendUshort(int(advertising.has_value()) + int(vendor.has_value()) + int(hardware.has_value()),
                           out);
    if (advertising) {
        // Each identifier is led by a number for its kind, so the reader can tell which ones are
        // present.
        Protocol::appendUshort(7, out);
        Protocol::appendString(*advertising, out);
    }
    if (vendor) {
        Protocol::appendUshort(6, out);
        Protocol::appendString(*vendor, out);
    }
    if (hardware) {
        Protocol::appendUshort(4, out);
        Protocol::appendShortData(*hardware, out);
    }
    Protocol::appendByte(0, out);
    Protocol::appendBoolean(sentReportSuccessful(), out);
    Protocol::appendBoolean(TelemetryUtil::isAdTrackingEnabled(), out);
    Protocol::appendTimestamp(initialTimestamp(), out);
    Protocol::appendTimestamp(_startTime, out);

    const TelemetryUtil::Rect screen = TelemetryUtil::deviceScreenBounds();
    // The count is taken from this table, so an entry can be added here alone. The screen sizes
    // lose any fraction, and the architecture is not a tracked key, so its change code is 0.
    const std::pair<const char*, std::string> properties[] = {
        {"device.model.1", TelemetryUtil::devicePlatform()},
        {"device.os.version", platform::SystemVersion::kEmulated},
        {"device.arch", TelemetryUtil::deviceArchitecture()},
        {"scr.width", std::to_string(static_cast<long long>(screen.width))},
        {"scr.height", std::to_string(static_cast<long long>(screen.height))},
    };
    Protocol::appendUshort(static_cast<std::int64_t>(std::size(properties)), out);
    for (const auto& [key, value] : properties) {
        Protocol::appendString(key, out);
        Protocol::appendString(value, out);
        Protocol::appendByte(updateIfTrackedAndChangedPropertyValue(value, key), out);
    }
    Protocol::appendUshort(0, out);
    Protocol::appendBoolean(false, out);

    const Settings::LaunchOptions launchOptions = settings->launchOptions();
    Protocol::appendUshort(static_cast<std::int64_t>(launchOptions.size()), out);
    for (const auto& [key, value] : launchOptions) {
        Protocol::appendString(key, out);
        // An option may hold several values. A single value is written as a list of one, which
        // gives the reader the same shape in both cases.
        if (const PropertyValue::Array* values = value.array()) {
            Protocol::appendUshort(static_cast<std::int64_t>(values->size()), out);
            for (const PropertyValue& element : *values)
                Protocol::appendString(TelemetryUtil::describe(element), out);
        } else {
            Protocol::appendUshort(1, out);
            Protocol::appendString(TelemetryUtil::describe(value), out);
        }
    }
    const std::vector<Settings::OriginSet> origins = settings->originSets();
    Protocol::appendUshort(static_cast<std::int64_t>(origins.size()), out);
    for (const Settings::OriginSet& origin : origins) {
        Protocol::appendString(origin.originName, out);
        Protocol::appendUshort(static_cast<std::int64_t>(origin.parameters.size()), out);
        for (const auto& [key, value] : origin.parameters) {
            Protocol::appendString(key, out);
            Protocol::appendString(TelemetryUtil::describe(value), out);
        }
    }

    // The records go straight into the body, which grows once: a body of fifty full sessions is megabytes,
    // and every further copy of it costs the queue time. Their count is filled in after them.
    std::size_t recordBytes = 0;
    // Only saved records have a known size; the current session and the parts after the records
    // have to fit in the 4096 bytes added below, or the body grows again.
    for (const PropertyValue& entry : sessions)
        if (const PropertyValue::Data* saved = entry.data())
            recordBytes += saved->size();
    out.reserve(out.size() + 2 + recordBytes + 4096);
    // A position and not a pointer, because appending may move the bytes. The two bytes written
    // here hold the place for the count.
    const std::size_t countAt = out.size();
    Protocol::appendUshort(0, out);
    std::size_t count = 0;
    for (const PropertyValue& entry : sessions) {
        // A failing entry is reported and skipped, and the rest still goes out. The count rises
        // only after a record is in the body, so it matches what the reader finds.
        try {
            if (const PropertyValue::Data* saved = entry.data()) {
                out.insert(out.end(), saved->begin(), saved->end());
                ++count;
            } else if (TelemetrySession* session = entry.objectAs<TelemetrySession>()) {
                // The record is finished before it is appended, so an exception while writing it
                // leaves no half record in the body.
                const Data record = session->data();
                out.insert(out.end(), record.begin(), record.end());
                ++count;
            } else {
                throw std::invalid_argument("a saved session that is not a session record: " +
                                            TelemetryUtil::describe(entry));
            }
        } catch (const std::exception& exception) {
            TelemetryUtil::handleException(exception);
        }
    }
    // The high byte goes first: 300 records become the bytes 1 and 44.
    out[countAt] = static_cast<std::uint8_t>(count >> 8);
    out[countAt + 1] = static_cast<std::uint8_t>(count);

    const Settings::CookiesMap cookies = settings->persistentCookiesMap();
    Protocol::appendUshort(static_cast<std::int64_t>(cookies.size()), out);
    for (const auto& [key, value] : cookies) {
        Protocol::appendShortData(key, out);
        Protocol::appendShortData(value, out);
    }
    // The checksum covers all the bytes before it, so it must be the last thing appended.
    Protocol::appendInt(static_cast<std::int32_t>(TelemetryUtil::dataChecksum(out)), out);
    return out;
}

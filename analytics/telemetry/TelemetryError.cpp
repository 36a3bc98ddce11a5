/*
 * Holds one logged error and writes it in two forms: the bytes of an upload body through
 * appendToData, and a keyed archive through encodeWithCoder, which initWithCoder reads back. A
 * record made by errorWithString draws its number and time in init; a decoded one skips init and
 * keeps the archived values. description gives a readable line without the report data.
 */
#include "analytics/telemetry/TelemetryError.h"

#include "analytics/telemetry/TelemetryAutoIncrement.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/CoderRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

using Protocol = TelemetryProtocolData;

void TelemetryError::registerForCoding() {
    static std::once_flag once;
    std::call_once(once, [] { platform::CoderRegistry::add<TelemetryError>(kClassName); });
}

RefPtr<TelemetryError> TelemetryError::errorWithString(const std::string& errorString,
                                                       const std::string& message,
                                                       const std::string& exceptionString, int errorType,
                                                       const Data& reportData) {
    auto error = RefPtr<TelemetryError>::make();
    error->init();
    error->_errorString = errorString;
    error->_errorMessage = message;
    error->_exceptionString = exceptionString;
    error->_errorType = errorType;
    error->_reportData = reportData;
    return error;
}

void TelemetryError::init() {
    // Each call takes a number from the shared error counter, so init must run just once for a new
    // record.
    _errorID = TelemetryAutoIncrement::instance().nextCountFor(TelemetryAutoIncrement::Errors);
    _date = Protocol::now();
}

// The fields are written one after another without names, so their order and types are the format
// itself; a change here has to be matched by whatever reads the body.
void TelemetryError::appendToData(Data& data) const {
    Protocol::appendUshort(_errorID, data);
    Protocol::appendTimestamp(_date, data);
    Protocol::appendString(_errorString, data);
    Protocol::appendString(_errorMessage, data);
    Protocol::appendString(_exceptionString, data);
    Protocol::appendByte(_errorType, data);
    // This byte tells whether report data follows: an empty report ends the record with 0, any
    // other writes 1 and then the data.
    Protocol::appendByte(_reportData.empty() ? 0 : 1, data);
    if (!_reportData.empty())
        Protocol::appendLargeData(_reportData, data);
}

std::string TelemetryError::description() const {
    char when[40] = "(null)";
    // The bound keeps the cast to time_t in range, and NaN fails the comparison too, so such dates
    // print as "(null)". At 1e15 seconds the year has eight digits and the text 29 characters,
    // which fits the buffer.
    if (_date && std::fabs(Protocol::secondsSince1970(*_date)) < 1e15) {
        // Rounds down and not toward zero: half a second before 1970 gives -1 and prints 23:59:59
        // of the day before.
        const double seconds = std::floor(Protocol::secondsSince1970(*_date));
        const std::time_t time = static_cast<std::time_t>(seconds);
        std::tm utc{};
        if (::gmtime_r(&time, &utc))
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S +0000", &utc);
    }
    return "errorLogId[" + std::to_string(_errorID) + "] errorTime[" + when + "] errorId[" + _errorString +
           "] errorMessage[" + _errorMessage + "] exception[" + _exceptionString + "] type[" +
           std::to_string(_errorType) + "]";
}

void TelemetryError::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // The key names here must match those in initWithCoder, or the field is lost on reading.
    coder.encodeInt("errorID", _errorID);
    TelemetryUtil::encodeDate(coder, "date", _date);
    coder.encodeString("errorString", _errorString);
    coder.encodeString("errorMessage", _errorMessage);
    coder.encodeString("exceptionString", _exceptionString);
    coder.encodeInt("errorType", _errorType);
    // Unlike in the upload form, the report data is stored even when empty, with no byte to
    // announce it.
    coder.encodeData("reportData", _reportData);
}

RefPtr<TelemetryError> TelemetryError::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto error = RefPtr<TelemetryError>::make();
    error->_errorID = coder.decodeInt32("errorID");
    error->_date = TelemetryUtil::decodeDate(coder, "date");
    error->_errorString = coder.decodeString("errorString");
    error->_errorMessage = coder.decodeString("errorMessage");
    error->_exceptionString = coder.decodeString("exceptionString");
    error->_errorType = coder.decodeInt32("errorType");
    error->_reportData = coder.decodeData("reportData");
    return error;
}

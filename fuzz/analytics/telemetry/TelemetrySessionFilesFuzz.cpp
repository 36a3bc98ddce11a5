// Any bytes as the two session files, read as a start reads them: a damaged file reads as nothing (and is
// deleted), a readable current session turns into a record that the body reader reads back whole, and the
// saved sessions read as a list whatever they hold.
#include "analytics/telemetry/TelemetryBodyReader.h"
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetrySession.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        TelemetryGlobalVariableStorage::sharedInstance()->setApiKey("FUZZKEY");
        TelemetrySession::registerCoders();
        return true;
    }();
    (void)ready;
    static const std::string current = TelemetrySession::currentSessionFilePath();
    static const std::string saved = TelemetrySession::sessionsFilePath();
    // Plain writes: the files only need to hold the bytes, and flushing them to disk would slow the search.
    for (const std::string& path : {current, saved})
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const platform::PropertyValue stored = TelemetryUtil::safeUnarchiveObjectWithFile(current);
    if (TelemetrySession* session = stored.objectAs<TelemetrySession>()) {
        const TelemetrySession::Data record = session->data();
        std::size_t length = 0;
        if (!TelemetryBodyReader::readSession(record, &length) || length != record.size())
            std::abort();
    }
    TelemetrySession::savedSessions();
    return 0;
}

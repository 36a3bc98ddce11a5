// Any bytes as both persistent map files of a key, read as analytics reads them when the key is set: a
// damaged file is dropped and the maps start empty, anything readable loads only entries of the right kind,
// and whatever loaded is saved and read back unchanged.
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Storage = TelemetryGlobalVariableStorage;
    static const RefPtr<Storage> settings = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        RefPtr<Storage> storage = Storage::sharedInstance();
        storage->setApiKey("FUZZKEY");
        return storage;
    }();
    static const std::string paths[] = {settings->persistentGlobalsFilePath(),
                                        settings->persistentCookiesFilePath()};
    // Plain writes: the files only need to hold the bytes, and flushing them to disk would slow the search.
    for (const std::string& path : paths)
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    settings->initPersistentMap();
    const Storage::GlobalsMap globals = settings->persistentGlobalsMap();
    const Storage::CookiesMap cookies = settings->persistentCookiesMap();
    if (cookies.size() > TelemetryUtil::kMaxCookies)
        std::abort();
    if (globals.empty() && cookies.empty())
        return 0;

    settings->savePersistentGlobalsToDisk();
    settings->initPersistentMap();
    if (settings->persistentGlobalsMap() != globals || settings->persistentCookiesMap() != cookies)
        std::abort();
    return 0;
}

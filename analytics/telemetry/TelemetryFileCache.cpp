/*
 * Keeps one shared cache object behind a mutex and maps a prefix, the API key and optionally the
 * agent version to a file path. Saving, reading and removing each rebuild that path, so a value is
 * found again only with the same prefix and version flag it was saved with. The object's own
 * fields are constant, and the mutex guards just the shared pointer, not the files.
 */
#include "analytics/telemetry/TelemetryFileCache.h"

#include "analytics/telemetry/TelemetryUtil.h"

#include <filesystem>
#include <mutex>

namespace {

std::mutex& instanceMutex() {
    static std::mutex mutex;
    return mutex;
}

RefPtr<TelemetryFileCache>& instanceSlot() {
    static RefPtr<TelemetryFileCache> slot;
    return slot;
}

} // namespace

RefPtr<TelemetryFileCache> TelemetryFileCache::createInstanceWithApiKey(const std::string& apiKey,
                                                                        const std::string& agentVersion) {
    std::lock_guard lock(instanceMutex());
    RefPtr<TelemetryFileCache>& slot = instanceSlot();
    if (!slot)
        slot = RefPtr<TelemetryFileCache>::make(apiKey, agentVersion);
    return slot;
}

RefPtr<TelemetryFileCache> TelemetryFileCache::instance() {
    std::lock_guard lock(instanceMutex());
    return instanceSlot();
}

void TelemetryFileCache::cleanup() {
    // Declared before the lock, so it is destroyed after the mutex is released and a last
    // reference is not dropped under it. Callers still holding a pointer keep their cache alive.
    RefPtr<TelemetryFileCache> released;
    std::lock_guard lock(instanceMutex());
    released = std::move(instanceSlot());
}

std::string TelemetryFileCache::createFilePath(const std::string& prefix, bool forCurentAgentVersion) const {
    // The last underscore stays when the version is left out: prefix "config" and key "K1" give
    // "telemetryCache_config_K1_139.archive" or "telemetryCache_config_K1_.archive".
    return TelemetryUtil::filePathDirectory() + "/telemetryCache_" + prefix + "_" + _apiKey + "_" +
           (forCurentAgentVersion ? _agentVersion : std::string()) + ".archive";
}

std::optional<std::string> TelemetryFileCache::save(const platform::PropertyValue& object,
                                                    const std::string& prefix,
                                                    bool forCurentAgentVersion) const {
    const std::string path = createFilePath(prefix, forCurentAgentVersion);
    if (!TelemetryUtil::archiveRootObject(object, path)) {
        TelemetryUtil::log("TelemetryFileCache: object[%s] cannot be saved to disk",
                           object.toString().c_str());
        return std::nullopt;
    }
    return path;
}

platform::PropertyValue TelemetryFileCache::get(const std::string& prefix, bool forCurentAgentVersion) const {
    return TelemetryUtil::safeUnarchiveObjectWithFile(createFilePath(prefix, forCurentAgentVersion));
}

bool TelemetryFileCache::remove(const std::string& prefix, bool forCurentAgentVersion) const {
    // With an error code the removal reports a file system failure as false instead of throwing,
    // the same result as for a missing file.
    std::error_code error;
    return std::filesystem::remove(createFilePath(prefix, forCurentAgentVersion), error);
}

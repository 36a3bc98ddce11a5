/*
 * Keeps one user identifier in the platform's defaults store through a single shared object that
 * holds no copy of its own, so each read asks the store.
 */
#include "analytics/telemetry/TelemetrySharedData.h"

#include "platform/core/Defaults.h"

TelemetrySharedData& TelemetrySharedData::instance() {
    static TelemetrySharedData shared;
    return shared;
}

void TelemetrySharedData::storeAppCloudUserID(const std::string& identifier) {
    platform::Defaults& defaults = platform::Defaults::standard();
    if (identifier.empty())
        defaults.remove(kAppCloudUserIdKey);
    else
        defaults.set(kAppCloudUserIdKey, identifier);
}

std::optional<std::string> TelemetrySharedData::storedAppCloudUserID() const {
    const std::string stored = platform::Defaults::standard().stringForKey(kAppCloudUserIdKey);
    // An empty text counts as no identifier, in step with storing, where an empty one removes the
    // key.
    if (stored.empty())
        return std::nullopt;
    return stored;
}

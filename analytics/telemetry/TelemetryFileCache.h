#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <optional>
#include <string>

// Archived values kept in named files of the analytics storage folder:
// "telemetryCache_<prefix>_<API key>_<agent version>.archive", or without the version for values that
// outlive an update of the agent. Made once when analytics starts, for its key and agent version.
//
//     TelemetryFileCache::createInstanceWithApiKey("QH3R...", "139");
//     TelemetryFileCache::instance()->save(PropertyValue::Dictionary{...}, "config");
//     platform::PropertyValue back = TelemetryFileCache::instance()->get("config");   // null when absent
class TelemetryFileCache : public Ref {
public:
    // The first call makes the cache; later ones return it unchanged.
    static RefPtr<TelemetryFileCache> createInstanceWithApiKey(const std::string& apiKey,
                                                               const std::string& agentVersion);
    // Null before it was made.
    static RefPtr<TelemetryFileCache> instance();
    // Lets it go, when analytics shuts down.
    static void cleanup();

    TelemetryFileCache(std::string apiKey, std::string agentVersion)
        : _apiKey(std::move(apiKey)), _agentVersion(std::move(agentVersion)) {}

    const std::string& apiKey() const { return _apiKey; }
    const std::string& agentVersion() const { return _agentVersion; }

    // The file's path; none (logged) when the value cannot be archived or written.
    std::optional<std::string> save(const platform::PropertyValue& object, const std::string& prefix,
                                    bool forCurentAgentVersion = true) const;
    // Null when the file is missing or damaged (a damaged one is deleted).
    platform::PropertyValue get(const std::string& prefix, bool forCurentAgentVersion = true) const;
    // Whether a file was removed.
    bool remove(const std::string& prefix, bool forCurentAgentVersion = true) const;
    std::string createFilePath(const std::string& prefix, bool forCurentAgentVersion) const;

private:
    const std::string _apiKey;
    const std::string _agentVersion;
};

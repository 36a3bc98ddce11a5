#pragma once

#include <optional>
#include <string>

// The app-cloud user identifier of the analytics service, kept in the defaults store.
class TelemetrySharedData {
public:
    static constexpr const char* kAppCloudUserIdKey = "TelemetryAppCloudUserId";

    static TelemetrySharedData& instance();

    // An empty identifier removes the stored one.
    void storeAppCloudUserID(const std::string& identifier);
    std::optional<std::string> storedAppCloudUserID() const;
};

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where the remote services are, by name: the base URL of each, from WAKELOOP_<NAME>_URL (e.g.
// WAKELOOP_ANALYTICS_URL=http://127.0.0.1:8080) or set by a test. Unset means there is no such service: the
// kits treat it as unreachable and keep their work queued. Nothing leaves the machine unless one is set; a
// URL that the transport rule refuses (HttpClient::allowed) counts as unset. Thread-safe.
class ServiceEndpoints {
public:
    static constexpr const char* kAnalytics = "analytics";
    static constexpr const char* kTwitter = "twitter";
    static constexpr const char* kImageHost = "imagehost";
    static constexpr const char* kShortener = "shortener";
    static constexpr const char* kBeta = "beta";

    // Every service, in that order.
    static const std::vector<std::string>& names();

    // The base URL (without a trailing "/"), or nothing; the first miss of each name is logged once.
    static std::optional<std::string> url(std::string_view name);
    // The base URL joined with a path ("/aas.do"), or nothing.
    static std::optional<std::string> url(std::string_view name, std::string_view path);

    // A test's choice, ahead of the environment; nothing to go back to the environment's.
    static void set(std::string_view name, std::optional<std::string> url);
    // The variable a name is read from: "WAKELOOP_ANALYTICS_URL".
    static std::string variable(std::string_view name);
};

} // namespace platform

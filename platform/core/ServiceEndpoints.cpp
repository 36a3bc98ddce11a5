/*
 * Resolves a service's name to its base URL: one given through set() comes first, then the
 * environment variable, and the result must pass HttpClient::allowed(). One mutex guards both the
 * overrides and the names already logged. It is not recursive, so url() lets go of it before
 * calling logOnce(), which takes it again.
 */
#include "platform/core/ServiceEndpoints.h"

#include "platform/core/HttpClient.h"
#include "platform/core/Log.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

namespace platform {
namespace {

struct Overrides {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> urls;
    std::set<std::string, std::less<>> logged;
};

Overrides& overrides() {
    static Overrides state;
    return state;
}

// Logs once per name and process, so that a kit asking on every retry does not fill the log.
void logOnce(std::string_view name, const std::string& line) {
    auto& state = overrides();
    {
        std::lock_guard lock(state.mutex);
        // One entry per name covers both messages of url(): a name logged as unset is not logged
        // again when its URL is refused later.
        if (!state.logged.emplace(name).second)
            return;
    }
    Log::info("ServiceEndpoints: %s", line.c_str());
}

} // namespace

const std::vector<std::string>& ServiceEndpoints::names() {
    static const std::vector<std::string> all = {kAnalytics, kTwitter, kImageHost, kShortener, kBeta};
    return all;
}

std::string ServiceEndpoints::variable(std::string_view name) {
    std::string out = "WAKELOOP_";
    // toupper() is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (const char c : name)
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out + "_URL";
}

std::optional<std::string> ServiceEndpoints::url(std::string_view name) {
    std::string base;
    {
        auto& state = overrides();
        std::lock_guard lock(state.mutex);
        if (const auto found = state.urls.find(name); found != state.urls.end())
            base = found->second;
    }
    const std::string key = variable(name);
    // An override set to an empty string counts as none, and the environment is asked.
    if (base.empty())
        if (const char* value = std::getenv(key.c_str()))
            base = value;
    // Done before the empty test below, so a value made only of slashes counts as unset.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    if (base.empty()) {
        logOnce(name, "no " + std::string(name) + " service (" + key + " unset): its work stays queued");
        return std::nullopt;
    }
    if (!HttpClient::allowed(base)) {
        logOnce(name, "the " + std::string(name) + " service's URL in " + key +
                          " is refused (https, or plain http to this machine only): its work stays queued");
        return std::nullopt;
    }
    return base;
}

std::optional<std::string> ServiceEndpoints::url(std::string_view name, std::string_view path) {
    auto base = url(name);
    if (!base)
        return std::nullopt;
    // "aas.do" and "/aas.do" give the same URL; an empty path leaves the base as it is.
    if (!path.empty() && !path.starts_with('/'))
        *base += '/';
    return base->append(path);
}

void ServiceEndpoints::set(std::string_view name, std::optional<std::string> url) {
    auto& state = overrides();
    std::lock_guard lock(state.mutex);
    if (url)
        state.urls.insert_or_assign(std::string(name), std::move(*url));
    else
        state.urls.erase(std::string(name));
}

} // namespace platform

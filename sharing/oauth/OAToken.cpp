/*
 * Reads a token from a login reply and keeps it in the defaults store between runs. Storing and
 * loading build their keys with the same helper, so both must be given the same provider and
 * prefix.
 */
#include "sharing/oauth/OAToken.h"

#include "platform/core/Defaults.h"
#include "sharing/oauth/OAURLEncoding.h"

namespace {

// For prefix "P", provider "X" and field "KEY" this gives "OAUTH_P_X_KEY". Changing the layout
// would orphan tokens already stored.
std::string defaultsKey(std::string_view providerName, std::string_view prefix, std::string_view field) {
    std::string key = "OAUTH_";
    key.append(prefix).append("_").append(providerName).append("_").append(field);
    return key;
}

} // namespace

OAToken OAToken::withHTTPResponseBody(std::string_view body) {
    OAToken token;
    while (!body.empty()) {
        const std::size_t amp = body.find('&');
        const std::string_view piece = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        const std::size_t eq = piece.find('=');
        // Pieces without "=" are skipped, so a reply that is not a form yields an empty token
        // rather than a failure; callers have to check the key.
        if (eq == std::string_view::npos)
            continue;
        const std::string_view name = piece.substr(0, eq);
        // Only percent escapes are decoded; unlike in `parametersFromQuery`, a "+" stays a plus.
        // If a name repeats, the last value wins.
        std::string value = URLDecodedString(piece.substr(eq + 1));
        if (name == "oauth_token")
            token._key = std::move(value);
        else if (name == "oauth_token_secret")
            token._secret = std::move(value);
        else if (name == "oauth_session_handle")
            token._sessionHandle = std::move(value);
    }
    return token;
}

std::optional<OAToken> OAToken::withUserDefaults(std::string_view providerName, std::string_view prefix) {
    const platform::Defaults& defaults = platform::Defaults::standard();
    const platform::PropertyValue key = defaults.object(defaultsKey(providerName, prefix, "KEY"));
    const platform::PropertyValue secret = defaults.object(defaultsKey(providerName, prefix, "SECRET"));
    // A stored value that is not a string counts as absent.
    if (!key.string() || !secret.string())
        return std::nullopt;
    return OAToken(*key.string(), *secret.string());
}

void OAToken::storeInUserDefaults(std::string_view providerName, std::string_view prefix) const {
    platform::Defaults& defaults = platform::Defaults::standard();
    // The session handle is not stored, so a token loaded later has an empty one.
    defaults.set(defaultsKey(providerName, prefix, "KEY"), _key);
    defaults.set(defaultsKey(providerName, prefix, "SECRET"), _secret);
    defaults.synchronize();
}

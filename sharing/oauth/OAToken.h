#pragma once

#include <optional>
#include <string>
#include <string_view>

// A request or access token of an OAuth login, with the session handle some services add. A plain token
// has all three empty: requests signed with it carry no token.
class OAToken {
public:
    OAToken() = default;
    OAToken(std::string key, std::string secret) : _key(std::move(key)), _secret(std::move(secret)) {}

    // The token of a service's reply, "oauth_token=...&oauth_token_secret=...&oauth_session_handle=...":
    // escapes removed, other names ignored, a missing name left empty.
    static OAToken withHTTPResponseBody(std::string_view body);
    // The token kept in the defaults store under "OAUTH_<prefix>_<provider>_KEY" and "..._SECRET"; nothing
    // unless both are there.
    static std::optional<OAToken> withUserDefaults(std::string_view providerName, std::string_view prefix);
    // Keeps key and secret there and writes the store.
    void storeInUserDefaults(std::string_view providerName, std::string_view prefix) const;

    const std::string& key() const { return _key; }
    const std::string& secret() const { return _secret; }
    const std::string& sessionHandle() const { return _sessionHandle; }
    void setKey(std::string key) { _key = std::move(key); }
    void setSecret(std::string secret) { _secret = std::move(secret); }
    void setSessionHandle(std::string handle) { _sessionHandle = std::move(handle); }

    friend bool operator==(const OAToken&, const OAToken&) = default;

private:
    std::string _key;
    std::string _secret;
    std::string _sessionHandle;
};

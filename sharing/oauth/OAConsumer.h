#pragma once

#include <string>

// The application's OAuth credentials, as the service issued them.
class OAConsumer {
public:
    OAConsumer() = default;
    OAConsumer(std::string key, std::string secret) : _key(std::move(key)), _secret(std::move(secret)) {}

    const std::string& key() const { return _key; }
    const std::string& secret() const { return _secret; }

private:
    std::string _key;
    std::string _secret;
};

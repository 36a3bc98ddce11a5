#pragma once

#include "platform/core/PropertyValue.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Generic-password items (service, account, secret bytes), kept in a property-list file of mode 0600 in the
// XDG data directory: only the player can read it. Every change is written atomically before it is
// reported, and a failed write leaves both file and memory as they were. Thread-safe.
class Keychain {
public:
    // The status codes of the original platform's keychain calls.
    enum class Status {
        Success = 0,
        Param = -50,   // empty service or account
        IOError = -36, // the file could not be written; nothing changed
        DuplicateItem = -25299,
        ItemNotFound = -25300,
    };

    static Keychain& shared(); // "keychain.plist" in the data directory
    explicit Keychain(std::string path);
    Keychain(const Keychain&) = delete;
    Keychain& operator=(const Keychain&) = delete;

    Status add(const std::string& service, const std::string& account, const PropertyValue::Data& secret);
    Status update(const std::string& service, const std::string& account, const PropertyValue::Data& secret);
    // Adds or updates.
    Status set(const std::string& service, const std::string& account, const PropertyValue::Data& secret);
    std::optional<PropertyValue::Data> find(const std::string& service, const std::string& account) const;
    Status remove(const std::string& service, const std::string& account);
    std::vector<std::string> accounts(const std::string& service) const;
    // The services that hold at least one item.
    std::vector<std::string> services() const;

    const std::string& path() const { return _path; }

private:
    Status store(PropertyValue::Dictionary next);

    const std::string _path;
    mutable std::mutex _mutex;
    PropertyValue::Dictionary _items; // service -> account -> data
    bool _writeBlocked = false;
};

} // namespace platform

#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyValue.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The cloud key-value store, simulated by a property-list file in a folder of its own that several copies
// of the game (or a test) share. Reads and writes go to memory; `synchronize` merges this copy's changes
// into the file (under a file lock, written atomically). When the file was changed by someone else, the
// store takes the new values and posts `kDidChangeExternally` on its notification centre, on the calling
// thread, with the reason and the changed keys in the user info. The shared store checks for such changes
// each time the game becomes active.
//
// A file that is there but cannot be read, or does not hold a property list, is moved aside as
// "NAME.corrupt-DATE" with a log line and the store carries on with what it knew; so is one larger than
// kMaxFileBytes, unread. A file that cannot even be moved aside, or that its permissions keep from being
// read, is never written over while it stays so.
class CloudStore {
public:
    // The service holds at most 1 MB for an application; no property list larger than this is read at all.
    static constexpr std::uint64_t kMaxFileBytes = PropertyValue::kMaxPlistBytes;
    static constexpr const char* kDidChangeExternally =
        "NSUbiquitousKeyValueStoreDidChangeExternallyNotification";
    static constexpr const char* kChangeReasonKey = "NSUbiquitousKeyValueStoreChangeReasonKey";
    static constexpr const char* kChangedKeysKey = "NSUbiquitousKeyValueStoreChangedKeysKey";
    enum ChangeReason {
        ServerChange = 0,
        InitialSyncChange = 1,
        QuotaViolationChange = 2,
        AccountChange = 3
    };

    // "cloud.plist" in Paths::cloudDir(), observing the default centre's did-become-active notification.
    static CloudStore& defaultStore();
    CloudStore(std::string path, NotificationCenter& center);
    CloudStore(const CloudStore&) = delete;
    CloudStore& operator=(const CloudStore&) = delete;

    PropertyValue object(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    std::string stringForKey(std::string_view key) const;
    // Refuses (logged, false) what a property list cannot hold; a null value removes the key.
    bool set(std::string_view key, PropertyValue value);
    void remove(std::string_view key);
    PropertyValue::Dictionary snapshot() const;

    // Merges local changes into the file; false (file untouched) when it cannot be written.
    bool synchronize(std::string* error = nullptr);
    // Reads the file again and reports what another writer changed; true when something did.
    bool checkForExternalChanges();

    const std::string& path() const { return _path; }

private:
    struct External {
        PropertyValue::Array keys;
        ChangeReason reason = ServerChange;
    };
    // The mode the store's file is written with.
    static constexpr unsigned kFileMode = 0644;

    // Reads the file (moving an unreadable one aside) and absorbs it; the caller holds the file lock and
    // _mutex.
    std::optional<External> readAndAbsorb();
    // Takes the file's current content into memory (caller holds _mutex); local unsynchronised changes win.
    // `damaged`: the file could not be read; what was known stays.
    std::optional<External> absorb(const std::string& bytes, bool fileExists, bool damaged);
    void announce(const External& change);

    const std::string _path;
    NotificationCenter& _center;
    NotificationCenter::Subscription _activeObserver;
    mutable std::mutex _mutex;
    PropertyValue::Dictionary _disk;   // the file as last read or written
    PropertyValue::Dictionary _values; // what this copy sees
    std::map<std::string, std::optional<PropertyValue>, std::less<>>
        _pending; // local edits; nullopt = removed
    std::string _diskBytes;
    bool _diskExisted = false;
    // The file could not be read for its permissions, or damaged, could not be moved aside: writing would
    // destroy it.
    bool _writeBlocked = false;
};

} // namespace platform

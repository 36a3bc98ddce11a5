#pragma once

#include "platform/PropertyValue.h"

#include <cstdint>
#include <string>
#include <string_view>

// The store of the career's save data: class operations over the platform's defaults, where each key of
// the current profile lives under the profile's prefix and "iCloud", and over the cloud key-value store to
// which a profile can be copied.
//
// The key operations resolve the key on every call, with whatever profile is current then, and go straight
// to the defaults store, so they are safe from any thread. Reads are the store's lenient ones: numbers of
// one kind read as another (a float read as an integer truncates), and a missing key reads as nothing,
// NO or 0.
//
//     CloudUserDefaults::setInteger(5, "linguini");            // "?33!iCloudlinguini" on profile 2
//     std::int64_t league = CloudUserDefaults::integerForKey("linguini");
class CloudUserDefaults {
public:
    CloudUserDefaults() = delete;

    // The defaults key of the current profile's copy of `key`: its prefix, "iCloud", then the key.
    static std::string mirroredKey(std::string_view key);

    // The stored value; null when absent.
    static platform::PropertyValue objectForKey(std::string_view key);
    // The same as objectForKey: the value, whatever its type.
    static platform::PropertyValue stringForKey(std::string_view key);
    static bool boolForKey(std::string_view key);
    static std::int64_t integerForKey(std::string_view key);
    static float floatForKey(std::string_view key);
    // Whether the key holds any value, 0 and NO included.
    static bool valueForKey(std::string_view key);

    // A null object removes the key; a value the defaults cannot hold is refused with a log line.
    static void setObject(platform::PropertyValue object, std::string_view key);
    static void setString(std::string_view string, std::string_view key);
    static void setBool(bool value, std::string_view key);
    static void setInteger(std::int64_t value, std::string_view key);
    static void setFloat(float value, std::string_view key);
    static void removeObjectForKey(std::string_view key);

    // Flushes the defaults to disk; the cloud is left alone. False (logged, the file keeping its previous
    // content) when the file cannot be written.
    static bool synchronize();

    // Whether the cloud holds keys in the formats of earlier versions: beginning with "iCloud" (profile 0),
    // "?2!iCloud" (profile 1) or "?3!iCloud" (profile 2).
    static bool hasOldICloudInfos();
    // Removes every key of the cloud store, then synchronises it.
    static void flushiCloud();

    // The key prefixes of earlier versions, one per profile.
    static constexpr const char* kOldPrefixes[] = {"iCloud", "?2!iCloud", "?3!iCloud"};
};

#pragma once

#include <string>

// The store of the career's save data: class operations over the platform's defaults, where each key of
// the current profile lives under the profile's prefix and "iCloud", and over the cloud key-value store to
// which a profile can be copied.
class CloudUserDefaults {
public:
    CloudUserDefaults() = delete;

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

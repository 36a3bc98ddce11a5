#pragma once

#include "platform/core/PropertyValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
//
// The copy of a profile (the profile screen's upload and download) runs on the main thread. A download
// that finds nothing of the profile in the cloud stays pending: the next external change of the cloud that
// brings keys of that profile completes it (see registerForNotifications).
//
//     if (!CloudUserDefaults::isSafeToDownloadCurrentProfile(slot)) ...   // warn: the cloud has less
//     switch (CloudUserDefaults::downloadiCloudDataFor(slot)) { ... }
class CloudUserDefaults {
public:
    CloudUserDefaults() = delete;

    // How a copy of a profile ended.
    enum class CopyStatus {
        Done,
        // A download found nothing of the profile in the cloud; it completes at the next external change
        // that brings the profile's keys.
        Pending,
        // An upload of a profile that has no mirrored key: refused, so the cloud copy is not emptied.
        NothingToUpload,
        // A profile number outside 0-2, a cloud copy holding values the defaults cannot hold, or a store
        // that could not be written (logged; the stores keep what they held).
        Failed
    };
    static const char* describe(CopyStatus status);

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
    // Stores the values in one step of the defaults (Defaults::setValues), `mirrored` under the current
    // profile's copies of their keys and `plain` under their own (keys of no profile): no synchronize writes
    // some without the others. False, storing nothing, when the defaults refuse one.
    static bool setObjects(const platform::PropertyValue::Dictionary& mirrored,
                           platform::PropertyValue::Dictionary plain = {});

    // Flushes the defaults to disk; the cloud is left alone. False (logged, the file keeping its previous
    // content) when the file cannot be written.
    static bool synchronize();

    // Whether the cloud holds keys in the formats of earlier versions: beginning with "iCloud" (profile 0),
    // "?2!iCloud" (profile 1) or "?3!iCloud" (profile 2).
    static bool hasOldICloudInfos();
    // Removes every key of the cloud store, then synchronises it.
    static void flushiCloud();

    // The profile prefix of upload and download: the profile's prefix, then "iCloud".
    static std::string profilePrefix(int profile);

    // Whether uploading the profile keeps at least the cloud copy's progress, and whether downloading it
    // keeps at least the local progress (equal progress is safe both ways). The local progress of the
    // current profile is computed live, that of another profile is its stored "prog"; the cloud's is the
    // profile's "prog" there. Without a profile, the current one.
    // The progress a copy of the profile weighs on this machine: live for the current profile, else its
    // stored "prog".
    static float localProgressFor(int profile);
    static bool isSafeToUploadCurrentProfile();
    static bool isSafeToUploadCurrentProfile(int profile);
    static bool isSafeToDownloadCurrentProfile();
    static bool isSafeToDownloadCurrentProfile(int profile);

    // Saves everything (GlobalDataManager::save), then replaces the profile's keys in the cloud with its
    // mirrored keys in the defaults and synchronises the cloud. A profile without mirrored keys is refused
    // (NothingToUpload) and the cloud keeps its copy.
    static CopyStatus uploadToiCloudFor(int profile);
    // Replaces the profile's mirrored keys in the defaults with the cloud's, rebuilds the save data,
    // synchronises the defaults and stores the current profile's "prog". When the cloud holds no key of
    // the profile nothing changes and the download is Pending. The plain per-profile keys stay local.
    static CopyStatus downloadiCloudDataFor(int profile);
    // The profiles whose download waits for the cloud, in order; each waits on its own, whatever downloads
    // of other profiles start or end meanwhile.
    static std::vector<int> pendingDownloads();

    // Subscribes, once, to the default cloud store's external changes: while downloads are pending, a
    // server change or an initial sync that brings keys of a pending profile copies those keys and
    // completes that profile's download on the main queue. Other reasons, other profiles' keys and a change
    // without a reason are ignored.
    static void registerForNotifications();
    static void removeNotifications();

    // What rebuilds the save data after a download; the shell sets its own at launch. Without one (or after
    // an empty one), GlobalDataManager::destroy then sharedInstance.
    static void setRebuildHandler(std::function<void()> handler);

    // The key prefixes of earlier versions, one per profile.
    static constexpr const char* kOldPrefixes[] = {"iCloud", "?2!iCloud", "?3!iCloud"};
};

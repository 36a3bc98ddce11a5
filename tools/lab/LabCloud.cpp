/*
 * Copies one profile between the local defaults and the cloud store and prints what is at stake.
 * The progress on both sides and the safety verdict are gathered before the copy, since the copy
 * may change them; then the copy runs and its status becomes the exit code. The verdict is only
 * printed: it does not stop the copy.
 */
#include "tools/lab/LabCloud.h"

#include "app/settings/GlobalSettings.h"
#include "career/CloudUserDefaults.h"
#include "career/EventManager.h"
#include "career/GlobalDataManager.h"
#include "platform/core/Defaults.h"

int runCloudCopy(bool upload, int profile, std::FILE* out) {
    const char* direction = upload ? "upload" : "download";
    const bool current = profile == GlobalSettings::sharedInstance()->currentProfile();
    // The current profile's progress comes from EventManager; another profile's is the stored
    // value under that profile's own prefix.
    const float local =
        current ? EventManager::progressPercent()
                : platform::Defaults::standard().floatForKey(CloudUserDefaults::profilePrefix(profile) +
                                                             GlobalDataManager::kProgressKey);
    const float cloud = EventManager::iCloudProgressPercentFor(profile);
    const bool safe = upload ? CloudUserDefaults::isSafeToUploadCurrentProfile(profile)
                             : CloudUserDefaults::isSafeToDownloadCurrentProfile(profile);
    std::fprintf(out, "cloud %s of profile %d: progress %.2f%% here%s, %.2f%% in the cloud: %s\n", direction,
                 profile, double(local), current ? " (current profile)" : "", double(cloud),
                 safe ? "safe" : "the copy loses progress; going ahead as after the player's confirmation");
    const CloudUserDefaults::CopyStatus status = upload ? CloudUserDefaults::uploadToiCloudFor(profile)
                                                        : CloudUserDefaults::downloadiCloudDataFor(profile);
    std::fprintf(out, "cloud %s of profile %d: %s\n", direction, profile,
                 CloudUserDefaults::describe(status));
    // Pending counts as success, so an exit code of 0 does not prove that the data has arrived.
    return status == CloudUserDefaults::CopyStatus::Done || status == CloudUserDefaults::CopyStatus::Pending
               ? 0
               : 1;
}

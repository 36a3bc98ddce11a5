#include "career/CloudUserDefaults.h"

#include "app/settings/GlobalSettings.h"
#include "career/EventManager.h"
#include "career/GlobalDataManager.h"
#include "platform/core/CloudStore.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"

#include <atomic>
#include <mutex>
#include <vector>

using platform::CloudStore;
using platform::Defaults;
using platform::Log;
using platform::Notification;
using platform::NotificationCenter;
using platform::PropertyValue;

namespace {

// The profiles whose download waits for the cloud, one bit each: a download started for one profile keeps
// another's waiting. The external-change handler claims bits on the posting thread while the main thread
// starts downloads.
std::atomic<unsigned>& pendingProfiles() {
    static std::atomic<unsigned> profiles{0};
    return profiles;
}

unsigned bitOf(int profile) {
    return 1u << unsigned(profile);
}

// Ends the wait of one profile; the others' go on. Whether it was waiting.
bool claimPending(int profile) {
    return (pendingProfiles().fetch_and(~bitOf(profile)) & bitOf(profile)) != 0;
}

std::mutex& stateMutex() {
    static std::mutex mutex;
    return mutex;
}

// Both guarded by stateMutex.
NotificationCenter::Subscription& subscription() {
    static NotificationCenter::Subscription token;
    return token;
}

std::function<void()>& rebuildHandler() {
    static std::function<void()> handler;
    return handler;
}

bool isProfile(int profile) {
    return profile >= 0 && profile < GlobalSettings::ProfileCount;
}

// A value for the debug log: text and numbers as they read, anything else by its kind and size.
std::string shown(const PropertyValue& value) {
    if (const PropertyValue::Data* data = value.data())
        return std::to_string(data->size()) + " bytes";
    if (value.string() || value.isNumber())
        return value.toString();
    return PropertyValue::typeName(value.type());
}

void rebuild() {
    std::function<void()> handler;
    {
        std::lock_guard lock(stateMutex());
        handler = rebuildHandler();
    }
    if (handler) {
        handler();
    } else {
        GlobalDataManager::destroy();
        GlobalDataManager::sharedInstance();
    }
}

// The end of every download, with the profile's keys already in the defaults: the career rebuilt from them,
// written, and the current profile's progress stored. Runs on the main thread under the career lock, so no
// save of the career as it was can fall between the copy and the rebuild.
bool finishDownload() {
    rebuild();
    bool saved = CloudUserDefaults::synchronize();
    CloudUserDefaults::setFloat(EventManager::progressPercent(), GlobalDataManager::kProgressKey);
    saved = CloudUserDefaults::synchronize() && saved;
    return saved;
}

// One waiting profile's share of an external change: the changed keys of that profile.
struct PendingCopy {
    int profile;
    std::vector<std::string> keys;
};

// Downloads that waited for the cloud: the changed keys of their profiles, as the cloud holds them now (a
// key it no longer holds is removed), then the rest of the download, once for all of them.
void completePendingDownloads(const std::vector<PendingCopy>& copies) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const CloudStore& cloud = CloudStore::defaultStore();
    Defaults& defaults = Defaults::standard();
    // A value the defaults cannot hold is left out (logged by the store); the rest of the change is taken.
    for (const PendingCopy& copy : copies)
        for (const std::string& key : copy.keys)
            defaults.set(key, cloud.object(key));
    const bool saved = finishDownload();
    for (const PendingCopy& copy : copies)
        Log::info("cloud: the pending download of profile %d is complete (%zu keys)%s", copy.profile,
                  copy.keys.size(), saved ? "" : ", but the defaults could not be written");
}

void externalChange(const Notification& notification) {
    const auto reasonEntry = notification.userInfo.find(CloudStore::kChangeReasonKey);
    if (reasonEntry == notification.userInfo.end() || !reasonEntry->second.isNumber())
        return;
    if (pendingProfiles().load() == 0)
        return;
    const std::int64_t reason = reasonEntry->second.toInteger();
    if (reason != CloudStore::ServerChange && reason != CloudStore::InitialSyncChange)
        return;
    const auto changed = notification.userInfo.find(CloudStore::kChangedKeysKey);
    const PropertyValue::Array* names =
        changed != notification.userInfo.end() ? changed->second.array() : nullptr;
    std::vector<PendingCopy> copies;
    for (int profile = 0; profile < GlobalSettings::ProfileCount && names; ++profile) {
        if ((pendingProfiles().load() & bitOf(profile)) == 0)
            continue;
        // Only a waiting profile's keys: another profile's change must not overwrite its local save.
        const std::string prefix = CloudUserDefaults::profilePrefix(profile);
        PendingCopy copy{profile, {}};
        for (const PropertyValue& key : *names)
            if (const std::string* text = key.string(); text && text->starts_with(prefix))
                copy.keys.push_back(*text);
        // A change that brings nothing of the profile leaves its download waiting for one that does.
        // Claimed once: a second notice of the same change finds nothing pending.
        if (!copy.keys.empty() && claimPending(profile))
            copies.push_back(std::move(copy));
    }
    if (!copies.empty())
        platform::DispatchQueue::main().async(
            [copies = std::move(copies)] { completePendingDownloads(copies); });
}

} // namespace

const char* CloudUserDefaults::describe(CopyStatus status) {
    switch (status) {
    case CopyStatus::Done:
        return "done";
    case CopyStatus::Pending:
        return "pending: the cloud holds nothing of the profile yet";
    case CopyStatus::NothingToUpload:
        return "refused: the profile has no saved career to upload";
    case CopyStatus::Failed:
        return "failed";
    }
    return "failed";
}

std::string CloudUserDefaults::mirroredKey(std::string_view key) {
    std::string mirrored = GlobalSettings::sharedInstance()->currentProfSaveStr();
    mirrored += "iCloud";
    mirrored += key;
    return mirrored;
}

PropertyValue CloudUserDefaults::objectForKey(std::string_view key) {
    return Defaults::standard().object(mirroredKey(key));
}

PropertyValue CloudUserDefaults::stringForKey(std::string_view key) {
    return objectForKey(key);
}

bool CloudUserDefaults::boolForKey(std::string_view key) {
    return Defaults::standard().boolForKey(mirroredKey(key));
}

std::int64_t CloudUserDefaults::integerForKey(std::string_view key) {
    return Defaults::standard().integerForKey(mirroredKey(key));
}

float CloudUserDefaults::floatForKey(std::string_view key) {
    return Defaults::standard().floatForKey(mirroredKey(key));
}

bool CloudUserDefaults::valueForKey(std::string_view key) {
    return Defaults::standard().contains(mirroredKey(key));
}

void CloudUserDefaults::setObject(PropertyValue object, std::string_view key) {
    Defaults::standard().set(mirroredKey(key), std::move(object));
}

void CloudUserDefaults::setString(std::string_view string, std::string_view key) {
    setObject(PropertyValue(string), key);
}

void CloudUserDefaults::setBool(bool value, std::string_view key) {
    setObject(PropertyValue(value), key);
}

void CloudUserDefaults::setInteger(std::int64_t value, std::string_view key) {
    setObject(PropertyValue(value), key);
}

void CloudUserDefaults::setFloat(float value, std::string_view key) {
    setObject(PropertyValue(value), key);
}

void CloudUserDefaults::removeObjectForKey(std::string_view key) {
    Defaults::standard().remove(mirroredKey(key));
}

bool CloudUserDefaults::setObjects(const PropertyValue::Dictionary& mirrored,
                                   PropertyValue::Dictionary plain) {
    for (const auto& [key, value] : mirrored)
        plain.insert_or_assign(mirroredKey(key), value);
    return Defaults::standard().setValues(std::move(plain));
}

bool CloudUserDefaults::synchronize() {
    std::string error;
    if (platform::Defaults::standard().synchronize(&error))
        return true;
    Log::error("the defaults cannot be saved: %s", error.c_str());
    return false;
}

bool CloudUserDefaults::hasOldICloudInfos() {
    for (const auto& [key, value] : platform::CloudStore::defaultStore().snapshot())
        for (const char* prefix : kOldPrefixes)
            if (key.starts_with(prefix))
                return true;
    return false;
}

void CloudUserDefaults::flushiCloud() {
    platform::CloudStore& cloud = platform::CloudStore::defaultStore();
    for (const auto& [key, value] : cloud.snapshot())
        cloud.remove(key);
    std::string error;
    if (!cloud.synchronize(&error))
        Log::error("the emptied cloud store cannot be written: %s", error.c_str());
}

std::string CloudUserDefaults::profilePrefix(int profile) {
    return GlobalSettings::profSaveStr(profile) + "iCloud";
}

float CloudUserDefaults::localProgressFor(int profile) {
    if (profile == GlobalSettings::sharedInstance()->currentProfile())
        return EventManager::progressPercent();
    return Defaults::standard().floatForKey(profilePrefix(profile) + GlobalDataManager::kProgressKey);
}

bool CloudUserDefaults::isSafeToUploadCurrentProfile() {
    return isSafeToUploadCurrentProfile(GlobalSettings::sharedInstance()->currentProfile());
}

bool CloudUserDefaults::isSafeToUploadCurrentProfile(int profile) {
    return isProfile(profile) && EventManager::iCloudProgressPercentFor(profile) <= localProgressFor(profile);
}

bool CloudUserDefaults::isSafeToDownloadCurrentProfile() {
    return isSafeToDownloadCurrentProfile(GlobalSettings::sharedInstance()->currentProfile());
}

bool CloudUserDefaults::isSafeToDownloadCurrentProfile(int profile) {
    return isProfile(profile) && localProgressFor(profile) <= EventManager::iCloudProgressPercentFor(profile);
}

CloudUserDefaults::CopyStatus CloudUserDefaults::uploadToiCloudFor(int profile) {
    if (!isProfile(profile)) {
        Log::error("cloud: no profile %d to upload", profile);
        return CopyStatus::Failed;
    }
    std::lock_guard lock(GlobalDataManager::careerLock());
    GlobalDataManager::sharedInstance()->save();
    const std::string prefix = profilePrefix(profile);
    PropertyValue::Dictionary local = Defaults::standard().snapshot();
    std::erase_if(local, [&prefix](const auto& entry) { return !entry.first.starts_with(prefix); });
    if (local.empty()) {
        Log::warning("cloud: profile %d has no saved career; the cloud keeps its copy", profile);
        return CopyStatus::NothingToUpload;
    }
    CloudStore& cloud = CloudStore::defaultStore();
    for (const auto& [key, value] : cloud.snapshot())
        if (key.starts_with(prefix))
            cloud.remove(key);
    for (const auto& [key, value] : local) {
        Log::debug("%s -> %s", key.c_str(), shown(value).c_str());
        cloud.set(key, value);
    }
    std::string error;
    if (!cloud.synchronize(&error)) {
        Log::error("cloud: the upload of profile %d cannot be written: %s", profile, error.c_str());
        return CopyStatus::Failed;
    }
    return CopyStatus::Done;
}

CloudUserDefaults::CopyStatus CloudUserDefaults::downloadiCloudDataFor(int profile) {
    if (!isProfile(profile)) {
        Log::error("cloud: no profile %d to download", profile);
        return CopyStatus::Failed;
    }
    pendingProfiles().fetch_or(bitOf(profile));
    const std::string prefix = profilePrefix(profile);
    PropertyValue::Dictionary copy = CloudStore::defaultStore().snapshot();
    std::erase_if(copy, [&prefix](const auto& entry) { return !entry.first.starts_with(prefix); });
    // Nothing of the profile up there (an empty cloud, or one not synced yet): replacing the local keys
    // with nothing would wipe the profile.
    if (copy.empty()) {
        Log::info("cloud: nothing of profile %d in the cloud yet; the download waits for it", profile);
        return CopyStatus::Pending;
    }
    // A copy the defaults cannot hold whole is not taken at all: the local profile stays as it was.
    for (const auto& [key, value] : copy) {
        std::string why;
        if (!Defaults::canStore(key, value, &why)) {
            Log::error("cloud: profile %d in the cloud cannot be stored (\"%s\": %s); nothing is downloaded",
                       profile, key.c_str(), why.c_str());
            claimPending(profile);
            return CopyStatus::Failed;
        }
    }
    std::lock_guard lock(GlobalDataManager::careerLock());
    Defaults& defaults = Defaults::standard();
    defaults.removeKeysWithPrefix(prefix);
    for (const auto& [key, value] : copy)
        defaults.set(key, value);
    claimPending(profile);
    return finishDownload() ? CopyStatus::Done : CopyStatus::Failed;
}

std::vector<int> CloudUserDefaults::pendingDownloads() {
    const unsigned pending = pendingProfiles().load();
    std::vector<int> profiles;
    for (int profile = 0; profile < GlobalSettings::ProfileCount; ++profile)
        if (pending & bitOf(profile))
            profiles.push_back(profile);
    return profiles;
}

void CloudUserDefaults::registerForNotifications() {
    std::lock_guard lock(stateMutex());
    if (subscription())
        return;
    subscription() = NotificationCenter::defaultCenter().observe(
        CloudStore::kDidChangeExternally, &externalChange, &CloudStore::defaultStore());
}

void CloudUserDefaults::removeNotifications() {
    NotificationCenter::Subscription old;
    {
        std::lock_guard lock(stateMutex());
        old = std::move(subscription());
    }
}

void CloudUserDefaults::setRebuildHandler(std::function<void()> handler) {
    std::lock_guard lock(stateMutex());
    rebuildHandler() = std::move(handler);
}

// Runs the profile screen's download from any cloud file, as a damaged, foreign or hostile cloud copy brings
// it: the input is written as the cloud store's file and the store takes it in, then a download of one
// profile runs over a machine that holds all three profiles and their plain per-profile keys. The profile
// is the input's size modulo 3, the current profile the next one.
//
// Whatever the file holds, the download must end done (the profile's mirrored keys are then exactly the
// cloud's, and the current profile's "prog" is written), pending (the cloud holds nothing of the profile)
// or failed (it holds values the defaults cannot store), the last two with nothing local changed; the other
// profiles and every plain key must stay as they were; and the downloaded profile must load whole.
#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "career/CareerCoders.h"
#include "career/CloudUserDefaults.h"
#include "career/GlobalDataManager.h"
#include "career/PilotPlayer.h"
#include "career/StoredValue.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/CloudStore.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using platform::CloudStore;
using platform::Defaults;
using platform::PropertyValue;

namespace {

// Three profiles with a career each, and keys of every kind that no download may touch.
const PropertyValue::Dictionary& machine() {
    static const PropertyValue::Dictionary keys{
        {"curProfile", 0},           {"ver", 3},
        {"11iCloudname", "First"},   {"11iCloudgold", "GEZTAMA"},
        {"11music_volume", 0.5},     {"?22!iCloudname", "Second"},
        {"?22!iCloudprog", 12.5},    {"?22!trainingghosts", PropertyValue::Data{1, 2, 3}},
        {"?33!iCloudname", "Third"}, {"?33!rozaDic", PropertyValue::Data{4}},
    };
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string home = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "wakeloop-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
        ::setenv("XDG_STATE_HOME", pattern.c_str(), 1);
        platform::Log::setLevel(platform::Log::Level::Off);
        registerCareerCoders();
        StoredValue::setKeepsCopies(false);
        WKLSounds::sharedInstance();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::getenv("XDG_DATA_HOME"), ec);
        });
        return pattern;
    }();
    AutoreleasePool pool;
    const int profile = int(size % 3);
    GlobalSettings::sharedInstance()->setCurrentProfile((profile + 1) % 3);
    Defaults& defaults = Defaults::standard();
    for (const auto& [key, value] : defaults.snapshot())
        defaults.remove(key);
    for (const auto& [key, value] : machine())
        defaults.set(key, value);

    CloudStore& cloud = CloudStore::defaultStore();
    const std::filesystem::path folder = std::filesystem::path(cloud.path()).parent_path();
    // A damaged file is moved aside; what earlier inputs left there would only fill the disk.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().find("corrupt") != std::string::npos)
            std::filesystem::remove(entry.path(), ec);
    if (!platform::AtomicFile::write(cloud.path(), std::span(data, size)))
        std::abort();
    cloud.checkForExternalChanges();

    const PropertyValue::Dictionary before = defaults.snapshot();
    const std::string prefix = CloudUserDefaults::profilePrefix(profile);
    PropertyValue::Dictionary copy;
    for (const auto& [key, value] : cloud.snapshot())
        if (key.starts_with(prefix))
            copy.emplace(key, value);
    const CloudUserDefaults::CopyStatus status = CloudUserDefaults::downloadiCloudDataFor(profile);
    const PropertyValue::Dictionary after = defaults.snapshot();
    const std::string current = GlobalSettings::sharedInstance()->currentProfSaveStr() + "iCloud";
    // Downloads of other profiles that earlier inputs left waiting wait on, whatever this one does.
    const std::vector<int> waiting = CloudUserDefaults::pendingDownloads();
    const bool pending = std::ranges::find(waiting, profile) != waiting.end();
    switch (status) {
    case CloudUserDefaults::CopyStatus::Pending:
        if (!copy.empty() || after != before || !pending)
            std::abort();
        break;
    case CloudUserDefaults::CopyStatus::Done:
        if (copy.empty() || pending)
            std::abort();
        // The profile's mirrored keys are the cloud's, exactly.
        for (const auto& [key, value] : after)
            if (key.starts_with(prefix) && !(copy.contains(key) && copy.at(key) == value))
                std::abort();
        for (const auto& [key, value] : copy)
            if (!after.contains(key))
                std::abort();
        // Loading the current profile may store what it made (boat locks, "prog"); nothing else changes.
        for (const auto& [key, value] : before)
            if (!key.starts_with(prefix) && !key.starts_with(current) &&
                !(after.contains(key) && after.at(key) == value))
                std::abort();
        for (const auto& [key, value] : after)
            if (!key.starts_with(prefix) && !key.starts_with(current) && !before.contains(key))
                std::abort();
        break;
    case CloudUserDefaults::CopyStatus::Failed: {
        bool unstorable = false;
        for (const auto& [key, value] : copy)
            unstorable = unstorable || !Defaults::canStore(key, value);
        if (!unstorable || after != before)
            std::abort();
        break;
    }
    default:
        std::abort();
    }

    // The downloaded profile loads whole, whatever it holds.
    if (status == CloudUserDefaults::CopyStatus::Done) {
        GlobalSettings::sharedInstance()->setCurrentProfile(profile);
        GlobalDataManager::destroy();
        const GlobalDataManager* manager = GlobalDataManager::sharedInstance();
        if (!manager->pilotPlayer() || !manager->bestTimesDic() ||
            manager->pilotPlayer()->currentLeague() != 0)
            std::abort();
    }
    GlobalDataManager::destroy();
    return 0;
}

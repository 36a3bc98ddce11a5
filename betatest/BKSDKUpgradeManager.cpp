/*
 * Brings the SDK folder up to date at start. upgradeSDKIfNecessary reads the version stored in the
 * folder, runs the migrations above it in order, then stores the version reached. The version file
 * sits inside the folder that the migration wipes, so the write has to come last.
 */
#include "betatest/BKSDKUpgradeManager.h"

#include "betatest/BKMessagePack.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/core/AtomicFile.h"

#include <filesystem>

using platform::PropertyValue;
namespace fs = std::filesystem;

BKSDKUpgradeManager& BKSDKUpgradeManager::sharedSDKUpgradeManager() {
    static BKSDKUpgradeManager manager(bk_sdk_cache_folder());
    return manager;
}

BKSDKUpgradeManager::BKSDKUpgradeManager(std::string cacheFolder) : _cacheFolder(std::move(cacheFolder)) {}

std::vector<std::pair<int, std::function<void()>>> BKSDKUpgradeManager::_upgradePaths() const {
    // A copy, so that the returned function does not depend on this object's lifetime.
    const std::string folder = _cacheFolder;
    // Pairs must stay in ascending version order, since the search in upgradeSDKIfNecessary relies
    // on it. The cast truncates 13.5 to 13.
    return {
        {static_cast<int>(13.5),
         [folder] {
             std::error_code ec;
             fs::remove_all(folder, ec);
             fs::create_directories(folder, ec);
         }},
    };
}

int BKSDKUpgradeManager::_getCurrentSDKUpgradeVersion() const {
    const RefPtr<BKMessagePackData> file = BKMessagePack::messagePackWithContentsOfFile(
        _cacheFolder + "/" + kVersionFileName, kBKMaxRecordFileBytes);
    if (!file)
        return 0;
    const auto map = BKMessagePack::unpackDictionary(file->span());
    if (!map)
        return 0;
    const auto version = map->find("version");
    return version != map->end() && version->second.isNumber() ? static_cast<int>(version->second.toInteger())
                                                               : 0;
}

bool BKSDKUpgradeManager::_setCurrentSDKUpgradeVersion(int version) const {
    const RefPtr<BKMessagePackData> packed =
        BKMessagePack::pack(PropertyValue::Dictionary{{"version", version}});
    return packed && platform::AtomicFile::write(_cacheFolder + "/" + kVersionFileName, packed->span());
}

void BKSDKUpgradeManager::upgradeSDKIfNecessary() {
    const int current = _getCurrentSDKUpgradeVersion();
    const auto paths = _upgradePaths();
    // From the last pair whose version the folder has reached, run every later one in order.
    std::size_t first = 0;
    // No version file reads as 0: 13 is not reached, first stays 0 and the wipe runs. With 13
    // stored, first becomes 1 and nothing runs.
    for (std::size_t i = paths.size(); i-- > 0;)
        if (paths[i].first <= current) {
            first = i + 1;
            break;
        }
    for (std::size_t i = first; i < paths.size(); ++i)
        paths[i].second();
    _setCurrentSDKUpgradeVersion(paths.front().first);
}

#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// One-time migrations of the SDK folder when a newer version of the component first starts. The one
// migration, version 13, wipes the folder (an older component's files are not read). The version reached is
// kept in "latest_upgrade_version.msgpack", {"version": int 32}; a file of any other shape counts as none.
class BKSDKUpgradeManager {
public:
    static constexpr const char* kVersionFileName = "latest_upgrade_version.msgpack";

    static BKSDKUpgradeManager& sharedSDKUpgradeManager();
    explicit BKSDKUpgradeManager(std::string cacheFolder);

    void upgradeSDKIfNecessary();
    int _getCurrentSDKUpgradeVersion() const;
    bool _setCurrentSDKUpgradeVersion(int version) const;
    std::vector<std::pair<int, std::function<void()>>> _upgradePaths() const;

private:
    std::string _cacheFolder;
};

#include "app/settings/GlobalSettings.h"

#include "platform/Defaults.h"
#include "platform/DeviceProfile.h"
#include "platform/Log.h"
#include "platform/RefPtr.h"

#include <algorithm>
#include <mutex>

using platform::DeviceProfile;

GlobalSettings* GlobalSettings::sharedInstance() {
    static std::once_flag once;
    static RefPtr<GlobalSettings> instance;
    std::call_once(once, [] { instance = RefPtr<GlobalSettings>::make(); });
    return instance.get();
}

std::string GlobalSettings::profSaveStr(int profile) {
    switch (profile) {
    case 1:
        return "?22!";
    case 2:
        return "?33!";
    default:
        return "11";
    }
}

std::string GlobalSettings::keyForCurrentProfile(const std::string& key) {
    return sharedInstance()->currentProfSaveStr() + key;
}

GlobalSettings::GlobalSettings() {
    const DeviceProfile& device = DeviceProfile::current();
    _isOnIpad = device.idiom == DeviceProfile::Idiom::Pad;
    _isOnMac = false;
    // Only the 4-inch phone is 568 points long; 480 and every other length (tablets) are not.
    const int longerSide = std::max(device.widthPoints, device.heightPoints);
    _isOnRetina4 = longerSide == 568;
    _isInIAPTransaction = false;
    _tileSize = _isOnIpad || _isOnMac ? 64 : 32;
    _gameplayFps = 0.017f;
    // The system classes the game probed for arrived with these versions.
    _isOnAtLeastIOS3_2 = device.systemVersion >= 0x03020000;
    _isOnAtLeastIOS5 = device.systemVersion >= 0x05000000;
    _isOnAtLeastIOS6 = device.systemVersion >= 0x06000000;
    _isOnAtLeastIOS7 = device.systemVersion >= 0x07000000;
    _lowEffects = false;
    load();
    _smallCoinIAP = 3000;
    _largeCoinIAP = 10000;
    _smallToolIAP = 100;
    _largeToolIAP = 350;
}

void GlobalSettings::changeProfile(int profile) {
    if (profile < 0 || profile >= ProfileCount) {
        platform::Log::error("GlobalSettings: no save profile %d; staying on profile %d", profile,
                             _currentProfile.load());
        return;
    }
    _currentProfile = profile;
    save();
}

void GlobalSettings::load() {
    const std::int64_t stored = platform::Defaults::standard().integerForKey(kCurrentProfileKey);
    if (stored < 0 || stored >= ProfileCount) {
        platform::Log::warning("GlobalSettings: stored profile %lld is not a profile; using profile 0",
                               static_cast<long long>(stored));
        _currentProfile = 0;
        return;
    }
    _currentProfile = static_cast<int>(stored);
}

void GlobalSettings::save() const {
    platform::Defaults::standard().set(kCurrentProfileKey, static_cast<std::int64_t>(_currentProfile.load()));
}

/*
 * Holds the process-wide settings and decides which save profile is current. The first use of the
 * shared instance reads the device profile and then the stored profile number, so a slot check has
 * to be installed before that. Afterwards, the current profile selects the prefix put before
 * defaults keys, and a change of profile can be either stored or kept in memory only.
 */
#include "app/settings/GlobalSettings.h"

#include "platform/core/Defaults.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/core/RefPtr.h"

#include <algorithm>
#include <mutex>

using platform::DeviceProfile;

namespace {

// A local static is built on first call, so the check can be set whatever the order in which other
// files' statics are built.
GlobalSettings::ProfileSlotCheck& slotCheck() {
    static GlobalSettings::ProfileSlotCheck check;
    return check;
}

} // namespace

void GlobalSettings::setProfileSlotCheck(ProfileSlotCheck check) {
    slotCheck() = std::move(check);
}

// Threads that arrive together wait for one construction. The slot check runs inside that
// construction, so it must not call back here, directly or through keyForCurrentProfile.
GlobalSettings* GlobalSettings::sharedInstance() {
    static std::once_flag once;
    static RefPtr<GlobalSettings> instance;
    std::call_once(once, [] { instance = RefPtr<GlobalSettings>::make(); });
    return instance.get();
}

// These strings are part of the stored keys: changing one would cut a profile off from its saved
// entries.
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

// With profile 1 current, "coins" becomes "?22!coins"; with profile 0 it becomes "11coins".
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
    // What the system classes stood for is here on every device: split screens are the window's, sharing
    // is the sharing kit's own, and SDL's game controllers stand for the controller class; only the level
    // the game never probed for stays off.
    _isOnAtLeastIOS3_2 = true;
    _isOnAtLeastIOS5 = true;
    _isOnAtLeastIOS6 = true;
    _isOnAtLeastIOS7 = true;
    _isOnAtLeastIOS8 = false;
    _lowEffects = false;
    load();
    _smallCoinIAP = 3000;
    _largeCoinIAP = 10000;
    _smallToolIAP = 100;
    _largeToolIAP = 350;
}

// A number outside 0 to 2 changes nothing. The slot check is not consulted here, so an unused slot
// is accepted now but dropped for profile 0 at the next load. If the disk write fails, the new
// profile stays current.
void GlobalSettings::changeProfile(int profile) {
    if (!isProfile(profile))
        return;
    _currentProfile = profile;
    save();
    std::string error;
    if (!platform::Defaults::standard().synchronize(&error))
        platform::Log::error("GlobalSettings: profile %d chosen but the defaults cannot be saved: %s",
                             profile, error.c_str());
}

// A later save() would still store this choice, because it writes whichever profile is current.
void GlobalSettings::setCurrentProfile(int profile) {
    if (isProfile(profile))
        _currentProfile = profile;
}

bool GlobalSettings::isProfile(int profile) const {
    if (profile >= 0 && profile < ProfileCount)
        return true;
    platform::Log::error("GlobalSettings: no save profile %d; staying on profile %d", profile,
                         _currentProfile.load());
    return false;
}

// The fallbacks set only the member and leave the stored value as it was, so the next load judges
// it afresh.
void GlobalSettings::load() {
    const platform::PropertyValue stored = platform::Defaults::standard().object(kCurrentProfileKey);
    if (stored.isNull()) {
        _currentProfile = 0;
        return;
    }
    if (stored.type() != platform::PropertyValue::Type::Integer) {
        platform::Log::warning("GlobalSettings: the stored profile is a %s, not a number; using profile 0",
                               platform::PropertyValue::typeName(stored.type()));
        _currentProfile = 0;
        return;
    }
    const std::int64_t profile = stored.toInteger();
    // Compared at 64 bits before narrowing to int; otherwise 4294967297 could pass as profile 1.
    if (profile < 0 || profile >= ProfileCount) {
        platform::Log::warning("GlobalSettings: stored profile %lld is not a profile; using profile 0",
                               static_cast<long long>(profile));
        _currentProfile = 0;
        return;
    }
    // Profile 0 is always there; another slot may have been emptied since it was chosen.
    if (profile != 0 && slotCheck() && !slotCheck()(static_cast<int>(profile))) {
        platform::Log::info("GlobalSettings: profile %lld is not in use; using profile 0",
                            static_cast<long long>(profile));
        _currentProfile = 0;
        return;
    }
    _currentProfile = static_cast<int>(profile);
}

void GlobalSettings::save() const {
    platform::Defaults::standard().set(kCurrentProfileKey, static_cast<std::int64_t>(_currentProfile.load()));
}

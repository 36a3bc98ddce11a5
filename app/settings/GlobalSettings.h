#pragma once

#include "platform/core/Ref.h"

#include <atomic>
#include <functional>
#include <string>

// What every part of the game asks about the device (tablet or phone, 4-inch phone, system level), the
// course's tile size, the gameplay step, controller use, the store amounts, and the current save profile,
// whose key prefix keeps the three profiles' defaults entries apart.
class GlobalSettings : public Ref {
public:
    static constexpr int ProfileCount = 3;
    static constexpr const char* kCurrentProfileKey = "curProfile";

    // Whether a profile slot holds a profile. The answer belongs to the profile screen, above this library:
    // the game's main sets it before the settings are first made. Unset, every slot is in use.
    using ProfileSlotCheck = std::function<bool(int profile)>;
    static void setProfileSlotCheck(ProfileSlotCheck check);

    // The singleton, made on first use from the current device profile; it lives for the process.
    static GlobalSettings* sharedInstance();
    // The prefix of a profile: "11" for 0 and for anything that is not a profile, "?22!" for 1, "?33!" for 2.
    static std::string profSaveStr(int profile);
    // The current profile's prefix followed by the key.
    static std::string keyForCurrentProfile(const std::string& key);

    GlobalSettings();

    std::string currentProfSaveStr() const { return profSaveStr(_currentProfile); }
    // Switches profile, stores the choice and writes the defaults to disk (a failed write is logged, not
    // raised); the caller reloads what the profile holds.
    void changeProfile(int profile);
    // Switches profile for this process only, storing nothing: a report of another profile's save data.
    void setCurrentProfile(int profile);
    // Reads the stored profile. A stored value that is not a whole number (read as missing), not a profile,
    // or a slot the profile screen calls unused gives profile 0.
    void load();
    void save() const;

    int TILE_SIZE() const { return _tileSize; }
    bool isOnIpad() const { return _isOnIpad; }
    void setIsOnIpad(bool value) { _isOnIpad = value; }
    float GAMEPLAY_FPS() const { return _gameplayFps; }
    void setGAMEPLAY_FPS(float value) { _gameplayFps = value; }
    bool isOnMac() const { return _isOnMac; }
    void setIsOnMac(bool value) { _isOnMac = value; }
    bool isOnAtLeastIOS3_2() const { return _isOnAtLeastIOS3_2; }
    void setIsOnAtLeastIOS3_2(bool value) { _isOnAtLeastIOS3_2 = value; }
    bool isOnAtLeastIOS5() const { return _isOnAtLeastIOS5; }
    void setIsOnAtLeastIOS5(bool value) { _isOnAtLeastIOS5 = value; }
    bool isOnAtLeastIOS6() const { return _isOnAtLeastIOS6; }
    void setIsOnAtLeastIOS6(bool value) { _isOnAtLeastIOS6 = value; }
    bool isOnAtLeastIOS7() const { return _isOnAtLeastIOS7; }
    void setIsOnAtLeastIOS7(bool value) { _isOnAtLeastIOS7 = value; }
    bool isOnAtLeastIOS8() const { return _isOnAtLeastIOS8; }
    void setIsOnAtLeastIOS8(bool value) { _isOnAtLeastIOS8 = value; }
    // Set by the store screen from the main thread, read from the store's callbacks.
    bool isInIAPTransaction() const { return _isInIAPTransaction.load(); }
    void setIsInIAPTransaction(bool value) { _isInIAPTransaction.store(value); }
    bool isOnRetina4() const { return _isOnRetina4; }
    void setIsOnRetina4(bool value) { _isOnRetina4 = value; }
    bool lowEffects() const { return _lowEffects; }
    void setLowEffects(bool value) { _lowEffects = value; }
    int currentProfile() const { return _currentProfile; }
    bool isControllerActivated() const { return _isControllerActivated; }
    void setIsControllerActivated(bool value) { _isControllerActivated = value; }
    int smallCoinIAP() const { return _smallCoinIAP; }
    int largeCoinIAP() const { return _largeCoinIAP; }
    int smallToolIAP() const { return _smallToolIAP; }
    int largeToolIAP() const { return _largeToolIAP; }

private:
    // Whether the number is a profile; logs it when not.
    bool isProfile(int profile) const;

    int _tileSize = 32;
    bool _isOnIpad = false;
    float _gameplayFps = 0.017f;
    bool _isOnMac = false;
    bool _isOnAtLeastIOS3_2 = false;
    bool _isOnAtLeastIOS5 = false;
    bool _isOnAtLeastIOS6 = false;
    bool _isOnAtLeastIOS7 = false;
    bool _isOnAtLeastIOS8 = false;
    std::atomic<bool> _isInIAPTransaction{false};
    bool _isOnRetina4 = false;
    bool _lowEffects = false;
    std::atomic<int> _currentProfile{0};
    bool _isControllerActivated = false;
    int _smallCoinIAP = 0;
    int _largeCoinIAP = 0;
    int _smallToolIAP = 0;
    int _largeToolIAP = 0;
};

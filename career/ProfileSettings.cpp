/*
 * Holds the one shared set of settings that passes a chosen race, a menu to reopen and the
 * tutorial flag between scenes. The instance loads itself when first asked for, and `destroy`
 * drops it so that the next request loads again. One mutex guards the pointer and another, inside
 * the instance, guards the fields. The getters hand out copies and the setters replace a whole
 * value, so no caller holds a reference into guarded data.
 */
#include "career/ProfileSettings.h"

#include "career/CloudUserDefaults.h"
#include "platform/core/RefPtr.h"

namespace {

struct SharedProfileSettings {
    std::mutex mutex;
    RefPtr<ProfileSettings> instance;
};

SharedProfileSettings& sharedProfileSettings() {
    static SharedProfileSettings s;
    return s;
}

} // namespace

ProfileSettings* ProfileSettings::sharedInstance() {
    SharedProfileSettings& s = sharedProfileSettings();
    // Held while the instance is built and loaded, so two first callers cannot make two. Nothing
    // that `load` calls may come back here: the mutex is not recursive.
    std::lock_guard lock(s.mutex);
    if (!s.instance)
        s.instance = RefPtr<ProfileSettings>::make();
    return s.instance.get();
}

void ProfileSettings::destroy() {
    // Declared outside the inner block so that the last reference may go after the lock is
    // released.
    RefPtr<ProfileSettings> old;
    {
        std::lock_guard lock(sharedProfileSettings().mutex);
        old = std::move(sharedProfileSettings().instance);
    }
}

ProfileSettings::ProfileSettings() {
    load();
}

void ProfileSettings::setGame(int gamemode, int nbLap, int nbOpponent, int trackName, RozaStats* heroRoza,
                              License* license, std::string music, Event* event, bool areGunsEnabled) {
    setCurrentGameSettings(GameSettings::settingsFor(gamemode, nbLap, nbOpponent, trackName, heroRoza,
                                                     license, std::move(music), event, areGunsEnabled));
}

void ProfileSettings::setMenuSettings(int careerMenuMode, int sectionToLoad) {
    setCurrentMenuSettings({careerMenuMode, sectionToLoad});
}

void ProfileSettings::resetMenuSettings() {
    setCurrentMenuSettings({});
}

void ProfileSettings::resetGameSettings() {
    setCurrentGameSettings({});
}

void ProfileSettings::reset() {
    resetGameSettings();
    resetMenuSettings();
    setIsTutoOver(false);
}

GameSettings ProfileSettings::currentGameSettings() const {
    std::lock_guard lock(_mutex);
    return _currentGameSettings;
}

void ProfileSettings::setCurrentGameSettings(GameSettings settings) {
    // The previous hero boat may go with the old settings: that happens after the lock is let go.
    GameSettings previous;
    // Locals die in reverse order: the lock first, then `previous` with its boat.
    std::lock_guard lock(_mutex);
    previous = std::exchange(_currentGameSettings, std::move(settings));
}

MenuSettings ProfileSettings::currentMenuSettings() const {
    std::lock_guard lock(_mutex);
    return _currentMenuSettings;
}

void ProfileSettings::setCurrentMenuSettings(MenuSettings settings) {
    std::lock_guard lock(_mutex);
    _currentMenuSettings = settings;
}

bool ProfileSettings::isTutoOver() const {
    std::lock_guard lock(_mutex);
    return _isTutoOver;
}

void ProfileSettings::setIsTutoOver(bool value) {
    std::lock_guard lock(_mutex);
    _isTutoOver = value;
}

MenuSettings::Menu ProfileSettings::takeMenuToShow() {
    // Read and reset share one lock, so a menu is taken once. The field is assigned directly
    // because setCurrentMenuSettings would lock the same mutex again.
    std::lock_guard lock(_mutex);
    const MenuSettings::Menu menu = _currentMenuSettings.menuToShow();
    if (menu != MenuSettings::Menu::Tutorial)
        _currentMenuSettings = {};
    return menu;
}

void ProfileSettings::load() {
    setIsTutoOver(CloudUserDefaults::boolForKey(kTutoOverKey));
    resetMenuSettings();
}

void ProfileSettings::save() const {
    // One copy keeps the two menu numbers from the same moment.
    const MenuSettings menu = currentMenuSettings();
    CloudUserDefaults::setInteger(menu.careerMenuMode, kCareerMenuModeKey);
    CloudUserDefaults::setInteger(menu.sectionToLoad, kSectionToLoadKey);
    CloudUserDefaults::setBool(isTutoOver(), kTutoOverKey);
}

#pragma once

#include "career/GameSettings.h"
#include "career/MenuSettings.h"
#include "platform/core/Ref.h"

#include <mutex>
#include <string>

// What the menus tell the race scene to race (the race settings), which menu the title menu reopens (the
// menu settings) and whether the tutorial is done. The flag lives in the profile's save data; the menu
// settings are written there but every launch and every profile switch starts from (1, 0).
class ProfileSettings : public Ref {
public:
    static constexpr const char* kTutoOverKey = "tutoOver";
    static constexpr const char* kCareerMenuModeKey = "careerMenuMode";
    static constexpr const char* kSectionToLoadKey = "sectionToLoad";

    // Made (and loaded) on first use.
    static ProfileSettings* sharedInstance();
    // Lets the singleton go, so that the next use loads the current profile's settings.
    static void destroy();

    // Reset race settings, menu settings (1, 0), and the stored tutorial flag.
    ProfileSettings();

    // Resets the race settings, then stores the nine fields. The settings hold one reference to the hero
    // boat, dropped by the next reset.
    void setGame(int gamemode, int nbLap, int nbOpponent, int trackName, RozaStats* heroRoza,
                 License* license, std::string music, Event* event, bool areGunsEnabled);
    void setMenuSettings(int careerMenuMode, int sectionToLoad);
    void resetMenuSettings();
    void resetGameSettings();
    // Both resets, and the tutorial counts as not done.
    void reset();

    GameSettings currentGameSettings() const;
    void setCurrentGameSettings(GameSettings settings);
    MenuSettings currentMenuSettings() const;
    void setCurrentMenuSettings(MenuSettings settings);
    bool isTutoOver() const;
    void setIsTutoOver(bool value);

    // What the title menu opens for the current menu settings; except for the tutorial, the menu settings
    // are then reset, so that the next visit shows the default menu.
    MenuSettings::Menu takeMenuToShow();

    // The tutorial flag from the profile's save data (NO when absent or not readable as a flag); the menu
    // settings start from (1, 0) whatever was saved.
    void load();
    // Writes the menu settings and the tutorial flag into the profile's save data.
    void save() const;

private:
    mutable std::mutex _mutex;
    GameSettings _currentGameSettings;
    MenuSettings _currentMenuSettings;
    bool _isTutoOver = false;
};

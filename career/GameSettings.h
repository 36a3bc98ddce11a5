#pragma once

#include "career/Event.h"
#include "career/License.h"
#include "career/RozaStats.h"
#include "platform/core/RefPtr.h"

#include <string>
#include <utility>

// The settings of the next race, a value: copies share the hero boat, which stays alive as long as any
// copy holds it. The licence and the event belong to the career data and are only referred to.
struct GameSettings {
    // The game modes.
    static constexpr int kNoRace = 0; // only `event` is set, so that the title menu reopens its bundle
    static constexpr int kLicenseTest = 1;
    static constexpr int kCareerEvent = 2;
    static constexpr int kArcade = 3;
    static constexpr int kArcadeAlone = 4;
    static constexpr int kTraining = 5;
    static constexpr int kIntroRace = 6;
    static constexpr int kCreditsRace = 7;

    // The settings from each of their values, as the menus store them and as a race is started with them.
    static GameSettings settingsFor(int gamemode, int nbLap, int nbOpponent, int trackName,
                                    RozaStats* heroRoza, License* license, std::string music, Event* event,
                                    bool areGunsEnabled) {
        GameSettings settings;
        settings.gamemode = gamemode;
        settings.nbLap = nbLap;
        settings.nbOpponent = nbOpponent;
        settings.trackName = trackName;
        settings.heroRoza = heroRoza;
        settings.license = license;
        settings.music = std::move(music);
        settings.event = event;
        settings.areGunsEnabled = areGunsEnabled;
        return settings;
    }

    // The settings of a career event as the event menus start it: its laps, opponents and track, and guns
    // by its rule.
    static GameSettings settingsForEvent(Event* event, RozaStats* heroRoza, std::string music) {
        if (!event)
            return settingsFor(kCareerEvent, 0, 0, -1, heroRoza, nullptr, std::move(music), nullptr, true);
        return settingsFor(kCareerEvent, event->lapNumber(), event->opponentNumber(), event->trackName(),
                           heroRoza, nullptr, std::move(music), event, event->areGunsEnabled());
    }

    int gamemode = kNoRace;
    int nbLap = 0;
    int nbOpponent = 0;
    int trackName = -1; // a track type, -1 for none
    RefPtr<RozaStats> heroRoza;
    WeakRef<License> license;
    std::string music; // the music file, "" for none
    WeakRef<Event> event;
    bool areGunsEnabled = true;
};

#pragma once

#include "career/GameSettings.h"
#include "platform/core/RefPtr.h"

#include <optional>
#include <vector>

class RozaStats;

// What a race is made of, worked out from the race settings alone before anything is built: the course,
// the laps, the player's boat, the opponents and how they are chosen, the start, the screens around the race
// and the weather. The race layer applies it; keeping it apart from the building lets every game mode be
// checked as a table, and lets bad settings fall back before any part of the race exists.
//
// Bad input falls back with a log line: a track type outside 0-25 races on track 4, a boat type outside
// 0-51 or a boat without a map races boat 5. A missing licence or event counts as none.
struct RaceSetupPlan {
    enum class Weather { None, Snow, Rain };

    static constexpr int kDefaultTrack = 4;
    static constexpr int kDefaultLaps = 3;
    static constexpr int kDefaultRoza = 5;
    static constexpr int kDefaultOpponents = 12;
    static constexpr int kCreditsTrack = 25;
    static constexpr int kLastTrack = 25;
    static constexpr int kSnowTrack = 12;
    static constexpr int kRainTrack = 13;
    // Seconds after set-up at which the credits race starts by itself.
    static constexpr float kCreditsStartDelay = 0.2f;

    int gamemode = GameSettings::kNoRace;
    int trackName = kDefaultTrack;
    int maxLaps = kDefaultLaps;
    bool areGunsEnabled = true;
    // The player's boat: its record, and its type.
    RefPtr<RozaStats> heroRoza;
    int heroRozaType = kDefaultRoza;
    bool heroCanRevive = true;
    // Ammunition the player's boat and each opponent are given at the start; 0 gives none.
    int heroAmmo = 0;
    int opponentAmmo = 0;
    // The credits race holds the throttle from the start.
    bool heroThrottle = false;

    // The opponents: how many, of which boat (-1 near the player's, at random), how skilled (a range of
    // skills below 100), whether they come back after an explosion, and whether they are the event's pilots.
    int opponents = 0;
    int opponentRozaType = -1;
    int skillRange = 70;
    bool opponentsRevive = true;
    bool opponentsFromEvent = false;

    // Licence tests move boats along the course after the grid (phone points, doubled on a tablet): the
    // player's boat, and each opponent by its index.
    float heroShift = 0;
    std::vector<float> opponentShifts;
    // Licence tests are judged by a referee; their targets stand on the water.
    bool licenseReferee = false;
    int targets = 0;

    bool hasCountdown = false;
    bool hasHud = true;
    bool endRaceLayer = false;
    bool beginWindow = false;
    bool crowd = false;
    bool creditsLayer = false;
    // The race starts by itself (the credits) instead of by the start lights or the first throttle.
    bool startsBySelf = false;
    // Whether the player's ghost is recorded; unset leaves it as it is.
    std::optional<bool> prepareGhost;
    Weather weather = Weather::None;

    // The plan of the settings; `tablet` doubles the licence shifts. Random draws (the credits' boat) come
    // from the shared random source.
    static RaceSetupPlan planRace(const GameSettings& settings, bool tablet);
    // Whether a boat type can race: within 0-51 and with a map.
    static bool isRaceableRozaType(int type);
};

#pragma once

#include "menus/modes/RozaInfo.h"
#include "menus/modes/TrackInfos.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The arcade set-up's five choices, remembered per profile, and how each steps.
//
// The boat and the track are stored as types (under "arcadeidx" and "arcadetrack"), so that a choice keeps
// its meaning when a completed licence category reorders the lists. Earlier records held list positions
// there: a record without the "arcadetypes" mark is read so once, where the position is in its list, and
// rewritten as types. Every stored value is checked: a value of the wrong kind or out of its range reads as
// its default, with one log line. Nothing is read while "arcadeidx" holds nothing.
class ArcadeChoices {
public:
    static constexpr const char* kLapsKey = "arcadelapnum";
    static constexpr const char* kOpponentsKey = "arcadeopponum";
    static constexpr const char* kGunKey = "arcadeguntype";
    static constexpr const char* kTrackKey = "arcadetrack";
    static constexpr const char* kRozaKey = "arcadeidx";
    static constexpr const char* kTypesMarkKey = "arcadetypes";

    static constexpr int kDefaultLaps = 3;
    static constexpr int kMinLaps = 1;
    static constexpr int kMaxLaps = 10;
    static constexpr int kDefaultOpponents = 5;
    static constexpr int kMaxOpponents = 20;
    static constexpr int kNoGun = -1;
    static constexpr int kLastGun = 21;

    int laps = kDefaultLaps;
    int opponents = kDefaultOpponents;
    int gun = kNoGun;
    // Positions in the lists the choices were read for.
    int trackIndex = 0;
    int rozaIndex = 0;

    // Laps wrap 10 -> 1 and 1 -> 10; opponents 20 -> 0 and 0 -> 20; the gun 21 -> none -> 21.
    void nextLap();
    void previousLap();
    void nextOpponents();
    void previousOpponents();
    void nextGun();
    void previousGun();
    // A position one further in a list of `count` entries, wrapping both ways; 0 for an empty list.
    static int next(int index, int count);
    static int previous(int index, int count);

    // The current profile's stored choices for these lists; an old record of positions is rewritten as
    // types.
    static ArcadeChoices load(const std::vector<RozaInfo>& rozas, const std::vector<TrackInfos>& tracks);
    // Stores the five choices (the boat and track as types) and writes the defaults to disk; false (logged)
    // when the write fails.
    bool save(const std::vector<RozaInfo>& rozas, const std::vector<TrackInfos>& tracks) const;

    bool operator==(const ArcadeChoices&) const = default;

    // The whole number stored under the current profile's key; nothing when absent, and nothing (logged)
    // when what is stored is not a whole number.
    static std::optional<std::int32_t> storedInteger(const std::string& name);
    // The stored whole number when it lies in [low, high]; else `fallback`, logged when something was
    // stored.
    static int storedInRange(const std::string& name, int low, int high, int fallback);
};

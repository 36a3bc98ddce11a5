/*
 * Builds a boat's pixel body from its record and picks boat types and card images for the menus
 * and opponents. Both factories end in initWithRozaStats, which checks the record and its map name
 * before building anything, and they hand out a boat only when that succeeds. The random pickers
 * and card lookups are static and need no boat.
 */
#include "race/actors/Roza.h"

#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <algorithm>

using platform::Log;
using platform::Random;

Roza* Roza::rozaWithRozaStats(RozaStats* stats) {
    auto* roza = newAutoreleased<Roza>();
    return roza->initWithRozaStats(stats) ? roza : nullptr;
}

Roza* Roza::rozaWithRozaType(int type) {
    auto* roza = newAutoreleased<Roza>();
    return roza->initWithRozaType(type) ? roza : nullptr;
}

bool Roza::initWithRozaStats(RozaStats* stats) {
    if (!stats) {
        Log::error("Roza: no boat record to build a boat from");
        return false;
    }
    const std::string& map = stats->rozaInfos().rozaTmxName;
    if (map.empty()) {
        Log::error("Roza: boat type %d has no map", stats->rozaInfos().rozaType);
        return false;
    }
    if (!initWithTMXFile(map)) {
        Log::error("Roza: the map %s of boat type %d cannot be built", map.c_str(),
                   stats->rozaInfos().rozaType);
        return false;
    }
    // Kept only once the map is built, so a boat that failed to build holds no record.
    mStats = stats;
    return true;
}

bool Roza::initWithRozaType(int type) {
    // A null record from the lookup is caught by the check in initWithRozaStats.
    return initWithRozaStats(RozaStats::createRozaStatsFromType(type));
}

int Roza::getRandomRoza() {
    return Random::rand() % RozaStats::kRozaTypeCount;
}

int Roza::getRandomRozaWithinRange() {
    const GameSettings settings = ProfileSettings::sharedInstance()->currentGameSettings();
    int type = settings.heroRoza ? settings.heroRoza->rozaInfos().rozaType : 0;
    const int last = RozaStats::kRozaTypeCount - 1;
    // A record of no type still gives a boat of the table.
    type = std::clamp(type, 0, last);
    // Out of 1000: 550 go two up, 150 one up, 200 one down and 100 two down.
    const int r = Random::rand() % 1000;
    int steps = 0;
    if (r >= 500 && r < 650)
        steps = 1;
    else if (r < 700) // below 500, or 650 to 699
        steps = 2;
    else if (r < 900)
        steps = -1;
    else
        steps = -2;
    // Steps stop at the table's ends instead of wrapping: two up from type 50 gives 51, and one
    // down from 0 stays 0.
    for (; steps > 0 && type < last; --steps)
        ++type;
    for (; steps < 0 && type > 0; ++steps)
        --type;
    return type;
}

std::string Roza::smallCardImgForClass(int rozaClass) {
    // Matches a single class bit; a mask such as C and B together (3) gets no card.
    switch (rozaClass) {
    case RozaStats::kClassC:
        return "small_C_card.png";
    case RozaStats::kClassB:
        return "small_B_card.png";
    case RozaStats::kClassA:
        return "small_A_card.png";
    case RozaStats::kClassS:
        return "small_S_card.png";
    default:
        return "";
    }
}

std::string Roza::largeCardImgForClass(int rozaClass) {
    switch (rozaClass) {
    case RozaStats::kClassC:
        return "large_C_card.png";
    case RozaStats::kClassB:
        return "large_B_card.png";
    case RozaStats::kClassA:
        return "large_A_card.png";
    case RozaStats::kClassS:
        return "large_S_card.png";
    default:
        return "";
    }
}

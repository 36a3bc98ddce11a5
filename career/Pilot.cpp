/*
 * Names the racers and keeps their information per league, all changes being made under the career
 * lock. The dictionary is filled and searched through League::keyForCategory, and the current
 * league is only a category that is looked up there. setCurrentLeague accepts just a category that
 * has information, so addLeagueInfo has to come first. Some methods call others while holding the
 * lock, so it must be one that the same thread can take again.
 */
#include "career/Pilot.h"

#include "career/GlobalDataManager.h"
#include "career/League.h"
#include "career/PilotLeagueInfo.h"

#include <iterator>
#include <mutex>

namespace {

// Three of the strongest pilots come back later in the career under the same name: 69 is 12, 72 is 30 and
// 75 is 54.
// clang-format off
constexpr const char* kPilotNames[Pilot::kPilotCount] = {
    /*  0 */ "Hull Hogan",         "Keel Bill",          "Bilge Gates",        "Sail Gibson",
    /*  4 */ "Wave Grohl",         "Buoy George",        "Oar Wilde",          "Sink Floyd",
    /*  8 */ "Tide Woods",         "Dock Holliday",      "Mast Damon",         "Splash Gordon",
    /* 12 */ "Boom Cruise",        "Rudder Hauer",       "Hugh Jetman",        "Harbour Ford",
    /* 16 */ "Lake Skywalker",     "Darth Wader",        "Indiana Bombs",      "Yacht Cousteau",
    /* 20 */ "Brine Adams",        "Moby Dickens",       "Reef Witherspoon",   "Bob Marlin",
    /* 24 */ "Wake Gyllenhaal",    "Dolly Pontoon",      "Elvis Splashley",    "Marlin Monroe",
    /* 28 */ "Bruce Splashsteen",  "Cork Douglas",       "Admiral Ackboom",    "Tom Tanks",
    /* 32 */ "Kurt Cabin",         "Shore Connery",      "Johnny Depth",       "Sailor Swift",
    /* 36 */ "Frank Sinkatra",     "Russell Rowe",       "Michael Jetstream",  "Freddie Mariner",
    /* 40 */ "Ship Torn",          "Steamboat Willie",   "Pier Brosnan",       "Ringo Starboard",
    /* 44 */ "Clint Eastflood",    "Mister TNT",         "Angelina Jollyboat", "Al Capsize",
    /* 48 */ "Dinghy Crosby",      "Claude Van Dam",     "Rambuoy",            "Gandolphin",
    /* 52 */ "Napoleon Boatapart", "Genghis Canoe",      "Poseidoom",          "Jimi Hydrix",
    /* 56 */ "Charlie Shipplin",   "Bruce Leeway",       "Mick Jetter",        "Humphrey Boatgart",
    /* 60 */ "David Buoyie",       "Marlin Brando",      "Rocky Bailboa",      "James Pond",
    /* 64 */ "Lara Craft",         "Sherlock Foams",     "Robin Flood",        "Bruce Wave",
    /* 68 */ "Isaac Newtide",      "Boom Cruise",        "Frankensteam",       "Drakkarula",
    /* 72 */ "Admiral Ackboom",    "Buzz Lightyacht",    "Boathoven",          "Poseidoom",
    /* 76 */ "Bart Sinkson",       "Wolfgang Motorzart", "Leo DiCapsizo",      "Darth Squall",
    /* 80 */ "Bono Voyage",        "Keanu Reefs",        "Thor Pedo",          "Ozzy Outboard",
    /* 84 */ "Johnny Splash",
};
// clang-format on
static_assert(std::size(kPilotNames) == Pilot::kPilotCount);

} // namespace

std::string Pilot::getNameForPilotID(int pilotID) {
    if (pilotID < 0 || pilotID >= kPilotCount)
        return kWrongNumber;
    return kPilotNames[pilotID];
}

Pilot::~Pilot() = default;

// Clears the league state too, so an object initialised a second time starts without its earlier
// leagues; the id and the colour stay as they were.
bool Pilot::initWithName(std::string name) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mName = std::move(name);
    mCurrentLeague = -1;
    mLeagueInfoDic.clear();
    return true;
}

bool Pilot::initWithPilotID(int pilotID) {
    // An id outside the table does not fail: the pilot is then called "Wrong number" and keeps the
    // id it was given.
    if (!initWithName(getNameForPilotID(pilotID)))
        return false;
    mPilotID = pilotID;
    return true;
}

void Pilot::setName(std::string name) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mName = std::move(name);
}

int Pilot::currentLeague() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mCurrentLeague;
}

void Pilot::addLeagueInfo(PilotLeagueInfo* info, int leagueCategory) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // A null information is stored like any other, and getLeagueInfo then answers null just as it
    // does for a missing key.
    mLeagueInfoDic[League::keyForCategory(leagueCategory)] = info;
}

PilotLeagueInfo* Pilot::getLeagueInfo(int leagueCategory) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const auto it = mLeagueInfoDic.find(League::keyForCategory(leagueCategory));
    // The caller gets a plain pointer while the dictionary holds the reference, so the pointer
    // should not be kept past a replacement of the entry.
    return it == mLeagueInfoDic.end() ? nullptr : it->second.get();
}

PilotLeagueInfo* Pilot::getCurrentLeagueInfo() const {
    // Held across both steps, so that no other thread changes the current league between reading
    // it and looking it up.
    std::lock_guard lock(GlobalDataManager::careerLock());
    return getLeagueInfo(mCurrentLeague);
}

void Pilot::setCurrentLeague(int leagueCategory) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // A league without information is ignored silently and the former one stays current; callers
    // that need to know must read currentLeague afterwards.
    if (getLeagueInfo(leagueCategory))
        mCurrentLeague = leagueCategory;
}

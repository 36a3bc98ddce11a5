/*
 * Holds the table of career events and turns a row into a playable event, then lays the saved
 * progress over the row's defaults. Opponents are looked up by id in league 0, so the manager must
 * have that league before an event is built. Results gather in the object, where only better ones
 * replace the old, and reach the shared dictionary when save is called. Progress is guarded by the
 * one career lock, which must be re-entrant because initialisation and the debug operations hold
 * it while calling methods that take it again.
 */
#include "career/Event.h"

#include "career/EventBundle.h"
#include "career/GlobalDataManager.h"
#include "career/League.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/LocalizedFormat.h"
#include "career/Pilot.h"
#include "platform/core/Localization.h"

#include <cmath>
#include <mutex>
#include <string_view>

using platform::PropertyValue;

namespace {

// One event: type, laps, gold prize, track, opponents (pilot ids of league 0 in the order they join,
// "a-b" standing for every id from a to b) and description.
struct EventRow {
    // Compared with the type constants of Event; event 0 has -1, which matches none of them.
    int type;
    int laps;
    int prize;
    int track;
    // The order is kept, so "0,2,1,3,4" makes pilot 2 join before pilot 1. An empty list names
    // nobody.
    const char* opponents;
    const char* description;
};

// Each text is handed to the localization as it stands, line breaks included, so rewording one
// also changes what is looked up.
constexpr const char* kEventD1 = "A reunion race among friends!";
constexpr const char* kEventD2 = "A typical race, no gun allowed!";
constexpr const char* kEventD3 = "Load your weapons and finish\n first to win!";
constexpr const char* kEventD4 = "Finish first to win!";
constexpr const char* kEventD5 = "Rush to the finish line!";
constexpr const char* kEventD6 = "Every lap, the last racer is\neliminated!";
constexpr const char* kEventD7 = "Finish in the top 3 to unlock\nthe next license!";
constexpr const char* kEventD8 = "Race against the top amateur\nracers!";
constexpr const char* kEventD9 = "Fly to the moon!";
constexpr const char* kEventD10 = "Can you hear the distant sound\nof coins dropping?";
constexpr const char* kEventD11 = "You won't be re spawned if your\nboat is destroyed.";
constexpr const char* kEventD12 = "Can you keep your focus for\na long time?";
constexpr const char* kEventD13 = "May the best win!";
constexpr const char* kEventD14 = "Watch out for those rocks!";
constexpr const char* kEventD15 = "No guns, pure speed!";
constexpr const char* kEventD16 = "Ammo from the start. Total\nCarnage!";
constexpr const char* kEventD17 = "Bring out your best shots!";
constexpr const char* kEventD18 = "Finish in the top 2 to unlock\nthe next license!";
constexpr const char* kEventD19 = "Race against the best!";
constexpr const char* kEventD20 = "Who's the fastest?";
constexpr const char* kEventD21 = "Lights from the deep.";
constexpr const char* kEventD22 = "Classic Race. New boats.";
constexpr const char* kEventD23 = "A room with a view.";
constexpr const char* kEventD24 = "No respawn after destruction.";
constexpr const char* kEventD25 = "Who will master the waves?";
constexpr const char* kEventD26 = "The boat with the most kills\nwins!";
constexpr const char* kEventD27 = "Let's go to the beach!";
constexpr const char* kEventD28 = "Watch out for those sharp\nrocks!";
constexpr const char* kEventD29 = "No guns, hypnotic sea, relax!";
constexpr const char* kEventD30 = "Bad rocks, bad!";
constexpr const char* kEventD31 = "Nothing like a race in the\nmorning!";
constexpr const char* kEventD32 = "For the win!";
constexpr const char* kEventD33 = "Nice sea, let's go for a swim!";
constexpr const char* kEventD34 = "Just race and blow-up stuff!";
constexpr const char* kEventD35 = "Leave your guns outside!";
constexpr const char* kEventD36 = "How long can you keep your\nfocus?";
constexpr const char* kEventD37 = "You'll need to win this race\nto unlock the champion license.";
constexpr const char* kEventD38 = "Race against the super-pilots!";
constexpr const char* kEventD39 = "The SUPER CHAMPIONSHIP!";

// clang-format off
constexpr EventRow kEvents[Event::kEventCount] = {
    /*  0 */ {-1, 2, 50, 24, "", kEventD1},
    /*  1 */ {4, 3, 90, 0, "0-3", kEventD2},
    /*  2 */ {0, 3, 110, 0, "0,2,1,3,4", kEventD3},
    /*  3 */ {0, 3, 115, 1, "0-2,5,7", kEventD3},
    /*  4 */ {4, 3, 115, 2, "0,1,4,6,9", kEventD4},
    /*  5 */ {0, 1, 80, 3, "1,3,5", kEventD5},
    /*  6 */ {1, 4, 115, 1, "3,5,7,9,11", kEventD6},
    /*  7 */ {5, 4, 125, 2, "2-4,7,9,11,12", kEventD7},
    /*  8 */ {0, 5, 140, 0, "4-8,10,12,13", kEventD4},
    /*  9 */ {0, 4, 125, 2, "8-14", kEventD8},
    /* 10 */ {0, 3, 100, 3, "15-20", kEventD9},
    /* 11 */ {1, 3, 125, 4, "15-19,21", kEventD6},
    /* 12 */ {0, 4, 125, 5, "15,16,19,21,22", kEventD10},
    /* 13 */ {2, 3, 125, 3, "15-18,20,22", kEventD11},
    /* 14 */ {0, 3, 125, 6, "15,16,18-20,22,21", kEventD4},
    /* 15 */ {6, 8, 190, 1, "15-18,20,22,24,26", kEventD12},
    /* 16 */ {0, 4, 150, 4, "15-17,19,21,22,24", kEventD13},
    /* 17 */ {2, 4, 160, 0, "16,18,20,22,24", kEventD11},
    /* 18 */ {4, 3, 155, 7, "19-21,23,25,26", kEventD14},
    /* 19 */ {0, 4, 175, 3, "17-21,23-25,27", kEventD4},
    /* 20 */ {4, 4, 200, 6, "19-25,27,28", kEventD15},
    /* 21 */ {0, 3, 180, 7, "21-26,29", kEventD4},
    /* 22 */ {7, 3, 200, 4, "22-25,27,28", kEventD16},
    /* 23 */ {0, 4, 225, 5, "21-24,26,28,29", kEventD17},
    /* 24 */ {0, 4, 225, 1, "22,24-29", kEventD4},
    /* 25 */ {5, 4, 250, 3, "20-22,24,25,27,29,30", kEventD18},
    /* 26 */ {1, 4, 275, 6, "27-31", kEventD6},
    /* 27 */ {0, 4, 275, 7, "24-31", kEventD19},
    /* 28 */ {0, 4, 275, 4, "24-31", kEventD19},
    /* 29 */ {4, 5, 325, 5, "25-31", kEventD20},
    /* 30 */ {0, 3, 225, 8, "32-37", kEventD21},
    /* 31 */ {7, 3, 250, 6, "32-38", kEventD16},
    /* 32 */ {0, 4, 250, 1, "32-37,39,40", kEventD22},
    /* 33 */ {0, 4, 275, 10, "33,34,36-38,40,41", kEventD23},
    /* 34 */ {1, 4, 275, 8, "35,36,38-41,43,42", kEventD6},
    /* 35 */ {2, 4, 250, 5, "34,36,37,39,41,42,44,43", kEventD24},
    /* 36 */ {4, 4, 275, 10, "33,34,36,37,39,41-43,45", kEventD15},
    /* 37 */ {0, 3, 250, 3, "33,35,37,39,41,43-45", kEventD25},
    /* 38 */ {3, 4, 300, 4, "34,37,39,40,42,43,45", kEventD26},
    /* 39 */ {0, 4, 275, 0, "35,37,38,40,42,44,45", kEventD27},
    /* 40 */ {0, 4, 300, 9, "34-37,39,41,43-45", kEventD28},
    /* 41 */ {4, 4, 275, 8, "36,37,39,41,42,44,45", kEventD29},
    /* 42 */ {0, 4, 300, 7, "38,39,41-45", kEventD30},
    /* 43 */ {1, 4, 300, 10, "36,38-40,42-44,46", kEventD6},
    /* 44 */ {0, 4, 275, 6, "39-43,45,47", kEventD31},
    /* 45 */ {7, 3, 300, 9, "36-38,40,42,45-48", kEventD16},
    /* 46 */ {0, 5, 300, 5, "40,42,44-46,48,49", kEventD32},
    /* 47 */ {0, 4, 325, 11, "38-41,43,45-48", kEventD33},
    /* 48 */ {3, 3, 325, 3, "39,41,43,45-47,49", kEventD26},
    /* 49 */ {0, 4, 300, 4, "41,43,45,47,49,51", kEventD34},
    /* 50 */ {4, 5, 325, 0, "43,44,46-50", kEventD35},
    /* 51 */ {1, 5, 325, 11, "42-45,47,48,50,51", kEventD6},
    /* 52 */ {6, 8, 375, 9, "41-46,48,51,52", kEventD36},
    /* 53 */ {2, 4, 325, 1, "44,45,48-51,53", kEventD24},
    /* 54 */ {5, 5, 400, 10, "44,46,48,49,51,52,54,55", kEventD37},
    /* 55 */ {4, 5, 350, 11, "43,45,47,48,50-54", kEventD20},
    /* 56 */ {0, 4, 375, 8, "44-47,49,51,53-55", kEventD19},
    /* 57 */ {0, 5, 400, 9, "47-52,54", kEventD19},
    /* 58 */ {0, 4, 500, 7, "46,48-52,54,55", kEventD19},
    /* 59 */ {0, 5, 500, 11, "47-55", kEventD19},
    /* 60 */ {0, 4, 400, 12, "56-62", kEventD38},
    /* 61 */ {2, 3, 375, 10, "57-62", kEventD24},
    /* 62 */ {1, 5, 400, 8, "56-59,61-64", kEventD6},
    /* 63 */ {0, 4, 425, 9, "57-64,66", kEventD38},
    /* 64 */ {4, 4, 450, 12, "57,59-61,63,64,66,67", kEventD15},
    /* 65 */ {0, 4, 475, 14, "58,60-62,65,67-69", kEventD38},
    /* 66 */ {7, 5, 500, 6, "58,59,62,63,65-69", kEventD16},
    /* 67 */ {0, 4, 500, 11, "59,60,62-64,66,69", kEventD38},
    /* 68 */ {4, 4, 500, 3, "58,59,61,62,64,66-68,70", kEventD15},
    /* 69 */ {0, 6, 550, 4, "57,60-65,67,69", kEventD38},
    /* 70 */ {2, 4, 500, 14, "57,60-65,67,69,71", kEventD24},
    /* 71 */ {0, 5, 550, 5, "63,65-71", kEventD38},
    /* 72 */ {1, 5, 550, 9, "62,64-68,70-72", kEventD6},
    /* 73 */ {0, 4, 575, 7, "61-63,65,66,69,71,73,74", kEventD38},
    /* 74 */ {4, 5, 600, 11, "57,59,61,63,64,66,68,70,72", kEventD15},
    /* 75 */ {0, 5, 600, 15, "58,62,64-67,70,72,73", kEventD38},
    /* 76 */ {3, 4, 600, 10, "59,61,64,66,68,69,71,72,74,75", kEventD26},
    /* 77 */ {0, 5, 600, 8, "62,64-67,69,70,72,73,75", kEventD38},
    /* 78 */ {7, 6, 600, 0, "63-67,69,71,74-76", kEventD16},
    /* 79 */ {6, 10, 1100, 12, "65,67-72,76,78", kEventD36},
    /* 80 */ {0, 5, 650, 6, "61,63-65,67,69-72,74,75", kEventD38},
    /* 81 */ {2, 4, 650, 15, "67,68,70-76", kEventD24},
    /* 82 */ {0, 6, 650, 1, "61,65-73,75,77", kEventD38},
    /* 83 */ {4, 5, 650, 9, "63,65,67-70,72,74-77", kEventD15},
    /* 84 */ {0, 5, 650, 13, "65-67,69-73,75,77", kEventD38},
    /* 85 */ {7, 5, 700, 4, "63-68,70-72,74,75,77", kEventD16},
    /* 86 */ {0, 6, 700, 14, "67,69-73,75-77", kEventD38},
    /* 87 */ {0, 5, 700, 3, "63,65,66,68-71,74,76-78", kEventD38},
    /* 88 */ {1, 5, 700, 13, "67-71,74,77,78", kEventD6},
    /* 89 */ {0, 6, 700, 15, "62,64,65,67-71,73,74,76,78", kEventD38},
    /* 90 */ {3, 5, 700, 5, "64,65,67,69,71-74,76-78", kEventD26},
    /* 91 */ {0, 4, 650, 10, "67,68,70,71,73-76,78,79", kEventD38},
    /* 92 */ {0, 5, 700, 7, "65,66,68-73,75,78-80", kEventD38},
    /* 93 */ {0, 6, 750, 11, "70-75,77,78,80", kEventD38},
    /* 94 */ {4, 6, 800, 13, "69-73,75-79", kEventD15},
    /* 95 */ {0, 6, 800, 8, "69-73,75-80", kEventD38},
    /* 96 */ {0, 6, 900, 15, "70-73,75-80,82", kEventD38},
    /* 97 */ {0, 5, 900, 13, "70-73,75-82", kEventD38},
    /* 98 */ {1, 6, 1000, 12, "72-80,82,83", kEventD6},
    /* 99 */ {5, 6, 1100, 14, "72-83", kEventD39},
};
// clang-format on

// The first event id of each category, and one past the last.
constexpr int kBundleStart[LicenseBundle::kCategoryCount + 1] = {1, 10, 30, 60, 100};
// Event 0, in no bundle, races a count of opponents it never names.
constexpr int kEventZeroOpponents = 5;

// The pilot ids of an opponent list, in order.
std::vector<int> pilotIds(std::string_view list) {
    // Cuts the list at its commas and expands each part, so "0-2,5,7" gives 0, 1, 2, 5, 7. The
    // numbers go through std::stoi, which throws on a part that does not start with a number, so
    // an empty part must not appear in the table.
    std::vector<int> ids;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view part = list.substr(0, comma);
        // After the last part the rest has to be set to empty by hand: npos + 1 wraps to 0, so
        // substr would return the whole list again and the loop would never end.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        const std::size_t dash = part.find('-');
        // Without a dash the length is npos, which takes the whole part.
        const int first = std::stoi(std::string(part.substr(0, dash)));
        const int last =
            dash == std::string_view::npos ? first : std::stoi(std::string(part.substr(dash + 1)));
        // Both ends are included, so "8-14" adds seven pilots; a range written backwards would add
        // none.
        for (int id = first; id <= last; ++id)
            ids.push_back(id);
    }
    return ids;
}

// Guards the index into kEvents.
bool isEventId(int eventId) {
    return eventId >= 0 && eventId < Event::kEventCount;
}

// The event's place in its bundle, from 1; event 0 counts as first.
int positionInBundle(int eventId) {
    // Each category runs from its start up to, but not including, the next start. Event 12 lies
    // between 10 and 30, so its place is 12 - 10 + 1 = 3.
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category)
        if (eventId >= kBundleStart[category] && eventId < kBundleStart[category + 1])
            return eventId - kBundleStart[category] + 1;
    return 1;
}

// The readable entry under the key, or null.
const PropertyValue* readableEntry(const PropertyValue::Dictionary& infos, const std::string& key) {
    // The result points into the dictionary, so it may be used only while the entry stays there;
    // load reads it under the career lock.
    const auto it = infos.find(key);
    if (it == infos.end() || !Event::isReadableInfo(it->second))
        return nullptr;
    return &it->second;
}

} // namespace

std::pair<int, int> Event::eventIdsForCategory(int category) {
    // A last id below the first makes a loop from first to last run zero times, which is how an
    // unknown category ends up with no events.
    if (category < 0 || category >= LicenseBundle::kCategoryCount)
        return {1, 0};
    // The last id is one below the next category's start: category 1 gives 10 to 29, and category
    // 3 ends at 99 thanks to the extra entry of 100.
    return {kBundleStart[category], kBundleStart[category + 1] - 1};
}

// Each event comes back with its saved progress already loaded but without a bundle;
// EventBundle::addEvent makes that link.
std::vector<RefPtr<Event>> Event::createBundleForCategory(int category) {
    std::vector<RefPtr<Event>> events;
    const auto [first, last] = eventIdsForCategory(category);
    for (int id = first; id <= last; ++id) {
        const RefPtr<Event> event = RefPtr<Event>::make();
        if (event->initWithName(id))
            events.push_back(event);
    }
    return events;
}

std::optional<std::string> Event::getTrophyImageFor(int trophy) {
    return License::getTrophyImageFor(trophy);
}

// The three keys are shared by load and save, and the id inside keeps events apart. Changing a
// fixed part would leave progress saved under the old key unread.
std::string Event::bestPosKey(int eventId) {
    return "6gtre" + std::to_string(eventId) + "5gw";
}

// Differs from the best time's key by a single letter, so take care when copying either.
std::string Event::lockKey(int eventId) {
    return "6hhtre" + std::to_string(eventId) + "4gw";
}

std::string Event::bestTimeKey(int eventId) {
    return "6hhlre" + std::to_string(eventId) + "4gw";
}

// Must hold before an entry is cast in load: converting a NaN, an infinity or a number too large
// for an int to int is undefined. The limit of 1e9 lies below the largest 32-bit int, 2147483647.
bool Event::isReadableInfo(const PropertyValue& value) {
    if (!value.isNumber())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && std::fabs(number) <= kMaxStoredMagnitude;
}

Event::Event() = default;
Event::~Event() = default;

bool Event::initWithName(int eventId) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // The list and the count start afresh because addPilotWithID only ever appends, and a second
    // call would otherwise double the opponents.
    mPilotsArray.clear();
    mOpponentNumber = 0;
    mPosForBronze = 3;
    mPosForSilver = 2;
    mPosForGold = 1;
    mIsLocked = true;
    // Set even for an id outside the table, since load builds its keys from it.
    mEvntName = eventId;
    if (isEventId(eventId)) {
        const EventRow& row = kEvents[eventId];
        // The shown number is the place inside the bundle, not the id: event 30 is the first of
        // category 2 and reads "Event 1".
        mName = LocalizedFormat::format("Event %d", {positionInBundle(eventId)});
        mDescription = platform::Localization::localized(row.description);
        mLapNumber = row.laps;
        mPrizeForGold = row.prize;
        mTrackName = row.track;
        mEventType = row.type;
        // Open from the start are event 0 and the first event of each category. The ids 1, 10, 30
        // and 60 repeat the starts in kBundleStart, so the two must change together.
        mIsLocked = !(eventId == 0 || eventId == 1 || eventId == 10 || eventId == 30 || eventId == 60);
        for (int pilotId : pilotIds(row.opponents))
            addPilotWithID(pilotId);
        // The empty opponent list has left the count at 0, so it is set after the loop. For this
        // event the count is 5 while the pilot array stays empty; code that walks the pilots must
        // use the array's own size.
        if (eventId == 0)
            mOpponentNumber = kEventZeroOpponents;
    }
    // Comes last so that a stored lock replaces the default set above; with no stored lock the
    // default stands.
    load();
    return true;
}

// The count rises only together with the array, so a missing league or an unknown id leaves both
// as they were.
void Event::addPilotWithID(int pilotId) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const League* league = GlobalDataManager::sharedInstance()->getLeague(0);
    Pilot* pilot = league ? league->getPilotWithID(pilotId) : nullptr;
    if (!pilot)
        return;
    mPilotsArray.emplace_back(pilot);
    ++mOpponentNumber;
}

void Event::setBundle(EventBundle* bundle) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // The link back is weak because the bundle owns its events; an owning one would keep both
    // alive for ever.
    mEventBundleRef = bundle;
}

// The limits are tested from gold down, so the first that fits is the best trophy. Place 2 fails
// the gold limit of 1 and meets the silver limit of 2, giving 2; the -1 of an event without a
// result gives 0.
int Event::getTrophyForPos(int position) const {
    if (position < 1)
        return 0;
    if (position <= mPosForGold)
        return 3;
    if (position <= mPosForSilver)
        return 2;
    if (position <= mPosForBronze)
        return 1;
    return 0;
}

int Event::getTrophy() const {
    return getTrophyForPos(posBest());
}

std::optional<std::string> Event::getTrophyImage() const {
    return getTrophyImageFor(getTrophy());
}

void Event::setBestPos(int position) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    if (position < 1)
        return;
    // A stored place below 1 means no result yet, so any valid place replaces it. From -1, a
    // finish at 4 is kept, a later 6 is ignored and a 2 replaces the 4.
    if (mPosBest < 1 || mPosBest > position)
        mPosBest = position;
}

void Event::setBestTime(float seconds) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Written as a negated comparison so that a NaN, for which every ordered comparison is false,
    // is turned away too.
    if (!(seconds > 0) || !std::isfinite(seconds))
        return;
    // A best time of 0 stands for none, and without the first test no real time could ever beat
    // it.
    if (mBestTime <= 0 || mBestTime > seconds)
        mBestTime = seconds;
}

void Event::unlock() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // An event that is already open must not be marked as just unlocked a second time.
    if (!mIsLocked)
        return;
    mIsLocked = false;
    mHasJustBeenUnlocked = true;
}

// Reads the stored entries over the current values, with the career lock held throughout so that
// place, lock and time belong together.
void Event::load() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const PropertyValue::Dictionary& infos = GlobalDataManager::sharedInstance()->eventInfoDic();
    const PropertyValue* position = readableEntry(infos, bestPosKey(mEvntName));
    // The 0 for a missing entry is only a step on the way: the last lines turn every place below 1
    // into -1.
    mPosBest = position ? static_cast<int>(position->toDouble()) : 0;
    // The time is read only when a readable lock entry exists. Without one, the lock and the time
    // keep the values they had before the call.
    if (const PropertyValue* locked = readableEntry(infos, lockKey(mEvntName))) {
        mIsLocked = locked->toBool();
        const PropertyValue* time = readableEntry(infos, bestTimeKey(mEvntName));
        mBestTime = time ? static_cast<float>(time->toDouble()) : 0.0f;
    }
    // Gives "no result" the single value -1, which unlockForDebug compares with exactly.
    if (mPosBest < 1)
        mPosBest = -1;
}

// Writes all three entries at once, an unplayed event's -1 included. The just-unlocked mark is not
// among them, so it lasts no longer than this object.
void Event::save() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    PropertyValue::Dictionary& infos = GlobalDataManager::sharedInstance()->eventInfoDic();
    // Stored as a float and cast back to int by load; whole numbers as small as places survive
    // this exactly.
    infos[bestPosKey(mEvntName)] = static_cast<float>(mPosBest);
    infos[lockKey(mEvntName)] = mIsLocked;
    infos[bestTimeKey(mEvntName)] = mBestTime;
}

bool Event::checkToUnlockLicenseBundle(int place) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // A place below 1 is no finish at all, and must not open a category.
    if (mEventType != kChampionshipType || place > 3 || place < 1)
        return false;
    // Null when the event was never added to a bundle, as with event 0, or when the bundle is
    // gone.
    const EventBundle* bundle = eventBundle();
    if (!bundle)
        return false;
    const int category = bundle->licenseCategory();
    // The demand rises with the category: place 2 is enough in category 1 but not in category 2.
    // Category 3 matches no case, so the last category never asks for one after it.
    const bool placed =
        (category == 0 && place <= 3) || (category == 1 && place <= 2) || (category == 2 && place == 1);
    if (!placed)
        return false;
    LicenseBundle* next = GlobalDataManager::sharedInstance()->getLicenseForCategory(category + 1);
    if (!next)
        return false;
    next->unlock();
    // The next category's lock is not looked at, so a repeated good finish returns true as well.
    return true;
}

// Compares by identity with the bundle's first entry; an event without a bundle is never first. It
// takes no lock itself, as resetForDebug already holds it.
bool Event::isFirstOfBundle() const {
    const EventBundle* bundle = mEventBundleRef.get();
    return bundle && !bundle->events().empty() && bundle->events().front().get() == this;
}

void Event::resetForDebug() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mPosBest = -1;
    // Relies on the bundle link, so the event must have been added to its bundle before this is
    // called.
    mIsLocked = !isFirstOfBundle();
    save();
}

void Event::unlockForDebug() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Anything other than -1 is a real result, which is left as it is.
    if (mPosBest != -1)
        return;
    mPosBest = 1;
    mIsLocked = false;
    save();
}

// The progress getters lock because results may be recorded on another queue while the screens
// read them.
int Event::posBest() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mPosBest;
}

bool Event::isLocked() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mIsLocked;
}

bool Event::hasJustBeenUnlocked() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mHasJustBeenUnlocked;
}

// The counterpart of unlock, which sets the mark and never clears it; a caller that has dealt with
// the mark clears it here.
void Event::setHasJustBeenUnlocked(bool value) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mHasJustBeenUnlocked = value;
}

// In seconds, 0 when there is no time yet.
float Event::bestTime() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mBestTime;
}

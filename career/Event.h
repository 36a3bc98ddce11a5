#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <optional>
#include <string>
#include <vector>

class EventBundle;
class Pilot;

// One career event, built from its id 0-99: its type, laps, gold prize, track, computer-driven opponents
// (found by id in league 0) and texts, with the player's best place, lock and best time. The events 1-99
// make the four event bundles (EventBundle); event 0 belongs to none.
//
// Its progress lives in the manager's event-info dictionary (GlobalDataManager::eventInfoDic), three entries
// per event: the best place as a float, the lock as a flag and the best time as a float. An entry that is
// not a finite number in range reads as missing. The places 1, 2 and 3 earn gold, silver and bronze.
//
// The mutating operations take the career lock (GlobalDataManager::careerLock): the race's end-of-race
// queue records results and saves them.
class Event : public Ref {
public:
    static constexpr int kEventCount = 100;
    // Event types that the race's rules tell apart.
    static constexpr int kEliminationsType = 1;
    static constexpr int kLastManStandingType = 2;
    static constexpr int kDemolitionType = 3;
    static constexpr int kCeasefireType = 4;
    static constexpr int kChampionshipType = 5;
    static constexpr int kCarnageType = 7;
    // The largest magnitude a stored entry may have: beyond it a place no longer fits an int, and no time
    // or place means anything.
    static constexpr double kMaxStoredMagnitude = 1e9;

    // The events of a category in id order; empty outside 0-3.
    static std::vector<RefPtr<Event>> createBundleForCategory(int category);
    // The first and last event id of a category; {1, 0} (none) outside 0-3.
    static std::pair<int, int> eventIdsForCategory(int category);
    // The trophy images of License::getTrophyImageFor.
    static std::optional<std::string> getTrophyImageFor(int trophy);

    // The event's entries in the event-info dictionary.
    static std::string bestPosKey(int eventId);
    static std::string lockKey(int eventId);
    static std::string bestTimeKey(int eventId);
    // Whether a stored entry can be read: a number, finite and within kMaxStoredMagnitude.
    static bool isReadableInfo(const platform::PropertyValue& value);

    Event();
    ~Event() override;

    // Fills the event from the table (an id outside 0-99 gives an empty, locked event), adds its opponents,
    // then loads its progress.
    [[nodiscard]] bool initWithName(int eventId);

    // Appends the pilot of league 0 with the id; an id the league lacks changes nothing.
    void addPilotWithID(int pilotId);
    const std::vector<RefPtr<Pilot>>& getPilotsArray() const { return mPilotsArray; }
    void setBundle(EventBundle* bundle);

    // 3 for place 1, 2 for 2, 1 for 3; 0 for anything else.
    int getTrophyForPos(int position) const;
    int getTrophy() const;
    std::optional<std::string> getTrophyImage() const;

    // Keep a better result: places below 1 and times not above 0 are ignored. Nothing is stored.
    void setBestPos(int position);
    void setBestTime(float seconds);
    // Opens a locked event and marks it as just unlocked.
    void unlock();

    // Reads and writes the three entries of the event-info dictionary.
    void load();
    void save() const;

    // After a finish of a championship at `place`: opens the next licence category when the place is good
    // enough for the bundle (3rd or better in category 0, 2nd in 1, 1st in 2) and says whether it did.
    bool checkToUnlockLicenseBundle(int place);

    // Debug menu: no best place, locked unless first of its bundle; saved.
    void resetForDebug();
    // Debug menu: an event without a result gets place 1 and opens; saved.
    void unlockForDebug();

    const std::string& name() const { return mName; }
    const std::string& typeName() const { return mTypeName; }
    // The card's text, which is also how the event describes itself inside lists and logs.
    std::string description() const override { return mDescription; }
    int opponentNumber() const { return mOpponentNumber; }
    int lapNumber() const { return mLapNumber; }
    int prizeForGold() const { return mPrizeForGold; }
    EventBundle* eventBundle() const { return mEventBundleRef.get(); }
    int eventType() const { return mEventType; }
    // Whether the event is raced with guns: every type but the ceasefire.
    bool areGunsEnabled() const { return mEventType != kCeasefireType; }
    int trackName() const { return mTrackName; }
    int posBest() const;
    int eventId() const { return mEvntName; }
    bool isLocked() const;
    bool hasJustBeenUnlocked() const;
    void setHasJustBeenUnlocked(bool value);
    float bestTime() const;

private:
    bool isFirstOfBundle() const;

    std::string mName;
    std::string mTypeName;
    std::string mDescription;
    int mOpponentNumber = 0;
    int mLapNumber = 0;
    int mPrizeForGold = 0;
    int mEvntName = 0;
    int mEventType = 0;
    int mTrackName = 0;
    bool mIsLocked = true;
    bool mHasJustBeenUnlocked = false;
    float mBestTime = 0;
    int mPosBest = -1;
    int mPosForGold = 1;
    int mPosForSilver = 2;
    int mPosForBronze = 3;
    WeakRef<EventBundle> mEventBundleRef;
    std::vector<RefPtr<Pilot>> mPilotsArray;
};

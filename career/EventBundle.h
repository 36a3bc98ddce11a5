#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <string>
#include <vector>

class Event;

// One event category 0-3 (the cards C, B, A and S): its events in id order, its card, its gold prize, its
// lock and its trophy, the lowest trophy of its events.
//
// The trophy is stored in the profile's save data as the integer "cat%dboy" (%d the category), read back
// clamped to 0-3. The lock is never stored: category 0 starts open and the licences open the others
// (EventManager::updateEventsLockRelatedToLicenseCompletion).
//
// The mutating operations take the career lock (GlobalDataManager::careerLock).
class EventBundle : public Ref {
public:
    // "large_C_card.png" ... "large_S_card.png" for 0-3; "" otherwise.
    static std::string cardFrameNameForCategory(int category);
    // The key of a category's stored trophy.
    static std::string trophyKey(int category);

    EventBundle();
    ~EventBundle() override;

    // Card, prize and lock of the category, the stored trophy, then the category's events. A category
    // outside 0-3 gives a bundle without events, card "" and prize 0.
    [[nodiscard]] bool initDefaultForCategory(int category);

    // Appends the event and makes this its bundle; nothing for null or an event already held.
    void addEvent(Event* event);
    // The event after (before) the given one; null for the last (first) or an event not held.
    Event* getNextEventFrom(const Event* event) const;
    Event* getBeforeEventFrom(const Event* event) const;
    // How many events have at least the trophy (0 counts them all).
    int completedEventsWithAtLeast(int trophy) const;
    // Whether every event has a trophy.
    bool isCompleted() const;
    // Takes the lowest trophy of the events (3 for none) as the bundle's and returns new minus old: the race
    // pays a third of the gold prize per step gained.
    int updateTrophy();
    // Stores the trophy; the events are saved on their own.
    void save() const;
    // Opens the bundle; nothing is stored.
    void unlock();
    // Debug menu: every event reset; the trophy stays.
    void resetAll();
    // Debug menu: every event without a result gets first place.
    void unlockAll();

    bool isLocked() const;
    int licenseCategory() const { return mLicenseCategory; }
    const std::vector<RefPtr<Event>>& events() const { return mBundleEvents; }
    const std::string& cardImage() const { return mCardImageName; }
    int goldPrize() const { return mBundleGoldPrize; }
    int currentTrophy() const;

private:
    bool mIsLocked = true;
    int mLicenseCategory = 0;
    std::vector<RefPtr<Event>> mBundleEvents;
    std::string mCardImageName;
    int mBundleGoldPrize = 0;
    int mCurrentTrophy = 0;
};

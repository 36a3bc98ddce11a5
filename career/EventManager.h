#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <vector>

class Event;
class GlobalDataManager;
class RozaStats;

// The rules that look across the whole career: trophy counts, the event bundles that the licences open,
// the boats that career results unlock, the coins and tools a finishing place earns, and the progress in
// percent. Every rule is a class operation over what GlobalDataManager holds; the class keeps no state.
//
// The race's end-of-race queue calls the gains and newlyUnlockedRozaFor: they take the career lock
// (GlobalDataManager::careerLock), and newlyUnlockedRozaFor builds its boats without equipment, so nothing of
// the main thread's equipment catalogue is reached from that queue.
class EventManager : public Ref {
public:
    static EventManager* sharedInstance();

    // How many events of the category's bundle have at least the trophy; 0 for a category without one.
    static int completedWithAtLeast(int trophy, int category);
    // The same over the categories 0-3.
    static int completedWithAtLeast(int trophy);
    // Opens each event bundle 1-3 whose licence category is open and completed.
    static void updateEventsLockRelatedToLicenseCompletion();
    // The locked boats of the licence category that the current results unlock, unlocked, in type order;
    // boats the player owns never count.
    static std::vector<RefPtr<RozaStats>> newlyUnlockedRozaFor(int licenseCategory);
    // The coins of a place: P, 2P/3, P/2 for places 1-3, P/place after; 0 below place 1 or without an
    // event.
    static int calculateCoinGainFor(const Event* event, int place);
    // The same for an event's gold prize, apart from the event.
    static int calculateCoinGainFor(int prizeForGold, int place);
    // The tools of a place: 4-8 for the first, 3-6 for the second, 2-5 for the third, 1-4 for any other,
    // from one fresh random draw.
    static int calculateToolGainFor(const Event* event, int place);
    // The same from a given draw of the random source (any non-negative int), so that the same draw always
    // gives the same tools.
    static int calculateToolGainFor(int place, int draw);
    // The share of events with a trophy, 0-100, over the shared manager's bundles; 0 with no events.
    static float progressPercent();
    // The same over a given manager's bundles.
    static float progressPercent(const GlobalDataManager& manager);
    // The progress stored with the profile slot's copy in the cloud; 0 when none (or no readable one) is
    // there.
    static float iCloudProgressPercentFor(int profileSlot);
};

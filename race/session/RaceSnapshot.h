#pragma once

// What the end of a race needs to know of it, copied out on the main thread the moment the race ends: the
// mode, the finish, the player's boat's multipliers, and the career's state of the event and its bundle
// before this result counts. The rewards are worked out from it alone (RaceRewards), so that the same
// snapshot always pays the same, whatever the race or the career do afterwards.
struct RaceSnapshot {
    // No event type, no licence category.
    static constexpr int kNone = -1;

    int gamemode = 0;
    // The player's place by position and, for Demolition, by kills (1 = first).
    int position = 0;
    int killPosition = 0;
    int coinCollected = 0;
    float coinMultiplier = 1;
    float toolMultiplier = 1;
    // The random source's draw that decides the tools of the place.
    int toolDraw = 0;

    // The career event; kNone without one.
    bool hasEvent = false;
    int eventType = kNone;
    int prizeForGold = 0;
    // The event's trophy from its best place so far, and the trophy the new place earns on its own.
    int eventTrophyBefore = 0;
    int eventTrophyForPlace = 0;

    // The event's bundle; absent for an event in no bundle.
    bool hasBundle = false;
    int licenseCategory = kNone;
    int bundleGoldPrize = 0;
    int bundleTrophyBefore = 0;
    // The lowest trophy among the bundle's other events (3 when it has no other).
    int otherEventsLowestTrophy = 3;
    // Whether a licence category follows the bundle's, which a Championship can open.
    bool hasNextLicenseBundle = false;
};

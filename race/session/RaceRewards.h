#pragma once

#include "race/session/RaceSnapshot.h"

// The pay of one finished race, worked out from its snapshot alone: no node, sound, boat or career record is
// read or changed, so the same snapshot always gives the same rewards, on any thread.
//
// A career event pays the event's coins for the place and the collected coins, times the boat's coin
// multiplier, and the place's tools times its tool multiplier (each product truncated); a result that raises
// the bundle's trophy adds a third of the bundle's gold prize per step. Demolition ranks by kills. An arcade
// race with opponents pays the collected coins alone, with no multiplier. Every other mode pays nothing.
//
//     RaceRewards r = RaceRewards::rewardsFor(snapshot);   // prize 300, 2nd, 40 coins, x1.5: r.gold 360
struct RaceRewards {
    static constexpr int kNoSound = -1;
    // Results sounds: first, second and third place, and a licence category opened.
    static constexpr int kFirstSound = 41;
    static constexpr int kSecondSound = 42;
    static constexpr int kThirdSound = 43;
    static constexpr int kUnlockSound = 44;

    int place = 0;
    int sound = kNoSound;
    // Whether this result opens the next licence category (a Championship placed well enough).
    bool unlocksLicenseBundle = false;
    // The event's coins and tools for the place, before the multipliers.
    int coins = 0;
    int tools = 0;
    // What the player is paid: gold (collected and event coins, multiplied), tools (multiplied), and the
    // trophy's gold with the bundle's new trophy when the result raises it (both 0 otherwise).
    int gold = 0;
    int toolsWon = 0;
    int trophyDelta = 0;
    int trophy = 0;
    int trophyGold = 0;
    // The best place the event keeps.
    int bestPos = 0;

    int totalGold() const { return gold + trophyGold; }
    bool operator==(const RaceRewards&) const = default;

    static RaceRewards rewardsFor(const RaceSnapshot& snapshot);

    // The place that counts: kills for Demolition, else position.
    static int placeFor(const RaceSnapshot& snapshot);
    // The results sound of a career event's place: a Championship plays 44 when it opens a licence
    // category (or, in the last category, for a win), nothing else; other events 41-43 for the podium.
    static int soundFor(int eventType, int licenseCategory, int place, bool unlocksLicenseBundle);
    // Whether a Championship place opens the category after the bundle's: 3rd or better in category 0, 2nd
    // or better in 1, a win in 2; never from the last category or without one after it.
    static bool unlocksLicenseBundleFor(int eventType, int licenseCategory, int place, bool hasNext);
    // trunc(amount x multiplier), saturated at the int range; 0 for a multiplier that is not a number.
    static int multiplied(int amount, float multiplier);
    // trunc(delta / 3 x prize) for a rise of the trophy; 0 for none, or for no prize.
    static int trophyGoldFor(int delta, int goldPrize);
};

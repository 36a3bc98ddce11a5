/*
 * Turns one race snapshot into its pay with plain arithmetic and no shared state. The place is
 * settled first, because the sound, the coins, the tools and the trophy all hang on it. Modes
 * other than a career event leave early with most fields at their defaults. For a career event the
 * licence unlock comes before the sound that announces it, and the event's coins and tools before
 * their multipliers.
 */
#include "race/session/RaceRewards.h"

#include "career/Event.h"
#include "career/EventManager.h"
#include "career/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Kills count only when the mode and the event type both match; an arcade snapshot that carries
// the Demolition type still ranks by position.
int RaceRewards::placeFor(const RaceSnapshot& snapshot) {
    if (snapshot.gamemode == GameSettings::kCareerEvent && snapshot.eventType == Event::kDemolitionType)
        return snapshot.killPosition;
    return snapshot.position;
}

// Place 0 or less means unplaced and must be refused first, or it would pass the `<= 3` test. A
// category of kNone matches no branch and gives false.
bool RaceRewards::unlocksLicenseBundleFor(int eventType, int licenseCategory, int place, bool hasNext) {
    if (eventType != Event::kChampionshipType || !hasNext || place < 1)
        return false;
    return (licenseCategory == 0 && place <= 3) || (licenseCategory == 1 && place <= 2) ||
           (licenseCategory == 2 && place == 1);
}

int RaceRewards::soundFor(int eventType, int licenseCategory, int place, bool unlocksLicenseBundle) {
    if (eventType == Event::kChampionshipType) {
        // A Championship never reaches the podium sounds below: 2nd in category 2 opens nothing
        // and stays silent.
        if (unlocksLicenseBundle || (licenseCategory == 3 && place >= 1 && place < 2))
            return kUnlockSound;
        return kNoSound;
    }
    switch (place) {
    case 1:
        return kFirstSound;
    case 2:
        return kSecondSound;
    case 3:
        return kThirdSound;
    default:
        return kNoSound;
    }
}

int RaceRewards::multiplied(int amount, float multiplier) {
    const double product = static_cast<double>(amount) * static_cast<double>(multiplier);
    // This has to precede the clamp, which would let a NaN through to an integer cast that is
    // undefined for it.
    if (std::isnan(product))
        return 0;
    constexpr double kMax = std::numeric_limits<int>::max();
    constexpr double kMin = std::numeric_limits<int>::min();
    return static_cast<int>(std::trunc(std::clamp(product, kMin, kMax)));
}

int RaceRewards::trophyGoldFor(int delta, int goldPrize) {
    // Dividing by 3.0 keeps the thirds that integer division would drop: a rise of 2 with a prize
    // of 500 gives 333.
    if (delta < 1 || goldPrize <= 0)
        return 0;
    const double gold = std::trunc(delta / 3.0 * goldPrize);
    return gold >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(gold);
}

RaceRewards RaceRewards::rewardsFor(const RaceSnapshot& s) {
    RaceRewards r;
    r.place = placeFor(s);
    if (s.gamemode == GameSettings::kArcade) {
        // The collected coins as they are: an arcade race has no multiplier.
        r.gold = std::max(0, s.coinCollected);
        return r;
    }
    // The remaining modes report the place alone, with no sound.
    if (s.gamemode != GameSettings::kCareerEvent)
        return r;

    r.unlocksLicenseBundle = unlocksLicenseBundleFor(s.eventType, s.licenseCategory, r.place,
                                                     s.hasBundle && s.hasNextLicenseBundle);
    r.sound = soundFor(s.eventType, s.licenseCategory, r.place, r.unlocksLicenseBundle);
    if (s.hasEvent) {
        r.coins = EventManager::calculateCoinGainFor(s.prizeForGold, r.place);
        r.tools = EventManager::calculateToolGainFor(r.place, s.toolDraw);
        r.bestPos = r.place;
    }
    // A negative count is taken as 0 so that it cannot eat into the event's prize. The sum is
    // multiplied once, so it is truncated once: (40 + 200) x 1.5 gives 360.
    r.gold = multiplied(std::max(0, s.coinCollected) + r.coins, s.coinMultiplier);
    r.toolsWon = multiplied(r.tools, s.toolMultiplier);
    if (s.hasEvent && s.hasBundle) {
        // The event keeps its best trophy; the bundle's is the lowest of its events'.
        const int eventTrophy = std::max(s.eventTrophyBefore, r.place >= 1 ? s.eventTrophyForPlace : 0);
        const int bundleTrophy = std::min(s.otherEventsLowestTrophy, eventTrophy);
        // With the other events' lowest at 2, this event rising to 3 and the bundle at 1 before,
        // the bundle reaches 2 and the delta is 1. A delta of 0 or less stays in the result, but
        // pays nothing.
        r.trophyDelta = bundleTrophy - s.bundleTrophyBefore;
        if (r.trophyDelta >= 1) {
            r.trophyGold = trophyGoldFor(r.trophyDelta, s.bundleGoldPrize);
            r.trophy = bundleTrophy;
        }
    }
    return r;
}

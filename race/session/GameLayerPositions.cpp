/*
 * Ranks the racers and answers questions about them by index. The places are worked out by
 * counting who is ahead, then stored on each boat by forceUpdateRacersPos; code that reads
 * currentPos, such as orderByPos, sees the last stored values, so that call must come first when
 * fresh places are needed. The sorting helpers work on the list from getArrayOfRacers and leave
 * the layer's own opponents in their order.
 */
#include "race/session/GameLayer.h"

#include "career/Event.h"
#include "race/actors/Hero.h"
#include "race/actors/Ship.h"

#include <algorithm>

// The place is one plus the number of racers ahead. The comparison is strict, so two boats still
// racing at the same x share a place: x of 900, 700 and 700 gives 1, 2 and 2.
int GameLayer::getPosInRaceFor(const Ship* racer) const {
    if (!racer)
        return 0;
    // A racer whose race is over keeps the place it finished in, however far the others drive on past it;
    // and every racer still racing ranks behind those that have finished.
    if (racer->ownRaceIsOver() && racer->currentPos() > 0)
        return racer->currentPos();
    const bool lastManStanding = currentEventType() == Event::kLastManStandingType;
    const float x = racer->position().x;
    // In a last-man-standing event the boats still able to race rank before the incapacitated
    // ones, and x decides only within each group. A wreck at x = 900 is thus behind a running boat
    // at x = 300.
    auto ahead = [&](const Ship& other) {
        if (other.ownRaceIsOver())
            return true;
        if (lastManStanding)
            return (other.position().x > x && other.isIncapacitated() == racer->isIncapacitated()) ||
                   (racer->isIncapacitated() && !other.isIncapacitated());
        return other.position().x > x;
    };
    int pos = 1;
    for (const RefPtr<Ship>& opponent : mOpponents)
        if (opponent.get() != racer && ahead(*opponent))
            ++pos;
    if (mHero && mHero.get() != racer && ahead(*mHero))
        ++pos;
    return pos;
}

int GameLayer::getHeroPosInRace() const {
    return getPosInRaceFor(mHero.get());
}

// Equal kill counts share a place: 5, 3, 3 and 1 kills give 1, 2, 2 and 4.
int GameLayer::getKillPosInRaceFor(const Ship* racer) const {
    if (!racer)
        return 0;
    // The kills are counted to the end of the race; shots still in flight after it change no place.
    if (mIsRaceOver && racer->currentKillPos() > 0)
        return racer->currentKillPos();
    int pos = 1;
    for (const RefPtr<Ship>& opponent : mOpponents)
        if (opponent.get() != racer && opponent->killCount() > racer->killCount())
            ++pos;
    if (mHero && mHero.get() != racer && mHero->killCount() > racer->killCount())
        ++pos;
    return pos;
}

// Racers that have finished get their own stored place written back, so calling this repeatedly
// does not move them.
void GameLayer::forceUpdateRacersPos() {
    for (const RefPtr<Ship>& opponent : mOpponents) {
        opponent->setRacePosition(getPosInRaceFor(opponent.get()));
        opponent->setRaceKillPosition(getKillPosInRaceFor(opponent.get()));
    }
    if (mHero) {
        mHero->setRacePosition(getPosInRaceFor(mHero.get()));
        mHero->setRaceKillPosition(getKillPosInRaceFor(mHero.get()));
    }
}

// Builds a new list with the hero first, if there is one. Sorting it changes neither mOpponents
// nor the index meaning used by getOpponentPos.
std::vector<RefPtr<Ship>> GameLayer::getArrayOfRacers() const {
    std::vector<RefPtr<Ship>> racers;
    racers.reserve(mOpponents.size() + 1);
    if (mHero)
        racers.emplace_back(mHero.get());
    racers.insert(racers.end(), mOpponents.begin(), mOpponents.end());
    return racers;
}

// Stable, so that racers the rule cannot tell apart keep their order (the player's boat first).
void GameLayer::orderByTime(std::vector<RefPtr<Ship>>& racers) {
    std::stable_sort(racers.begin(), racers.end(), [](const RefPtr<Ship>& a, const RefPtr<Ship>& b) {
        return a->timeAtEndOfRace() < b->timeAtEndOfRace();
    });
}

void GameLayer::orderByPos(std::vector<RefPtr<Ship>>& racers) {
    std::stable_sort(racers.begin(), racers.end(), [](const RefPtr<Ship>& a, const RefPtr<Ship>& b) {
        return a->currentPos() < b->currentPos();
    });
}

// Descending, unlike the orders by time and place: the most kills come first.
void GameLayer::orderByKillCount(std::vector<RefPtr<Ship>>& racers) {
    std::stable_sort(racers.begin(), racers.end(), [](const RefPtr<Ship>& a, const RefPtr<Ship>& b) {
        return a->killCount() > b->killCount();
    });
}

// The boat furthest along the course comes first.
void GameLayer::orderByPosition(std::vector<RefPtr<Ship>>& racers) {
    std::stable_sort(racers.begin(), racers.end(), [](const RefPtr<Ship>& a, const RefPtr<Ship>& b) {
        return a->position().x > b->position().x;
    });
}

int GameLayer::getCurrentRacersCount() const {
    // Starts at 1 for the player, whose state is not looked at; incapacitated opponents are left
    // out.
    int count = 1;
    for (const RefPtr<Ship>& opponent : mOpponents)
        if (!opponent->isIncapacitated())
            ++count;
    return count;
}

int GameLayer::getBestKillCount() const {
    int best = mHero ? mHero->killCount() : 0;
    for (const RefPtr<Ship>& opponent : mOpponents)
        best = std::max(best, opponent->killCount());
    return best;
}

// The index runs over the opponents and then the hero: with 5 opponents, 0 to 4 are theirs and 5
// is the player. Any other index, or a missing hero, gives the origin.
CGPoint GameLayer::getOpponentPos(int index) const {
    const int n = static_cast<int>(mOpponents.size());
    if (index >= 0 && index < n)
        return mOpponents[std::size_t(index)]->position();
    if (index == n && mHero)
        return mHero->position();
    return CGPoint{0, 0};
}

// Uses the same indexing as getOpponentPos, so one index names the same boat in both; an index
// outside it reads as not incapacitated.
bool GameLayer::getOpponentIncapacited(int index) const {
    const int n = static_cast<int>(mOpponents.size());
    if (index >= 0 && index < n)
        return mOpponents[std::size_t(index)]->isIncapacitated();
    if (index == n && mHero)
        return mHero->isIncapacitated();
    return false;
}

/*
 * Works out trophy counts, unlocks, prizes and progress from the bundles that GlobalDataManager
 * holds, keeping nothing between calls. Each event bundle counts its own trophies, and both the
 * boat unlocking and the percentage are built on those counts. Coins and tools depend only on a
 * place and a prize or a random draw, so they take no lock, whereas whatever reads the bundles or
 * the player takes the career lock before it asks for the manager.
 */
#include "career/EventManager.h"

#include "app/settings/GlobalSettings.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/GlobalDataManager.h"
#include "career/LicenseBundle.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/CloudStore.h"
#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>
#include <mutex>

EventManager* EventManager::sharedInstance() {
    static const RefPtr<EventManager> instance = RefPtr<EventManager>::make();
    return instance.get();
}

int EventManager::completedWithAtLeast(int trophy, int category) {
    // Taken before sharedInstance, so the manager cannot be destroyed between the lookup and the
    // count.
    std::lock_guard lock(GlobalDataManager::careerLock());
    const EventBundle* bundle = GlobalDataManager::sharedInstance()->getEventForCategory(category);
    return bundle ? bundle->completedEventsWithAtLeast(trophy) : 0;
}

// Each category is counted under its own hold of the lock; a caller that needs all four from one
// moment takes the career lock around the call.
int EventManager::completedWithAtLeast(int trophy) {
    int count = 0;
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category)
        count += completedWithAtLeast(trophy, category);
    return count;
}

void EventManager::updateEventsLockRelatedToLicenseCompletion() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    for (int category = 1; category < LicenseBundle::kCategoryCount; ++category) {
        EventBundle* events = manager->getEventForCategory(category);
        // Nothing here locks a bundle again, so an open one needs no look at its licences.
        if (!events || !events->isLocked())
            continue;
        const LicenseBundle* licenses = manager->getLicenseForCategory(category);
        if (licenses && !licenses->isLocked() && licenses->isCompleted())
            events->unlock();
    }
}

std::vector<RefPtr<RozaStats>> EventManager::newlyUnlockedRozaFor(int licenseCategory) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Indexed directly by trophy type, with slot 0 only filling the gap. The counts are
    // cumulative: two events with trophy 3 and one with trophy 1 give {0, 3, 2, 2}, so a boat
    // asking for three of trophy 1 is unlocked.
    const int counts[4] = {0, completedWithAtLeast(1, licenseCategory),
                           completedWithAtLeast(2, licenseCategory),
                           completedWithAtLeast(3, licenseCategory)};
    const PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
    std::vector<RefPtr<RozaStats>> unlocked;
    // The end-of-race queue has no pool of its own; the boats kept are held by the result.
    AutoreleasePool pool;
    for (int type = 0; type < RozaStats::kRozaTypeCount; ++type) {
        if (player && player->rozaWithType(type))
            continue;
        const RefPtr<RozaStats> boat(RozaStats::createRozaStatsFromType(type, false, true));
        if (LicenseBundle::licenseEquivalentTo(boat->rozaInfos().rozaClass) != licenseCategory ||
            !boat->isLocked())
            continue;
        const UnlockingCriteria& criteria = boat->unlockCriteria();
        // Keeps the index into counts within 1-3.
        if (criteria.trophyType < 1 || criteria.trophyType > 3)
            continue;
        if (counts[criteria.trophyType] >= criteria.nbOfTrophyToUnlock) {
            unlocked.push_back(boat);
            boat->unlockIfNeeded();
        }
    }
    return unlocked;
}

int EventManager::calculateCoinGainFor(const Event* event, int place) {
    return event ? calculateCoinGainFor(event->prizeForGold(), place) : 0;
}

int EventManager::calculateCoinGainFor(int prizeForGold, int place) {
    // Place 0 would pay twice the prize and place -1 divide by zero: no finish below first place pays.
    if (place < 1)
        return 0;
    // Doubling comes before the integer division, so only the final fraction is lost: a prize of
    // 1000 gives 1000, 2000 / 3 = 666 and 2000 / 4 = 500 for places 1 to 3, then 1000 / 4 = 250
    // for place 4.
    return place > 3 ? prizeForGold / place : 2 * prizeForGold / (place + 1);
}

int EventManager::calculateToolGainFor(const Event*, int place) {
    return calculateToolGainFor(place, platform::Random::rand());
}

int EventManager::calculateToolGainFor(int place, int draw) {
    int base = 1;
    int spread = 31;
    switch (place) {
    case 1:
        base = 4;
        spread = 41;
        break;
    case 2:
        base = 3;
        break;
    case 3:
        base = 2;
        break;
    default:
        break;
    }
    // A negative draw (none the random source gives) counts as its magnitude's remainder.
    const int rest = draw % spread;
    // Each full ten of the remainder adds one tool: for first place a draw of 57 leaves 57 % 41 =
    // 16, 1.6 is cut to 1 and the gain is 5. The top gain needs the single remainder 40 (30 for
    // the other places).
    return base + static_cast<int>(static_cast<double>(rest < 0 ? -rest : rest) * 0.1);
}

float EventManager::progressPercent() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return progressPercent(*GlobalDataManager::sharedInstance());
}

float EventManager::progressPercent(const GlobalDataManager& manager) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    int total = 0;
    int won = 0;
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category) {
        const EventBundle* bundle = manager.getEventForCategory(category);
        if (!bundle)
            continue;
        total += static_cast<int>(bundle->events().size());
        won += bundle->completedEventsWithAtLeast(1);
    }
    // Without this, a career with no events would divide 0 by 0 and give NaN.
    if (total == 0)
        return 0.0f;
    return 100.0f * static_cast<float>(won) / static_cast<float>(total);
}

float EventManager::iCloudProgressPercentFor(int profileSlot) {
    const platform::PropertyValue stored =
        platform::CloudStore::defaultStore().object(GlobalSettings::profSaveStr(profileSlot) + "iCloudprog");
    const double progress = stored.toDouble();
    // Whatever else another copy of the game left there reads as no progress.
    if (!stored.isNumber() || !std::isfinite(progress))
        return 0.0f;
    // The finite check has to come first, since clamp would let NaN through and turn infinity into
    // 100. A stored 130 reads as 100.
    return static_cast<float>(std::clamp(progress, 0.0, 100.0));
}

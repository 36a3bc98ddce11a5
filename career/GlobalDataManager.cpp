#include "career/GlobalDataManager.h"

#include "app/sounds/WKLSounds.h"
#include "career/BestTimesDictionary.h"
#include "career/CloudUserDefaults.h"
#include "career/League.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotNpc.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/StoredValue.h"

namespace {

// The one process-wide reference to the manager, guarded by the career lock.
RefPtr<GlobalDataManager>& shared() {
    static RefPtr<GlobalDataManager> instance;
    return instance;
}

} // namespace

std::recursive_mutex& GlobalDataManager::careerLock() {
    static std::recursive_mutex lock;
    return lock;
}

GlobalDataManager* GlobalDataManager::sharedInstance() {
    std::lock_guard lock(careerLock());
    if (!shared()) {
        shared() = RefPtr<GlobalDataManager>::make();
        shared()->loadData();
    }
    return shared().get();
}

void GlobalDataManager::destroy() {
    RefPtr<GlobalDataManager> old;
    {
        std::lock_guard lock(careerLock());
        ProfileSettings::destroy();
        old = std::move(shared());
        // The career data dies under the lock, so no other thread is inside it meanwhile.
        old.reset();
    }
}

GlobalDataManager::GlobalDataManager() = default;
GlobalDataManager::~GlobalDataManager() = default;

void GlobalDataManager::loadData() {
    std::lock_guard lock(careerLock());
    ProfileSettings::sharedInstance()->load();
    WKLSounds::sharedInstance()->load();
    createLeagues();
    loadPilotNpcData();
    loadPlayerData();
    loadBestTimes();
}

void GlobalDataManager::createLeagues() {
    std::lock_guard lock(careerLock());
    const RefPtr<League> league = RefPtr<League>::make();
    if (league->initWithCategory(kLeagueCategory, kLeagueClassMask))
        mLeagues[League::keyForCategory(kLeagueCategory)] = league;
}

void GlobalDataManager::loadPilotNpcData() {
    std::lock_guard lock(careerLock());
    for (int id = 0; id < Pilot::kPilotCount; ++id) {
        const RefPtr<PilotNpc> pilot = RefPtr<PilotNpc>::make();
        if (pilot->initWithPilotID(id))
            addPilot(pilot.get(), kLeagueCategory);
    }
}

void GlobalDataManager::loadPlayerData() {
    std::lock_guard lock(careerLock());
    const RefPtr<PilotPlayer> player = RefPtr<PilotPlayer>::make();
    if (!player->init())
        return;
    if (!player->getLeagueInfo(kLeagueCategory)) {
        const RefPtr<PilotLeagueInfo> info = RefPtr<PilotLeagueInfo>::make();
        if (info->initWithRoza(-1, 0))
            player->addLeagueInfo(info.get(), kLeagueCategory);
    }
    player->setCurrentLeague(kLeagueCategory);
    mPilotPlayer = player;
}

void GlobalDataManager::loadBestTimes() {
    std::lock_guard lock(careerLock());
    mBestTimes = StoredValue::unarchiveObject<BestTimesDictionary>(
        CloudUserDefaults::objectForKey(kBestTimesKey), CloudUserDefaults::mirroredKey(kBestTimesKey));
    if (!mBestTimes)
        mBestTimes = RefPtr<BestTimesDictionary>::make();
}

PilotPlayer* GlobalDataManager::pilotPlayer() const {
    std::lock_guard lock(careerLock());
    return mPilotPlayer.get();
}

BestTimesDictionary* GlobalDataManager::bestTimesDic() const {
    std::lock_guard lock(careerLock());
    return mBestTimes.get();
}

League* GlobalDataManager::getLeague(int category) const {
    std::lock_guard lock(careerLock());
    const auto it = mLeagues.find(League::keyForCategory(category));
    return it == mLeagues.end() ? nullptr : it->second.get();
}

void GlobalDataManager::addPilot(Pilot* pilot, int leagueCategory) {
    std::lock_guard lock(careerLock());
    if (League* league = getLeague(leagueCategory))
        league->addPilot(pilot);
}

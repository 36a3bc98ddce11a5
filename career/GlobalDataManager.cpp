#include "career/GlobalDataManager.h"

#include "app/sounds/WKLSounds.h"
#include "career/BestTimesDictionary.h"
#include "career/CloudUserDefaults.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/League.h"
#include "career/LicenseBundle.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotNpc.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/StoredValue.h"

using platform::PropertyValue;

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
    loadLicense();
    loadEvent();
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

void GlobalDataManager::loadLicense() {
    std::lock_guard lock(careerLock());
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category) {
        const RefPtr<LicenseBundle> bundle = RefPtr<LicenseBundle>::make();
        if (bundle->initDefaultForCategory(category))
            mLicenseBundle[std::to_string(category)] = bundle;
    }
}

void GlobalDataManager::loadEvent() {
    std::lock_guard lock(careerLock());
    loadEventInfos();
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category) {
        const RefPtr<EventBundle> bundle = RefPtr<EventBundle>::make();
        if (bundle->initDefaultForCategory(category))
            mEventBundle[std::to_string(category)] = bundle;
    }
}

void GlobalDataManager::loadEventInfos() {
    std::lock_guard lock(careerLock());
    mEventInfos.clear();
    const std::string key = CloudUserDefaults::mirroredKey(kEventInfosKey);
    const PropertyValue stored = CloudUserDefaults::objectForKey(kEventInfosKey);
    PropertyValue root = StoredValue::unarchive(stored, key);
    if (root.isNull())
        return;
    PropertyValue::Dictionary* infos = root.dictionary();
    if (!infos) {
        StoredValue::keepAside(key, stored, "the archive holds " + StoredValue::describe(root));
        return;
    }
    // An entry an event cannot read is left out, so that no later save writes it back over the copy.
    std::string firstDamaged;
    int damaged = 0;
    for (int id = 0; id < Event::kEventCount; ++id)
        for (const std::string& entry : {Event::bestPosKey(id), Event::lockKey(id), Event::bestTimeKey(id)}) {
            const auto it = infos->find(entry);
            if (it == infos->end() || Event::isReadableInfo(it->second))
                continue;
            if (damaged++ == 0)
                firstDamaged = "\"" + entry + "\" holds " + StoredValue::describe(it->second);
            infos->erase(it);
        }
    if (damaged > 0)
        StoredValue::keepAside(
            key, stored, std::to_string(damaged) + " entries are no numbers in range, first " + firstDamaged);
    mEventInfos = std::move(*infos);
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

LicenseBundle* GlobalDataManager::getLicenseForCategory(int category) const {
    std::lock_guard lock(careerLock());
    const auto it = mLicenseBundle.find(std::to_string(category));
    return it == mLicenseBundle.end() ? nullptr : it->second.get();
}

EventBundle* GlobalDataManager::getEventForCategory(int category) const {
    std::lock_guard lock(careerLock());
    const auto it = mEventBundle.find(std::to_string(category));
    return it == mEventBundle.end() ? nullptr : it->second.get();
}

PropertyValue::Dictionary& GlobalDataManager::eventInfoDic() {
    return mEventInfos;
}

void GlobalDataManager::addPilot(Pilot* pilot, int leagueCategory) {
    std::lock_guard lock(careerLock());
    if (League* league = getLeague(leagueCategory))
        league->addPilot(pilot);
}

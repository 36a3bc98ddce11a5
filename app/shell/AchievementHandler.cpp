/*
 * Keeps the list of Game Center achievements the player has yet to complete, and reports those
 * whose conditions the career and the last race now meet. The list is filled from the service by
 * two chained asynchronous loads, one for every description and one for the player's progress.
 * Separately, a snapshot of facts is taken from the career data and the player's boat. The type,
 * an index into the identifier table, joins the two: it picks the fact and threshold that decide
 * each open entry. The snapshot must be refreshed before reporting, since reporting reads only the
 * stored facts.
 */
#include "app/shell/AchievementHandler.h"

#include "app/shell/AchievementInfo.h"
#include "app/shell/RacerInfo.h"
#include "career/BestStat.h"
#include "career/BestTimesDictionary.h"
#include "career/EventBundle.h"
#include "career/EventManager.h"
#include "career/GlobalDataManager.h"
#include "career/LicenseBundle.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "platform/core/GameCenter.h"

#include <mutex>

using platform::GameCenter;

namespace {

// Trophy grades passed to completedWithAtLeast, both for the total of golds and for the
// per-category checks.
constexpr int kGold = 3;
constexpr int kSilver = 2;

// The thresholds of the counted achievements, five per count.
constexpr std::array<int, 5> kGoldSteps{10, 25, 50, 75, 99};
constexpr std::array<int, 5> kRaceSteps{25, 50, 100, 250, 500};
constexpr std::array<int, 5> kKillSteps{25, 50, 100, 250, 500};
constexpr std::array<int, 5> kBoatSteps{5, 10, 20, 30, 40};

} // namespace

const std::array<const char*, AchievementHandler::kTypeCount>& AchievementHandler::identifiers() {
    // The position is the type, and getAchievedPercentFor relies on it: 0-4 gold trophies, 5-9
    // races, 10-14 kills, 15-19 boats, 20-38 single conditions. Moving or inserting an entry means
    // changing those ranges as well. Too few entries would leave null pointers at the end, which
    // the comparison in getAchievementFromId cannot take.
    static const std::array<const char*, kTypeCount> list{
        "grp.GoldTrophies10", "grp.GoldTrophies25", "grp.GoldTrophies50", "grp.GoldTrophies75",
        "grp.GoldTrophies99", "grp.Races25",        "grp.Races50",        "grp.Races100",
        "grp.Races250",       "grp.Races500",       "grp.Kill25",         "grp.Kill50",
        "grp.Kill100",        "grp.Kill250",        "grp.Kill500",        "grp.Boats5",
        "grp.Boats10",        "grp.Boats20",        "grp.Boats30",        "grp.Boats40",
        "grp.LicenseC",       "grp.LicenseB",       "grp.LicenseA",       "grp.LicenseS",
        "grp.MaxUpgrades",    "grp.AllGoldC",       "grp.AllGoldB",       "grp.AllGoldA",
        "grp.AllGoldS",       "grp.AllSilverC",     "grp.AllSilverB",     "grp.AllSilverA",
        "grp.AllSilverS",     "grp.Blast4",         "grp.Blast8",         "grp.Killed5",
        "grp.NoShooting",     "grp.Speedy",         "grp.SuperPower",
    };
    return list;
}

AchievementHandler* AchievementHandler::sharedInstance() {
    identifiers();
    // The static reference owns the handler until exit, so callers get a borrowed pointer.
    static RefPtr<AchievementHandler> instance;
    static std::once_flag once;
    std::call_once(once, [] { instance = RefPtr<AchievementHandler>::make(); });
    return instance.get();
}

// A linear search: "grp.Kill50" gives 11. The -1 of an unknown identifier later earns 0 percent,
// so such an achievement can stay open but is not reported.
int AchievementHandler::getAchievementFromId(std::string_view identifier) {
    const auto& list = identifiers();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (identifier == list[i])
            return static_cast<int>(i);
    return -1;
}

AchievementHandler::AchievementHandler(GameCenter* center) : _center(center) {}

AchievementHandler::~AchievementHandler() = default;

GameCenter& AchievementHandler::center() const {
    // The handler does not own a service given to it; that service has to outlive the handler and
    // any load still under way, which refers to it directly.
    return _center ? *_center : GameCenter::defaultCenter();
}

void AchievementHandler::refreshAchievements() {
    // Cleared before the sign-in check, so a signed-out player has nothing open to report.
    unachievedDeferedDic.clear();
    // Raised even when signed out, so that answers still on their way for an earlier player are
    // dropped.
    const int generation = ++_generation;
    GameCenter& service = center();
    if (!service.isAuthenticated())
        return;
    WeakRef<AchievementHandler> self(this);
    service.loadAchievementDescriptions(
        [self, generation, &service](const std::vector<GameCenter::AchievementDescription>& descriptions,
                                     const std::string& error) {
            if (!error.empty() || !self.get() || self.get()->_generation != generation)
                return;
            service.loadAchievements(
                [self, generation, descriptions](const std::vector<GameCenter::Achievement>& achieved,
                                                 const std::string& loadError) {
                    // Looked up again, because the handler may have gone or been refreshed between
                    // the two answers.
                    AchievementHandler* handler = self.get();
                    if (!loadError.empty() || !handler || handler->_generation != generation)
                        return;
                    // Entries are added only once both loads have succeeded, and before the
                    // removals: erasing first would find nothing and leave completed achievements
                    // open.
                    for (const GameCenter::AchievementDescription& description : descriptions)
                        handler->addAchievementDescriptionToDic(description.identifier, description.title);
                    for (const GameCenter::Achievement& achievement : achieved)
                        if (achievement.completed())
                            handler->removeAchievementFromDics(achievement.identifier);
                });
        });
}

void AchievementHandler::addAchievementDescriptionToDic(const std::string& identifier,
                                                        const std::string& title) {
    // The lookup inserts an empty reference for a new identifier, filled in just below. A repeated
    // identifier keeps its object and only has its description and type renewed.
    RefPtr<AchievementInfo>& info = unachievedDeferedDic[identifier];
    if (!info) {
        info = RefPtr<AchievementInfo>::make();
        info->achievement.identifier = identifier;
    }
    info->achievementDesc = {identifier, title};
    info->setType(getAchievementFromId(identifier));
}

void AchievementHandler::removeAchievementFromDics(const std::string& identifier) {
    unachievedDeferedDic.erase(identifier);
}

// Facts whose source is absent in the next refresh keep these values, so nothing carries over from
// an earlier career or race.
void AchievementHandler::resetFacts() {
    mGoldTrophyCompleted = 0;
    mBestStatRozaAll = nullptr;
    mRozaOwned.clear();
    mIsLicenseCCompleted = mIsLicenseBCompleted = mIsLicenseACompleted = mIsLicenseSCompleted = false;
    mHasMaxedRoza = false;
    mAllSilverC = mAllGoldC = mAllSilverB = mAllGoldB = false;
    mAllSilverA = mAllGoldA = mAllSilverS = mAllGoldS = false;
    mKillCount = mCrashCount = 0;
    mHasNotFiredInGunRace = false;
    mNbSpeedUsed = mNbPwrUsed = 0;
}

void AchievementHandler::refreshAchievementData(const RacerInfo* playerBoat) {
    resetFacts();
    {
        // The end-of-race queue may be writing the career; its accounting and this read take turns.
        std::lock_guard lock(GlobalDataManager::careerLock());
        GlobalDataManager* data = GlobalDataManager::sharedInstance();
        mGoldTrophyCompleted = EventManager::completedWithAtLeast(kGold);
        if (BestTimesDictionary* best = data->bestTimesDic())
            mBestStatRozaAll = best->getBestStatAllBoats();
        if (PilotPlayer* player = data->pilotPlayer())
            mRozaOwned = player->boatsOwnedList();
        // Ordered by category, 0 to 3 being C, B, A and S; a category without a bundle keeps the
        // false set by resetFacts.
        bool* licences[] = {&mIsLicenseCCompleted, &mIsLicenseBCompleted, &mIsLicenseACompleted,
                            &mIsLicenseSCompleted};
        for (int category = 0; category < 4; ++category)
            if (const LicenseBundle* bundle = data->getLicenseForCategory(category))
                *licences[category] = bundle->isCompleted();
        for (const RefPtr<RozaStats>& boat : mRozaOwned)
            if (boat && boat->isRozaMaxUpgraded()) {
                mHasMaxedRoza = true;
                break;
            }
        bool* golds[] = {&mAllGoldC, &mAllGoldB, &mAllGoldA, &mAllGoldS};
        bool* silvers[] = {&mAllSilverC, &mAllSilverB, &mAllSilverA, &mAllSilverS};
        for (int category = 0; category < 4; ++category) {
            const EventBundle* bundle = data->getEventForCategory(category);
            const int events = bundle ? static_cast<int>(bundle->events().size()) : 0;
            *golds[category] = EventManager::completedWithAtLeast(kGold, category) == events;
            *silvers[category] = EventManager::completedWithAtLeast(kSilver, category) == events;
        }
    }
    // Without a boat the race facts stay at zero and false, so types 33 to 38 do not hold.
    if (playerBoat) {
        mKillCount = playerBoat->killCount();
        mCrashCount = playerBoat->crashCount();
        mHasNotFiredInGunRace = playerBoat->hasNotFiredInARaceWithGuns();
        mNbSpeedUsed = playerBoat->nbSpeedUsed();
        mNbPwrUsed = playerBoat->nbPwerUsed();
    }
}

float AchievementHandler::getAchievedPercentFor(int type) const {
    if (type < 0 || type >= kTypeCount)
        return 0;
    // Type 12 with first 10 picks the third threshold: 100 kills are enough, 99 are not.
    const auto step = [type](int first, const std::array<int, 5>& steps, int value) {
        return value >= steps[static_cast<std::size_t>(type - first)];
    };
    const int races = mBestStatRozaAll ? mBestStatRozaAll->nbRace() : 0;
    // Kills over the whole career, for types 10-14; types 33 and 34 use mKillCount, from the last
    // race alone.
    const int kills = mBestStatRozaAll ? mBestStatRozaAll->kill() : 0;
    const int boats = static_cast<int>(mRozaOwned.size());
    bool holds = false;
    if (type <= 4)
        holds = step(0, kGoldSteps, mGoldTrophyCompleted);
    else if (type <= 9)
        holds = step(5, kRaceSteps, races);
    else if (type <= 14)
        holds = step(10, kKillSteps, kills);
    else if (type <= 19)
        holds = step(15, kBoatSteps, boats);
    else {
        // Indexed by type minus 20, so the order must follow identifiers(): type 33, "grp.Blast4",
        // reads entry 13, the test for 4 kills.
        const std::array<bool, 19> flags{
            mIsLicenseCCompleted,
            mIsLicenseBCompleted,
            mIsLicenseACompleted,
            mIsLicenseSCompleted,
            mHasMaxedRoza,
            mAllGoldC,
            mAllGoldB,
            mAllGoldA,
            mAllGoldS,
            mAllSilverC,
            mAllSilverB,
            mAllSilverA,
            mAllSilverS,
            mKillCount >= 4,
            mKillCount >= 8,
            mCrashCount >= 5,
            mHasNotFiredInGunRace,
            mNbSpeedUsed >= 2,
            mNbPwrUsed >= 5,
        };
        holds = flags[static_cast<std::size_t>(type - 20)];
    }
    return holds ? 100.0f : 0.0f;
}

void AchievementHandler::updateDeferedAchievements() {
    // A report's completion removes its entry; walking a copy keeps the walk valid whenever that runs.
    const std::map<std::string, RefPtr<AchievementInfo>> open = unachievedDeferedDic;
    GameCenter& service = center();
    WeakRef<AchievementHandler> self(this);
    for (const auto& [identifier, info] : open) {
        const auto percent = static_cast<unsigned>(getAchievedPercentFor(info->type()));
        // An unmet condition leaves the entry open for a later call.
        if (percent == 0)
            continue;
        // The copied map shares its info objects with the open one, so this progress shows there
        // too.
        info->achievement.percentComplete = percent;
        // Copied into the completion, which may run after the entry and its info are gone.
        const std::string key = info->achievementDesc.identifier;
        service.reportAchievement(info->achievement.identifier, percent, true,
                                  [self, key](const std::string&) {
                                      if (AchievementHandler* handler = self.get())
                                          handler->removeAchievementFromDics(key);
                                  });
    }
}

// Resets the service's side only; entries already removed here come back with the next
// refreshAchievements.
void AchievementHandler::resetAchieves() {
    center().resetAchievements([](const std::string&) {});
}

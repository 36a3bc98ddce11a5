#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class AchievementInfo;
class BestStat;
class RacerInfo;
class RozaStats;

namespace platform {
class GameCenter;
}

// The game's 39 Game Center achievements, each all-or-nothing. The handler keeps those the signed-in player
// has not completed yet (refreshed at each sign-in), recomputes the facts they depend on from the career
// and the last race, and reports each one whose condition now holds at 100 percent, once.
//
//     AchievementHandler* handler = AchievementHandler::sharedInstance();
//     handler->refreshAchievementData(playerBoat);   // nullptr after a licence test or in the shop
//     handler->updateDeferedAchievements();
class AchievementHandler : public Ref {
public:
    static constexpr int kTypeCount = 39;
    // The identifiers in type order.
    static const std::array<const char*, kTypeCount>& identifiers();

    static AchievementHandler* sharedInstance();
    // The type of the identifier; -1 for one not in the list.
    static int getAchievementFromId(std::string_view identifier);

    // On the default service; a test may give one of its own.
    explicit AchievementHandler(platform::GameCenter* center = nullptr);
    ~AchievementHandler() override;

    // Empties the open achievements and, when signed in, loads them again: every achievement of the game
    // that the player has not completed. An error at either load leaves none open.
    void refreshAchievements();
    void addAchievementDescriptionToDic(const std::string& identifier, const std::string& title);
    void removeAchievementFromDics(const std::string& identifier);
    // Recomputes every fact from the career data; the last race's from the player's boat when it is given.
    void refreshAchievementData(const RacerInfo* playerBoat);
    // 100 when the condition of the type holds, else 0; 0 for any type outside 0-38.
    float getAchievedPercentFor(int type) const;
    // Reports every open achievement whose condition holds; whatever the report's outcome, the entry goes
    // when it finishes, so nothing is reported twice before the next refreshAchievements.
    void updateDeferedAchievements();
    void resetAchieves();

    // The open achievements by identifier.
    const std::map<std::string, RefPtr<AchievementInfo>>& openAchievements() const {
        return unachievedDeferedDic;
    }

    // The facts, as the last refreshAchievementData left them.
    int mGoldTrophyCompleted = 0;
    // Held for the count of races and kills of all boats.
    RefPtr<BestStat> mBestStatRozaAll;
    std::vector<RefPtr<RozaStats>> mRozaOwned;
    bool mIsLicenseCCompleted = false;
    bool mIsLicenseBCompleted = false;
    bool mIsLicenseACompleted = false;
    bool mIsLicenseSCompleted = false;
    bool mHasMaxedRoza = false;
    bool mAllSilverC = false;
    bool mAllGoldC = false;
    bool mAllSilverB = false;
    bool mAllGoldB = false;
    bool mAllSilverA = false;
    bool mAllGoldA = false;
    bool mAllSilverS = false;
    bool mAllGoldS = false;
    int mKillCount = 0;
    int mCrashCount = 0;
    bool mHasNotFiredInGunRace = false;
    int mNbSpeedUsed = 0;
    int mNbPwrUsed = 0;

private:
    platform::GameCenter& center() const;
    void resetFacts();

    std::map<std::string, RefPtr<AchievementInfo>> unachievedDeferedDic;
    platform::GameCenter* _center = nullptr;
    // Bumped by each refresh, so that an answer to an older one fills nothing in.
    int _generation = 0;
};

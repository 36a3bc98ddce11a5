/*
 * Drives an achievement handler against the simulated Game Center service and a fresh career. A
 * refresh while signed in fills the handler's open entries, refreshAchievementData gathers facts
 * from the career and an optional boat, and updateDeferedAchievements reports the open entries
 * whose condition holds. Answers arrive through the main queue, so the tests drain it before they
 * look at what was reported or closed. The order of these calls matters, and several tests change
 * it on purpose to pin down what happens in between.
 */
#include "app/shell/AchievementHandler.h"
#include "GameCenterGame.h"

#include "app/shell/AchievementInfo.h"
#include "app/shell/RacerInfo.h"
#include "career/BestStat.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/RozaStats.h"
#include "platform/core/GameCenterCatalogue.h"

#include <algorithm>
#include <functional>

namespace {

// The player's boat of the last race, as far as the achievements read it.
class FinishedBoat : public RacerInfo {
public:
    // The values below are set by a test and handed out unchanged by the overrides. With their
    // defaults the boat meets none of the race thresholds.
    int kills = 0;
    int crashes = 0;
    int speeds = 0;
    int powers = 0;
    bool silent = false;

    int type() const override { return kTypeHero; }
    Pilot* pilotInfos() const override { return nullptr; }
    vlColor3B color() const override { return {255, 255, 255}; }
    RozaRef* getRozaRef() const override { return nullptr; }
    int killCount() const override { return kills; }
    int crashCount() const override { return crashes; }
    int nbSpeedUsed() const override { return speeds; }
    int nbPwerUsed() const override { return powers; }
    bool hasNotFiredInARaceWithGuns() const override { return silent; }
    std::string formatTotalTime() const override { return "1:00.00"; }
};

class AchievementHandlerTest : public GameCenterGame {
protected:
    // A handler of its own, so that no test sees another's open achievements.
    RefPtr<AchievementHandler> handler = RefPtr<AchievementHandler>::make();

    // The sign-in has to come first, because a refresh while signed out leaves no entry open. The
    // drain delivers the answer that fills them.
    void refreshSignedIn() {
        signIn();
        handler->refreshAchievements();
        drain();
    }
    // Gold in the first `count` events, in category order.
    static void gold(int count) {
        // The counter drops once per event visited and may go below zero inside a category. The
        // outer condition then ends the walk before the next category.
        for (int category = 0; category < 4 && count > 0; ++category)
            for (const RefPtr<Event>& event :
                 GlobalDataManager::sharedInstance()->getEventForCategory(category)->events())
                if (count-- > 0)
                    event->setBestPos(1);
    }
    // Counts exact matches, so a test can tell a report sent once from one sent twice.
    static int count(const std::vector<std::string>& sent, const std::string& identifier) {
        return static_cast<int>(std::count(sent.begin(), sent.end(), identifier));
    }
};

TEST_F(AchievementHandlerTest, EveryIdentifierHasItsTypeAndTheCatalogueListsThemInThatOrder) {
    const auto& identifiers = AchievementHandler::identifiers();
    for (int type = 0; type < AchievementHandler::kTypeCount; ++type)
        EXPECT_EQ(AchievementHandler::getAchievementFromId(identifiers[static_cast<std::size_t>(type)]),
                  type);
    // Near misses: the match is exact in case, prefix and length, down to a trailing space, and a
    // failed lookup gives -1.
    for (const char* unknown : {"", "grp.blast4", "grp.Blast16", "Blast4", "grp.Blast4 "})
        EXPECT_EQ(AchievementHandler::getAchievementFromId(unknown), -1) << unknown;
    const auto& listed = service().catalogue().achievements;
    // Equal sizes are required before the loop uses one index for both lists.
    ASSERT_EQ(listed.size(), identifiers.size());
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(listed[i].identifier, identifiers[i]);
}

TEST_F(AchievementHandlerTest, EachConditionHoldsFromItsThresholdOn) {
    auto best = RefPtr<BestStat>::make();
    auto boat = RefPtr<RozaStats>::make();
    AchievementHandler& h = *handler;
    // The handler reads races and kills from this object, so the setters below change it in place.
    // The other setters write the handler's own fields, which leaves career and service out of
    // this test.
    h.mBestStatRozaAll = best;
    using Set = std::function<void(int)>;
    const Set gold = [&](int n) { h.mGoldTrophyCompleted = n; };
    const Set races = [&](int n) { best->setNbRace(n); };
    const Set kills = [&](int n) { best->setKill(n); };
    // The list holds the same boat n times, which is enough because the condition depends on the
    // list's length. A count of 0 empties it.
    const Set boats = [&](int n) { h.mRozaOwned.assign(static_cast<std::size_t>(n), boat); };
    // The inner function keeps a reference to the handler's field and not a copy. With a threshold
    // of 1 the value below it is 0, which sets the flag to false.
    const auto flag = [](bool& field) { return Set([&field](int n) { field = n > 0; }); };
    struct Case {
        int type;
        Set set;
        int threshold;
    };
    const Case cases[] = {
        {0, gold, 10},
        {1, gold, 25},
        {2, gold, 50},
        {3, gold, 75},
        {4, gold, 99},
        {5, races, 25},
        {6, races, 50},
        {7, races, 100},
        {8, races, 250},
        {9, races, 500},
        {10, kills, 25},
        {11, kills, 50},
        {12, kills, 100},
        {13, kills, 250},
        {14, kills, 500},
        {15, boats, 5},
        {16, boats, 10},
        {17, boats, 20},
        {18, boats, 30},
        {19, boats, 40},
        {20, flag(h.mIsLicenseCCompleted), 1},
        {21, flag(h.mIsLicenseBCompleted), 1},
        {22, flag(h.mIsLicenseACompleted), 1},
        {23, flag(h.mIsLicenseSCompleted), 1},
        {24, flag(h.mHasMaxedRoza), 1},
        {25, flag(h.mAllGoldC), 1},
        {26, flag(h.mAllGoldB), 1},
        {27, flag(h.mAllGoldA), 1},
        {28, flag(h.mAllGoldS), 1},
        {29, flag(h.mAllSilverC), 1},
        {30, flag(h.mAllSilverB), 1},
        {31, flag(h.mAllSilverA), 1},
        {32, flag(h.mAllSilverS), 1},
        {33, [&](int n) { h.mKillCount = n; }, 4},
        {34, [&](int n) { h.mKillCount = n; }, 8},
        {35, [&](int n) { h.mCrashCount = n; }, 5},
        {36, flag(h.mHasNotFiredInGunRace), 1},
        {37, [&](int n) { h.mNbSpeedUsed = n; }, 2},
        {38, [&](int n) { h.mNbPwrUsed = n; }, 5},
    };
    ASSERT_EQ(std::size(cases), 39u);
    for (const Case& c : cases) {
        // Tests both sides of the threshold: for type 5, 24 races must give 0 percent and 25 must
        // give 100. There is no partial progress in between.
        c.set(c.threshold - 1);
        EXPECT_EQ(h.getAchievedPercentFor(c.type), 0.0f) << "type " << c.type << " below";
        c.set(c.threshold);
        EXPECT_EQ(h.getAchievedPercentFor(c.type), 100.0f) << "type " << c.type << " at";
        // Puts the shared value back, so that the next case does not start with its condition
        // already met. Types 33 and 34, for example, use the same kill count.
        c.set(0);
    }
    // A kill count far above both thresholds shows that a type outside 0 to 38 gives 0 whatever
    // the facts are.
    h.mKillCount = 1000;
    for (int type : {-1, 39, 40, -100})
        EXPECT_EQ(h.getAchievedPercentFor(type), 0.0f) << type;
}

TEST_F(AchievementHandlerTest, SignedOutNothingIsOpenAndNothingIsReported) {
    // The gold conditions would hold with these results, so the missing sign-in is what keeps the
    // reports away.
    gold(99);
    handler->refreshAchievements();
    drain();
    EXPECT_TRUE(handler->openAchievements().empty());
    handler->refreshAchievementData(nullptr);
    handler->updateDeferedAchievements();
    drain();
    EXPECT_TRUE(achievementsReported().empty());
}

TEST_F(AchievementHandlerTest, NinetyNineGoldEventsReportTheFiveGoldAchievementsOnceEach) {
    refreshSignedIn();
    EXPECT_EQ(handler->openAchievements().size(), 39u);
    gold(99);
    // The second round meets the same conditions again. The first round's drain has closed the
    // five entries by then, so they are not sent twice.
    for (int round = 0; round < 2; ++round) {
        handler->refreshAchievementData(nullptr);
        handler->updateDeferedAchievements();
        drain();
    }
    const std::vector<std::string> sent = achievementsReported();
    for (int type = 0; type <= 4; ++type)
        EXPECT_EQ(count(sent, AchievementHandler::identifiers()[static_cast<std::size_t>(type)]), 1) << type;
    EXPECT_EQ(handler->openAchievements().count("grp.GoldTrophies99"), 0u);

    // Completed ones stay closed across the next sign-in's refresh.
    handler->refreshAchievements();
    drain();
    EXPECT_EQ(handler->openAchievements().count("grp.GoldTrophies10"), 0u);
    // An entry whose condition was not met is still open, which shows that the refresh did load
    // the list.
    EXPECT_EQ(handler->openAchievements().count("grp.Races25"), 1u);
}

TEST_F(AchievementHandlerTest, ACategoryAllInGoldSetsItsAllGoldAndAllSilverFlags) {
    GlobalDataManager* data = GlobalDataManager::sharedInstance();
    for (const RefPtr<Event>& event : data->getEventForCategory(0)->events())
        event->setBestPos(1);
    const auto& classB = data->getEventForCategory(1)->events();
    // The last event gets second place and the others first. A gold counts towards the all-silver
    // flag too, so that flag holds while all-gold fails.
    for (std::size_t i = 0; i < classB.size(); ++i)
        classB[i]->setBestPos(i + 1 == classB.size() ? 2 : 1);
    // No sign-in is needed here: the flags come from the career's results alone.
    handler->refreshAchievementData(nullptr);
    EXPECT_TRUE(handler->mAllGoldC);
    EXPECT_TRUE(handler->mAllSilverC);
    EXPECT_FALSE(handler->mAllGoldB) << "one event of B has silver";
    EXPECT_TRUE(handler->mAllSilverB);
    EXPECT_FALSE(handler->mAllGoldA);
    EXPECT_FALSE(handler->mAllSilverA);
}

TEST_F(AchievementHandlerTest, OnlyTheCallWithThePlayersBoatGrantsTheRacesOwnAchievements) {
    refreshSignedIn();
    FinishedBoat boat;
    boat.kills = 8;
    handler->refreshAchievementData(nullptr);
    // The boat has its 8 kills already, but it was not passed in, so the handler knows nothing of
    // them.
    EXPECT_EQ(handler->getAchievedPercentFor(AchievementHandler::getAchievementFromId("grp.Blast8")), 0.0f);
    handler->updateDeferedAchievements();
    drain();
    EXPECT_EQ(count(achievementsReported(), "grp.Blast8"), 0);

    handler->refreshAchievementData(&boat);
    handler->updateDeferedAchievements();
    drain();
    EXPECT_EQ(count(achievementsReported(), "grp.Blast8"), 1);
    // Eight kills pass the thresholds of 4 and 8 alike, so one race earns both.
    EXPECT_EQ(count(achievementsReported(), "grp.Blast4"), 1);
    EXPECT_EQ(count(achievementsReported(), "grp.Killed5"), 0);

    // The race's facts are the last race's only: the next call without a boat clears them.
    handler->refreshAchievementData(nullptr);
    EXPECT_EQ(handler->mKillCount, 0);
}

// The reports' completions remove entries on the main queue, never while the walk over the open entries
// runs: right after the walk everything is still open, and only what was reported goes afterwards.
TEST_F(AchievementHandlerTest, EntriesGoOnlyWhenTheirReportsFinishAfterTheWalk) {
    refreshSignedIn();
    FinishedBoat boat;
    boat.kills = 4;
    boat.speeds = 2;
    handler->refreshAchievementData(&boat);
    handler->updateDeferedAchievements();
    // Checked before the drain: the reports are on their way but their completions have not run,
    // so the count is still the full 39.
    EXPECT_EQ(handler->openAchievements().size(), 39u);
    drain();
    // The boat's 4 kills and 2 speed uses meet one condition each, which leaves 39 - 2 = 37.
    EXPECT_EQ(handler->openAchievements().size(), 37u);
    EXPECT_EQ(handler->openAchievements().count("grp.Blast4"), 0u);
    EXPECT_EQ(handler->openAchievements().count("grp.Speedy"), 0u);
}

TEST_F(AchievementHandlerTest, AFailedReportStillClosesTheEntryUntilTheNextRefresh) {
    refreshSignedIn();
    FinishedBoat boat;
    boat.kills = 4;
    handler->refreshAchievementData(&boat);
    // Signing out between gathering the facts and reporting them makes the report fail, though the
    // entry is open and its condition holds.
    service().signOut();
    handler->updateDeferedAchievements();
    drain();
    EXPECT_EQ(handler->openAchievements().count("grp.Blast4"), 0u) << "closed though the report failed";
    EXPECT_FALSE(service().state().achievements.count("grp.Blast4"));

    signIn();
    // Reports go out for open entries only, so the new sign-in alone does not bring the lost one
    // back.
    handler->updateDeferedAchievements();
    drain();
    EXPECT_FALSE(service().state().achievements.count("grp.Blast4")) << "not offered again before a refresh";

    handler->refreshAchievements();
    drain();
    // The 4 kills are still held from the boat passed in above, as refreshAchievementData was not
    // called since. Reopening the entry is enough for the report to go out.
    handler->updateDeferedAchievements();
    drain();
    EXPECT_EQ(service().state().achievements.at("grp.Blast4"), 100);
}

TEST_F(AchievementHandlerTest, AResetClearsThePlayersAchievements) {
    refreshSignedIn();
    FinishedBoat boat;
    boat.kills = 4;
    handler->refreshAchievementData(&boat);
    handler->updateDeferedAchievements();
    drain();
    // Makes sure there is something to clear, as the last check would otherwise pass on a service
    // that had recorded nothing.
    ASSERT_FALSE(service().state().achievements.empty());
    handler->resetAchieves();
    drain();
    EXPECT_TRUE(service().state().achievements.empty());
}

} // namespace

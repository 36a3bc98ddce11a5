#include "race/actors/Hero.h"
#include "race/actors/Projectile.h"

#include "BoatTestSupport.h"
#include "PrivateHome.h"
#include "RaceLayerStandIn.h"
#include "app/shell/GameKitManager.h"
#include "career/BestStat.h"
#include "career/BestTimesDictionary.h"
#include "career/Equipment.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentSlots.h"
#include "career/PassiveSystem.h"
#include "career/RozaStats.h"
#include "race/actors/RaceHud.h"
#include "race/course/Box2DHelper.h"

#include <box2d/box2d.h>
#include <cmath>
#include <limits>

namespace {

// Records the laps the HUD was shown and how its time label looks.
class LapHud : public RaceHud {
public:
    void updateLapLbl(int, int, bool) override {}
    void updateLapLbl(int, int) override {}
    void showLastLap(float seconds, bool disabled) override {
        shown.push_back(seconds);
        shownDisabled.push_back(disabled);
    }
    void setBestTimeDisabledLook(bool disabled) override { orange = disabled; }
    void racerEliminated() override {}
    void forceUpdate() override {}
    void showLight() override {}
    float startLightCountdown() override { return 1; }
    void hideLight() override {}
    void getRidOfButtons() override {}
    void showTrophyFor(int) override {}
    void startVictoryAnim() override {}

    std::vector<float> shown;
    std::vector<bool> shownDisabled;
    bool orange = false;
};

class HeroTest : public CourseTest {
protected:
    void SetUp() override {
        // A training lap that beats the best submits its board; the service lives for the process.
        GameKitManager::sharedInstance();
        CourseTest::SetUp();
        _race = RefPtr<RaceLayerStandIn>::make();
        _race->worldRef = world();
        _race->water = [](float) { return 100.0f; };
        _race->hud = &_hud;
        _times = RefPtr<BestTimesDictionary>::make();
    }

    void TearDown() override {
        releaseBoats(_heroes);
        _race = nullptr;
        _times = nullptr;
        CourseTest::TearDown();
    }

    Hero* hero(int mode, int type = 5, RozaStats* stats = nullptr) {
        _race->mode = mode;
        RefPtr<RozaStats> record = stats ? stats : RozaStats::createRozaStatsFromType(type);
        Hero* boat = Hero::heroWithRoza(record.get(), _race.get(), false);
        EXPECT_TRUE(boat);
        if (!boat)
            return nullptr;
        _heroes.emplace_back(boat);
        boat->setBestTimesDic(_times.get());
        return boat;
    }

    static void lap(Hero& boat, float seconds) {
        boat.setCurrentTimeInLap(seconds);
        boat.performActionsEndOfLap(0);
    }

    LapHud _hud;
    RefPtr<RaceLayerStandIn> _race;
    RefPtr<BestTimesDictionary> _times;
    std::vector<RefPtr<Hero>> _heroes;
};

TEST_F(HeroTest, IsThePlayersBoat) {
    Hero* boat = hero(3);
    ASSERT_TRUE(boat);
    EXPECT_EQ(boat->type(), GameObject::kHero);
    EXPECT_TRUE(boat->hittableByProj());
    EXPECT_TRUE(boat->hasAutoOrientation());
    EXPECT_FLOAT_EQ(boat->lastLap(), -1);
}

// The first lap is the race's best whatever its time, even 0; a faster one replaces it, a slower one not.
TEST_F(HeroTest, FirstLapAlwaysCountsThenOnlyFasterOnes) {
    Hero* boat = hero(3);
    ASSERT_TRUE(boat);
    lap(*boat, 0);
    EXPECT_TRUE(boat->lastLapWasBestForRace());
    EXPECT_FLOAT_EQ(boat->bestLap(), 0);
    lap(*boat, 31);
    EXPECT_TRUE(boat->lastLapWasBestForRace()) << "a best of 0 is none";
    lap(*boat, 33);
    EXPECT_FALSE(boat->lastLapWasBestForRace());
    lap(*boat, 29.5f);
    EXPECT_TRUE(boat->lastLapWasBestForRace());
    EXPECT_FLOAT_EQ(boat->bestLap(), 29.5f);
    EXPECT_FLOAT_EQ(boat->lastLap(), 29.5f);
    EXPECT_EQ(_hud.shown.size(), 4u);
}

// A lap run with a speed boost is shown (orange) but changes no best time and stores nothing; the lock
// lifts at the first lap end whose boost has run out.
TEST_F(HeroTest, BoostedLapOnlyShows) {
    Hero* boat = hero(4);
    ASSERT_TRUE(boat);
    lap(*boat, 40);
    boat->disableBestTime();
    EXPECT_TRUE(_hud.orange);
    lap(*boat, 20);
    EXPECT_FALSE(boat->lastLapWasBestForRace());
    EXPECT_FLOAT_EQ(boat->bestLap(), 40);
    EXPECT_TRUE(_hud.shownDisabled.back());
    ASSERT_NE(boat->bestStat(), nullptr);
    EXPECT_FLOAT_EQ(boat->bestStat()->bestTimeArcade(), 40);
    EXPECT_FALSE(boat->isBestTimeDisabled()) << "the boost timer is out at the lap's end";
    EXPECT_FALSE(_hud.orange);
    lap(*boat, 20);
    EXPECT_FLOAT_EQ(boat->bestStat()->bestTimeArcade(), 20);
}

// Lap times are kept only in modes 2-5, each in its own field; a stored best above 999 s is none.
TEST_F(HeroTest, BestTimesAreSavedByMode) {
    struct Case {
        int mode;
        float arcade, training, event;
    };
    const Case cases[] = {
        {1, 0, 0, 0}, {2, 0, 0, 30}, {3, 30, 0, 0}, {4, 30, 0, 0}, {5, 0, 30, 0}, {6, 0, 0, 0}, {7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        _times = RefPtr<BestTimesDictionary>::make();
        Hero* boat = hero(c.mode);
        ASSERT_TRUE(boat);
        lap(*boat, 30);
        const BestStat* record = boat->bestStat();
        if (c.mode == 7) {
            EXPECT_EQ(record, nullptr) << "the credits keep no times";
            continue;
        }
        ASSERT_NE(record, nullptr) << c.mode;
        EXPECT_FLOAT_EQ(std::max(0.0f, record->bestTimeArcade()), c.arcade) << c.mode;
        EXPECT_FLOAT_EQ(std::max(0.0f, record->bestTimeTraining()), c.training) << c.mode;
        EXPECT_FLOAT_EQ(std::max(0.0f, record->bestTimeEvent()), c.event) << c.mode;
    }

    _times = RefPtr<BestTimesDictionary>::make();
    _times->addBestTime(3, RozaStats::createRozaStatsFromType(5)->rozaInfos().rozaClass, 5, 4, 1500);
    Hero* slow = hero(3);
    ASSERT_TRUE(slow);
    EXPECT_FLOAT_EQ(slow->bestLapAllTime(), -1);
    lap(*slow, 45);
    EXPECT_TRUE(slow->lastLapWasBestAllTime());
}

// The pitch sent stays within the boat's range; a change of 0.001 or less is not sent.
TEST_F(HeroTest, EnginePitchClampsAndSkipsTinyChanges) {
    struct Case {
        float last, target, low, high;
        bool sent;
        float pitch;
    };
    const Case cases[] = {
        {0.7f, 0.7005f, 0.7f, 2.5f, false, 0},   {0.7f, 0.7009f, 0.7f, 2.5f, false, 0},
        {0.7f, 1.2f, 0.7f, 2.5f, true, 1.2f},    {2.4f, 3.1f, 0.7f, 2.5f, true, 2.5f},
        {2.0f, 2.45f, 0.7f, 2.25f, true, 2.25f}, {1.0f, 0.2f, 0.7f, 2.5f, true, 0.7f},
    };
    for (const Case& c : cases) {
        float sent = -1;
        EXPECT_EQ(Hero::nextEnginePitch(c.last, c.target, c.low, c.high, sent), c.sent) << c.target;
        if (c.sent) {
            EXPECT_FLOAT_EQ(sent, c.pitch) << c.target;
        }
    }
    // Class A boats (class 4) rev lower.
    for (int type = 0; type < 52; ++type) {
        RefPtr<RozaStats> stats = RozaStats::createRozaStatsFromType(type);
        if (!stats || stats->rozaInfos().rozaClass != 4)
            continue;
        Hero* boat = hero(3, type);
        ASSERT_TRUE(boat);
        EXPECT_FLOAT_EQ(boat->maxPitch(), 2.25f);
        EXPECT_EQ(boat->engineSoundId(), 2);
        break;
    }
    Hero* boat = hero(3);
    ASSERT_TRUE(boat);
    boat->setVelocity({100, 0});
    boat->setIsGazButtonPressed(true);
    for (int i = 0; i < 10; ++i) {
        boat->update(kDt);
        EXPECT_GE(boat->lastEnginePitch(), boat->minPitch());
        EXPECT_LE(boat->lastEnginePitch(), boat->maxPitch());
    }
}

// The engine is loudest at rest and quieter towards top speed, and louder again while the throttle is held.
TEST_F(HeroTest, EngineGainFollowsSpeedAndThrottle) {
    Hero* boat = hero(3);
    ASSERT_TRUE(boat);
    boat->update(kDt);
    const float atRest = boat->engineGain();
    ASSERT_GT(atRest, 0);
    const float base = atRest / 1.3f;
    boat->setVelocity({boat->effectiveTopSpeed(), 0});
    boat->update(kDt);
    EXPECT_NEAR(boat->engineGain(), base * 0.4f, 1e-4);
    boat->setIsGazButtonPressed(true);
    boat->update(kDt);
    EXPECT_NEAR(boat->engineGain(), base * 0.65f, 1e-4);
}

// Missing passive systems give a factor of 1; an installed one 1 + value/100.
TEST_F(HeroTest, PassiveSystemFactors) {
    Hero* plain = hero(3, 8);
    ASSERT_TRUE(plain);
    EXPECT_FLOAT_EQ(plain->coinMultiplier(), 1.0f);
    EXPECT_FLOAT_EQ(plain->toolMultiplier(), 1.0f);
    EXPECT_FLOAT_EQ(plain->passiveFactor(PassiveSystem::kRepair), 1.0f);

    RefPtr<RozaStats> rider = RozaStats::createRozaStatsFromType(8);
    rider->getEquipmentSlots(Equipment::kPassiveSystem)->getEquipmentAt(0)->upgrade();
    const PassiveSystem* sponsor = rider->installedPassiveSystemFor(PassiveSystem::kCoinGains);
    ASSERT_NE(sponsor, nullptr);
    Hero* sponsored = hero(3, 8, rider.get());
    ASSERT_TRUE(sponsored);
    EXPECT_FLOAT_EQ(sponsored->coinMultiplier(), 1 + sponsor->value() / 100);
    EXPECT_FLOAT_EQ(sponsored->toolMultiplier(), 1.0f);
}

// Taking the lead turns the course's rewards to their leader state once; falling back turns them back once.
TEST_F(HeroTest, LeaderRewardSwitchesOnceEachWay) {
    Hero* boat = hero(3);
    ASSERT_TRUE(boat);
    _race->started = true;
    boat->setRacePosition(2);
    boat->update(kDt);
    EXPECT_FALSE(boat->rewardsAreDisabled());
    boat->setRacePosition(1);
    boat->update(kDt);
    EXPECT_TRUE(boat->rewardsAreDisabled());
    boat->update(kDt);
    EXPECT_TRUE(boat->rewardsAreDisabled());
    boat->setRacePosition(3);
    boat->update(kDt);
    EXPECT_FALSE(boat->rewardsAreDisabled());
    EXPECT_NEAR(boat->currentTimeInLap(), 4 * kDt, 1e-5);
}

// The course's pick-ups are taken on every frame of the boat, before the start and past the finish alike.
TEST_F(HeroTest, PickUpsAreTakenWheneverTheBoatMeetsThem) {
    struct Case {
        bool started, over;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        Hero* boat = hero(3);
        ASSERT_TRUE(boat);
        _race->started = c.started;
        _race->over = c.over;
        _race->tiles = [](CGPoint p) { return TileInfos{p, {p, {32, 32}}, Ship::kCoinTile}; };
        _race->eaten.clear();
        boat->update(kDt);
        EXPECT_FALSE(_race->eaten.empty()) << "started " << c.started << ", over " << c.over;
    }
    _race->tiles = nullptr;
}

// A career event's final statistics: races, podiums and victories.
TEST_F(HeroTest, EndOfGameStatistics) {
    Hero* boat = hero(2);
    ASSERT_TRUE(boat);
    for (const int place : {1, 3, 4})
        boat->setEndGameStatsFor(place);
    const BestStat* record = boat->bestStat();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->nbRace(), 3);
    EXPECT_EQ(record->nbPodium(), 2);
    EXPECT_EQ(record->nbVictory(), 1);
    boat->setKillCount(1);
    boat->setCrashCount(1);
    EXPECT_EQ(record->kill(), 1);
    EXPECT_EQ(record->crash(), 1);
}

} // namespace

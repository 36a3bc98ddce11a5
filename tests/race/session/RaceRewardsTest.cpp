// The pay of a finished race from its snapshot alone: the career's coins, tools and trophy gold, the arcade's
// collected coins, the results sounds, Demolition's kill ranking, and that the same snapshot pays the same.
#include "race/session/RaceRewards.h"

#include "career/Event.h"
#include "career/EventManager.h"
#include "career/GameSettings.h"

#include <gtest/gtest.h>

namespace {

// A career event of the prize, finished at `place`, in a bundle of category 0 whose trophy and events hold
// nothing yet.
RaceSnapshot careerSnapshot(int prize, int place, int collected, float coinMultiplier) {
    RaceSnapshot s;
    s.gamemode = GameSettings::kCareerEvent;
    s.position = place;
    s.killPosition = place;
    s.coinCollected = collected;
    s.coinMultiplier = coinMultiplier;
    s.hasEvent = true;
    s.eventType = 0;
    s.prizeForGold = prize;
    s.hasBundle = true;
    s.licenseCategory = 0;
    s.bundleGoldPrize = 800;
    s.otherEventsLowestTrophy = 0;
    s.hasNextLicenseBundle = true;
    return s;
}

} // namespace

TEST(RaceRewardsTest, WorkedExampleWithTrophy) {
    // Prize 300, second with 40 coins at x1.5: (40 + 200) x 1.5 = 360; the bundle's trophy from 1 to 2 with
    // a prize of 800 adds trunc(800 / 3) = 266.
    RaceSnapshot s = careerSnapshot(300, 2, 40, 1.5f);
    s.bundleTrophyBefore = 1;
    s.eventTrophyBefore = 1;
    s.eventTrophyForPlace = 2;
    s.otherEventsLowestTrophy = 3;
    const RaceRewards r = RaceRewards::rewardsFor(s);
    EXPECT_EQ(r.coins, 200);
    EXPECT_EQ(r.gold, 360);
    EXPECT_EQ(r.trophyDelta, 1);
    EXPECT_EQ(r.trophy, 2);
    EXPECT_EQ(r.trophyGold, 266);
    EXPECT_EQ(r.totalGold(), 626);
    EXPECT_EQ(r.bestPos, 2);
}

TEST(RaceRewardsTest, CoinsByPlace) {
    struct Case {
        int prize, place, collected;
        float multiplier;
        int coins, gold;
    };
    const Case cases[] = {
        {300, 1, 0, 1.0f, 300, 300}, // a win pays exactly the prize
        {300, 2, 0, 1.0f, 200, 200}, {300, 3, 0, 1.0f, 150, 150},  {300, 4, 0, 1.0f, 75, 75},
        {300, 7, 0, 1.0f, 42, 42},   {300, 4, 10, 1.25f, 75, 106}, // trunc(85 x 1.25)
        {300, 0, 5, 1.0f, 0, 5},                                   // no place: only what was collected
        {0, 1, 0, 2.0f, 0, 0},
    };
    for (const Case& c : cases) {
        const RaceRewards r =
            RaceRewards::rewardsFor(careerSnapshot(c.prize, c.place, c.collected, c.multiplier));
        EXPECT_EQ(r.coins, c.coins) << "prize " << c.prize << " place " << c.place;
        EXPECT_EQ(r.gold, c.gold) << "prize " << c.prize << " place " << c.place;
    }
}

TEST(RaceRewardsTest, ToolRangesAndMultiplier) {
    // Every draw of a place lands in its range: 4-8, 3-6, 2-5, then 1-4.
    const int low[] = {4, 3, 2, 1, 1};
    const int high[] = {8, 6, 5, 4, 4};
    for (int place = 1; place <= 5; ++place) {
        int seenLow = 100, seenHigh = 0;
        for (int draw = 0; draw < 2000; ++draw) {
            const int tools = EventManager::calculateToolGainFor(place, draw);
            seenLow = std::min(seenLow, tools);
            seenHigh = std::max(seenHigh, tools);
        }
        EXPECT_EQ(seenLow, low[place - 1]) << place;
        EXPECT_EQ(seenHigh, high[place - 1]) << place;
    }
    RaceSnapshot s = careerSnapshot(100, 1, 0, 1.0f);
    s.toolDraw = 40; // 4 + trunc(40 % 41 x 0.1) = 8
    s.toolMultiplier = 1.3f;
    const RaceRewards r = RaceRewards::rewardsFor(s);
    EXPECT_EQ(r.tools, 8);
    EXPECT_EQ(r.toolsWon, 10); // trunc(8 x 1.3)
}

TEST(RaceRewardsTest, TrophyGoldOnlyForARise) {
    struct Case {
        const char* what;
        bool hasBundle;
        int prize, before, eventBefore, forPlace, others;
        int delta, trophy, gold;
    };
    const Case cases[] = {
        {"no rise", true, 800, 1, 1, 1, 3, 0, 0, 0},
        {"other events hold it back", true, 800, 0, 0, 3, 0, 0, 0, 0},
        {"two steps", true, 800, 1, 1, 3, 3, 2, 3, 533},
        {"a better best kept", true, 800, 2, 3, 1, 2, 0, 0, 0},
        {"no bundle", false, 800, 0, 0, 3, 3, 0, 0, 0},
        {"no prize", true, 0, 0, 0, 3, 3, 3, 3, 0},
    };
    for (const Case& c : cases) {
        RaceSnapshot s = careerSnapshot(300, 1, 0, 1.0f);
        s.hasBundle = c.hasBundle;
        s.bundleGoldPrize = c.prize;
        s.bundleTrophyBefore = c.before;
        s.eventTrophyBefore = c.eventBefore;
        s.eventTrophyForPlace = c.forPlace;
        s.otherEventsLowestTrophy = c.others;
        const RaceRewards r = RaceRewards::rewardsFor(s);
        EXPECT_EQ(r.trophy, c.trophy) << c.what;
        EXPECT_EQ(r.trophyGold, c.gold) << c.what;
        if (c.delta > 0) {
            EXPECT_EQ(r.trophyDelta, c.delta) << c.what;
        }
    }
}

TEST(RaceRewardsTest, ModesAndPlaces) {
    // Arcade: the collected coins as they are; every other mode but the career pays nothing.
    RaceSnapshot arcade;
    arcade.gamemode = GameSettings::kArcade;
    arcade.position = 2;
    arcade.coinCollected = 37;
    arcade.coinMultiplier = 3;
    const RaceRewards a = RaceRewards::rewardsFor(arcade);
    EXPECT_EQ(a.gold, 37);
    EXPECT_EQ(a.toolsWon, 0);
    EXPECT_EQ(a.sound, RaceRewards::kNoSound);
    for (const int mode : {GameSettings::kNoRace, GameSettings::kLicenseTest, GameSettings::kArcadeAlone,
                           GameSettings::kTraining, GameSettings::kIntroRace, GameSettings::kCreditsRace}) {
        RaceSnapshot s = arcade;
        s.gamemode = mode;
        EXPECT_EQ(RaceRewards::rewardsFor(s), RaceRewards{.place = 2}) << mode;
    }
    // Demolition ranks by kills.
    RaceSnapshot demolition = careerSnapshot(300, 5, 0, 1.0f);
    demolition.eventType = Event::kDemolitionType;
    demolition.killPosition = 1;
    EXPECT_EQ(RaceRewards::rewardsFor(demolition).place, 1);
    EXPECT_EQ(RaceRewards::rewardsFor(demolition).coins, 300);
    // A career race without an event: the collected coins times the multiplier, nothing for the place.
    RaceSnapshot noEvent = careerSnapshot(300, 1, 10, 2.0f);
    noEvent.hasEvent = false;
    noEvent.hasBundle = false;
    const RaceRewards n = RaceRewards::rewardsFor(noEvent);
    EXPECT_EQ(n.coins, 0);
    EXPECT_EQ(n.tools, 0);
    EXPECT_EQ(n.gold, 20);
    EXPECT_EQ(n.trophyGold, 0);
}

TEST(RaceRewardsTest, ResultsSounds) {
    struct Case {
        int type, category, place;
        bool hasNext;
        int sound;
    };
    const int champ = Event::kChampionshipType;
    const Case cases[] = {
        {0, 0, 1, true, 41},      {0, 0, 2, true, 42},      {0, 0, 3, true, 43},     {0, 0, 4, true, -1},
        {3, 2, 1, true, 41},      {champ, 0, 3, true, 44},  {champ, 0, 4, true, -1}, {champ, 1, 2, true, 44},
        {champ, 1, 3, true, -1},  {champ, 2, 1, true, 44},  {champ, 2, 2, true, -1}, {champ, 3, 1, false, 44},
        {champ, 3, 2, false, -1}, {champ, 0, 1, false, -1}, // no category to open
    };
    for (const Case& c : cases) {
        RaceSnapshot s = careerSnapshot(100, c.place, 0, 1.0f);
        s.eventType = c.type;
        s.licenseCategory = c.category;
        s.hasNextLicenseBundle = c.hasNext;
        const RaceRewards r = RaceRewards::rewardsFor(s);
        EXPECT_EQ(r.sound, c.sound) << "type " << c.type << " category " << c.category << " place "
                                    << c.place;
        EXPECT_EQ(r.unlocksLicenseBundle, c.sound == 44 && c.category < 3)
            << "type " << c.type << " category " << c.category << " place " << c.place;
    }
}

TEST(RaceRewardsTest, SameSnapshotSamePay) {
    RaceSnapshot s = careerSnapshot(450, 3, 13, 1.37f);
    s.toolDraw = 123456;
    s.toolMultiplier = 1.9f;
    s.eventTrophyForPlace = 1;
    s.otherEventsLowestTrophy = 2;
    const RaceRewards first = RaceRewards::rewardsFor(s);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(RaceRewards::rewardsFor(s), first);
    // Absurd multipliers saturate or pay nothing rather than overflow.
    EXPECT_EQ(RaceRewards::multiplied(1000, 1e30f), std::numeric_limits<int>::max());
    EXPECT_EQ(RaceRewards::multiplied(1000, std::numeric_limits<float>::quiet_NaN()), 0);
}

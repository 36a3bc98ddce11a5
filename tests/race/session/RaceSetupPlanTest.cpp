/*
 * Turns game settings into race plans and checks each plan field by field. A test builds its
 * settings with settingsFor, adds a licence where the mode needs one, passes them to
 * RaceSetupPlan::planRace with the tablet flag, and compares course, boat, opponents, start and
 * screens with a table. The settings often ask for something other than the expected plan, so a
 * value copied through where the mode sets its own makes the row fail. The boat records belong to
 * the autorelease pool in the fixture, which outlives the locals of each test body.
 */
#include "race/session/RaceSetupPlan.h"

#include "career/License.h"
#include "career/RozaStats.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

namespace {

// The boat records the plans make are autoreleased.
class RaceSetupPlanTest : public testing::Test {
protected:
    AutoreleasePool _pool;
};

// Every argument is a plain int, so two swapped ones still compile; the order is mode, laps,
// opponents, track, boat. A negative boat type leaves heroRoza null, which is how the fallback
// test gets settings without a boat record.
GameSettings settingsFor(int mode, int laps, int opponents, int track, int rozaType) {
    GameSettings settings;
    settings.gamemode = mode;
    settings.nbLap = laps;
    settings.nbOpponent = opponents;
    settings.trackName = track;
    settings.heroRoza = rozaType >= 0 ? RozaStats::createRozaStatsFromType(rozaType) : nullptr;
    return settings;
}

// EXPECT_TRUE is needed here: gtest's ASSERT macros return without a value, so they do not compile
// in a function that returns a RefPtr.
RefPtr<License> licence(int id) {
    RefPtr<License> test = RefPtr<License>::make();
    EXPECT_TRUE(test->initWithName(id));
    return test;
}

// Every game mode as a table: course, laps, boat, opponents, start and screens.
TEST_F(RaceSetupPlanTest, EachModeBuildsItsRace) {
    struct Case {
        const char* what;
        int mode, laps, opponents, track, roza;
        int expectedTrack, expectedLaps, expectedRoza, expectedOpponents, skill;
        bool countdown, endRace, hud, revive;
    };
    // The first two rows ask for track 9, 7 laps, boat 30 and 2 opponents but expect 4, 3, 5 and
    // 12, so none of the request may survive in a mode that cannot be raced. "Arcade alone"
    // likewise asks for 5 opponents and must get 0.
    const Case cases[] = {
        {"no race", 0, 7, 2, 9, 30, 4, 3, 5, 12, 70, false, false, true, true},
        {"unknown mode", 42, 7, 2, 9, 30, 4, 3, 5, 12, 70, false, false, true, true},
        {"career event without opponents", 2, 4, 0, 9, 30, 9, 4, 30, 0, 70, true, true, true, true},
        {"arcade", 3, 4, 5, 9, 30, 9, 4, 30, 5, 90, true, true, true, true},
        {"arcade alone", 4, 4, 5, 9, 30, 9, 4, 30, 0, 70, false, false, true, true},
        {"training", 5, 1, 0, 9, 30, 9, 1, 30, 0, 70, false, false, true, true},
        {"intro", 6, 1, 3, 9, 30, 9, 1, 30, 3, 60, false, false, true, false},
    };
    for (const Case& c : cases) {
        const RaceSetupPlan plan =
            RaceSetupPlan::planRace(settingsFor(c.mode, c.laps, c.opponents, c.track, c.roza), false);
        EXPECT_EQ(plan.trackName, c.expectedTrack) << c.what;
        EXPECT_EQ(plan.maxLaps, c.expectedLaps) << c.what;
        EXPECT_EQ(plan.heroRozaType, c.expectedRoza) << c.what;
        EXPECT_EQ(plan.opponents, c.expectedOpponents) << c.what;
        // With no opponents the skill range has nothing to act on, so the 70 in those rows is
        // never compared.
        if (c.expectedOpponents > 0) {
            EXPECT_EQ(plan.skillRange, c.skill) << c.what;
        }
        EXPECT_EQ(plan.hasCountdown, c.countdown) << c.what;
        EXPECT_EQ(plan.endRaceLayer, c.endRace) << c.what;
        EXPECT_EQ(plan.hasHud, c.hud) << c.what;
        EXPECT_EQ(plan.heroCanRevive, c.revive) << c.what;
        // A career event without opponents shows no begin window and plays no crowd.
        EXPECT_FALSE(plan.beginWindow) << c.what;
        EXPECT_FALSE(plan.crowd) << c.what;
        EXPECT_FALSE(plan.startsBySelf) << c.what;
    }
    EXPECT_EQ(RaceSetupPlan::planRace(settingsFor(5, 1, 0, 9, 30), false).prepareGhost, true);
    EXPECT_EQ(RaceSetupPlan::planRace(settingsFor(3, 1, 2, 9, 30), false).opponentRozaType, -1);
}

// The credits race: its own course, a boat at random, no HUD, the throttle held, and a start of its own.
TEST_F(RaceSetupPlanTest, CreditsRaceOnItsOwnCourseWithARandomBoat) {
    // The settings ask for track 2, boat 1 and 4 opponents, and the plan must override all three.
    // Seeding with 1 to 40 before each plan makes the draws repeatable from run to run.
    std::vector<int> boats;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        platform::Random::srand(seed);
        const RaceSetupPlan plan = RaceSetupPlan::planRace(settingsFor(7, 3, 4, 2, 1), false);
        EXPECT_EQ(plan.trackName, 25);
        EXPECT_FALSE(plan.hasHud);
        EXPECT_TRUE(plan.creditsLayer);
        EXPECT_TRUE(plan.startsBySelf);
        EXPECT_TRUE(plan.heroThrottle);
        EXPECT_FALSE(plan.hasCountdown);
        EXPECT_EQ(plan.opponents, 0);
        EXPECT_GE(plan.heroRozaType, 0);
        EXPECT_LE(plan.heroRozaType, 51);
        boats.push_back(plan.heroRozaType);
    }
    // std::unique drops only neighbouring duplicates, so the list must be sorted first for the
    // distance to count distinct boats. A fixed boat would give 1; 40 draws must give more than
    // 10.
    std::sort(boats.begin(), boats.end());
    EXPECT_GT(std::unique(boats.begin(), boats.end()) - boats.begin(), 10) << "the boat is drawn at random";
}

// Licence tests: the duel's opponents, the shifts along the course (doubled on a tablet), ammunition.
TEST_F(RaceSetupPlanTest, LicenceTestsShiftTheirBoats) {
    struct Case {
        int id;
        int opponents, skill;
        float heroShift;
        std::vector<float> opponentShifts;
        int heroAmmo;
    };
    // The settings below ask for no opponents, so the one or two boats of licences 6, 12 and 13
    // can come only from the licence. Shifts are listed at phone size.
    const Case cases[] = {
        {6, 1, 30, 0, {-800}, 100}, {12, 1, 30, 0, {-800}, 100}, {13, 2, 70, 0, {-800, -650}, 100},
        {14, 0, 0, 7500, {}, 0},    {17, 0, 0, 9500, {}, 0},     {20, 0, 0, 10500, {}, 0},
        {19, 0, 0, 8800, {}, 0},    {4, 0, 0, 0, {}, 100},       {11, 0, 0, 0, {}, 40},
    };
    for (const bool tablet : {false, true}) {
        const float k = tablet ? 2.0f : 1.0f;
        for (const Case& c : cases) {
            // The local RefPtr holds the licence until the end of the loop body, so the pointer
            // put into the settings stays valid while the plan is made and compared.
            RefPtr<License> test = licence(c.id);
            GameSettings settings = settingsFor(1, 1, 0, 0, 3);
            settings.license = test.get();
            const RaceSetupPlan plan = RaceSetupPlan::planRace(settings, tablet);
            EXPECT_EQ(plan.trackName, test->trackName()) << c.id;
            EXPECT_EQ(plan.opponents, c.opponents) << c.id;
            if (c.opponents > 0) {
                EXPECT_EQ(plan.skillRange, c.skill) << c.id;
                EXPECT_FALSE(plan.opponentsRevive) << c.id;
                EXPECT_EQ(plan.opponentRozaType, test->opponentRoza()) << c.id;
                EXPECT_EQ(plan.opponentAmmo, 100) << c.id;
            }
            EXPECT_EQ(plan.heroShift, c.heroShift * k) << c.id;
            // The sizes must agree before the loop indexes both lists, so a mismatch ends the test
            // here. On a tablet licence 13 expects -1600 and -1300; doubling a float is exact, so
            // plain equality holds.
            ASSERT_EQ(plan.opponentShifts.size(), c.opponentShifts.size()) << c.id;
            for (std::size_t i = 0; i < c.opponentShifts.size(); ++i)
                EXPECT_EQ(plan.opponentShifts[i], c.opponentShifts[i] * k) << c.id;
            EXPECT_EQ(plan.heroAmmo, c.heroAmmo) << c.id;
            EXPECT_TRUE(plan.licenseReferee) << c.id;
            EXPECT_EQ(plan.prepareGhost, true) << c.id;
            EXPECT_EQ(plan.hasHud, true) << c.id;
        }
    }
}

// Settings that cannot be raced fall back to a race that can: missing licence, event or boat record, a track
// or boat outside the tables, an opponent count out of range.
TEST_F(RaceSetupPlanTest, BadSettingsFallBack) {
    struct Case {
        const char* what;
        GameSettings settings;
        int track, roza, opponents;
    };
    GameSettings noRecord = settingsFor(4, 3, 0, 9, -1);
    // Tracks run up to 25, the credits course: 25 is kept, while 26 and -3 become 4. Boat 60 or a
    // missing record gives boat 5, and opponent counts are held to 0 to 20, so 99 becomes 20 and
    // -4 becomes 0.
    const Case cases[] = {
        {"track above the tables", settingsFor(3, 3, 1, 26, 30), 4, 30, 1},
        {"negative track", settingsFor(3, 3, 1, -3, 30), 4, 30, 1},
        {"credits course is a course", settingsFor(4, 3, 0, 25, 30), 25, 30, 0},
        {"boat outside the table", settingsFor(4, 3, 0, 9, 60), 9, 5, 0},
        {"no boat record", noRecord, 9, 5, 0},
        {"licence test without a licence", settingsFor(1, 1, 0, 9, 30), 9, 30, 0},
        {"career event without an event", settingsFor(2, 3, 5, 9, 30), 9, 30, 0},
        {"too many opponents", settingsFor(3, 3, 99, 9, 30), 9, 30, 20},
        {"negative opponents", settingsFor(3, 3, -4, 9, 30), 9, 30, 0},
    };
    for (const Case& c : cases) {
        // gtest allows one stderr capture at a time, so the log is fetched before the checks: an
        // ASSERT that returned early in between would leave the capture open.
        testing::internal::CaptureStderr();
        const RaceSetupPlan plan = RaceSetupPlan::planRace(c.settings, false);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(plan.trackName, c.track) << c.what;
        EXPECT_EQ(plan.heroRozaType, c.roza) << c.what;
        // A null record would crash the next line, hence ASSERT. The record must carry the
        // fallback type too, so a plan cannot name boat 5 while holding the record of another.
        ASSERT_TRUE(plan.heroRoza) << c.what;
        EXPECT_EQ(plan.heroRoza->rozaInfos().rozaType, c.roza) << c.what;
        EXPECT_EQ(plan.opponents, c.opponents) << c.what;
        // Track 25 is the one valid request in the table, so a log line is demanded of all the
        // other rows.
        if (std::string(c.what) != "credits course is a course") {
            EXPECT_FALSE(log.empty()) << c.what << ": no log line";
        }
    }
    // A career event without an event still opens with its window, empty of opponents.
    const RaceSetupPlan noEvent = RaceSetupPlan::planRace(settingsFor(2, 3, 5, 9, 30), false);
    // The table above expects 0 opponents for these same settings, yet the window opens: it
    // follows the 5 that were asked for. The first test asks for 0 in the same mode and gets no
    // window.
    EXPECT_TRUE(noEvent.beginWindow);
    EXPECT_FALSE(noEvent.opponentsFromEvent);
}

// Mode, laps and boat stay the same across the three plans, so the track number alone decides the
// weather.
TEST_F(RaceSetupPlanTest, WeatherByTrack) {
    EXPECT_EQ(RaceSetupPlan::planRace(settingsFor(4, 3, 0, 12, 3), false).weather,
              RaceSetupPlan::Weather::Snow);
    EXPECT_EQ(RaceSetupPlan::planRace(settingsFor(4, 3, 0, 13, 3), false).weather,
              RaceSetupPlan::Weather::Rain);
    EXPECT_EQ(RaceSetupPlan::planRace(settingsFor(4, 3, 0, 14, 3), false).weather,
              RaceSetupPlan::Weather::None);
}

} // namespace

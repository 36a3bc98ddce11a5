// A new profile's career from the title, as a player meets it: the opening conversations, the intro race
// under the computer's driver, the first licence test driven by keys to its result window, the pause menu
// back to the title's career submenu, and the same state after a restart from the saved files.
#include "PlayedGame.h"
#include "PrivateHome.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/PilotPlayer.h"
#include "story/StoryCoordinator.h"

namespace {

class CareerWalkTest : public PlayedGame {
protected:
    static int gold() { return GlobalDataManager::sharedInstance()->pilotPlayer()->currentGold(); }
    static int firstTestMedal() {
        return GlobalDataManager::sharedInstance()->getLicenseForCategory(0)->licenses().front()->getTrophy();
    }
    static bool done(int convo) { return StoryCoordinator::current()->hasDoneConvo(convo); }
};

TEST_F(CareerWalkTest, ANewProfileReachesItsFirstLicenceMedalAndKeepsIt) {
    ASSERT_TRUE(waitFor("start"));
    ASSERT_TRUE(clickTo(480, 320, "title"));
    // Career: conversations 0 and 1, then the intro race, raced by the computer's driver over the big jump.
    ASSERT_TRUE(clickTo(820, 320, "race", 60 * 20));
    screenshot("intro-race");
    // Conversation 2 over the race, then the title menu guides the player to Licenses.
    ASSERT_TRUE(arrive("career", 60 * 90));
    EXPECT_TRUE(done(0) && done(1) && done(2));
    frames(90);
    screenshot("career-tutorial");
    // Licenses: conversation 3 first.
    ASSERT_TRUE(clickTo(820, 200, "licences", 60 * 20));
    EXPECT_TRUE(done(3));
    ASSERT_TRUE(clickTo(135, 245, "licence tests"));
    EXPECT_EQ(firstTestMedal(), 0);

    // Start: the braking test, by keys: its tip read, a first press takes the test's window away, then the
    // throttle held long enough to stop in the zone.
    _autopilot = false;
    ASSERT_TRUE(clickTo(850, 580, "race", 120));
    screenshot("licence-race");
    press(SDLK_RIGHT, 10);
    _input.addKey({SDLK_RIGHT, true, _frame});
    _input.addKey({SDLK_RIGHT, false, _frame + 329});
    frames(700);
    screenshot("licence-result");
    const int medal = firstTestMedal();
    EXPECT_GE(medal, 1) << "passed with a medal";
    const int goldNow = gold();

    // A passed test's window offers the next test; the pause menu leaves for the title menu, whose tutorial
    // still leads to Licenses alone, which open again (the first visit's screens all gone at the quit).
    ASSERT_TRUE(clickTo(40, 40, "pause", 30));
    ASSERT_TRUE(clickTo(480, 420, "career", 60 * 5));
    screenshot("career-after-licence");
    ASSERT_TRUE(clickTo(820, 200, "licences", 1200));
    ASSERT_TRUE(clickTo(135, 245, "licence tests"));

    // A restart from the saved files finds the same career.
    quit();
    launch();
    ASSERT_TRUE(waitFor("start"));
    EXPECT_EQ(firstTestMedal(), medal);
    EXPECT_EQ(gold(), goldNow);
    EXPECT_TRUE(done(0) && done(1) && done(2) && done(3));
}

} // namespace

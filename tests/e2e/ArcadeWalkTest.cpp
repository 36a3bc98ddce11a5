// An arcade race played from the title as a player plays it, on a profile the debug menu opened: the set-up's
// arrows, Start, the race with its lights and an opponent, the pause menu on the way, the results, and the
// exit back to the title menu with the gold credited once and the choices kept.
#include "PlayedGame.h"
#include "PrivateHome.h"
#include "career/PilotPlayer.h"
#include "menus/front/DebugLayer.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/modes/ArcadeMenuInfo.h"

namespace {

class ArcadeWalkTest : public PlayedGame {
protected:
    static int gold() { return GlobalDataManager::sharedInstance()->pilotPlayer()->currentGold(); }
    ArcadeMenuInfo* arcadeMenu() const {
        auto* title = dynamic_cast<SceneMainMenu*>(_director->runningScene());
        MainMenuLayer* menu = title ? title->mainMenuLayer() : nullptr;
        return menu ? dynamic_cast<ArcadeMenuInfo*>(menu->arcadeLayer()) : nullptr;
    }
};

TEST_F(ArcadeWalkTest, ARaceFromTheTitleAndBackPaysOnceAndKeepsTheChoices) {
    ASSERT_TRUE(waitFor("start"));
    ASSERT_TRUE(DebugLayer::unlockAll());
    ASSERT_TRUE(clickTo(480, 320, "title"));
    ASSERT_TRUE(clickTo(820, 440, "arcade"));
    // One lap (3 -> 1) against one opponent (5 -> 1).
    for (int i = 0; i < 2; ++i)
        click(640, 215, 15);
    for (int i = 0; i < 4; ++i)
        click(625, 420, 15);
    ASSERT_NE(arcadeMenu(), nullptr);
    EXPECT_EQ(arcadeMenu()->choices().laps, 1);
    EXPECT_EQ(arcadeMenu()->choices().opponents, 1);
    const int goldBefore = gold();

    ASSERT_TRUE(clickTo(840, 580, "race"));
    ASSERT_NE(race(), nullptr);
    EXPECT_EQ(race()->getOpponentsCount(), 1);
    frames(120);
    press(SDLK_ESCAPE, 1);
    ASSERT_TRUE(waitFor("pause", 30));
    screenshot("pause");
    ASSERT_TRUE(clickTo(480, 220, "race"));

    ASSERT_TRUE(waitFor("results", 60 * 90))
        << "no results; the race is " << (race() && race()->isRaceOver() ? "" : "not ") << "over";
    screenshot("results");
    ASSERT_TRUE(race() && race()->hasRewards());
    const int paid = race()->rewards().gold;
    // An arcade race shows no treasure: its exit comes under the results.
    frames(240);
    screenshot("results-exit");
    EXPECT_EQ(gold(), goldBefore + paid);

    ASSERT_TRUE(clickTo(150, 480, "title", 60 * 10));
    frames(60);
    EXPECT_EQ(gold(), goldBefore + paid) << "the gold is credited once";
    ASSERT_TRUE(clickTo(820, 440, "arcade"));
    ASSERT_NE(arcadeMenu(), nullptr);
    EXPECT_EQ(arcadeMenu()->choices().laps, 1);
    EXPECT_EQ(arcadeMenu()->choices().opponents, 1);

    // And after a restart from the saved files.
    quit();
    launch();
    ASSERT_TRUE(waitFor("start"));
    EXPECT_EQ(gold(), goldBefore + paid);
}

} // namespace

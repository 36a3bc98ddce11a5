/*
 * Runs the launched game against the simulated Game Center service and follows a sign-in from its
 * start, at launch, through the manager or from the button, to what it changes on screen. It
 * checks the stored sign-in flag, the leaderboards shown over a paused director, and the banner of
 * a completed achievement. Service answers come through the main queue and the screen changes with
 * frames, so the tests call settle, which alternates the two, before they look. Each test begins
 * signed out on an empty state file and cleans up the flag it may have stored.
 */
#include "LaunchedGame.h"

#include "app/shell/AchievementHandler.h"
#include "app/shell/GameKitManager.h"
#include "app/shell/GkLayer.h"
#include "app/shell/LeaderboardViewController.h"
#include "app/shell/RootViewController.h"
#include "career/CloudUserDefaults.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItem.h"
#include "engine/nodes/VLScene.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/GameCenter.h"
#include "platform/core/Paths.h"
#include "ui/controls/TouchButton.h"

#include <filesystem>

namespace {

using platform::GameCenter;

// The launched game with the simulated service started afresh, signed out, on an empty state.
class GameCenterSignInTest : public LaunchedGame {
protected:
    // The service is restarted before the launch, so the game does not come up with an earlier
    // test's sign-in or scores.
    void SetUp() override {
        restartService();
        LaunchedGame::SetUp();
        // Counts the questions and answers them with false, so a test can show that none was
        // asked.
        AppDelegate::setPauseQuestion([this](bool) {
            ++_asked;
            return false;
        });
    }
    // The layer is released and outstanding answers are run while the game still exists. The flag
    // is cleared after the game is gone, and the last restart happens without the mode variable.
    void TearDown() override {
        unsetenv("WAKELOOP_GAMECENTER");
        _layer = nullptr;
        settle();
        LaunchedGame::TearDown();
        CloudUserDefaults::setBool(false, GameKitManager::kAuthenticatedKey);
        restartService();
    }
    // The file has to go before the restart, so that the new center finds no old state. The error
    // code keeps a file that is not there from throwing.
    static void restartService() {
        std::error_code ec;
        std::filesystem::remove(platform::Paths::dataDir() + "/gamecenter.plist", ec);
        GameCenter::restartDefaultCenter();
    }
    // The main queue's answers and a few frames.
    void settle() {
        // Several rounds, because an answer or a frame can queue further work that needs another
        // turn.
        for (int i = 0; i < 4; ++i) {
            platform::DispatchQueue::main().drain();
            frame();
        }
    }
    GkLayer* layer() {
        // Made on first use and kept, so later calls in a test return the same layer and do not
        // replace the scene again.
        if (!_layer) {
            _layer = RefPtr<GkLayer>::make();
            EXPECT_TRUE(_layer->init());
            _layer->setPosition({240, 160});
            // A scene of its own: the loading screen would take the touches.
            VLScene* scene = VLScene::node();
            scene->addChild(_layer.get());
            _director->replaceScene(scene);
            settle();
        }
        return _layer.get();
    }
    static GameCenter& service() { return GameCenter::defaultCenter(); }

    RefPtr<GkLayer> _layer;
    int _asked = 0;
};

TEST_F(GameCenterSignInTest, TheLaunchSignsInOnlyWhenThePlayerWasSignedInLastTime) {
    // False comes first on purpose: it leaves the service signed out for the second pass. The
    // other way round, the service would still be signed in when false is tested.
    for (bool stored : {false, true}) {
        CloudUserDefaults::setBool(stored, GameKitManager::kAuthenticatedKey);
        testing::internal::CaptureStderr();
        // A manager of its own for each pass, since the shared instance is made once and would not
        // repeat the decision taken at launch.
        auto manager = RefPtr<GameKitManager>::make();
        settle();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(service().isAuthenticated(), stored) << stored;
        EXPECT_EQ(log.find("Game Center: signed in as") != std::string::npos, stored) << log;
        if (stored) {
            EXPECT_EQ(AchievementHandler::sharedInstance()->openAchievements().size(), 39u)
                << "the open achievements are loaded at the sign-in";
        }
    }
}

TEST_F(GameCenterSignInTest, TheSignInStateIsStoredWhenItChanges) {
    GameKitManager::sharedInstance();
    // Cleared after the manager exists, so the true found below must come from this sign-in.
    CloudUserDefaults::setBool(false, GameKitManager::kAuthenticatedKey);
    GameKitManager::sharedInstance()->logonGameCenter();
    settle();
    EXPECT_TRUE(CloudUserDefaults::boolForKey(GameKitManager::kAuthenticatedKey));
    service().signOut();
    // Read without settling first: the flag is written during signOut itself and not by a later
    // answer.
    EXPECT_FALSE(CloudUserDefaults::boolForKey(GameKitManager::kAuthenticatedKey));
}

TEST_F(GameCenterSignInTest, AFailedSignInIsLoggedAndChangesNothingElse) {
    for (const char* mode : {"fail", "cancel"}) {
        setenv("WAKELOOP_GAMECENTER", mode, 1);
        // Stored as true although the service is signed out, so that a failure which wrote false
        // would show up.
        CloudUserDefaults::setBool(true, GameKitManager::kAuthenticatedKey);
        testing::internal::CaptureStderr();
        // Two attempts in a row, one through the manager and one from the button. Neither may open
        // a screen or pause the director.
        GameKitManager::sharedInstance()->logonGameCenter();
        layer()->onGKButton();
        settle();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Could not authenticate with game center: "), std::string::npos) << log;
        EXPECT_FALSE(service().isAuthenticated()) << mode;
        EXPECT_TRUE(CloudUserDefaults::boolForKey(GameKitManager::kAuthenticatedKey))
            << mode << ": only the sign-in state's change writes it";
        EXPECT_TRUE(AppDelegate::getViewController()->isDirectorVisible()) << mode;
        EXPECT_FALSE(_director->isPaused()) << mode;
    }
}

TEST_F(GameCenterSignInTest, TheButtonSignsInOpensTheLeaderboardsOnceAndDoneResumes) {
    // Signs in just to put two scores on the service, then signs out again, so that the click
    // further down has to do the sign-in itself.
    service().authenticate({});
    settle();
    service().reportScore("grp.BestLapRiver", 6328, 6328, {});
    service().reportScore("grp.TotalRaces", 12, 12, {});
    settle();
    service().signOut();

    layer();
    // A button of the screen under the leaderboards.
    int pressedUnder = 0;
    // Stands in for the game's own controls, to find out whether a click reaches the screen below.
    VLMenuItem* under = VLMenuItem::itemWithBlock([&pressedUnder](VLMenuItem*) { ++pressedUnder; });
    under->setContentSize({60, 40});
    under->setPosition({60, 60});
    VLMenu* underMenu = VLMenu::menuWithItems({under});
    underMenu->setPosition({0, 0});
    _layer->parent()->addChild(underMenu);
    settle();
    // Clicks count their height from the top and nodes from the bottom of a screen 320 high, so
    // the item at 60 is hit at 320 - 60 = 260.
    pushClick(60, 260);
    settle();
    ASSERT_EQ(pressedUnder, 1) << "the button under is where the clicks go";
    pushClick(240, 160);
    settle();
    EXPECT_TRUE(service().isAuthenticated()) << "signed in from the button";
    RootViewController* root = AppDelegate::getViewController();
    LeaderboardViewController* screen = layer()->leaderboardController();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(root->visibleViewController(), screen);
    EXPECT_EQ(screen->timeScope(), GameCenter::kTimeScopeAllTime);
    EXPECT_TRUE(_director->isPaused());
    EXPECT_FALSE(GkLayer::leaderboardRequested()) << "the request is used up";
    const std::vector<std::string> rows = screen->rows();
    ASSERT_EQ(rows.size(), 20u);
    // The score is in hundredths of a second: 6328 is 63.28 seconds, shown as 1:03.28.
    EXPECT_EQ(rows[1], "Best lap: Long River  1:03.28s");
    EXPECT_EQ(rows[17], "Races run  12");
    // A board without a score keeps its row and shows a dash, so the row positions do not depend
    // on what has been played.
    EXPECT_EQ(rows[0], "Best lap: Mighty Beach  -") << "named as the menus name the track";

    // The lifecycle stands aside while the leaderboards cover the director.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pump();
    // Losing and regaining the focus neither asks the pause question nor resumes the director,
    // which the leaderboards had paused.
    EXPECT_EQ(_asked, 0);
    EXPECT_TRUE(_director->isPaused());

    // Clicks and keys are the leaderboards' own: the screen under them is out of reach, and Escape is
    // "Done", as it is Back on every screen.
    pushClick(60, 260);
    settle();
    // Still 1 from the click made before the leaderboards opened, at the same place.
    EXPECT_EQ(pressedUnder, 1) << "a click went through the leaderboards";
    pushKey(SDLK_ESCAPE);
    settle();
    EXPECT_EQ(root->visibleViewController(), nullptr);
    EXPECT_FALSE(_director->isPaused());
    EXPECT_TRUE(root->isDirectorVisible());

    // Signing in again later, not from the button, opens nothing.
    service().signOut();
    // The button's request was used up by the first sign-in, so this one finds none waiting and
    // presents nothing.
    GameKitManager::sharedInstance()->logonGameCenter();
    settle();
    EXPECT_TRUE(root->isDirectorVisible());
}

// A completed achievement shows its title for a moment on the root view, over whatever is presented.
TEST_F(GameCenterSignInTest, ACompletedAchievementShowsItsBannerOnTheRootView) {
    GameKitManager::sharedInstance();
    service().authenticate({});
    settle();
    VLNode* view = AppDelegate::getViewController()->view();
    // Taken before the report, so the banner is recognised as exactly one more child, whatever the
    // view already holds.
    const auto children = view->children().size();
    service().reportAchievement("grp.Blast4", 100, true, {});
    settle();
    ASSERT_EQ(view->children().size(), children + 1);
    // The first is complete already, so repeating it adds nothing. The second is newly completed
    // but passes false for the banner.
    service().reportAchievement("grp.Blast4", 100, true, {});
    service().reportAchievement("grp.Blast8", 100, false, {});
    settle();
    EXPECT_EQ(view->children().size(), children + 1) << "once, and only when asked for";
}

} // namespace

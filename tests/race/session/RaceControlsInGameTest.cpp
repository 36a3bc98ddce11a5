#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/LaunchedGame.h"
#include "app/shell/RootViewController.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "race/actors/Hero.h"
#include "race/session/BundledLicence.h"
#include "race/session/GameLayer.h"
#include "race/session/HudLayer.h"
#include "race/session/LicenseInfoLayer.h"
#include "race/session/PauseMenu.h"
#include "race/session/RecordingLauncher.h"
#include "race/session/SceneGame.h"

#include <SDL.h>
#include <functional>
#include <vector>

namespace {

// A race in the launched game, played from the keyboard as the player plays it: the keys reach the race
// through the cabinet's reader and the control profiles, and the pause menu takes them while it is up.
class RaceControlsInGameTest : public LaunchedGame {
protected:
    void SetUp() override {
        LaunchedGame::SetUp();
        // Past the loading screen: the career is loaded.
        frames(2);
    }
    void TearDown() override {
        LaunchedGame::TearDown();
        HudLayer::setConversationLauncher(nullptr);
        ProfileSettings::sharedInstance()->resetGameSettings();
        SceneGame::cleanBatchNodes();
    }

    // A race alone with guns, running in the director's scene.
    GameLayer* startRace() {
        ProfileSettings::sharedInstance()->setGame(GameSettings::kArcadeAlone, 3, 0, 4,
                                                   RozaStats::createRozaStatsFromType(5), nullptr, "",
                                                   nullptr, true);
        SceneGame* scene = SceneGame::scene();
        EXPECT_TRUE(scene);
        if (!scene)
            return nullptr;
        _director->replaceScene(scene);
        frames(2);
        return scene->gameLayer();
    }

    static void key(SDL_Keycode sym, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        SDL_PushEvent(&event);
    }
};

} // namespace

// The pause menu takes the keys while it is up: a fire key let go under it stops the gun once the race has
// its controls back, one held through it goes on firing, and one pressed under it fires.
TEST_F(RaceControlsInGameTest, AFireKeyFollowsWhatIsHeldWhenThePauseEnds) {
    enum class Fire { LetGoUnderThePause, HeldThrough, PressedUnderThePause };
    for (const Fire fire : {Fire::LetGoUnderThePause, Fire::HeldThrough, Fire::PressedUnderThePause}) {
        SCOPED_TRACE(static_cast<int>(fire));
        GameLayer* race = startRace();
        ASSERT_TRUE(race);
        Hero& hero = *race->hero();
        ASSERT_TRUE(hero.primaryGun());
        key(SDLK_RIGHT, true);
        frame();
        ASSERT_TRUE(race->isRaceStarted());
        // A gun fires only with ammunition: full, it lasts the few frames of the test.
        hero.refillAmmo(100);
        if (fire != Fire::PressedUnderThePause) {
            key(SDLK_LCTRL, true);
            frame();
            ASSERT_TRUE(hero.getIsShooting());
        }
        key(SDLK_ESCAPE, true);
        key(SDLK_ESCAPE, false);
        frame();
        PauseMenu* menu = PauseMenu::liveInstance();
        ASSERT_TRUE(menu && menu->visible());
        if (fire != Fire::HeldThrough)
            key(SDLK_LCTRL, fire == Fire::PressedUnderThePause);
        frames(2);
        menu->resume();
        frame();
        EXPECT_EQ(hero.getIsShooting(), fire != Fire::LetGoUnderThePause);
        key(SDLK_LCTRL, false);
        key(SDLK_RIGHT, false);
        frame();
        EXPECT_FALSE(hero.getIsShooting()) << "the key let go after the pause lets go as before";
    }
}

// A controller's pause (1024, or a cabinet's 2048) lets go of the throttle and pauses only a race under way;
// Escape is the keyboard's pause button, which pauses before the start too.
TEST_F(RaceControlsInGameTest, TheControllersPausePausesOnlyARaceUnderWay) {
    GameLayer* race = startRace();
    ASSERT_TRUE(race);
    RootViewController* root = AppDelegate::getViewController();
    ASSERT_TRUE(root);
    PauseMenu* menu = PauseMenu::liveInstance();
    ASSERT_TRUE(menu);
    ASSERT_FALSE(race->isRaceStarted());
    for (const int code : {ControlEvent::kPause, 2048}) {
        root->triggerEvent({true, code});
        root->triggerEvent({false, code});
        frame();
        EXPECT_FALSE(menu->visible()) << code << " before the start";
    }
    key(SDLK_ESCAPE, true);
    key(SDLK_ESCAPE, false);
    frame();
    EXPECT_TRUE(menu->visible()) << "Escape before the start";
    menu->resume();
    frame();

    key(SDLK_RIGHT, true);
    frame();
    ASSERT_TRUE(race->isRaceStarted());
    ASSERT_TRUE(race->hero()->isGazButtonPressed());
    root->triggerEvent({true, ControlEvent::kPause});
    frame();
    EXPECT_TRUE(menu->visible()) << "the race is under way";
    EXPECT_FALSE(race->hero()->isGazButtonPressed());
    root->triggerEvent({false, ControlEvent::kPause});
    menu->resume();
    key(SDLK_RIGHT, false);
    frame();
}

// A licence test's start window waits for the instructor's tip that comes over it a moment after the race
// shows: a press that would take the window away and one that would start the test, made before the tip, do
// neither, by the keys (Return, then Right) as by clicks (anywhere, then on the throttle's right half). Once
// the tip is read, the first takes the window away and only the second starts the test.
TEST_F(RaceControlsInGameTest, PressesBeforeTheInstructorsTipStartNothing) {
    const RefPtr<RecordingLauncher> launcher = RefPtr<RecordingLauncher>::make();
    HudLayer::setConversationLauncher(launcher);
    ASSERT_TRUE(bundledLicence(0));
    ASSERT_GE(HudLayer::convoForLicense(0), 0);
    const auto tap = [this](SDL_Keycode sym) {
        key(sym, true);
        frame();
        key(sym, false);
        frame();
    };
    const auto click = [this](int x) {
        pushClick(x, 160);
        frame();
    };
    const struct {
        const char* way;
        std::function<void()> takeAway, start;
    } ways[] = {
        {"keys", [&] { tap(SDLK_RETURN); }, [&] { tap(SDLK_RIGHT); }},
        {"clicks", [&] { click(240); }, [&] { click(400); }},
    };
    for (const auto& [way, takeAway, start] : ways) {
        SCOPED_TRACE(way);
        launcher->started.clear();
        launcher->done.clear();
        SceneGame* scene = bundledLicenceRace(0);
        ASSERT_TRUE(scene);
        _director->replaceScene(scene);
        frame();
        GameLayer* race = scene->gameLayer();
        const WeakRef<LicenseInfoLayer> window = scene->hudLayer()->licenseWindow();
        ASSERT_TRUE(race && window.get() && window.get()->isStartWindow());
        // Open over the race, in view or under the tip.
        const auto windowUp = [&window] {
            const LicenseInfoLayer* shown = window.get();
            return shown && shown->parent() && !shown->isClosing();
        };
        takeAway();
        start();
        ASSERT_TRUE(launcher->started.empty()) << "the tip came before the presses";
        EXPECT_TRUE(windowUp());
        EXPECT_FALSE(race->isRaceStarted());

        while (launcher->started.empty())
            frame();
        EXPECT_EQ(launcher->started, std::vector<int>{HudLayer::convoForLicense(0)});
        EXPECT_FALSE(race->isRaceStarted());
        ASSERT_TRUE(launcher->shown.get());
        launcher->shown.get()->removeFromParentAndCleanup(true);
        while (windowUp() && !window.get()->visible())
            frame();
        ASSERT_TRUE(windowUp());
        takeAway();
        EXPECT_FALSE(windowUp());
        EXPECT_FALSE(race->isRaceStarted());
        start();
        EXPECT_TRUE(race->isRaceStarted());
    }
}

// Paused before the instructor's tip has come, a licence test left by the pause menu fades out with its
// actions still running: the tip due meanwhile is neither started nor marked played, so the next visit shows
// it. Resumed instead, the race gets its tip after the pause, and only then is it marked.
TEST_F(RaceControlsInGameTest, ATipIsMarkedPlayedOnlyOnceItIsOnTheScreen) {
    const RefPtr<RecordingLauncher> launcher = RefPtr<RecordingLauncher>::make();
    HudLayer::setConversationLauncher(launcher);
    ASSERT_TRUE(bundledLicence(0));
    const int tip = HudLayer::convoForLicense(0);
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "left" : "resumed");
        launcher->started.clear();
        launcher->done.clear();
        SceneGame* scene = bundledLicenceRace(0);
        ASSERT_TRUE(scene);
        _director->replaceScene(scene);
        frames(5);
        key(SDLK_ESCAPE, true);
        key(SDLK_ESCAPE, false);
        frame();
        PauseMenu* menu = PauseMenu::liveInstance();
        ASSERT_TRUE(menu && menu->visible());
        // Longer than the tip's delay: the paused race waits.
        frames(30);
        ASSERT_TRUE(launcher->started.empty());
        if (leave) {
            const VLMenuItemSprite* button = menu->leaveButton();
            const CGSize size = button->contentSize();
            const CGPoint centre = button->convertToWorldSpace({size.width / 2, size.height / 2});
            pushClick(static_cast<int>(centre.x), 320 - static_cast<int>(centre.y));
            // The fade out, to the menu behind it.
            for (int i = 0; i < 120 && _director->runningScene() != _menu.get(); ++i)
                frame();
            ASSERT_EQ(_director->runningScene(), _menu.get());
            EXPECT_TRUE(launcher->started.empty());
            EXPECT_TRUE(launcher->done.empty()) << "a tip no one saw";
        } else {
            menu->resume();
            frames(30);
            EXPECT_EQ(launcher->started, std::vector<int>{tip});
            EXPECT_EQ(launcher->done, std::set<int>{tip});
        }
    }
}

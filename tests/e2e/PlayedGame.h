#pragma once

#include "analytics/telemetry/Telemetry.h"
#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/VisibleScreen.h"
#include "career/GlobalDataManager.h"
#include "career/ProfileSettings.h"
#include "engine/core/render/VLGLView.h"
#include "engine/core/scene/VLDirectorDisplayLink.h"
#include "engine/host/VLEngineHost.h"
#include "menus/front/DebugLayer.h"
#include "menus/front/ProfileLayer.h"
#include "menus/front/SceneMainMenu.h"
#include "menus/modes/ModeMenus.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/ScriptedInput.h"
#include "platform/core/Window.h"
#include "race/actors/GhostSaveSupport.h"
#include "race/actors/GhostSprite.h"
#include "race/session/Autopilot.h"
#include "race/session/GameLayer.h"
#include "race/session/SceneGame.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "story/ConversationWindow.h"

#include <SDL.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// The whole game, launched headless on the phone's screen as main launches it, with main's hooks, a fixed
// seed and a new profile in the test's own data home. A test plays it as a player would: clicks and keys go
// through the scripted input onto SDL's queue, and the computer's driver takes the player's boat in every
// race that runs. Clicks are given in the retina phone's pixels (960 x 640, as `wakeloop` runs by default)
// and land on the same points of the smaller phone screen, which draws four times fewer pixels.
class PlayedGame : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr std::uint32_t kSeed = 7;
    // Retina pixels a phone pixel.
    static constexpr int kRetina = 2;

    void SetUp() override {
        // A new profile: what earlier tests of the process saved is gone.
        GlobalDataManager::destroy();
        for (const auto& [key, value] : platform::Defaults::standard().snapshot())
            platform::Defaults::standard().remove(key);
        ASSERT_TRUE(platform::Defaults::standard().synchronize());
        launch();
    }

    void TearDown() override {
        quit();
        expectEveryProfileKeyIsOneItsDeletionTakes();
    }

    // Deleting a profile takes its slot's keys by name: a key stored under a slot's prefix that no name
    // covers would outlive the profile and pass to the next one made in its slot. Every played game checks
    // what it stored.
    static void expectEveryProfileKeyIsOneItsDeletionTakes() {
        for (const auto& [key, value] : platform::Defaults::standard().snapshot())
            for (int profile = 0; profile < GlobalSettings::ProfileCount; ++profile)
                if (key.starts_with(GlobalSettings::profSaveStr(profile))) {
                    EXPECT_TRUE(ProfileLayer::isKeyOfSlot(key, profile))
                        << "\"" << key << "\" is stored under profile " << profile << "'s prefix";
                }
    }

    // What main does before the launch, and the launch.
    void launch() {
        // As in a new process: no screen yet, so that a wait for "start" waits for this launch's.
        VisibleScreen::reset();
        installGameScreens();
        platform::LaunchOptions options;
        options.device = platform::DeviceProfile::forKind(platform::DeviceProfile::Kind::Phone);
        options.seed = kSeed;
        _host = std::make_unique<VLEngineHost>(options);
        _delegate = RefPtr<AppDelegate>::make(*_host);
        ASSERT_TRUE(_delegate->application());
        _director = _host->director();
        _director->startAnimation();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        _frame = 0;
    }

    // The window closed as a player closes it: the quit's save, then everything let go.
    void quit() {
        if (!_delegate)
            return;
        _driver = nullptr;
        _host->loop().pumpEvents();
        _delegate->applicationWillTerminate();
        platform::DispatchQueue::main().drain();
        _delegate = nullptr;
        _host.reset();
        GlobalDataManager::destroy();
        AppDelegate::setMainMenuScene(nullptr);
        AppDelegate::setPauseQuestion(nullptr);
        AppDelegate::setPendingSaves(nullptr);
        GameLayer::setCreditsLayerFactory(nullptr);
        ProfileSettings::sharedInstance()->resetGameSettings();
        ProfileSettings::sharedInstance()->resetMenuSettings();
        SceneGame::cleanBatchNodes();
        waitForGhostArchives();
        SHR::purgeCurrentHelper();
        SHRConfiguration::purgeSharedInstance();
        Telemetry::shutdown();
    }

    // One frame of the game's loop: the scripted input due, events, the work other threads handed to the main
    // thread, the computer's driver in a race, the director, the frame's pool.
    void frame() {
        _input.play(_frame);
        _host->loop().pumpEvents();
        platform::DispatchQueue::main().drain();
        drive();
        _time += kFrame;
        _director->mainLoop(_time);
        _host->loop().pool().drain();
        ++_frame;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            frame();
    }

    // A click at window pixels before the next frame, then `settle` frames.
    void click(int x, int y, int settle = 30) {
        _input.addClick({x / kRetina, y / kRetina, _frame});
        frames(settle);
    }
    // A key pressed and let go before the next two frames, then `settle` frames.
    void press(SDL_Keycode key, int settle = 30) {
        _input.addKey({key, true, _frame});
        _input.addKey({key, false, _frame + 1});
        frames(settle);
    }

    // Frames until the screen of the name shows; false after `limit` frames.
    bool waitFor(const std::string& screen, int limit = 600) {
        for (int i = 0; i < limit && VisibleScreen::name() != screen; ++i)
            frame();
        return VisibleScreen::name() == screen;
    }
    // Frames, reading every conversation that comes, until the screen of the name shows; false after `limit`
    // frames.
    bool arrive(const std::string& screen, int limit = 600) {
        for (int i = 0; i < limit && VisibleScreen::name() != screen; ++i) {
            frame();
            readConversations();
        }
        return VisibleScreen::name() == screen;
    }
    // The screen the click leads to, within `limit` frames, then a second for its animations.
    ::testing::AssertionResult clickTo(int x, int y, const std::string& screen, int limit = 600) {
        _input.addClick({x / kRetina, y / kRetina, _frame});
        frame();
        if (!arrive(screen, limit))
            return ::testing::AssertionFailure() << "the click at " << x << "," << y << " showed '"
                                                 << VisibleScreen::name() << "', not '" << screen << "'";
        frames(60);
        readConversations();
        return ::testing::AssertionSuccess();
    }

    // From "Touch to Start", on a profile the debug menu opens, through the title and the career to the
    // first class's events (its conversation read).
    ::testing::AssertionResult openFirstClassEvents() {
        if (!waitFor("start"))
            return ::testing::AssertionFailure() << "no \"Touch to Start\"";
        if (!DebugLayer::unlockAll())
            return ::testing::AssertionFailure() << "the debug menu's unlock was not saved";
        struct Step {
            int x, y;
            const char* screen;
        };
        for (const Step& step : {Step{480, 320, "title"},
                                 {820, 320, "career"},
                                 {820, 320, "event classes"},
                                 {135, 245, "events"}})
            if (::testing::AssertionResult shown = clickTo(step.x, step.y, step.screen); !shown)
                return shown;
        return ::testing::AssertionSuccess();
    }

    // A swipe with the mouse over `frames` frames, then `settle` frames.
    void drag(int fromX, int fromY, int toX, int toY, int steps = 10, int settle = 30) {
        _input.addDrag(
            {fromX / kRetina, fromY / kRetina, toX / kRetina, toY / kRetina, _frame, _frame + steps});
        frames(steps + settle);
    }

    // Whether a conversation plays over the screen.
    bool conversationUp() const { return findConversation(_director->runningScene()); }
    // Clicks a conversation through to its end, as a player reads it.
    void readConversations(int limit = 60) {
        for (int clicks = 0; clicks < limit && conversationUp(); ++clicks)
            click(480, 320, 21);
    }

    // The next frame drawn into e2e-shots/NAME.png beside the test.
    void screenshot(const std::string& name) {
        std::filesystem::create_directories("e2e-shots");
        const std::string path = "e2e-shots/" + name + ".png";
        _director->view()->context()->captureNextPresent(path);
        frame();
        EXPECT_TRUE(_director->view()->context()->lastCaptureSucceeded()) << path;
    }

    static bool findConversation(const VLNode* node) {
        if (!node)
            return false;
        if (dynamic_cast<const ConversationWindow*>(node))
            return true;
        for (const RefPtr<VLNode>& child : node->children())
            if (findConversation(child.get()))
                return true;
        return false;
    }

    // The race running, when the director shows one.
    GameLayer* race() const {
        auto* scene = dynamic_cast<SceneGame*>(_director->runningScene());
        return scene ? scene->gameLayer() : nullptr;
    }

    // The computer drives the player's boat of whatever race runs.
    void drive() {
        GameLayer* running = race();
        if (!_autopilot || !running) {
            _driver = nullptr;
            return;
        }
        if (!_driver || _driving.get() != running) {
            _driver = Autopilot::autopilotFor(running);
            _driving = running;
        }
        _driver->drive();
    }

    std::unique_ptr<VLEngineHost> _host;
    RefPtr<AppDelegate> _delegate;
    VLDirectorDisplayLink* _director = nullptr;
    platform::ScriptedInput _input;
    long _frame = 0;
    double _time = 0;
    bool _autopilot = true;
    RefPtr<Autopilot> _driver;
    WeakRef<GameLayer> _driving;
};

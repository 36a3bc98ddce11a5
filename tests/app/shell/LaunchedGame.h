#pragma once

#include "analytics/telemetry/Telemetry.h"
#include "analytics/telemetry/TelemetryImpl.h"
#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/LoadingScreenLayer.h"
#include "app/shell/SceneLoadingScreen.h"
#include "career/GlobalDataManager.h"
#include "engine/core/scene/VLDirectorDisplayLink.h"
#include "engine/host/VLEngineHost.h"
#include "engine/nodes/VLScene.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/LaunchOptions.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>

// The game launched headless on a phone screen (480 x 320 pixels) as main launches it, with the main-menu
// hook pointing at a plain scene. Tests step the director frame by frame and push SDL events, which reach
// the game through the frame loop's observers as the player's would.
class LaunchedGame : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        AppDelegate::setMainMenuScene([this] {
            VLScene* scene = VLScene::node();
            _menu = scene;
            return scene;
        });
        platform::LaunchOptions options;
        options.device = platform::DeviceProfile::forKind(platform::DeviceProfile::Kind::Phone);
        options.seed = 1;
        // The controller manager lives for the process, and its making started SDL's controllers. Made by
        // an earlier test, it let the screen sleep before this launch's video started, which turns SDL's
        // screensaver off: with no controller there, it is let on again, as one launch would have kept it.
        const bool managerMade = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
        _host = std::make_unique<VLEngineHost>(options);
        GlobalSettings::sharedInstance()->setIsOnIpad(false);
        GlobalSettings::sharedInstance()->setIsOnRetina4(false);
        _delegate = RefPtr<AppDelegate>::make(*_host);
        ASSERT_TRUE(_delegate->application());
        if (managerMade)
            SDL_EnableScreenSaver();
        _director = _host->director();
        _director->startAnimation();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void TearDown() override {
        // A controller the test pulled out is reported, so that the manager, which outlives the launch,
        // does not hold it into the next one.
        pump();
        _delegate->applicationWillTerminate();
        // What the game handed to the main thread runs now, as the frame loop would have run it: left
        // queued, it would run in a later test of the process.
        platform::DispatchQueue::main().drain();
        _delegate = nullptr;
        _menu = nullptr;
        _host.reset();
        // The career the loading screen made lives for the process; the next launch must load its own, or
        // its saves would write this one's values over what the test stored.
        GlobalDataManager::destroy();
        AppDelegate::setMainMenuScene(nullptr);
        AppDelegate::setPauseQuestion(nullptr);
        SHR::purgeCurrentHelper();
        SHRConfiguration::purgeSharedInstance();
        Telemetry::shutdown();
    }

    // One frame of the loop: events first, then the director.
    void frame() {
        _host->loop().pumpEvents();
        _time += kFrame;
        _director->mainLoop(_time);
        _host->loop().pool().drain();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            frame();
    }

    static void pushWindowEvent(SDL_WindowEventID id) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = id;
        SDL_PushEvent(&event);
    }
    static void pushType(SDL_EventType type) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }
    static void pushClick(int x, int y) {
        platform::ScriptedInput click;
        click.addClick({x, y, 0});
        click.play(0);
        click.play(1);
    }
    static void pushKey(SDL_Keycode key) {
        platform::ScriptedInput keys;
        keys.addKey({key, true, 0});
        keys.addKey({key, false, 1});
        keys.play(0);
        keys.play(1);
    }
    // Pushed events are handed out by the next pump.
    void pump() { _host->loop().pumpEvents(); }

    LoadingScreenLayer* loadingLayer() const {
        auto* scene = dynamic_cast<SceneLoadingScreen*>(_director->runningScene());
        return scene ? scene->loadingLayer() : nullptr;
    }

    static int storedOnDisk(const char* key) {
        return static_cast<int>(platform::Defaults(platform::Defaults::standard().path()).integerForKey(key));
    }

    std::unique_ptr<VLEngineHost> _host;
    RefPtr<AppDelegate> _delegate;
    VLDirectorDisplayLink* _director = nullptr;
    WeakRef<VLScene> _menu;
    double _time = 0;
};

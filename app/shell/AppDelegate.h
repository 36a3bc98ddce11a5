#pragma once

#include "app/shell/NoticeBoard.h"
#include "engine/core/scene/VLDirectorDelegate.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class RootViewController;
class VLDirector;
class VLDirectorDisplayLink;
class VLEngineHost;
class VLGLView;
class VLScene;
union SDL_Event;

namespace platform {
class LaunchOptions;
}

// The application: it launches the engine and the loading screen, loads the game's data once, saves it,
// and answers the platform's lifecycle, which SDL's window and quit events stand for here:
//
//     focus lost / gained        resign active / become active
//     minimised / restored       enter background / enter foreground
//     quit                       terminate
//     low memory                 memory warning
//     a wall-clock jump over 1 s against the steady clock between frames: significant time change
//
// Each event is posted on the default notification centre after its handler has run.
//
// Five answers belong to screens above the shell and come in through hooks that the game's main sets
// before launching: the scene after loading (the main menu), whether a running race paused for a resign
// (the pause menu), in the settings whether a profile slot is in use, at the end the saves still on
// their way (a race's ghost being archived), and the window that shows the player a notice. Unset, there
// is no scene to go to, the pause answers NO, nothing is waited for and notices only reach the log.
class AppDelegate : public Ref, public VLDirectorDelegate {
public:
    // The analytics application key.
    static constexpr const char* kTelemetryKey = "QH3RPLW8VN2KD5TYJ9MB";
    // Plain defaults keys of the start-up.
    static constexpr const char* kVersionKey = "ver";
    static constexpr const char* kWasLaunchedKey = "wasLaunched";
    static constexpr int kSaveVersion = 3;
    static constexpr const char* kCabinetKeyboardKey = "cabinetKeyboard";
    // The key of the per-frame clock check on the director's scheduler.
    static constexpr const char* kClockWatchKey = "watchClock";

    using SceneFactory = std::function<VLScene*()>;
    // Asked with "resume if the pause menu is visible"; YES when it paused a running race.
    using PauseQuestion = std::function<bool(bool resumeIfVisible)>;

    static void setMainMenuScene(SceneFactory factory);
    // A new main-menu scene from the hook; null (logged) when there is none.
    static VLScene* mainMenuScene();
    static void setPauseQuestion(PauseQuestion question);
    static bool pauseIfYouCan(bool resumeIfVisible);
    // Waits, for at most the time given, until the saves that screens above the shell left on their way
    // have reached the save data; the end's last save comes after it.
    using PendingSaves = std::function<void(std::chrono::milliseconds limit)>;
    static void setPendingSaves(PendingSaves wait);
    static constexpr std::chrono::milliseconds kPendingSavesLimit{3000};
    // Whether the keyboard's typed letters count as an arcade cabinet's: set from `--cabinet`, or by the
    // plain defaults key "cabinetKeyboard" holding YES. The launch hands it to the root view controller.
    static void setKeyboardIsCabinet(bool cabinet);
    // Shows a notice of the running application's board over whatever screen runs.
    static void setNoticePresenter(NoticeBoard::Presenter presenter);
    // The running application's notices; null without a running application.
    static NoticeBoard* notices();
    static bool keyboardIsCabinet();

    // The platform's application main: the engine host, this delegate, the launch, the frame loop under
    // the uncaught-exception guard, and the end. Returns the process's exit code.
    static int main(const platform::LaunchOptions& options);
    // Empty when the bundle holds what a launch cannot do without (its folder, Info.plist and the loading
    // screen's art for the current device); else one line naming what is missing and how to build it.
    static std::string bundleProblem();

    // The delegate of the running application; null before a launch and after it is gone.
    static AppDelegate* sharedDelegate();
    // The running application's root view controller, through which screens reach the input devices and
    // the overlay; null without a running application.
    static RootViewController* getViewController();

    // The one-time start-up, loadGameData then startServices, for the screens that open without the loading
    // screen. Called once per process.
    static void loadStuff();
    // The game's data: registers the career's archive classes, migrates old saves, subscribes the cloud copy
    // to the cloud's changes (with reconstructDatas as its rebuild), makes the singletons (the empty
    // statistics, the settings, the save-data manager, which loads the career, and the sounds) and writes
    // "ver" = 3. The loading screen runs it before "Touch to Start".
    static void loadGameData();
    // What runs beside the game's data: Game Center's manager (the controllers, and the sign-in when the
    // player was signed in last time), analytics and the sharing kit. The loading screen runs it in the frame
    // after the one that shows "Touch to Start", or at the touch if that comes first.
    static void startServices();
    // Stops what the start-up and the services run on threads of their own, as a program ends (its
    // ProgramEnd runs it on every way out of main, the loop run or not): the sharing kit's offline jobs and
    // replay, the save queue (after the saves it holds), analytics (a session under way ends as at a quit,
    // and its queue stops) and the audio engine. What never started is left alone.
    static void stopServices();
    // Rebuilds the career data from the store, after a profile switch or a cloud download.
    static void reconstructDatas();
    // The full save of the career (when it is loaded) and the defaults written to disk. A failed write is
    // logged and goes no further.
    static void saveStuff();
    // On a launch whose "wasLaunched" is not set: wipes the cloud store when "ver" is 2 or it holds keys of
    // an older format; then sets "wasLaunched". Values of the wrong kind read as missing.
    static void saveFileTransmogrification();
    // Removes every key of the defaults and writes them.
    static void resetDefaults();
    static void setUpTelemetry();
    // Configures the sharing kit with the game's configurator and shows its screens on the root view.
    static void setUpSharing();
    static void acquireiCloudTokenAndStore() {}
    static void printSave() {}

    // The engine as the game runs it, on the host: the GL view (RGB565, 24-bit depth with 8-bit stencil,
    // no preserved back buffer, no multisampling) on the screen's bounds; the director with 1/60 s frames,
    // 2-D projection and retina except on tablets; RGBA8888 textures, premultiplied PVR images and the
    // file suffixes ("-hd" for retina phones and tablets, "-ipadhd" for retina tablets, no fallbacks).
    // Null when no GL context can be had. The lab shows its scenes on this too.
    static VLDirectorDisplayLink* setUpEngine(VLEngineHost& host);

    // Installed at launch: synchronises the defaults, logs the error to analytics as "Uncaught" /
    // "Crash!", and ends the process.
    static void installUncaughtExceptionHandler();
    [[noreturn]] static void uncaughtException(const std::string& what);
    // Runs `body`; an exception leaving it is handled as uncaught. The frame loop runs under this.
    static void runGuarded(const std::function<void()>& body);

    explicit AppDelegate(VLEngineHost& host);
    ~AppDelegate() override;

    // The launch: seeds chance, starts the audio manager in the background, sets up the engine, shows the
    // loading screen, makes the root view controller, sets the audio's resign behaviour (once the manager is
    // there) and installs the exception handler. False when the engine cannot be set up.
    bool application();

    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    // Tears the screen and the director down, waits for the saves still on their way (a race's teardown
    // hands its best ghost to the ghost's queue) and those of the save queue, then saves: nothing is lost
    // when the window is closed without losing focus first, or right after a race. Once; later calls do
    // nothing.
    void applicationWillTerminate();
    void applicationDidReceiveMemoryWarning();
    void applicationSignificantTimeChange();

    bool shouldAutorotateToInterfaceOrientation(int orientation) override;
    int supportedInterfaceOrientations() const { return kLandscapeMask; }
    void removeStartupFlicker() {}

    RootViewController* viewController() const { return navController_.get(); }
    bool wasAlreadyPaused() const { return _wasAlreadyPaused; }
    bool hasTerminated() const { return _terminated; }

    // Compares the wall clock with the steady clock since the last look; a jump of more than a second is a
    // significant time change. Called every frame with the real clocks.
    void watchClock(std::chrono::system_clock::time_point wall, std::chrono::steady_clock::time_point steady);

private:
    static constexpr int kLandscapeMask = 24; // landscape left and right
    static constexpr double kClockJumpSeconds = 1.0;

    // The lifecycle handlers act only while no modal screen covers the director.
    bool directorIsVisible() const;
    void handleEvent(const SDL_Event& event);
    void post(const char* name);

    VLEngineHost& _host;
    // The view owns the game's only window.
    RefPtr<VLGLView> window_;
    RefPtr<RootViewController> navController_;
    RefPtr<NoticeBoard> _notices;
    WeakRef<VLDirector> director_;
    bool _wasAlreadyPaused = false;
    bool _terminated = false;
    platform::FrameLoop::ObserverToken _eventObserver = 0;
    std::optional<std::chrono::system_clock::time_point> _lastWall;
    std::chrono::steady_clock::time_point _lastSteady;
};

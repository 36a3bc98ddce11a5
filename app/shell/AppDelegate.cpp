#include "app/shell/AppDelegate.h"

#include "analytics/telemetry/Telemetry.h"
#include "analytics/telemetry/TelemetryImpl.h"
#include "analytics/telemetry/TelemetryUtil.h"
#include "app/settings/GlobalSettings.h"
#include "app/shell/GameKitManager.h"
#include "app/shell/RootViewController.h"
#include "app/shell/SceneLoadingScreen.h"
#include "app/shell/SharingScreenHost.h"
#include "app/sounds/WKLSounds.h"
#include "audio/VAAudioManager.h"
#include "career/CareerCoders.h"
#include "career/CloudUserDefaults.h"
#include "career/GlobalDataManager.h"
#include "career/SaveQueue.h"
#include "career/StatsManager.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/render/VLGLView.h"
#include "engine/core/scene/VLDirectorDisplayLink.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/time/VLScheduler.h"
#include "engine/host/VLEngineHost.h"
#include "engine/nodes/VLScene.h"
#include "platform/core/Defaults.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SharingPUConfigurator.h"
#include "sharing/screens/SHRMail.h"
#include "sharing/screens/SHROfflineSharer.h"
#include "sharing/screens/SHRSharerRegistry.h"
#include "sharing/screens/SHRTwitter.h"
#include "sharing/screens/ShareNavigation.h"

#include <GLES2/gl2ext.h>
#include <SDL.h>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

using platform::Defaults;
using platform::Log;
using platform::NotificationCenter;
using platform::PropertyValue;

namespace {

struct Hooks {
    AppDelegate::SceneFactory mainMenu;
    AppDelegate::PauseQuestion pause;
    AppDelegate::PendingSaves pendingSaves;
    NoticeBoard::Presenter noticePresenter;
    WeakRef<AppDelegate> running;
    bool keyboardIsCabinet = false;
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

// The description of the exception being handled, for the crash report.
std::string describeCurrentException() {
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return "no exception";
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

// The exception being handled goes to the crash reporter (when crash reporting is on) before anything else
// runs: its report then holds the exception, and the abort that follows writes nothing over it.
void reportCurrentException() {
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return;
    const std::type_info* type = abi::__cxa_current_exception_type();
    const std::string name = type ? TelemetryUtil::demangledTypeName(type->name()) : "unknown";
    std::string reason;
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
    }
    Telemetry::recordUncaughtException(name, reason);
}

[[noreturn]] void onTerminate() {
    reportCurrentException();
    AppDelegate::uncaughtException(describeCurrentException());
}

} // namespace

// ---- Hooks

void AppDelegate::setMainMenuScene(SceneFactory factory) {
    hooks().mainMenu = std::move(factory);
}

VLScene* AppDelegate::mainMenuScene() {
    VLScene* scene = hooks().mainMenu ? hooks().mainMenu() : nullptr;
    if (!scene)
        Log::error("AppDelegate: no main menu to go to");
    return scene;
}

void AppDelegate::setPauseQuestion(PauseQuestion question) {
    hooks().pause = std::move(question);
}

void AppDelegate::setPendingSaves(PendingSaves wait) {
    hooks().pendingSaves = std::move(wait);
}

void AppDelegate::setKeyboardIsCabinet(bool cabinet) {
    hooks().keyboardIsCabinet = cabinet;
}

bool AppDelegate::keyboardIsCabinet() {
    if (hooks().keyboardIsCabinet)
        return true;
    const PropertyValue stored = Defaults::standard().object(kCabinetKeyboardKey);
    return stored.type() == PropertyValue::Type::Bool && stored.toBool();
}

void AppDelegate::setNoticePresenter(NoticeBoard::Presenter presenter) {
    hooks().noticePresenter = std::move(presenter);
}

NoticeBoard* AppDelegate::notices() {
    AppDelegate* running = sharedDelegate();
    return running ? running->_notices.get() : nullptr;
}

bool AppDelegate::pauseIfYouCan(bool resumeIfVisible) {
    return hooks().pause ? hooks().pause(resumeIfVisible) : false;
}

// ---- The application main

std::string AppDelegate::bundleProblem() {
    const std::array<std::string, 2> needed{"Info.plist", SceneLoadingScreen::splashImageName()};
    return platform::Paths::bundleProblem(needed);
}

int AppDelegate::main(const platform::LaunchOptions& options) {
    VLEngineHost host(options);
    // Without its art the game would show a black window.
    if (const std::string problem = bundleProblem(); !problem.empty()) {
        Log::error("%s", problem.c_str());
        return 1;
    }
    const RefPtr<AppDelegate> delegate = RefPtr<AppDelegate>::make(host);
    if (!delegate->application())
        return 1;
    bool shotWritten = true;
    runGuarded([&] { shotWritten = host.run(); });
    // A run that reached its frame limit ends like a closed window.
    delegate->applicationWillTerminate();
    Log::info("quit after %ld frames", host.loop().frameCount());
    return host.exitStatus(shotWritten);
}

AppDelegate* AppDelegate::sharedDelegate() {
    return hooks().running.get();
}

RootViewController* AppDelegate::getViewController() {
    AppDelegate* delegate = sharedDelegate();
    return delegate ? delegate->viewController() : nullptr;
}

// ---- Data

void AppDelegate::loadStuff() {
    loadGameData();
    startServices();
}

void AppDelegate::loadGameData() {
    registerCareerCoders();
    acquireiCloudTokenAndStore();
    saveFileTransmogrification();
    CloudUserDefaults::setRebuildHandler(&AppDelegate::reconstructDatas);
    // Before any save data is made, so that a download left pending by the cloud can complete.
    CloudUserDefaults::registerForNotifications();
    StatsManager::sharedInstance();
    GlobalSettings::sharedInstance();
    GlobalDataManager::sharedInstance();
    WKLSounds::sharedInstance();
    Defaults::standard().set(kVersionKey, kSaveVersion);
}

void AppDelegate::startServices() {
    GameKitManager::sharedInstance();
    setUpTelemetry();
    setUpSharing();
}

void AppDelegate::stopServices() {
    // Before the save queue: a share's end may still hand it something.
    SHR::stopReplayingOfflineQueue();
    SHR::purgeCurrentHelper();
    SaveQueue::sharedInstance()->stop();
    if (TelemetrySession::currentSession())
        Telemetry::applicationWillTerminate();
    // Whatever else made analytics' queue (an event logged without a session) lets it go too.
    TelemetrySession::cleanup();
    VAAudioManager::end();
}

void AppDelegate::reconstructDatas() {
    GlobalDataManager::destroy();
    GlobalDataManager::sharedInstance();
}

void AppDelegate::saveStuff() {
    // Before the loading screen has made the career there is nothing of it to save; making it here would
    // load a profile ahead of the migration of old saves.
    {
        std::lock_guard lock(GlobalDataManager::careerLock());
        if (GlobalDataManager* manager = GlobalDataManager::existingInstance())
            manager->save();
    }
    CloudUserDefaults::synchronize();
}

void AppDelegate::saveFileTransmogrification() {
    Defaults& defaults = Defaults::standard();
    // A value of another kind than the one written is taken as never written.
    const PropertyValue wasLaunched = defaults.object(kWasLaunchedKey);
    if (wasLaunched.type() == PropertyValue::Type::Bool && wasLaunched.toBool())
        return;
    const PropertyValue version = defaults.object(kVersionKey);
    const bool versionTwo = version.type() == PropertyValue::Type::Integer && version.toInteger() == 2;
    if (versionTwo || CloudUserDefaults::hasOldICloudInfos()) {
        Log::info("AppDelegate: the cloud holds saves of an older version; emptying it");
        CloudUserDefaults::flushiCloud();
    }
    defaults.set(kWasLaunchedKey, true);
}

void AppDelegate::resetDefaults() {
    Defaults& defaults = Defaults::standard();
    for (const auto& [key, value] : defaults.snapshot())
        defaults.remove(key);
    CloudUserDefaults::synchronize();
}

void AppDelegate::setUpTelemetry() {
    Telemetry::startSession(kTelemetryKey);
}

void AppDelegate::setUpSharing() {
    const RefPtr<SharingPUConfigurator> configurator = RefPtr<SharingPUConfigurator>::make();
    SHRConfiguration::sharedInstanceWithConfigurator(configurator.get());
    SHR::setScreenHost(RefPtr<SharingScreenHost>::make().get());
    ShareNavigation::install();
    SHRSharerRegistry::registerClass<SHRMail>();
    SHRSharerRegistry::registerClass<SHRTwitter>();
    SHROfflineSharer::install();
    // Shares queued offline, by this run or an earlier one, go out as soon as the network allows.
    SHR::replayOfflineQueueWhenOnline();
}

// ---- Engine

VLDirectorDisplayLink* AppDelegate::setUpEngine(VLEngineHost& host) {
    const bool tablet = platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad;
    VLGLView* view =
        host.createView(VLGLView::kEAGLColorFormatRGB565, GL_DEPTH24_STENCIL8_OES, false, false, 0);
    if (!view)
        return nullptr;
    VLDirectorDisplayLink* director = host.attachDirector(view, !tablet);
    VLTexture2D::setDefaultAlphaZozazFormat(kVLTexture2DZozazFormat_RGBA8888);
    VLFileUtils* files = VLFileUtils::sharedFileUtils();
    files->setEnableFallbackSuffixes(false);
    files->setiPhoneRetinaDisplaySuffix("-hd");
    files->setiPadSuffix("-hd");
    files->setiPadRetinaDisplaySuffix("-ipadhd");
    VLTexture2D::PVRImagesHavePremultipliedAlpha(true);
    return director;
}

// ---- Uncaught exceptions

void AppDelegate::installUncaughtExceptionHandler() {
    std::set_terminate(&onTerminate);
}

void AppDelegate::uncaughtException(const std::string& what) {
    // Once: a second failure inside the report must not loop back here.
    static std::atomic<bool> reporting{false};
    if (!reporting.exchange(true)) {
        try {
            CloudUserDefaults::synchronize();
            // The analytics log is silent by default, so the report's line is the shell's own.
            Log::error("Uncaught: Crash! (%s)", what.c_str());
            Telemetry::logError("Uncaught", "Crash!", what);
            // The error reaches the session's file before the process ends; a queue that is stuck does
            // not keep it from ending.
            if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
                session->waitForQueue(std::chrono::seconds(2));
        } catch (...) {
        }
    }
    std::abort();
}

void AppDelegate::runGuarded(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        reportCurrentException();
        uncaughtException(describeCurrentException());
    }
}

// ---- Launch and lifecycle

AppDelegate::AppDelegate(VLEngineHost& host) : _host(host) {
    // Made before the singletons that observe it, so that it is still there when they go at exit.
    NotificationCenter::defaultCenter();
}

AppDelegate::~AppDelegate() {
    if (_eventObserver)
        _host.loop().removeEventObserver(_eventObserver);
}

bool AppDelegate::application() {
    const platform::LaunchOptions& options = _host.options();
    platform::Random::srand(options.seed ? *options.seed : static_cast<unsigned>(std::time(nullptr)));

    // OpenAL opens on the audio engine's own queue while the GL context is made; the resign behaviour set
    // below waits for it.
    VAAudioManager::initAsynchronously(VAAudioManager::FxPlusMusicIfNoOtherAudio);
    VLDirectorDisplayLink* director = setUpEngine(_host);
    if (!director) {
        Log::error("AppDelegate: no OpenGL ES 2.0 context can be had on this display");
        return false;
    }
    window_ = director->view();
    director_ = director;
    director->setDelegate(this);
    hooks().running = this;

    director->runWithScene(SceneLoadingScreen::scene());

    navController_ = RootViewController::controllerWithRootViewController(director);
    navController_->setNavigationBarHidden(true);
    navController_->setKeyboardIsCabinet(keyboardIsCabinet());
    // Before the loading screen reads the saves, so that what it cannot read is told.
    _notices = RefPtr<NoticeBoard>::make(hooks().noticePresenter);
    _notices->listen();

    VAAudioManager::sharedManager()->setResignBehavior(1, true);
    installUncaughtExceptionHandler();

    WeakRef<AppDelegate> self(this);
    _eventObserver = _host.loop().addEventObserver([self](const SDL_Event& event) {
        if (AppDelegate* delegate = self.get())
            delegate->handleEvent(event);
    });
    director->scheduler()->scheduleBlockForKey(
        kClockWatchKey, this, 0, VLTimer::RepeatForever, VLDelay(0), false, [self](float) {
            if (AppDelegate* delegate = self.get())
                delegate->watchClock(std::chrono::system_clock::now(), std::chrono::steady_clock::now());
        });
    return true;
}

bool AppDelegate::directorIsVisible() const {
    return navController_ && navController_->isDirectorVisible();
}

void AppDelegate::applicationWillResignActive() {
    VLDirector* director = director_.get();
    if (director && directorIsVisible()) {
        _wasAlreadyPaused = director->isPaused();
        if (!_wasAlreadyPaused && pauseIfYouCan(false)) {
            director->pause();
            _wasAlreadyPaused = true;
        }
    }
    // Under a modal screen too: the player may never come back.
    saveStuff();
}

void AppDelegate::applicationDidBecomeActive() {
    VLDirector* director = director_.get();
    if (!director || !directorIsVisible())
        return;
    if (!_wasAlreadyPaused && !pauseIfYouCan(false))
        director->resume();
    _wasAlreadyPaused = false;
    GameKitManager::sharedInstance();
    GameKitManager::launchDiscovery();
}

void AppDelegate::applicationDidEnterBackground() {
    if (VLDirector* director = director_.get(); director && directorIsVisible())
        director->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    if (VLDirector* director = director_.get(); director && directorIsVisible())
        director->startAnimation();
}

void AppDelegate::applicationWillTerminate() {
    if (_terminated)
        return;
    _terminated = true;
    VLDirector* director = director_.get();
    if (director)
        director->scheduler()->unscheduleAllForTarget(this);
    _notices = nullptr;
    navController_ = nullptr;
    window_ = nullptr;
    if (director)
        director->end();
    // What the screens' teardown and the last frames left on its way is stored before the last save, which
    // would otherwise write the data without it.
    if (hooks().pendingSaves)
        hooks().pendingSaves(kPendingSavesLimit);
    SaveQueue::sharedInstance()->waitUntilIdle();
    saveStuff();
    if (_eventObserver) {
        _host.loop().removeEventObserver(_eventObserver);
        _eventObserver = 0;
    }
    post(NotificationCenter::kWillTerminate);
}

void AppDelegate::applicationDidReceiveMemoryWarning() {
    if (VLDirector* director = director_.get())
        director->purgeCachedData();
}

void AppDelegate::applicationSignificantTimeChange() {
    if (VLDirector* director = director_.get())
        director->setNextDeltaTimeZero(true);
}

bool AppDelegate::shouldAutorotateToInterfaceOrientation(int orientation) {
    return orientation == 3 || orientation == 4; // the two landscape orientations
}

void AppDelegate::watchClock(std::chrono::system_clock::time_point wall,
                             std::chrono::steady_clock::time_point steady) {
    if (_lastWall) {
        const std::chrono::duration<double> drift = (wall - *_lastWall) - (steady - _lastSteady);
        if (std::abs(drift.count()) > kClockJumpSeconds) {
            Log::info("AppDelegate: the clock jumped by %.1f s", drift.count());
            applicationSignificantTimeChange();
            post(NotificationCenter::kSignificantTimeChange);
        }
    }
    _lastWall = wall;
    _lastSteady = steady;
}

void AppDelegate::post(const char* name) {
    NotificationCenter::defaultCenter().post(name);
}

void AppDelegate::handleEvent(const SDL_Event& event) {
    // Controllers, keys and text belong to the root view controller, kept for the call.
    if (const RefPtr<RootViewController> root = navController_)
        root->handleEvent(event);
    if (event.type == SDL_QUIT) {
        // Posts its own notification once the director is down.
        applicationWillTerminate();
        return;
    }
    if (event.type == SDL_APP_LOWMEMORY) {
        applicationDidReceiveMemoryWarning();
        post(NotificationCenter::kDidReceiveMemoryWarning);
        return;
    }
    if (event.type != SDL_WINDOWEVENT)
        return;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        applicationWillResignActive();
        post(NotificationCenter::kWillResignActive);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        applicationDidBecomeActive();
        post(NotificationCenter::kDidBecomeActive);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        applicationDidEnterBackground();
        post(NotificationCenter::kDidEnterBackground);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        applicationWillEnterForeground();
        post(NotificationCenter::kWillEnterForeground);
        break;
    default:
        break;
    }
}

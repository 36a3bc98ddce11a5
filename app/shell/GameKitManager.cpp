/*
 * Keeps one controller connected, follows the player's sign-in and sends career results to the
 * leaderboards. Controller notifications and launchDiscovery both end in connectController or
 * disconnectController, which change the shared instance and tell the root view controller to
 * install or drop its handlers. Sign-in changes are written to the defaults, where the next
 * construction reads them to decide whether to sign in. Results go out through GkLayer, and
 * achievement banners are drawn on the root view.
 */
#include "app/shell/GameKitManager.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AchievementHandler.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/GkLayer.h"
#include "app/shell/RootViewController.h"
#include "career/BestStat.h"
#include "career/BestTimesDictionary.h"
#include "career/CloudUserDefaults.h"
#include "career/EventManager.h"
#include "career/GlobalDataManager.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/GameCenter.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <mutex>

using platform::GameCenter;
using platform::GameController;
using platform::Log;

namespace {
// Above the presented screen and the progress overlay.
constexpr int kBannerZ = 1000;
} // namespace
using platform::NotificationCenter;

GameKitManager* GameKitManager::sharedInstance() {
    // The centre comes first so that it is still there when the manager goes at the process's end.
    static NotificationCenter& center = NotificationCenter::defaultCenter();
    (void)center;
    static RefPtr<GameKitManager> instance;
    static std::once_flag once;
    // The constructor must not reach sharedInstance, directly or through connectController or
    // disconnectController: that would enter call_once again on the same flag before the first
    // call has finished.
    std::call_once(once, [] { instance = RefPtr<GameKitManager>::make(); });
    return instance.get();
}

GameKitManager::GameKitManager() {
    // The result is kept so that the destructor stops the controllers only if they were started
    // here.
    _controllersStarted = GameController::startControllers();
    // SDL keeps the screen on by default; the phone's idle timer runs until a controller, whose input no
    // idle timer sees, asks for the screen to stay on.
    SDL_EnableScreenSaver();
    // The observers hold the manager weakly, so a subscription does not keep it alive and a late
    // notification does nothing.
    WeakRef<GameKitManager> self(this);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Without these subscriptions a controller is still picked up through launchDiscovery.
    if (GlobalSettings::sharedInstance()->isOnAtLeastIOS7()) {
        const auto changed = [self](const platform::Notification&) {
            if (GameKitManager* manager = self.get())
                manager->controllerStateChanged();
        };
        _connectObserver = center.observe(GameController::kDidConnectNotification, changed);
        _disconnectObserver = center.observe(GameController::kDidDisconnectNotification, changed);
    }
    GameCenter::defaultCenter().setBannerHandler(&GameKitManager::showCompletionBanner);
    // The stored answer is read before the observer that overwrites it is registered below.
    if (CloudUserDefaults::boolForKey(kAuthenticatedKey))
        logonGameCenter();
    _authenticationObserver = center.observe(GameCenter::kAuthenticationDidChangeNotification,
                                             [self](const platform::Notification&) {
                                                 if (GameKitManager* manager = self.get())
                                                     manager->localUserAuthenticationChanged();
                                             });
}

void GameKitManager::logonGameCenter() {
    GameCenter::defaultCenter().authenticate([](const std::string& error) {
        if (!error.empty()) {
            Log::error("Could not authenticate with game center: %s", error.c_str());
            return;
        }
        // An empty error does not by itself mean that the player is signed in, so the state is
        // asked for as well.
        if (GameCenter::defaultCenter().isAuthenticated())
            AchievementHandler::sharedInstance()->refreshAchievements();
    });
}

void GameKitManager::localUserAuthenticationChanged() {
    CloudUserDefaults::setBool(GameCenter::defaultCenter().isAuthenticated(), kAuthenticatedKey);
}

void GameKitManager::submitTrackLeaderboards(float bestLapTime, int trackType) {
    // Seconds become hundredths: a lap of 83.45 s scores about 8345. A time of 0 scores 0, which
    // is under the limit and is not sent.
    const float score = bestLapTime * 100;
    // Written so that a lap time that is no number is not sent either.
    if (!(score > kLowestLapScore))
        return;
    GkLayer::submitMapTime(score, trackType);
}

// Copies the totals while holding the career lock and submits them after releasing it, so that the
// sending does not keep the career locked. Without best times, or without a combined record in
// them, kills and races go out as 0.
void GameKitManager::submitOtherLeaderboards() {
    int silver = 0;
    int gold = 0;
    int kills = 0;
    int races = 0;
    {
        std::lock_guard lock(GlobalDataManager::careerLock());
        GlobalDataManager* data = GlobalDataManager::sharedInstance();
        if (BestTimesDictionary* best = data->bestTimesDic())
            if (RefPtr<BestStat> all = best->getBestStatAllBoats()) {
                kills = all->kill();
                races = all->nbRace();
            }
        silver = EventManager::completedWithAtLeast(2);
        gold = EventManager::completedWithAtLeast(3);
    }
    GkLayer::submitSilverTrophies(static_cast<float>(silver));
    GkLayer::submitGoldTrophies(static_cast<float>(gold));
    GkLayer::submitOpponentKilled(static_cast<float>(kills));
    GkLayer::submitTotalRaces(static_cast<float>(races));
}

// Runs as Game Center's banner handler, set in the constructor. With no root view to draw on, the
// banner is dropped and not kept for later.
void GameKitManager::showCompletionBanner(const std::string& title) {
    RootViewController* root = AppDelegate::getViewController();
    if (!root || !root->view())
        return;
    VLLabelBMFont* banner = VLLabelBMFont::labelWithString("ACHIEVEMENT  " + title, "zozazFontOutline2.fnt");
    if (!banner)
        return;
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    banner->setScale(0.5f);
    banner->setColor({255, 230, 120});
    // Anchored at its top centre, the label hangs 4 points below the upper edge: on a 480x320
    // screen its anchor sits at (240, 316).
    banner->setAnchorPoint({0.5f, 1});
    banner->setPosition({screen.width / 2, screen.height - 4});
    root->view()->addChild(banner, kBannerZ);
    // The director may be paused under the leaderboards; the main queue's clock still runs.
    platform::DispatchQueue::main().after(kBannerSeconds, [node = WeakRef<VLLabelBMFont>(banner)] {
        // The label may have gone with its view before the time is up; the weak reference is then
        // null and nothing is removed.
        if (VLLabelBMFont* label = node.get())
            label->removeFromParentAndCleanup(true);
    });
}

// Subscriptions end first, so that no controller notification reaches a manager being torn down.
// The controller is let go before the controllers as a whole are stopped.
GameKitManager::~GameKitManager() {
    _connectObserver.reset();
    _disconnectObserver.reset();
    _authenticationObserver.reset();
    _gameController = nullptr;
    if (_controllersStarted)
        GameController::stopControllers();
}

void GameKitManager::launchDiscovery() {
    if (GameController::listedDevices().empty())
        return; // a wireless discovery would start here; it finds nothing on this platform
    // Forgetting the current controller makes connectController open the first one anew, even if
    // it is the same device.
    disconnectController();
    connectController();
}

// Safe to repeat while the first controller stays the same: it is not opened again, but the root
// view controller is still asked to set up its handlers each time.
void GameKitManager::connectController() {
    GameKitManager* manager = sharedInstance();
    const std::vector<int> listed = GameController::listedDevices();
    if (listed.empty()) {
        disconnectController();
        return;
    }
    const platform::GameController* current = manager->_gameController.get();
    // Device indices shift when a controller leaves, so instance ids are compared. With two
    // attached, removing the one at index 0 moves the other there; its different id shows that the
    // controller must be replaced.
    if (!current || current->instanceId() != GameController::instanceIdOfDevice(listed.front())) {
        // The new controller is opened before the old one is released; if it cannot be opened, the
        // old one is given up too and the state becomes disconnected.
        const RefPtr<GameController> first = GameController::open(listed.front());
        if (!first) {
            disconnectController();
            return;
        }
        // The handlers were on the controller that went first before; the new one needs its own.
        if (current)
            if (RootViewController* root = AppDelegate::getViewController())
                root->turnOffMFI();
        // This may release the old controller, so `current` must not be used from here on.
        manager->_gameController = first;
    }
    manager->_controllerConnected = true;
    SDL_DisableScreenSaver();
    if (RootViewController* root = AppDelegate::getViewController())
        root->setupMFIController();
}

void GameKitManager::disconnectController() {
    GameKitManager* manager = sharedInstance();
    SDL_EnableScreenSaver();
    manager->_controllerConnected = false;
    // The handlers are turned off while gameController() still returns the controller they were
    // set on; the reference is dropped afterwards.
    if (RootViewController* root = AppDelegate::getViewController())
        root->turnOffMFI();
    manager->_gameController = nullptr;
}

// Serves both notifications by looking at the list as it stands now, not at which one arrived.
// When one of two controllers leaves, the list is not empty, so the remaining one is connected.
void GameKitManager::controllerStateChanged() {
    if (GameController::listedDevices().empty())
        disconnectController();
    else
        connectController();
}

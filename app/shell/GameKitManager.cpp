#include "app/shell/GameKitManager.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/RootViewController.h"
#include "platform/Log.h"

#include <SDL.h>
#include <mutex>

using platform::GameController;
using platform::NotificationCenter;

GameKitManager* GameKitManager::sharedInstance() {
    // The centre comes first so that it is still there when the manager goes at the process's end.
    static NotificationCenter& center = NotificationCenter::defaultCenter();
    (void)center;
    static RefPtr<GameKitManager> instance;
    static std::once_flag once;
    std::call_once(once, [] { instance = RefPtr<GameKitManager>::make(); });
    return instance.get();
}

GameKitManager::GameKitManager() {
    _controllersStarted = GameController::startControllers();
    // SDL keeps the screen on by default; the phone's idle timer runs until a controller, whose input no
    // idle timer sees, asks for the screen to stay on.
    SDL_EnableScreenSaver();
    if (!GlobalSettings::sharedInstance()->isOnAtLeastIOS7())
        return;
    WeakRef<GameKitManager> self(this);
    const auto changed = [self](const platform::Notification&) {
        if (GameKitManager* manager = self.get())
            manager->controllerStateChanged();
    };
    NotificationCenter& center = NotificationCenter::defaultCenter();
    _connectObserver = center.observe(GameController::kDidConnectNotification, changed);
    _disconnectObserver = center.observe(GameController::kDidDisconnectNotification, changed);
}

GameKitManager::~GameKitManager() {
    _connectObserver.reset();
    _disconnectObserver.reset();
    _gameController = nullptr;
    if (_controllersStarted)
        GameController::stopControllers();
}

void GameKitManager::launchDiscovery() {
    if (GameController::listedDevices().empty())
        return; // a wireless discovery would start here; it finds nothing on this platform
    disconnectController();
    connectController();
}

void GameKitManager::connectController() {
    GameKitManager* manager = sharedInstance();
    const std::vector<int> listed = GameController::listedDevices();
    if (listed.empty()) {
        disconnectController();
        return;
    }
    const platform::GameController* current = manager->_gameController.get();
    if (!current || current->instanceId() != GameController::instanceIdOfDevice(listed.front())) {
        const RefPtr<GameController> first = GameController::open(listed.front());
        if (!first) {
            disconnectController();
            return;
        }
        // The handlers were on the controller that went first before; the new one needs its own.
        if (current)
            if (RootViewController* root = AppDelegate::getViewController())
                root->turnOffMFI();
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
    if (RootViewController* root = AppDelegate::getViewController())
        root->turnOffMFI();
    manager->_gameController = nullptr;
}

void GameKitManager::controllerStateChanged() {
    if (GameController::listedDevices().empty())
        disconnectController();
    else
        connectController();
}

#pragma once

#include "platform/GameController.h"
#include "platform/NotificationCenter.h"
#include "platform/Ref.h"
#include "platform/RefPtr.h"

// The game's link to the platform's game services. This half keeps the connected game controller: SDL's
// first listed game controller (the lowest device index) stands for it, and SDL's controller arrivals and
// departures reach it as the platform's connect and disconnect notifications. Wireless discovery has no
// counterpart on this platform, and the screen's idle timer is SDL's screensaver.
class GameKitManager : public Ref {
public:
    // Made on first use (the data start-up makes it), for the rest of the process.
    static GameKitManager* sharedInstance();

    // Starts SDL's controllers and, on systems that have them, follows controller notifications.
    GameKitManager();
    ~GameKitManager() override;

    bool controllerConnected() const { return _controllerConnected; }
    void setControllerConnected(bool connected) { _controllerConnected = connected; }
    platform::GameController* gameController() const { return _gameController.get(); }
    void setGameController(platform::GameController* controller) { _gameController = controller; }

    // With no controller listed, starts a discovery (there is nothing to discover here); otherwise connects
    // the first controller afresh. Called whenever the application becomes active.
    static void launchDiscovery();
    // Takes the first listed controller, keeps the screen on and has the root view controller install its
    // handlers. A different first controller than before takes the handlers over.
    static void connectController();
    // Lets the screen sleep again, forgets the controller and has the root view controller turn its
    // handlers off.
    static void disconnectController();
    // Connects when a controller is listed, disconnects otherwise.
    void controllerStateChanged();

private:
    bool _controllerConnected = false;
    RefPtr<platform::GameController> _gameController;
    bool _controllersStarted = false;
    platform::NotificationCenter::Subscription _connectObserver;
    platform::NotificationCenter::Subscription _disconnectObserver;
};

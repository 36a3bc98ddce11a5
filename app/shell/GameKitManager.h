#pragma once

#include "platform/core/GameController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <string>

// The game's link to the platform's game services.
//
// Game Center: the player signed in at launch when "gcAuthenticated" says the player was signed in when the
// sign-in state last changed (a player who never signed in, or signed out, is not asked at launch); the
// end-of-race boards are submitted from here, and a completed achievement's banner shows on the root view.
//
// Controllers: SDL's first listed game controller (the lowest device index) stands for the connected one,
// and SDL's controller arrivals and departures reach it as the platform's connect and disconnect
// notifications. Wireless discovery has no counterpart on this platform, and the screen's idle timer is
// SDL's screensaver.
class GameKitManager : public Ref {
public:
    // In the cloud-mirrored defaults: whether the player was signed in when the sign-in state last changed.
    static constexpr const char* kAuthenticatedKey = "gcAuthenticated";
    // Lap scores at or below this many hundredths are not sent: no lap is that short.
    static constexpr float kLowestLapScore = 0.23f;
    static constexpr double kBannerSeconds = 2.5;

    // Made on first use (the data start-up makes it), for the rest of the process.
    static GameKitManager* sharedInstance();

    // Starts SDL's controllers and, on systems that have them, follows controller notifications; signs in
    // when "gcAuthenticated" is YES and follows the sign-in state.
    GameKitManager();
    ~GameKitManager() override;

    // Asks the local player to sign in; on success the open achievements are loaded again, and a failure is
    // logged and changes nothing.
    void logonGameCenter();
    // Stores the current sign-in state under "gcAuthenticated".
    void localUserAuthenticationChanged();
    // The best lap of a race on its track, in seconds: sent in hundredths (rounded up) to the track's board.
    void submitTrackLeaderboards(float bestLapTime, int trackType);
    // The totals of the career: silver and gold trophies, opponents destroyed and races run, in that order.
    void submitOtherLeaderboards();
    void load() {}
    void save() {}
    // A short label at the top of the root view, gone after kBannerSeconds.
    static void showCompletionBanner(const std::string& title);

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
    platform::NotificationCenter::Subscription _authenticationObserver;
};

#pragma once

#include "app/shell/ControlEvent.h"
#include "app/shell/iCadeEventDelegate.h"
#include "platform/core/GameController.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

class ControlProfile;
class MotionManager;
class VLDirector;
class VLNode;
class iCadeReaderView;
struct VLAcceleration;
union SDL_Event;

// The root of what is on screen around the director: its view is drawn over every scene (the director's
// notification node), it keeps the progress overlay (`hud`), and a modal screen can be presented on it.
// The director is the visible view controller exactly while no modal screen is presented. Owned by the
// application delegate; screens reach it through AppDelegate::getViewController.
//
// It also owns every input besides touches and turns it into control events for the current control
// profile: the connected game controller, the arcade-cabinet reader (and the keyboard standing in for a
// cabinet), and the tilt, which it filters from the accelerometer's samples every 0.05 s. Without a
// controller accelerometer (a desktop has none) the tilt is played: the Up and Down keys or the left stick
// stand for the phone tilted back or forward.
class RootViewController : public Ref, public iCadeEventDelegate {
public:
    static constexpr double kAccelerometerInterval = 0.05;
    // The share of a new sample in the filtered tilt; the rest is the previous value.
    static constexpr double kTiltFilter = 0.7;
    static constexpr float kDirectionPadThreshold = 0.1f;
    static constexpr float kThumbstickThreshold = 0.85f;
    // The played tilt's reading at full tilt, in g: the phone turned about 37 degrees, which after the
    // filter is past what the race needs to turn the boat at its fastest allowed pace.
    static constexpr double kFullTilt = 0.6;
    // A stick resting this close to its centre counts as let go.
    static constexpr float kTiltStickDeadZone = 0.2f;

    // A new controller around the director, whose notification node its view becomes; autoreleased.
    [[nodiscard]] static RootViewController* controllerWithRootViewController(VLDirector* director);

    explicit RootViewController(VLDirector* director);
    // Stops the tilt and hands the notification node back, so that the view is no longer drawn.
    ~RootViewController() override;

    VLDirector* rootViewController() const { return _director.get(); }
    // Running for as long as the controller lives, so that what it shows is animated and scheduled; as
    // large as the screen.
    VLNode* view() const { return _view.get(); }

    // The progress overlay, shown on the view above a modal screen; null takes it away.
    VLNode* hud() const { return _hud.get(); }
    void setHud(VLNode* hud);

    // Shows `screen` over the scenes in place of the director, until it is dismissed. A second
    // presentation replaces the first.
    void presentViewController(VLNode* screen);
    void dismissViewController();
    // The presented screen, or null when the director is the visible view controller.
    VLNode* visibleViewController() const { return _presented.get(); }
    bool isDirectorVisible() const { return !_presented; }

    // There is no navigation bar on this platform; kept as the state it would have.
    void setNavigationBarHidden(bool hidden) { _navigationBarHidden = hidden; }
    bool isNavigationBarHidden() const { return _navigationBarHidden; }

    int supportedInterfaceOrientations() const { return kLandscapeMask; }
    // Starts the tilt and makes the empty pressed-state record.
    void viewDidLoad();
    // Stops the tilt and takes the overlay away.
    void viewDidUnload();
    void viewDidAppear() {}
    void didReceiveMemoryWarning() {}

    // ---- Control profiles: the current one gets every event; without one, events are dropped.

    // For an overlay: the current profile is remembered and comes back when the overlay's is removed.
    void addControlProfile(ControlProfile* profile);
    // For a screen: it becomes current and nothing is remembered.
    void setControlProfile(ControlProfile* profile);
    // Only the current profile can be removed; the remembered one, if any, then becomes current again.
    void removeControlProfile(ControlProfile* profile);
    // Neither is owned: a screen that goes without removing its profile leaves null here, never a dangling
    // profile.
    ControlProfile* currentControlProfile() const { return mCurrentControlProfile.get(); }
    ControlProfile* lastControlProfile() const { return mLastControlProfile.get(); }
    // For what shows over every screen (a notice): while it lives, its profile gets every event, and the
    // screens' profiles wait underneath, changing as their screens come and go. Null ends it.
    void setTopControlProfile(ControlProfile* profile);
    ControlProfile* topControlProfile() const { return _topControlProfile.get(); }
    // Hands the event to the top profile, else to the current one, as a touch reaches a screen: a press
    // only while no scene is changing and the profile's screen is shown (see ControlProfile::setOwner); a
    // release only to the profile that took its press, while that profile is still the one events reach
    // (or the current one beneath a top profile that came up since), so that a press that closed a screen
    // or opened one over it is not finished on another, and a notice never leaves a screen's key held. A
    // release of a press never seen (a key held before the game started) goes where a press would.
    void triggerEvent(const ControlEvent& event);
    // Whether a press would reach the current profile now.
    bool currentProfileTakesPresses() const;
    // A scene on its way in or out: no touch is dispatched until it has come.
    bool isSceneChanging() const;
    // For a screen that adopts what is held down now (a race resumed, or started under a held throttle):
    // the releases of those presses reach the current profile, wherever the presses went.
    void claimHeldPresses();

    // ---- The game controller

    // Installs the connected controller's handlers once (extended or standard) and marks the controller in
    // use; turns them off when the controller has gone.
    void setupMFIController();
    void turnOffMFI();
    bool isMFISetupped() const { return mIsMFISetupped; }
    // Whether the controller input of the key ("butA", "up", "lTrigger", ...) is held, as last reported.
    bool isButtonPressed(const std::string& key) const;
    // The control event codes held now, whichever profile took their presses: the controller's buttons and
    // directions and the cabinet's (or the keyboard's) inputs, as one mask. A screen that got the controls
    // back (after a pause, say) reads here what is still down.
    int heldControls() const;

    // ---- Tilt

    // What the player tilts with: the connected controller's motion sensor, else its left stick, else (no
    // controller) the Up and Down keys.
    enum class TiltInput { ControllerMotion, Stick, Keys };
    TiltInput tiltInput() const;

    void startAccelerometerData();
    double accelerationX() const { return _accelerationX; }
    double accelerationY() const { return _accelerationY; }
    MotionManager* motionManager() const { return mMotionManager.get(); }
    // One sample into the filter: 0.7 of it and 0.3 of the previous value; no reading counts as 0.
    void accelerometerSample(const VLAcceleration* sample);
    // The reading a player holding the tilt would give: Up (or the stick pushed up) lifts the boat's nose,
    // Down lowers it, a half-pushed stick tilts half as far; keys and stick add up to at most full tilt.
    // None when nothing is held, as from a phone-less desktop.
    [[nodiscard]] static std::optional<VLAcceleration> emulatedTilt(bool up, bool down, float stickY);

    // ---- The arcade cabinet

    void turniCadeOn();
    void turniCadeOff();
    iCadeReaderView* iCadeControl() const { return miCadeControl.get(); }
    // Whether typed letters count as a cabinet's; handed to the reader when it is turned on.
    void setKeyboardIsCabinet(bool cabinet);
    bool keyboardIsCabinet() const { return _keyboardIsCabinet; }
    // True while a desktop keyboard's key is being delivered as a control event, false for a controller's
    // buttons and a cabinet's typed letters: a screen may take a key for the on-screen button it stands for.
    bool isDeliveringKey() const { return _deliveringKey; }

    void stateChanged(int state) override;
    void buttonDown(int button) override;
    void buttonUp(int button) override;

    // ---- Typing

    // A text field being edited takes the keyboard: its handler gets every key, text and composition event
    // instead of the cabinet reader (so nothing typed steers a screen), and the reader gives up its focus
    // until the keyboard is given back. Taking it again replaces the handler.
    using KeyboardHandler = std::function<void(const SDL_Event& event)>;
    void takeKeyboard(KeyboardHandler handler);
    // The reader takes its focus again when it is on.
    void giveKeyboardBack();
    bool isKeyboardTaken() const { return static_cast<bool>(_keyboardTaker); }

    // Every input event besides touches comes through here: controllers arriving and going, their buttons
    // and axes, and the keyboard's keys and text.
    void handleEvent(const SDL_Event& event);
    // Offered the keys, text and wheel before the cabinet reader while a presented screen types; what it
    // takes (true) goes no further. Empty offers nothing.
    using PresentedEventHandler = std::function<bool(const SDL_Event& event)>;
    void setPresentedEventHandler(PresentedEventHandler handler) { _presentedEvents = std::move(handler); }

private:
    static constexpr int kLandscapeMask = 24; // landscape left and right

    void setupBasicProfile(platform::GameController* controller);
    void setupExtendedProfile(platform::GameController* controller);
    void installButton(platform::GameController* controller, platform::GameController::Button button,
                       int code, const char* key);
    void buttonChanged(bool pressed, int code, const std::string& key);
    void directionChanged(float x, float y, float threshold);

    WeakRef<VLDirector> _director;
    RefPtr<VLNode> _view;
    RefPtr<VLNode> _hud;
    RefPtr<VLNode> _presented;
    bool _navigationBarHidden = false;

    double _accelerationX = 0;
    double _accelerationY = 0;
    // What the played tilt reads, as the events left it: the keys held and the left stick's height.
    bool _tiltUpHeld = false;
    bool _tiltDownHeld = false;
    float _tiltStickY = 0;
    RefPtr<MotionManager> mMotionManager;
    RefPtr<iCadeReaderView> miCadeControl;
    WeakRef<ControlProfile> mLastControlProfile;
    WeakRef<ControlProfile> mCurrentControlProfile;
    WeakRef<ControlProfile> _topControlProfile;
    // What became of the press of each button held, by its code: the profile that took it, or none.
    struct PressTaker {
        WeakRef<ControlProfile> profile;
        bool taken = false;
    };
    std::map<int, PressTaker> _pressedBy;
    bool mIsMFISetupped = false;
    std::map<std::string, bool> mButtonPressedDic;
    // The controller whose handlers are installed: its events come here, and its accelerometer is the tilt.
    WeakRef<platform::GameController> _mfiController;
    bool _keyboardIsCabinet = false;
    bool _deliveringKey = false;
    PresentedEventHandler _presentedEvents;
    KeyboardHandler _keyboardTaker;
};

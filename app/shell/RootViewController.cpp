#include "app/shell/RootViewController.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/GameKitManager.h"
#include "app/shell/MotionManager.h"
#include "app/shell/iCadeReaderView.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLNode.h"
#include "engine/nodes/VLAccelerometer.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

using platform::GameController;

namespace {

// The progress overlay stays above whatever screen is presented.
constexpr int kPresentedZ = 0;
constexpr int kHudZ = 100;

// The directions of the pads, in the order a return to the centre releases them.
struct Direction {
    int code;
    const char* key;
};
constexpr Direction kRight{ControlEvent::kRight, "right"};
constexpr Direction kLeft{ControlEvent::kLeft, "left"};
constexpr Direction kUp{ControlEvent::kUp, "up"};
constexpr Direction kDown{ControlEvent::kDown, "down"};
constexpr Direction kReleaseOrder[] = {kRight, kLeft, kUp, kDown};

// The controller's inputs by the key of their pressed state, for the mask of what is held.
constexpr Direction kHeldControllerInputs[] = {
    kRight,
    kLeft,
    kUp,
    kDown,
    {ControlEvent::kA, "butA"},
    {ControlEvent::kB, "butB"},
    {ControlEvent::kX, "butX"},
    {ControlEvent::kY, "butY"},
    {ControlEvent::kLeftShoulder, "lShoulder"},
    {ControlEvent::kRightShoulder, "rShoulder"},
    {ControlEvent::kLeftTrigger, "lTrigger"},
    {ControlEvent::kRightTrigger, "rTrigger"},
};

} // namespace

RootViewController* RootViewController::controllerWithRootViewController(VLDirector* director) {
    return newAutoreleased<RootViewController>(director);
}

RootViewController::RootViewController(VLDirector* director)
    : _director(director), _view(RefPtr<VLNode>::make()) {
    _view->onEnter();
    _view->onEnterTransitionDidFinish();
    if (director) {
        // The view covers the screen: an overlay on it takes its bounds.
        _view->setContentSize(director->winSize());
        director->setNotificationNode(_view.get());
    }
    viewDidLoad();
}

RootViewController::~RootViewController() {
    viewDidUnload();
    turniCadeOff();
    if (VLDirector* director = _director.get(); director && director->notificationNode() == _view.get())
        director->setNotificationNode(nullptr);
    _view->onExitTransitionDidStart();
    _view->onExit();
    _view->cleanup();
}

void RootViewController::viewDidLoad() {
    startAccelerometerData();
    mButtonPressedDic.clear();
}

void RootViewController::viewDidUnload() {
    if (mMotionManager)
        mMotionManager->stopAccelerometerUpdates();
    mMotionManager = nullptr;
    setHud(nullptr);
}

void RootViewController::setHud(VLNode* hud) {
    if (_hud == hud)
        return;
    if (_hud)
        _view->removeChild(_hud.get(), true);
    _hud = hud;
    if (hud)
        _view->addChild(hud, kHudZ);
}

void RootViewController::presentViewController(VLNode* screen) {
    if (_presented == screen)
        return;
    dismissViewController();
    if (!screen)
        return;
    _presented = screen;
    _view->addChild(screen, kPresentedZ);
}

void RootViewController::dismissViewController() {
    if (!_presented)
        return;
    _view->removeChild(_presented.get(), true);
    _presented = nullptr;
}

// ---- Control profiles

void RootViewController::addControlProfile(ControlProfile* profile) {
    mLastControlProfile = mCurrentControlProfile;
    mCurrentControlProfile = profile;
}

void RootViewController::setControlProfile(ControlProfile* profile) {
    mCurrentControlProfile = profile;
    mLastControlProfile = nullptr;
}

void RootViewController::removeControlProfile(ControlProfile* profile) {
    if (!profile || mCurrentControlProfile.get() != profile)
        return;
    mCurrentControlProfile = nullptr;
    if (ControlProfile* last = mLastControlProfile.get()) {
        mCurrentControlProfile = last;
        mLastControlProfile = nullptr;
    }
}

void RootViewController::setTopControlProfile(ControlProfile* profile) {
    _topControlProfile = profile;
}

bool RootViewController::isSceneChanging() const {
    const VLDirector* director = _director.get();
    if (!director)
        return false;
    if (director->nextScene())
        return true;
    const VLTouchDispatcher* touches = director->touchDispatcher();
    return touches && !touches->isDispatchEvents();
}

bool RootViewController::currentProfileTakesPresses() const {
    const ControlProfile* profile = mCurrentControlProfile.get();
    // A scene on its way in or out takes no touch; its screens take no key either.
    return profile && !isSceneChanging() && profile->ownerTakesInput();
}

void RootViewController::claimHeldPresses() {
    for (auto& [button, taker] : _pressedBy)
        taker = PressTaker{mCurrentControlProfile, true};
}

void RootViewController::triggerEvent(const ControlEvent& event) {
    // Kept alive through the call: the block may remove its own profile and let it go.
    // A notice over every screen takes its keys whatever the screens beneath are doing.
    const RefPtr<ControlProfile> top = _topControlProfile.get();
    const RefPtr<ControlProfile> profile = top ? top : RefPtr<ControlProfile>(mCurrentControlProfile.get());
    if (!event.pressed) {
        // A release whose press we never saw (held before the game started, a controller's repeated
        // release) still reaches the screen shown; one whose press went elsewhere, or nowhere, does not.
        // A notice that came up over the screen since the press took nothing of it: the screen, still the
        // current one beneath, gets its release, or its throttle or its lit button would stay held.
        RefPtr<ControlProfile> to = profile;
        if (const auto pressed = _pressedBy.find(event.button); pressed != _pressedBy.end()) {
            ControlProfile* taker = pressed->second.profile.get();
            const bool underNotice = top && taker && taker == mCurrentControlProfile.get();
            if (!pressed->second.taken || (taker != profile.get() && !underNotice))
                to = nullptr;
            else
                to = taker;
            _pressedBy.erase(pressed);
        }
        if (to)
            to->triggerEvent(event);
        return;
    }
    const bool takes = profile && (top || currentProfileTakesPresses());
    _pressedBy[event.button] = PressTaker{takes ? profile.get() : nullptr, takes};
    if (takes)
        profile->triggerEvent(event);
}

// ---- The game controller

void RootViewController::setupMFIController() {
    GlobalSettings* settings = GlobalSettings::sharedInstance();
    GameKitManager* manager = GameKitManager::sharedInstance();
    if (!mIsMFISetupped && settings->isOnAtLeastIOS7() && manager->controllerConnected()) {
        GameController* controller = manager->gameController();
        if (!controller)
            return;
        settings->setIsControllerActivated(true);
        WeakRef<RootViewController> self(this);
        controller->setControllerPausedHandler([self] {
            if (RootViewController* root = self.get())
                root->triggerEvent({true, ControlEvent::kPause});
        });
        if (controller->isExtended())
            setupExtendedProfile(controller);
        else
            setupBasicProfile(controller);
        _mfiController = controller;
        return;
    }
    if (mIsMFISetupped && !manager->controllerConnected()) {
        settings->setIsControllerActivated(false);
        mIsMFISetupped = false;
    }
}

void RootViewController::turnOffMFI() {
    GlobalSettings::sharedInstance()->setIsControllerActivated(false);
    mIsMFISetupped = false;
    _mfiController = nullptr;
    _tiltStickY = 0;
    // A controller pulled out while a button was held never reports its release; left as held, the next
    // controller's first press of that button would be taken for a repeat and lost.
    mButtonPressedDic.clear();
}

bool RootViewController::isButtonPressed(const std::string& key) const {
    const auto found = mButtonPressedDic.find(key);
    return found != mButtonPressedDic.end() && found->second;
}

int RootViewController::heldControls() const {
    // The cabinet's bits are the codes of its inputs.
    int held = miCadeControl ? miCadeControl->iCadeState() : 0;
    for (const Direction& input : kHeldControllerInputs)
        if (isButtonPressed(input.key))
            held |= input.code;
    return held;
}

void RootViewController::installButton(GameController* controller, GameController::Button button, int code,
                                       const char* key) {
    WeakRef<RootViewController> self(this);
    controller->setValueChangedHandler(button, [self, code, key = std::string(key)](float, bool pressed) {
        if (RootViewController* root = self.get())
            root->buttonChanged(pressed, code, key);
    });
}

void RootViewController::setupBasicProfile(GameController* controller) {
    if (!controller)
        return;
    mIsMFISetupped = true;
    installButton(controller, GameController::Button::A, ControlEvent::kA, "butA");
    installButton(controller, GameController::Button::B, ControlEvent::kB, "butB");
    installButton(controller, GameController::Button::X, ControlEvent::kX, "butX");
    installButton(controller, GameController::Button::Y, ControlEvent::kY, "butY");
    WeakRef<RootViewController> self(this);
    controller->setValueChangedHandler(GameController::Pad::DirectionPad, [self](float x, float y) {
        if (RootViewController* root = self.get())
            root->directionChanged(x, y, kDirectionPadThreshold);
    });
    installButton(controller, GameController::Button::LeftShoulder, ControlEvent::kLeftShoulder, "lShoulder");
    installButton(controller, GameController::Button::RightShoulder, ControlEvent::kRightShoulder,
                  "rShoulder");
}

void RootViewController::setupExtendedProfile(GameController* controller) {
    if (!controller)
        return;
    setupBasicProfile(controller);
    installButton(controller, GameController::Button::LeftTrigger, ControlEvent::kLeftTrigger, "lTrigger");
    installButton(controller, GameController::Button::RightTrigger, ControlEvent::kRightTrigger, "rTrigger");
    WeakRef<RootViewController> self(this);
    controller->setValueChangedHandler(GameController::Pad::LeftThumbstick, [self](float x, float y) {
        if (RootViewController* root = self.get()) {
            root->_tiltStickY = y;
            root->directionChanged(x, y, kThumbstickThreshold);
        }
    });
    controller->setValueChangedHandler(GameController::Pad::RightThumbstick, [self](float, float) {
        if (RootViewController* root = self.get())
            root->triggerEvent({false, 0});
    });
}

void RootViewController::buttonChanged(bool pressed, int code, const std::string& key) {
    if (!pressed) {
        // Every unpressed value is reported, also when the button was not held.
        triggerEvent({false, code});
        mButtonPressedDic[key] = false;
        return;
    }
    bool& held = mButtonPressedDic[key];
    if (held)
        return;
    held = true;
    triggerEvent({true, code});
}

void RootViewController::directionChanged(float x, float y, float threshold) {
    if (std::fabs(x) > threshold || std::fabs(y) > threshold) {
        const Direction direction =
            std::fabs(x) > std::fabs(y) ? (x > 0 ? kRight : kLeft) : (y > 0 ? kUp : kDown);
        // A direction already held stays held: rolling from right to up presses up and keeps right.
        bool& held = mButtonPressedDic[direction.key];
        if (!held) {
            held = true;
            triggerEvent({true, direction.code});
        }
        return;
    }
    for (const Direction& direction : kReleaseOrder) {
        bool& held = mButtonPressedDic[direction.key];
        if (held) {
            held = false;
            triggerEvent({false, direction.code});
        }
    }
}

// ---- Tilt

RootViewController::TiltInput RootViewController::tiltInput() const {
    const GameController* controller = _mfiController.get();
    if (!controller)
        return TiltInput::Keys;
    return controller->hasAccelerometer() ? TiltInput::ControllerMotion : TiltInput::Stick;
}

void RootViewController::startAccelerometerData() {
    if (mMotionManager)
        return;
    mMotionManager = RefPtr<MotionManager>::make(_director.get());
    mMotionManager->setAccelerometerUpdateInterval(kAccelerometerInterval);
    WeakRef<RootViewController> self(this);
    mMotionManager->setSource([self]() -> std::optional<VLAcceleration> {
        RootViewController* root = self.get();
        if (!root)
            return std::nullopt;
        GameController* controller = root->_mfiController.get();
        if (controller && controller->hasAccelerometer()) {
            const auto reading = controller->acceleration();
            if (!reading)
                return std::nullopt;
            return VLAcceleration{reading->x, reading->y, reading->z, 0};
        }
        return emulatedTilt(root->_tiltUpHeld, root->_tiltDownHeld, root->_tiltStickY);
    });
    mMotionManager->startAccelerometerUpdates([self](const std::optional<VLAcceleration>& sample) {
        if (RootViewController* root = self.get())
            root->accelerometerSample(sample ? &*sample : nullptr);
    });
}

void RootViewController::accelerometerSample(const VLAcceleration* sample) {
    const double x = sample ? sample->x : 0;
    const double y = sample ? sample->y : 0;
    _accelerationX = kTiltFilter * x + (1 - kTiltFilter) * _accelerationX;
    _accelerationY = kTiltFilter * y + (1 - kTiltFilter) * _accelerationY;
    // Layers that read the accelerometer themselves get the raw reading.
    if (sample)
        VLAccelerometer::sharedAccelerometer()->accelerate(*sample);
}

std::optional<VLAcceleration> RootViewController::emulatedTilt(bool up, bool down, float stickY) {
    const bool stickHeld = std::fabs(stickY) > kTiltStickDeadZone;
    if (!up && !down && !stickHeld)
        return std::nullopt;
    const double keys = (up ? 1.0 : 0.0) - (down ? 1.0 : 0.0);
    const double share = std::clamp(keys + (stickHeld ? static_cast<double>(stickY) : 0.0), -1.0, 1.0);
    // A phone lying face up in landscape, rolled about its long axis so that some of gravity's pull moves
    // from its back to a side edge; with x at 0 the race takes a positive y as nose up.
    const double y = kFullTilt * share;
    return VLAcceleration{0, y, -std::sqrt(1 - y * y), 0};
}

// ---- The arcade cabinet

void RootViewController::turniCadeOn() {
    if (miCadeControl)
        return;
    miCadeControl = iCadeReaderView::viewWithFrame(CGRect{});
    if (!miCadeControl)
        return;
    miCadeControl->setKeyboardIsCabinet(_keyboardIsCabinet);
    _view->addChild(miCadeControl.get());
    miCadeControl->setActive(true);
    miCadeControl->setDelegate(this);
}

void RootViewController::turniCadeOff() {
    if (!miCadeControl)
        return;
    miCadeControl->setActive(false);
    miCadeControl->removeFromParent();
    miCadeControl = nullptr;
}

void RootViewController::setKeyboardIsCabinet(bool cabinet) {
    _keyboardIsCabinet = cabinet;
    if (miCadeControl)
        miCadeControl->setKeyboardIsCabinet(cabinet);
}

void RootViewController::stateChanged(int) {}

void RootViewController::buttonDown(int button) {
    GlobalSettings::sharedInstance()->setIsControllerActivated(true);
    triggerEvent({true, button});
}

void RootViewController::buttonUp(int button) {
    GlobalSettings::sharedInstance()->setIsControllerActivated(true);
    triggerEvent({false, button});
}

// ---- Events

void RootViewController::takeKeyboard(KeyboardHandler handler) {
    _keyboardTaker = std::move(handler);
    if (miCadeControl && miCadeControl->isFirstResponder())
        miCadeControl->resignFirstResponder();
}

void RootViewController::giveKeyboardBack() {
    if (!_keyboardTaker)
        return;
    _keyboardTaker = nullptr;
    if (miCadeControl && miCadeControl->active() && !miCadeControl->isFirstResponder())
        miCadeControl->becomeFirstResponder();
}

void RootViewController::handleEvent(const SDL_Event& event) {
    if (_keyboardTaker && (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP ||
                           event.type == SDL_TEXTINPUT || event.type == SDL_TEXTEDITING)) {
        // A tilt key held as typing began is let go all the same.
        if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_UP)
            _tiltUpHeld = false;
        else if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_DOWN)
            _tiltDownHeld = false;
        // A copy: the handler may give the keyboard back.
        const KeyboardHandler taker = _keyboardTaker;
        taker(event);
        return;
    }
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        GameController::postConnectionChange(event);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        if (GameController* controller = _mfiController.get())
            controller->handleEvent(event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // The played tilt follows the keys as they arrive (scripted keys never reach SDL's key state); the
        // race itself has no use for Up and Down, which also stay the cabinet's.
        if (event.key.keysym.sym == SDLK_UP)
            _tiltUpHeld = event.type == SDL_KEYDOWN;
        else if (event.key.keysym.sym == SDLK_DOWN)
            _tiltDownHeld = event.type == SDL_KEYDOWN;
        [[fallthrough]];
    case SDL_TEXTINPUT:
        // A copy: the handler may replace itself.
        if (const PresentedEventHandler presented = _presentedEvents; presented && presented(event))
            break;
        // Kept alive through the call: a report may turn the reader off.
        if (const RefPtr<iCadeReaderView> reader = miCadeControl) {
            _deliveringKey = event.type != SDL_TEXTINPUT;
            reader->handleEvent(event);
            _deliveringKey = false;
        }
        break;
    case SDL_MOUSEWHEEL:
        if (const PresentedEventHandler presented = _presentedEvents)
            presented(event);
        break;
    default:
        break;
    }
}

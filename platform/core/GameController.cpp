/*
 * Wraps one opened SDL controller and turns its events into calls of the handlers set on its
 * elements. startControllers comes first, then a listed device is opened into an object that owns
 * the SDL handle until it is destroyed. handleEvent picks out this controller's events by instance
 * id, updates the remembered direction pad and stick state, and sends scaled values through
 * changeValue or pressPause, which call the handler before returning. Arrivals and departures go
 * separately through postConnectionChange, and acceleration is read on request, not by event.
 */
#include "platform/core/GameController.h"

#include "platform/core/GameControllerMappings.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"

#include <SDL.h>
#include <algorithm>

namespace platform {

namespace {

// SDL counts the starts of each subsystem, so start and stop have to name the same set to stay
// balanced.
constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;
// The values of Button and Pad index the handler vectors without a range check, so these two
// counts must grow with the enums.
constexpr int kButtonCount = 8;
constexpr int kPadCount = 3;

// The range of 16 bits is lopsided: 32767 gives exactly 1, but -32768 gives about -1.00003, which
// the clamp brings back to -1.
float unitAxis(std::int16_t value) {
    return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

// SDL's y axes grow downwards; the pads' grow upwards.
float unitAxisUp(std::int16_t value) {
    // The sign is turned after the conversion to float, where -32768 has a positive counterpart;
    // the clamp then trims 1.00003 to 1.
    return std::clamp(-static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

// The triggers are absent because SDL reports them as axes. The direction pad and start are
// handled in handleEvent before this is asked; other buttons have no element here and give
// nothing.
std::optional<GameController::Button> buttonOf(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
        return GameController::Button::A;
    case SDL_CONTROLLER_BUTTON_B:
        return GameController::Button::B;
    case SDL_CONTROLLER_BUTTON_X:
        return GameController::Button::X;
    case SDL_CONTROLLER_BUTTON_Y:
        return GameController::Button::Y;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return GameController::Button::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return GameController::Button::RightShoulder;
    default:
        return std::nullopt;
    }
}

} // namespace

bool GameController::startControllers() {
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        Log::error("game controllers: SDL cannot start them: %s", SDL_GetError());
        return false;
    }
    GameControllerMappings::addFromFile(Paths::configDir() + "/" + kMappingFileName);
    // SDL read it at its start; read again, it wins over the file.
    if (const char* own = SDL_getenv("SDL_GAMECONTROLLERCONFIG"); own && *own)
        GameControllerMappings::addFromText(own, "SDL_GAMECONTROLLERCONFIG");
    return true;
}

void GameController::stopControllers() {
    SDL_QuitSubSystem(kSubsystems);
}

// These indexes shift as devices come and go, so they serve for opening a device now and not for
// remembering it; the instance id is the lasting name.
std::vector<int> GameController::listedDevices() {
    std::vector<int> devices;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
        if (SDL_IsGameController(i))
            devices.push_back(i);
    return devices;
}

std::int32_t GameController::instanceIdOfDevice(int deviceIndex) {
    return SDL_JoystickGetDeviceInstanceID(deviceIndex);
}

RefPtr<GameController> GameController::open(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Log::warning("game controllers: device %d cannot be opened: %s", deviceIndex, SDL_GetError());
        return nullptr;
    }
    // Events name their controller by this id and not by the device index, so it is kept for
    // handleEvent to compare.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // From here the object owns the handle, and its destructor closes it.
    return RefPtr<GameController>::adopt(new GameController(controller, id));
}

GameController::GameController(_SDL_GameController* controller, std::int32_t instanceId)
    : _controller(controller), _instanceId(instanceId), _buttonHandlers(kButtonCount),
      _padHandlers(kPadCount) {
    const char* name = SDL_GameControllerName(controller);
    _name = name ? name : "game controller";
    const auto hasAxis = [controller](SDL_GameControllerAxis axis) {
        return SDL_GameControllerHasAxis(controller, axis) == SDL_TRUE;
    };
    // All six axes are needed; a mapping that lacks just one of them leaves the controller basic.
    _extended = hasAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) && hasAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) &&
                hasAxis(SDL_CONTROLLER_AXIS_LEFTX) && hasAxis(SDL_CONTROLLER_AXIS_LEFTY) &&
                hasAxis(SDL_CONTROLLER_AXIS_RIGHTX) && hasAxis(SDL_CONTROLLER_AXIS_RIGHTY);
    // SDL delivers no sensor data until the sensor is switched on. If switching on fails, the
    // controller counts as having no accelerometer, and acceleration() answers with nothing.
    if (SDL_GameControllerHasSensor(controller, SDL_SENSOR_ACCEL))
        _hasAccelerometer = SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_ACCEL, SDL_TRUE) == 0;
    Log::info("game controller \"%s\": %s, %s", _name.c_str(), _extended ? "extended" : "basic",
              _hasAccelerometer ? "with an accelerometer" : "no accelerometer");
}

GameController::~GameController() {
    SDL_GameControllerClose(_controller);
}

bool GameController::isAttached() const {
    return SDL_GameControllerGetAttached(_controller) == SDL_TRUE;
}

std::optional<GameController::Acceleration> GameController::acceleration() const {
    if (!_hasAccelerometer || !isAttached())
        return std::nullopt;
    float data[3] = {};
    if (SDL_GameControllerGetSensorData(_controller, SDL_SENSOR_ACCEL, data, 3) != 0)
        return std::nullopt;
    // SDL holds a controller face up with x to the right, y out of its face and z towards the player, and
    // reads the pull away from the ground. The phone reads the pull of gravity itself, in g; held in
    // landscape, the top of its screen is the controller's far edge (-z) and its left edge the controller's
    // left (-x).
    const double g = kStandardGravity;
    // Lying flat and face up, the controller reads (0, 9.80665, 0), which becomes (0, 0, -1):
    // gravity pulls into the screen. Held upright with the far edge on top, it reads (0, 0,
    // -9.80665), which becomes x = -1.
    return Acceleration{data[2] / g, data[0] / g, -data[1] / g};
}

void GameController::setValueChangedHandler(Button button, ButtonHandler handler) {
    _buttonHandlers[static_cast<std::size_t>(button)] = std::move(handler);
}

void GameController::setValueChangedHandler(Pad pad, PadHandler handler) {
    _padHandlers[static_cast<std::size_t>(pad)] = std::move(handler);
}

bool GameController::hasHandler(Button button) const {
    return static_cast<bool>(_buttonHandlers[static_cast<std::size_t>(button)]);
}

bool GameController::hasHandler(Pad pad) const {
    return static_cast<bool>(_padHandlers[static_cast<std::size_t>(pad)]);
}

// The value is passed on and not stored, so without a handler it is simply dropped. The threshold
// is strict: exactly 0.5 is not pressed.
void GameController::changeValue(Button button, float value) {
    // A copy: the handler may replace itself.
    if (const ButtonHandler handler = _buttonHandlers[static_cast<std::size_t>(button)])
        handler(value, value > 0.5f);
}

void GameController::changeValue(Pad pad, float x, float y) {
    if (const PadHandler handler = _padHandlers[static_cast<std::size_t>(pad)])
        handler(x, y);
}

void GameController::pressPause() {
    if (const PauseHandler handler = _pauseHandler)
        handler();
}

// Opposite directions held together cancel out: left and right give x = 0. Up with right gives (1,
// 1), which is not scaled down to length one.
void GameController::directionPadChanged() {
    const float x = static_cast<float>(_padRight) - static_cast<float>(_padLeft);
    const float y = static_cast<float>(_padUp) - static_cast<float>(_padDown);
    changeValue(Pad::DirectionPad, x, y);
}

bool GameController::handleEvent(const SDL_Event& event) {
    const bool button = event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP;
    // The type decides which member of the event union is valid, so the id is read from `cbutton`
    // or `caxis` accordingly. Any other event type returns false before an id is looked at.
    if (button ? event.cbutton.which != _instanceId
               : event.type != SDL_CONTROLLERAXISMOTION || event.caxis.which != _instanceId)
        return false;
    // SDL lets go of everything held as a controller goes; the phone's controller just fell silent.
    if (!isAttached())
        return true;
    if (button) {
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            _padUp = down;
            directionPadChanged();
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            _padDown = down;
            directionPadChanged();
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            _padLeft = down;
            directionPadChanged();
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            _padRight = down;
            directionPadChanged();
            break;
        case SDL_CONTROLLER_BUTTON_START:
            // Pause fires once, on the press; the release is still taken as this controller's
            // event but calls nothing.
            if (down)
                pressPause();
            break;
        default:
            if (const auto which = buttonOf(event.cbutton.button))
                changeValue(*which, down ? 1.0f : 0.0f);
            break;
        }
        return true;
    }
    const std::int16_t value = event.caxis.value;
    switch (event.caxis.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
    case SDL_CONTROLLER_AXIS_LEFTY:
        (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? _leftX : _leftY) = value;
        // An event carries one axis, while the handler wants both, so the other comes from its
        // last stored value. After x = 32767, an event of y = -32767 reports (1, 1).
        changeValue(Pad::LeftThumbstick, unitAxis(_leftX), unitAxisUp(_leftY));
        break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
    case SDL_CONTROLLER_AXIS_RIGHTY:
        (event.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX ? _rightX : _rightY) = value;
        changeValue(Pad::RightThumbstick, unitAxis(_rightX), unitAxisUp(_rightY));
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        // A trigger's value runs from 0 upwards, so a negative reading is held at 0. It counts as
        // pressed from 16384, which scales to just over 0.5; 16383 stays just below.
        changeValue(Button::LeftTrigger, std::max(0.0f, unitAxis(value)));
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        changeValue(Button::RightTrigger, std::max(0.0f, unitAxis(value)));
        break;
    default:
        break;
    }
    return true;
}

// The notification is posted with its name alone, so an observer has to find out which controller
// came or went, for instance through listedDevices or isAttached.
bool GameController::postConnectionChange(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        NotificationCenter::defaultCenter().post(kDidConnectNotification);
        return true;
    }
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        NotificationCenter::defaultCenter().post(kDidDisconnectNotification);
        return true;
    }
    return false;
}

} // namespace platform

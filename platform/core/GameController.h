#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct _SDL_GameController;
union SDL_Event;

namespace platform {

// A game controller as SDL sees it through its mappings, in the shape a phone's controller class has: a
// pause button, buttons that report a value and whether they are pressed, and pads that report x and y
// (right and up positive). SDL's controller events are turned into value changes of these elements and
// handed to the handlers set on them.
//
// Every controller is a standard gamepad (A, B, X, Y, the shoulders, the direction pad); it is extended
// when its mapping also binds both triggers and both sticks. Elements its mapping lacks never change, so
// their handlers are never called.
class GameController : public Ref {
public:
    // Posted on the default notification centre for SDL's controller arrivals and departures.
    static constexpr const char* kDidConnectNotification = "GCControllerDidConnectNotification";
    static constexpr const char* kDidDisconnectNotification = "GCControllerDidDisconnectNotification";
    // The mapping file read from the configuration folder, when present.
    static constexpr const char* kMappingFileName = "gamecontrollerdb.txt";
    // Standard gravity, for readings in g.
    static constexpr double kStandardGravity = 9.80665;

    enum class Button { A, B, X, Y, LeftShoulder, RightShoulder, LeftTrigger, RightTrigger };
    enum class Pad { DirectionPad, LeftThumbstick, RightThumbstick };
    using ButtonHandler = std::function<void(float value, bool pressed)>;
    using PadHandler = std::function<void(float x, float y)>;
    using PauseHandler = std::function<void()>;

    // One accelerometer reading in g, along the axes of a phone held in landscape with its home button on
    // the right: x towards the top of the screen, y towards its left edge, z out of the screen.
    struct Acceleration {
        double x = 0, y = 0, z = 0;
    };

    // Starts SDL's controller and sensor support and adds the mappings: SDL's own, then the mapping file of
    // the configuration folder, then SDL_GAMECONTROLLERCONFIG again so that it has the last word. Each
    // start wants a stop. False, with a log line, when SDL cannot start them.
    static bool startControllers();
    static void stopControllers();

    // The device indexes SDL lists as game controllers, lowest first.
    static std::vector<int> listedDevices();
    // The instance id of a listed device, which its events carry; -1 for no such device.
    static std::int32_t instanceIdOfDevice(int deviceIndex);
    // Opens a listed device; null, with a log line, when it cannot be opened.
    static RefPtr<GameController> open(int deviceIndex);

    // Posts the connect or disconnect notification for SDL's controller arrival and departure events;
    // false for any other event.
    static bool postConnectionChange(const SDL_Event& event);

    ~GameController() override;
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    std::int32_t instanceId() const { return _instanceId; }
    const std::string& name() const { return _name; }
    // False once the controller has been pulled out.
    bool isAttached() const;
    bool isExtended() const { return _extended; }
    bool hasAccelerometer() const { return _hasAccelerometer; }
    // The latest accelerometer reading; none without an accelerometer or when it cannot be read.
    std::optional<Acceleration> acceleration() const;

    void setValueChangedHandler(Button button, ButtonHandler handler);
    void setValueChangedHandler(Pad pad, PadHandler handler);
    void setControllerPausedHandler(PauseHandler handler) { _pauseHandler = std::move(handler); }
    bool hasHandler(Button button) const;
    bool hasHandler(Pad pad) const;
    bool hasPauseHandler() const { return static_cast<bool>(_pauseHandler); }

    // An element's new value, handed to its handler. SDL's events come through here; so may a test's exact
    // values. A button is pressed above half way.
    void changeValue(Button button, float value);
    void changeValue(Pad pad, float x, float y);
    void pressPause();

    // Takes this controller's button and axis events: true when the event was this controller's. The
    // events SDL sends for a controller that has been pulled out are taken and dropped.
    bool handleEvent(const SDL_Event& event);

private:
    GameController(_SDL_GameController* controller, std::int32_t instanceId);

    void directionPadChanged();

    _SDL_GameController* _controller = nullptr;
    std::int32_t _instanceId = -1;
    std::string _name;
    bool _extended = false;
    bool _hasAccelerometer = false;
    std::vector<ButtonHandler> _buttonHandlers;
    std::vector<PadHandler> _padHandlers;
    PauseHandler _pauseHandler;
    // The direction pad's buttons and the sticks' axes as their events left them, so that each change is
    // seen in the order it happened.
    bool _padUp = false, _padDown = false, _padLeft = false, _padRight = false;
    std::int16_t _leftX = 0, _leftY = 0, _rightX = 0, _rightY = 0;
};

} // namespace platform

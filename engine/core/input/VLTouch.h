#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/Ref.h"

#include <vector>

class VLTouch;

// The touches of one event, in the order the platform reported them.
using VLTouchSet = std::vector<VLTouch*>;

// The phase of a touch event, as the dispatcher's table orders them.
enum class VLTouchType : unsigned { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };

// The bit of a phase in a handler's mask of answered phases.
constexpr unsigned vlTouchPhaseBit(VLTouchType type) {
    return 1u << static_cast<unsigned>(type);
}
inline constexpr unsigned VLTouchAllPhases = 1 | 2 | 4 | 8;

// One finger (or the mouse) on the view, the same object from its beginning to its end so that handlers
// can recognise the touches they claimed. Locations are in the view's points, origin at the top left.
class VLTouch : public Ref {
public:
    VLTouch(long identifier, CGPoint location, double timestamp = 0);

    long identifier() const { return _identifier; }
    CGPoint locationInView() const { return _location; }
    CGPoint previousLocationInView() const { return _previousLocation; }
    double timestamp() const { return _timestamp; }

    // A new position: the current one becomes the previous one.
    void moveTo(CGPoint location, double timestamp);

private:
    long _identifier;
    CGPoint _location;
    CGPoint _previousLocation;
    double _timestamp;
};

/*
 * Starts a touch with both locations equal, so it shows no movement until the first move.
 */
#include "engine/core/input/VLTouch.h"

VLTouch::VLTouch(long identifier, CGPoint location, double timestamp)
    : _identifier(identifier), _location(location), _previousLocation(location), _timestamp(timestamp) {}

void VLTouch::moveTo(CGPoint location, double timestamp) {
    // Must precede the overwrite, or the old position is lost.
    _previousLocation = _location;
    _location = location;
    _timestamp = timestamp;
}

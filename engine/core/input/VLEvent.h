#pragma once

#include "platform/core/Ref.h"

// The input event that a set of touches arrived with.
class VLEvent : public Ref {
public:
    explicit VLEvent(double timestamp = 0) : _timestamp(timestamp) {}
    double timestamp() const { return _timestamp; }

private:
    double _timestamp;
};

#pragma once

#include "platform/core/Ref.h"

// A value moving from start to end as t runs from 0 to 1, along one of three curves.
class VAFloatInterpolator : public Ref {
public:
    enum Type { Linear = 0, SCurve = 1, Exponential = 2 };

    VAFloatInterpolator(int type, float start, float end) : _start(start), _end(end), _type(type) {}

    // t >= 1 gives exactly the end value; an unknown curve gives 0.
    float interpolate(float t) const;

    float start() const { return _start; }
    void setStart(float start) { _start = start; }
    float end() const { return _end; }
    void setEnd(float end) { _end = end; }
    int interpolationType() const { return _type; }
    void setInterpolationType(int type) { _type = type; }

private:
    float _start;
    float _end;
    int _type;
};

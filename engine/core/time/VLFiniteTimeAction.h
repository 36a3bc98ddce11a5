#pragma once

#include "engine/core/time/VLAction.h"

// An action that lasts a known time and may have a reverse.
class VLFiniteTimeAction : public VLAction {
public:
    float duration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    // The action that undoes this one, autoreleased; null where there is none.
    virtual VLFiniteTimeAction* reverse() const { return nullptr; }

protected:
    VLFiniteTimeAction() = default;

private:
    float _duration = 0;
};

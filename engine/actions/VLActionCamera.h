#pragma once

#include "engine/core/time/VLActionInterval.h"

// The base of actions that move a node's camera: it keeps the camera's eye, centre and up vector as they
// were at start.
class VLActionCamera : public VLActionInterval {
public:
    explicit VLActionCamera(float duration) : VLActionInterval(duration) {}
    [[nodiscard]] static VLActionCamera* actionWithDuration(float duration);

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    // This very action played backwards.
    VLActionInterval* reverse() const override;

    float centerXOrig() const { return _centerXOrig; }
    float centerYOrig() const { return _centerYOrig; }
    float centerZOrig() const { return _centerZOrig; }
    float eyeXOrig() const { return _eyeXOrig; }
    float eyeYOrig() const { return _eyeYOrig; }
    float eyeZOrig() const { return _eyeZOrig; }
    float upXOrig() const { return _upXOrig; }
    float upYOrig() const { return _upYOrig; }
    float upZOrig() const { return _upZOrig; }

protected:
    float _centerXOrig = 0, _centerYOrig = 0, _centerZOrig = 0;
    float _eyeXOrig = 0, _eyeYOrig = 0, _eyeZOrig = 0;
    float _upXOrig = 0, _upYOrig = 0, _upZOrig = 0;
};

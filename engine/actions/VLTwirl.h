#pragma once

#include "engine/actions/VLAmplitudeAction.h"

// Twists the picture about a point, more the further a point lies from the grid's middle.
class VLTwirl : public VLAmplitudeAction<VLGrid3DAction> {
public:
    VLTwirl(float duration, CGSize gridSize, CGPoint position, unsigned twirls, float amplitude)
        : VLAmplitudeAction<VLGrid3DAction>(duration, gridSize, amplitude), _position(position),
          _twirls(twirls) {}
    [[nodiscard]] static VLTwirl* actionWithDuration(float duration, CGSize gridSize, CGPoint position,
                                                     unsigned twirls, float amplitude);
    // Older name: grid and duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLTwirl*
    actionWithPosition(CGPoint position, unsigned twirls, float amplitude, CGSize gridSize, float duration) {
        return actionWithDuration(duration, gridSize, position, twirls, amplitude);
    }

    CGPoint position() const { return _position; }
    void setPosition(CGPoint position) { _position = position; }
    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    CGPoint _position;
    unsigned _twirls;
};

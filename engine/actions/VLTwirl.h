#pragma once

#include "engine/actions/VLGridAction.h"

// Twists the picture about a point, more the further a point lies from the grid's middle.
class VLTwirl : public VLGrid3DAction {
public:
    VLTwirl(float duration, CGSize gridSize, CGPoint position, unsigned twirls, float amplitude)
        : VLGrid3DAction(duration, gridSize), _position(position), _twirls(twirls), _amplitude(amplitude) {}
    static VLTwirl* actionWithDuration(float duration, CGSize gridSize, CGPoint position, unsigned twirls,
                                       float amplitude);
    // Older name: grid and duration last.
    static VLTwirl* actionWithPosition(CGPoint position, unsigned twirls, float amplitude, CGSize gridSize,
                                       float duration) {
        return actionWithDuration(duration, gridSize, position, twirls, amplitude);
    }

    CGPoint position() const { return _position; }
    void setPosition(CGPoint position) { _position = position; }
    float amplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float amplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float rate) override { _amplitudeRate = rate; }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    CGPoint _position;
    unsigned _twirls;
    float _amplitude;
    float _amplitudeRate = 1;
};

/*
 * Declares a grid action that holds the centre, reach and wave count of a ripple, while its
 * amplitude is handed to the amplitude base class. The update combines both, and a copy is built
 * from the same values.
 */
#pragma once

#include "engine/actions/VLAmplitudeAction.h"

// Rings spreading in depth from a point, fading out towards the radius.
class VLRipple3D : public VLAmplitudeAction<VLGrid3DAction> {
public:
    VLRipple3D(float duration, CGSize gridSize, CGPoint position, float radius, unsigned waves,
               float amplitude)
        : VLAmplitudeAction<VLGrid3DAction>(duration, gridSize, amplitude), _position(position),
          _radius(radius), _waves(waves) {}
    [[nodiscard]] static VLRipple3D* actionWithDuration(float duration, CGSize gridSize, CGPoint position,
                                                        float radius, unsigned waves, float amplitude);
    // Older name: grid and duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLRipple3D*
    actionWithPosition(CGPoint position, float radius, unsigned waves, float amplitude, CGSize gridSize,
                       float duration) {
        return actionWithDuration(duration, gridSize, position, radius, waves, amplitude);
    }

    CGPoint position() const { return _position; }
    // Each update reads the centre afresh, so a change during the run moves the rings from the
    // next update on.
    void setPosition(CGPoint position) { _position = position; }
    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    CGPoint _position;
    // In the same units as the vertex coordinates; vertices at or beyond this distance aren't
    // displaced.
    float _radius;
    // A whole number, so the sine ends the run at the phase it began with.
    unsigned _waves;
};

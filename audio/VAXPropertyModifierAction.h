#pragma once

#include "audio/VAPropertyModifier.h"
#include "engine/core/time/VLActionInterval.h"

class VASoundSource;

// Drives a property modifier from the director's action manager, with the audio object as the action's
// target. Should anything else change the property between two steps, the fade gives way: the action
// removes itself and leaves the value where the other change put it.
class VAXPropertyModifierAction : public VLActionInterval {
public:
    VAXPropertyModifierAction(float duration, VAPropertyModifier* modifier);
    [[nodiscard]] static VAXPropertyModifierAction* actionWithDuration(float duration,
                                                                       VAPropertyModifier* modifier);

    // A new action of the same duration sharing the same modifier.
    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;

    VAPropertyModifier* modifier() const { return _modifier.get(); }
    float lastSetValue() const { return _lastSetValue; }

    // Build a fade from the object's current value and start it on the director's action manager; the
    // running action is returned (owned by the action manager).
    static VAXPropertyModifierAction* fadeSoundEffects(float duration, float finalVolume, int curveType,
                                                       bool stopEffects);
    static VAXPropertyModifierAction* fadeSoundEffect(float duration, float finalVolume, int curveType,
                                                      bool stopSoundEffect, VASoundSource* effect);
    static VAXPropertyModifierAction* fadeBackgroundMusic(float duration, float finalVolume, int curveType,
                                                          bool stopMusic);

private:
    static VAXPropertyModifierAction* start(float duration, VAPropertyModifier* modifier, Ref* target);

    RefPtr<VAPropertyModifier> _modifier;
    float _lastSetValue = 0;
};

#pragma once

#include "audio/VAPropertyModifier.h"

class VASoundEngine;

// Fades the engine's master gain; stopping stops every effect.
class VASoundEngineFader : public VAPropertyModifier {
public:
    VASoundEngineFader(VASoundEngine* target, int interpolationType, float startValue, float endValue);

    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;

private:
    VASoundEngine* engine() const;
};

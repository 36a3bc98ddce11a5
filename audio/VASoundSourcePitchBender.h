#pragma once

#include "audio/VAPropertyModifier.h"

class VASoundSource;

// Bends a reserved source's pitch; stopping stops the source.
class VASoundSourcePitchBender : public VAPropertyModifier {
public:
    VASoundSourcePitchBender(VASoundSource* target, int interpolationType, float startValue, float endValue);

    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;

private:
    VASoundSource* source() const;
};

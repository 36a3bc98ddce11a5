#pragma once

#include "audio/VAPropertyModifier.h"

class VASoundSource;

// Sweeps a reserved source's pan; stopping stops the source.
class VASoundSourcePanner : public VAPropertyModifier {
public:
    VASoundSourcePanner(VASoundSource* target, int interpolationType, float startValue, float endValue);

    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;

private:
    VASoundSource* source() const;
};

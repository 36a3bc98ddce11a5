#pragma once

#include "audio/VAPropertyModifier.h"

class VASoundSource;

// Fades a reserved source's gain; stopping stops the source.
class VASoundSourceFader : public VAPropertyModifier {
public:
    VASoundSourceFader(VASoundSource* target, int interpolationType, float startValue, float endValue);

    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;

private:
    VASoundSource* source() const;
};

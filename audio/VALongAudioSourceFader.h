#pragma once

#include "audio/VAPropertyModifier.h"

class VALongAudioSource;

// Fades a long source's volume; stopping pauses it, so that it can be resumed.
class VALongAudioSourceFader : public VAPropertyModifier {
public:
    VALongAudioSourceFader(VALongAudioSource* target, int interpolationType, float startValue,
                           float endValue);

    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;

private:
    VALongAudioSource* source() const;
};

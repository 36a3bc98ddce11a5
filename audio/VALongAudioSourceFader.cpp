/*
 * Drives the volume of a long audio source through the hooks of a property modifier. Stopping maps
 * to pause, so the queued audio and the position are kept.
 */
#include "audio/VALongAudioSourceFader.h"

#include "audio/VALongAudioSource.h"

VALongAudioSourceFader::VALongAudioSourceFader(VALongAudioSource* target, int interpolationType,
                                               float startValue, float endValue)
    : VAPropertyModifier(target, interpolationType, startValue, endValue) {}

void VALongAudioSourceFader::_setTargetProperty(float value) {
    source()->setVolume(value);
}

float VALongAudioSourceFader::_getTargetProperty() {
    return source()->volume();
}

void VALongAudioSourceFader::_stopTarget() {
    source()->pause();
}

// The cast holds because the constructor accepts only a VALongAudioSource.
VALongAudioSource* VALongAudioSourceFader::source() const {
    return static_cast<VALongAudioSource*>(target());
}

/*
 * Lets a property modifier bend one source's pitch, with stop as its ending. The value is OpenAL's
 * pitch multiplier, so going from 1 to 2 raises the sound by an octave and doubles its speed.
 */
#include "audio/VASoundSourcePitchBender.h"

#include "audio/VASoundSource.h"

VASoundSourcePitchBender::VASoundSourcePitchBender(VASoundSource* target, int interpolationType,
                                                   float startValue, float endValue)
    : VAPropertyModifier(target, interpolationType, startValue, endValue) {}

void VASoundSourcePitchBender::_setTargetProperty(float value) {
    source()->setPitch(value);
}

float VASoundSourcePitchBender::_getTargetProperty() {
    return source()->pitch();
}

void VASoundSourcePitchBender::_stopTarget() {
    source()->stop();
}

VASoundSource* VASoundSourcePitchBender::source() const {
    return static_cast<VASoundSource*>(target());
}

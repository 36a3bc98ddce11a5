/*
 * Lets a property modifier sweep one source's pan. Each value is written as the source's x
 * position and read back from OpenAL, and stopping the target stops that source alone.
 */
#include "audio/VASoundSourcePanner.h"

#include "audio/VASoundSource.h"

VASoundSourcePanner::VASoundSourcePanner(VASoundSource* target, int interpolationType, float startValue,
                                         float endValue)
    : VAPropertyModifier(target, interpolationType, startValue, endValue) {}

void VASoundSourcePanner::_setTargetProperty(float value) {
    source()->setPan(value);
}

float VASoundSourcePanner::_getTargetProperty() {
    return source()->pan();
}

void VASoundSourcePanner::_stopTarget() {
    source()->stop();
}

VASoundSource* VASoundSourcePanner::source() const {
    return static_cast<VASoundSource*>(target());
}

/*
 * Lets a property modifier drive one source's gain through setGain and gain, with stop as its
 * ending. On a muted source the changes reach only the remembered gain, heard after unmuting.
 */
#include "audio/VASoundSourceFader.h"

#include "audio/VASoundSource.h"

VASoundSourceFader::VASoundSourceFader(VASoundSource* target, int interpolationType, float startValue,
                                       float endValue)
    : VAPropertyModifier(target, interpolationType, startValue, endValue) {}

void VASoundSourceFader::_setTargetProperty(float value) {
    source()->setGain(value);
}

float VASoundSourceFader::_getTargetProperty() {
    return source()->gain();
}

void VASoundSourceFader::_stopTarget() {
    source()->stop();
}

VASoundSource* VASoundSourceFader::source() const {
    return static_cast<VASoundSource*>(target());
}

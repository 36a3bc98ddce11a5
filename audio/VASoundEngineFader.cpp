/*
 * Lets a property modifier drive the engine's master gain: values go out through setMasterGain,
 * are read back through masterGain, and stopping the target stops all its sounds.
 */
#include "audio/VASoundEngineFader.h"

#include "audio/VASoundEngine.h"

VASoundEngineFader::VASoundEngineFader(VASoundEngine* target, int interpolationType, float startValue,
                                       float endValue)
    : VAPropertyModifier(target, interpolationType, startValue, endValue) {}

void VASoundEngineFader::_setTargetProperty(float value) {
    engine()->setMasterGain(value);
}

float VASoundEngineFader::_getTargetProperty() {
    return engine()->masterGain();
}

void VASoundEngineFader::_stopTarget() {
    engine()->stopAllSounds();
}

VASoundEngine* VASoundEngineFader::engine() const {
    // The cast holds because the constructor takes only a VASoundEngine.
    return static_cast<VASoundEngine*>(target());
}

#pragma once

#include "audio/VASoundEngine.h"
#include "audio/VATargetPropertyModifier.h"

// Fades the engine's master gain; stopping stops every effect.
using VASoundEngineFader =
    VATargetPropertyModifier<VASoundEngine, &VASoundEngine::masterGain, &VASoundEngine::setMasterGain,
                             &VASoundEngine::stopAllSounds>;

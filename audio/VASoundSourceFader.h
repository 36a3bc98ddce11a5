#pragma once

#include "audio/VASoundSource.h"
#include "audio/VATargetPropertyModifier.h"

// Fades a reserved source's gain; stopping stops the source.
using VASoundSourceFader = VATargetPropertyModifier<VASoundSource, &VASoundSource::gain,
                                                    &VASoundSource::setGain, &VASoundSource::stop>;

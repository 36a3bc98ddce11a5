#pragma once

#include "audio/VASoundSource.h"
#include "audio/VATargetPropertyModifier.h"

// Sweeps a reserved source's pan; stopping stops the source.
using VASoundSourcePanner = VATargetPropertyModifier<VASoundSource, &VASoundSource::pan,
                                                     &VASoundSource::setPan, &VASoundSource::stop>;

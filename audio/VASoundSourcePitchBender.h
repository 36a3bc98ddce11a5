#pragma once

#include "audio/VASoundSource.h"
#include "audio/VATargetPropertyModifier.h"

// Bends a reserved source's pitch; stopping stops the source.
using VASoundSourcePitchBender = VATargetPropertyModifier<VASoundSource, &VASoundSource::pitch,
                                                          &VASoundSource::setPitch, &VASoundSource::stop>;

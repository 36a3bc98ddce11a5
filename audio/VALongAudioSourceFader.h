#pragma once

#include "audio/VALongAudioSource.h"
#include "audio/VATargetPropertyModifier.h"

// Fades a long source's volume; stopping pauses it, so that it can be resumed.
using VALongAudioSourceFader =
    VATargetPropertyModifier<VALongAudioSource, &VALongAudioSource::volume, &VALongAudioSource::setVolume,
                             &VALongAudioSource::pause>;

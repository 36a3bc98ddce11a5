/*
 * Keeps the category and active flag it is told and reports success, except for activations staged
 * to fail; interruptions go straight to the delegate.
 */
#include "platform/core/AudioSession.h"

namespace platform {

bool AudioSession::setCategory(Category category) {
    _category = category;
    return true;
}

bool AudioSession::setActive(bool active) {
    // With two failures staged, two activations return false and leave the active flag as it was,
    // and the third succeeds; deactivating uses none up.
    if (active && _failingActivations > 0) {
        --_failingActivations;
        return false;
    }
    _active = active;
    return true;
}

void AudioSession::beginInterruption() {
    if (_delegate.beginInterruption)
        _delegate.beginInterruption();
}

void AudioSession::endInterruption() {
    if (_delegate.endInterruption)
        _delegate.endInterruption();
}

const char* AudioSession::categoryName(Category category) {
    switch (category) {
    case Category::Ambient:
        return "ambient";
    case Category::SoloAmbient:
        return "solo ambient";
    case Category::Playback:
        return "playback";
    case Category::PlayAndRecord:
        return "play and record";
    }
    return "?";
}

} // namespace platform

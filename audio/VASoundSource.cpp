/*
 * Forwards property and transport calls to one OpenAL source, keeping the error code read after
 * them in _lastError. Muting lives partly here: the source gets gain 0 while _preMuteGain holds
 * the value to restore. Attaching a sound and asking its duration go through the weakly held
 * engine, and have no effect or give -1 once it is gone.
 */
#include "audio/VASoundSource.h"

#include "audio/VASoundEngine.h"
#include "platform/core/NotificationCenter.h"

#include <AL/al.h>
#include <AL/alc.h>

VASoundSource::VASoundSource(std::uint32_t sourceName, std::uint32_t sourceIndex, VASoundEngine* engine)
    : _sourceId(sourceName), _sourceIndex(sourceIndex), _engine(engine) {
    // The 1.0 stands if the query fails.
    ALfloat gain = 1.0f;
    alGetSourcef(_sourceId, AL_GAIN, &gain);
    _lastError = alGetError();
    _preMuteGain = gain;
}

// The engine receives this pointer during destruction, so it must not take a new reference to it.
VASoundSource::~VASoundSource() {
    if (VASoundEngine* engine = _engine.get())
        engine->_soundSourcePreRelease(this);
}

float VASoundSource::pitch() {
    ALfloat value = 0;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    _lastError = alGetError();
    return value;
}

void VASoundSource::setPitch(float pitch) {
    alSourcef(_sourceId, AL_PITCH, pitch);
    _lastError = alGetError();
}

float VASoundSource::gain() {
    if (_mute)
        return _preMuteGain;
    ALfloat value = 0;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    _lastError = alGetError();
    return value;
}

void VASoundSource::setGain(float gain) {
    if (_mute) {
        _preMuteGain = gain;
        return;
    }
    alSourcef(_sourceId, AL_GAIN, gain);
    _lastError = alGetError();
}

float VASoundSource::pan() {
    ALfloat position[3] = {0, 0, 0};
    alGetSourcefv(_sourceId, AL_POSITION, position);
    _lastError = alGetError();
    return position[0];
}

// Pan is the x coordinate of the source's position, with y and z held at 0. OpenAL positions only
// mono buffers, so a stereo sound does not move.
void VASoundSource::setPan(float pan) {
    const ALfloat position[3] = {pan, 0, 0};
    alSourcefv(_sourceId, AL_POSITION, position);
    _lastError = alGetError();
}

bool VASoundSource::looping() {
    ALfloat value = 0;
    alGetSourcef(_sourceId, AL_LOOPING, &value);
    _lastError = alGetError();
    // If the float query is refused, the flag is read as an integer, and the error kept is that of
    // the second query.
    if (_lastError != AL_NO_ERROR) {
        ALint integer = 0;
        alGetSourcei(_sourceId, AL_LOOPING, &integer);
        _lastError = alGetError();
        return integer != 0;
    }
    return static_cast<int>(value) != 0;
}

void VASoundSource::setLooping(bool looping) {
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    _lastError = alGetError();
}

bool VASoundSource::isPlaying() {
    ALint state = 0;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    _lastError = alGetError();
    return state == AL_PLAYING;
}

// _soundId does not change here; the engine records it through _setSoundIdRecorded once the attach
// succeeds.
void VASoundSource::setSoundId(int soundId) {
    if (VASoundEngine* engine = _engine.get())
        engine->_soundSourceAttachToBuffer(this, soundId);
}

float VASoundSource::durationInSeconds() const {
    VASoundEngine* engine = _engine.get();
    return engine ? engine->bufferDurationInSeconds(_soundId) : -1.0f;
}

bool VASoundSource::play() {
    if (!_enabled)
        return false;
    // OpenAL holds an error until it is read, so a stale one is cleared first; otherwise an
    // earlier failure would be taken for a failure to play.
    alGetError();
    alSourcePlay(_sourceId);
    _lastError = alGetError();
    if (_lastError != AL_NO_ERROR && !alcGetCurrentContext())
        platform::NotificationCenter::defaultCenter().post(VASoundEngine::kBadAlContextNotification);
    return _lastError == AL_NO_ERROR;
}

bool VASoundSource::pause() {
    alSourcePause(_sourceId);
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

bool VASoundSource::stop() {
    alSourceStop(_sourceId);
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

bool VASoundSource::rewind() {
    alSourceRewind(_sourceId);
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

void VASoundSource::setMute(bool mute) {
    if (mute == _mute)
        return;
    if (mute) {
        // Both calls must run before _mute is set, since a muted gain() and setGain() touch only
        // _preMuteGain. From gain 0.8, muting saves 0.8 and silences the source; setting 0.5
        // meanwhile is only stored, and unmuting applies 0.5.
        _preMuteGain = gain();
        setGain(0.0f);
        _mute = true;
    } else {
        // Cleared first so that setGain reaches the source instead of storing the value again.
        _mute = false;
        setGain(_preMuteGain);
    }
}

// Disabling stops the source, but enabling does not restart it; play must be called again.
void VASoundSource::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    if (!enabled)
        stop();
}

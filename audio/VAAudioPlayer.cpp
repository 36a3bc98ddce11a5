#include "audio/VAAudioPlayer.h"

#include "audio/VASoundFile.h"
#include "platform/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

using platform::Log;

VAAudioPlayer* VAAudioPlayer::playerWithFile(const std::string& path) {
    auto file = RefPtr<VASoundFile>::make();
    return file->initWithPath(path) ? playerWithSoundFile(file.get()) : nullptr;
}

VAAudioPlayer* VAAudioPlayer::playerWithSoundFile(VASoundFile* file) {
    if (!file)
        return nullptr;
    if (const char* why = file->unplayableReason()) {
        Log::warning("audio: cannot play music '%s': %s (%d channels at %d Hz)", file->name().c_str(), why,
                     file->channels(), file->sampleRate());
        return nullptr;
    }
    return newAutoreleased<VAAudioPlayer>(file);
}

VAAudioPlayer::VAAudioPlayer(VASoundFile* file)
    : _path(file->name()), _file(file), _channels(file->channels()), _rate(file->sampleRate()),
      _frames(file->frames()) {}

VAAudioPlayer::~VAAudioPlayer() {
    // OpenAL names belong to the context they were made in: with another context current they could name
    // somebody else's source, and with none the context's end has freed them already.
    if (_prepared && alcGetCurrentContext() == _context) {
        dropQueue();
        alDeleteSources(1, &_source);
        alDeleteBuffers(QueueLength, _buffers.data());
        alGetError();
    }
}

bool VAAudioPlayer::prepareToPlay() {
    if (_prepared)
        return true;
    ALCcontext* context = alcGetCurrentContext();
    if (!context)
        return false;
    alGetError();
    alGenSources(1, &_source);
    if (alGetError() != AL_NO_ERROR)
        return false;
    alGenBuffers(QueueLength, _buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &_source);
        alGetError();
        return false;
    }
    // Music sits in the middle of the listener's head, unmoved by positions or distance.
    alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(_source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(_source, AL_GAIN, _volume);
    alGetError();
    _context = context;
    _scratch.resize(static_cast<std::size_t>(FramesPerBlock) * static_cast<std::size_t>(_channels));
    _prepared = true;
    return true;
}

bool VAAudioPlayer::queueNextBlock(std::uint32_t buffer) {
    std::int64_t read = 0;
    for (int attempt = 0; attempt < 2 && read == 0; ++attempt) {
        if (_nextFrame >= _frames || attempt > 0) {
            if (_numberOfLoops >= 0 && _loopsPlayed >= _numberOfLoops)
                return false;
            ++_loopsPlayed;
            seekToFrame(0);
        }
        read = _file->readFrames(_scratch.data(), FramesPerBlock);
    }
    if (read <= 0)
        return false; // a file that yields nothing even from its start
    const std::int64_t start = _nextFrame;
    _nextFrame += read;
    alBufferData(buffer, _channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, _scratch.data(),
                 static_cast<ALsizei>(read * _channels * static_cast<std::int64_t>(sizeof(std::int16_t))),
                 _rate);
    alSourceQueueBuffers(_source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return false;
    _queue[static_cast<std::size_t>((_queueHead + _queueCount) % QueueLength)] = {buffer, start};
    ++_queueCount;
    return true;
}

void VAAudioPlayer::dropQueue() {
    if (!_prepared)
        return;
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    alGetError();
    _queueHead = 0;
    _queueCount = 0;
}

std::int64_t VAAudioPlayer::frameAt(double seconds) const {
    // In the file's frames; a time past the end (or not a number) is the end, before the start the start.
    // A file of unknown length reports the largest count there is, whose time does not convert back.
    const double frame = seconds * _rate;
    if (!(frame > 0))
        return 0;
    if (frame >= static_cast<double>(_frames))
        return _frames;
    return static_cast<std::int64_t>(frame);
}

void VAAudioPlayer::seekToFrame(std::int64_t frame) {
    frame = std::clamp<std::int64_t>(frame, 0, _frames);
    if (!_file->seek(frame))
        frame = _frames; // an unseekable stream ends here
    _nextFrame = frame;
}

bool VAAudioPlayer::play() {
    if (!prepareToPlay())
        return false;
    if (_playing)
        return true;
    ALint state = 0;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state != AL_PAUSED || _queueCount == 0) {
        dropQueue();
        for (std::uint32_t buffer : _buffers)
            if (!queueNextBlock(buffer))
                break;
        if (_queueCount == 0)
            return false;
    }
    alSourcePlay(_source);
    if (alGetError() != AL_NO_ERROR)
        return false;
    _playing = true;
    return true;
}

void VAAudioPlayer::pause() {
    if (!_playing)
        return;
    alSourcePause(_source);
    alGetError();
    _playing = false;
}

void VAAudioPlayer::stop() {
    if (!_prepared)
        return;
    const std::int64_t frame = frameAt(currentTime());
    dropQueue();
    seekToFrame(frame);
    _playing = false;
}

double VAAudioPlayer::currentTime() const {
    if (!_prepared || _queueCount == 0)
        return static_cast<double>(_nextFrame) / _rate;
    ALint offset = 0;
    alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    alGetError();
    // The queue may run across the loop point; the position wraps with it.
    const std::int64_t frame = (_queue[static_cast<std::size_t>(_queueHead)].startFrame + offset) % _frames;
    return static_cast<double>(frame) / _rate;
}

void VAAudioPlayer::setCurrentTime(double seconds) {
    const bool wasPlaying = _playing;
    dropQueue();
    _playing = false;
    _loopsPlayed = 0;
    seekToFrame(frameAt(seconds));
    if (wasPlaying)
        play();
}

double VAAudioPlayer::duration() const {
    return static_cast<double>(_frames) / _rate;
}

void VAAudioPlayer::setVolume(float volume) {
    _volume = volume;
    if (_prepared) {
        alSourcef(_source, AL_GAIN, volume);
        alGetError();
    }
}

void VAAudioPlayer::pump() {
    if (!_playing)
        return;
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && _queueCount > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        _queueHead = (_queueHead + 1) % QueueLength;
        --_queueCount;
        queueNextBlock(buffer);
    }
    alGetError();
    if (_queueCount == 0) {
        _playing = false;
        dropQueue();
        _loopsPlayed = 0;
        seekToFrame(0);
        if (_delegate)
            _delegate->audioPlayerDidFinishPlaying(this, true);
        return;
    }
    // A late pump lets the queue run dry and OpenAL stop the source: start it again where it ran out.
    ALint state = 0;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
        alSourcePlay(_source);
        alGetError();
    }
}

void VAAudioPlayer::beginInterruption() {
    if (_delegate)
        _delegate->audioPlayerBeginInterruption(this);
}

void VAAudioPlayer::endInterruption() {
    if (_delegate)
        _delegate->audioPlayerEndInterruption(this);
}

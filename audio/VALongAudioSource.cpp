/*
 * Wraps one streaming player and keeps the volume, loop count, mute and enabled settings outside
 * it, so that they outlast a change of file. load() replaces the player and copies the settings
 * into it; the transport calls then forward to it and do nothing without one. pump() must keep
 * running during playback, since it refills the queue and leads to the finish callback, which is
 * passed on to the delegate.
 */
#include "audio/VALongAudioSource.h"

#include "audio/VAAudioManager.h"
#include "audio/VALongAudioSourceDelegate.h"
#include "audio/VAUtilities.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>

using platform::Log;

VALongAudioSource::~VALongAudioSource() {
    // The player is reference counted and may outlive this source, while its delegate pointer is a
    // raw one.
    if (_player)
        _player->setDelegate(nullptr);
}

std::string VALongAudioSource::shippedFileName(const std::string& fileName) {
    constexpr std::string_view m4a = ".m4a";
    // Without this check the subtraction below would wrap round for names shorter than the
    // extension.
    if (fileName.size() < m4a.size())
        return fileName;
    // Only the tail is lowered, so "Theme.M4A" becomes "Theme.ogg" with its base name unchanged.
    std::string tail = fileName.substr(fileName.size() - m4a.size());
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (tail != m4a)
        return fileName;
    return fileName.substr(0, fileName.size() - m4a.size()) + ".ogg";
}

void VALongAudioSource::load(const std::string& fileName) {
    // The name is compared as requested, before the change of extension.
    if (_state == Loaded && fileName == _filePath) {
        pause();
        rewind();
    } else {
        if (_player) {
            _player->setDelegate(nullptr);
            _player->stop();
            _player.reset();
        }
        _filePath = fileName;
        const std::string path = VAUtilities::fullPathFromRelativePath(shippedFileName(fileName));
        if (path.empty()) {
            Log::warning("audio: music file '%s' not found", fileName.c_str());
        } else if (VAAudioPlayer* player = VAAudioPlayer::playerWithFile(path)) {
            _player = player;
            if (!_player->prepareToPlay())
                Log::warning("audio: music '%s' has no OpenAL context to play in", fileName.c_str());
            _player->setDelegate(this);
            if (_delegate)
                _delegate->cdAudioSourceFileDidChange(this);
        }
    }
    // A new player starts at full volume with no repeats, so the settings held here are applied to
    // it.
    if (_player) {
        _player->setVolume(_mute ? 0.0f : _volume);
        _player->setNumberOfLoops(_numberOfLoops);
    }
    _state = Loaded;
}

bool VALongAudioSource::play() {
    if (!_enabled)
        return false;
    _systemPaused = false;
    return _player && _player->play();
}

void VALongAudioSource::resume() {
    if (_player)
        _player->play();
}

bool VALongAudioSource::pause() {
    if (_player)
        _player->pause();
    return true;
}

bool VALongAudioSource::stop() {
    if (_player)
        _player->stop();
    return true;
}

bool VALongAudioSource::rewind() {
    // This also restarts the player's loop count, and a tune that is playing carries on from its
    // beginning.
    if (_player)
        _player->setCurrentTime(0);
    return true;
}

bool VALongAudioSource::isPlaying() const {
    return _state != Created && _player && _player->isPlaying();
}

void VALongAudioSource::setVolume(float volume) {
    _volume = volume;
    // While muted the volume is only remembered; setMute(false) hands it to the player.
    if (_state == Loaded && !_mute && _player)
        _player->setVolume(volume);
}

void VALongAudioSource::setNumberOfLoops(int loops) {
    _numberOfLoops = loops;
    if (_player)
        _player->setNumberOfLoops(loops);
}

void VALongAudioSource::setMute(bool mute) {
    if (mute == _mute)
        return;
    if (_player)
        _player->setVolume(mute ? 0.0f : _volume);
    _mute = mute;
}

void VALongAudioSource::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    // Enabling again does not restart the tune: it waits at its beginning for play().
    if (!enabled) {
        pause();
        rewind();
    }
}

void VALongAudioSource::pump() {
    if (_player)
        _player->pump();
}

void VALongAudioSource::audioPlayerDidFinishPlaying(VAAudioPlayer*, bool) {
    if (_delegate)
        _delegate->cdAudioSourceDidFinishPlaying(this);
}

void VALongAudioSource::audioPlayerEndInterruption(VAAudioPlayer* player) {
    // Background music comes back only if the manager, when there is one, still means to play it;
    // other sources always try to.
    if (_backgroundMusic) {
        VAAudioManager* manager = VAAudioManager::existingManager();
        if (manager && !manager->willPlayBackgroundMusic())
            return;
    }
    player->play();
}

/*
 * Offers one shared front for music and sound effects. Music calls go to the audio manager, while
 * effects are turned from file names into buffer ids by the buffer manager and then played by the
 * sound engine. end() takes the manager away from the facade, so the music calls check for it
 * first and do nothing, or report false or zero, once it is gone.
 */
#include "audio/VASimpleAudio.h"

#include "audio/VAAudioManager.h"
#include "audio/VABufferManager.h"
#include "audio/VALongAudioSource.h"
#include "audio/VASoundEngine.h"
#include "audio/VASoundSource.h"

#include <mutex>
#include <utility>

namespace {

// Sounds started here and sources handed out here share this one group.
constexpr int kEffectsGroup = 0;

struct SharedFacade {
    std::mutex lock;
    RefPtr<VASimpleAudio> facade;
};

// The static is built on first use, so callers need not care about the order in which globals are
// initialised.
SharedFacade& sharedFacade() {
    static SharedFacade s;
    return s;
}

} // namespace

VASimpleAudio* VASimpleAudio::sharedEngine() {
    // Held across the check and the creation, so two threads cannot each make a facade. The mutex
    // is not recursive, so the constructor must not call back into sharedEngine().
    std::lock_guard guard(sharedFacade().lock);
    if (!sharedFacade().facade)
        sharedFacade().facade = RefPtr<VASimpleAudio>::make();
    return sharedFacade().facade.get();
}

// The facade is moved out under the lock but let go after it, so its destructor never runs with
// the lock held. Its manager reference is dropped before the manager itself is ended, which also
// covers a facade that somebody else still holds.
void VASimpleAudio::end() {
    RefPtr<VASimpleAudio> facade;
    {
        std::lock_guard guard(sharedFacade().lock);
        facade = std::move(sharedFacade().facade);
    }
    if (facade)
        facade->_audioManager.reset();
    VAAudioManager::end();
}

// Each initialiser reads the member before it, so the class must declare the manager, the engine
// and the buffer manager in this order.
VASimpleAudio::VASimpleAudio()
    : _audioManager(VAAudioManager::sharedManager()), _soundEngine(_audioManager->soundEngine()),
      _bufferManager(VABufferManager::managerWithEngine(_soundEngine.get())) {}

VASimpleAudio::~VASimpleAudio() = default;

void VASimpleAudio::preloadBackgroundMusic(const std::string& file) {
    if (_audioManager)
        _audioManager->preloadBackgroundMusic(file);
}

// Music loops unless the caller says otherwise.
void VASimpleAudio::playBackgroundMusic(const std::string& file) {
    playBackgroundMusic(file, true);
}

void VASimpleAudio::playBackgroundMusic(const std::string& file, bool loop) {
    if (_audioManager)
        _audioManager->playBackgroundMusic(file, loop);
}

void VASimpleAudio::stopBackgroundMusic() {
    if (_audioManager)
        _audioManager->stopBackgroundMusic();
}

void VASimpleAudio::pauseBackgroundMusic() {
    if (_audioManager)
        _audioManager->pauseBackgroundMusic();
}

void VASimpleAudio::resumeBackgroundMusic() {
    if (_audioManager)
        _audioManager->resumeBackgroundMusic();
}

void VASimpleAudio::rewindBackgroundMusic() {
    if (_audioManager)
        _audioManager->rewindBackgroundMusic();
}

bool VASimpleAudio::isBackgroundMusicPlaying() const {
    return _audioManager && _audioManager->isBackgroundMusicPlaying();
}

bool VASimpleAudio::willPlayBackgroundMusic() const {
    return _audioManager && _audioManager->willPlayBackgroundMusic();
}

float VASimpleAudio::backgroundMusicVolume() const {
    return _audioManager ? _audioManager->backgroundMusic()->volume() : 0.0f;
}

void VASimpleAudio::setBackgroundMusicVolume(float volume) {
    if (_audioManager)
        _audioManager->backgroundMusic()->setVolume(volume);
}

std::uint32_t VASimpleAudio::playEffect(const std::string& file) {
    return playEffect(file, 1.0f, 0.0f, 1.0f);
}

std::uint32_t VASimpleAudio::playEffect(const std::string& file, float pitch, float pan, float gain) {
    // The first use of a file loads it here, during the call; preloadEffect() moves that cost to
    // an earlier moment.
    const int buffer = _bufferManager->bufferForFile(file, true);
    if (buffer == -1)
        return VASoundEngine::Refused;
    return _soundEngine->playSound(buffer, kEffectsGroup, pitch, pan, gain, false);
}

void VASimpleAudio::stopEffect(std::uint32_t sourceName) {
    _soundEngine->stopSound(sourceName);
}

void VASimpleAudio::preloadEffect(const std::string& file) {
    _bufferManager->bufferForFile(file, true);
}

// The file's buffer id becomes free for another file, and playing the effect again loads it
// afresh.
void VASimpleAudio::unloadEffect(const std::string& file) {
    _bufferManager->releaseBufferForFile(file);
}

VASoundSource* VASimpleAudio::soundSourceForFile(const std::string& file) {
    const int buffer = _bufferManager->bufferForFile(file, true);
    if (buffer == -1)
        return nullptr;
    return _soundEngine->soundSourceForSound(buffer, kEffectsGroup);
}

float VASimpleAudio::effectsVolume() const {
    // Effects have no volume of their own here: it is the engine's master gain that is read and
    // set.
    return _soundEngine->masterGain();
}

void VASimpleAudio::setEffectsVolume(float volume) {
    _soundEngine->setMasterGain(volume);
}

void VASimpleAudio::setMute(bool mute) {
    // Only a change is passed on, so repeated calls with the same value never reach the manager.
    if (mute == _mute)
        return;
    _mute = mute;
    if (_audioManager)
        _audioManager->setMute(mute);
}

void VASimpleAudio::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    // Remembered even when there is no manager to tell.
    _enabled = enabled;
    if (_audioManager)
        _audioManager->setEnabled(enabled);
}

/*
 * Owns the process's sound: one shared manager, made on demand or on a background queue, holds the
 * audio session, the sound engine and the long-audio channels. A mode sets the session category
 * and whether music may start; resigning, becoming active and interruptions then adjust that
 * state. Loading a file hooks the manager into the director's frames, and update pumps the
 * channels from there. The class-level state is guarded by one lock, but the manager's own fields
 * are not.
 */
#include "audio/VAAudioManager.h"

#include "audio/VALongAudioSource.h"
#include "audio/VASoundEngine.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/time/VLScheduler.h"
#include "platform/core/OperationQueue.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <mutex>

using platform::AudioSession;
using platform::NotificationCenter;

namespace {

// The class-level state: the one manager, how far its making has come, and the mode it is to get.
struct Shared {
    // Recursive because the manager is constructed with the lock held: code running inside that
    // constructor can call existingManager on the same thread and get null instead of a deadlock.
    std::recursive_mutex lock;
    RefPtr<VAAudioManager> manager;
    int state = VAAudioManager::NotCreated;
    int configuredMode = VAAudioManager::FxPlusMusicIfNoOtherAudio;
    bool configured = false;
    std::unique_ptr<platform::OperationQueue> initialiser;
};

Shared& shared() {
    // The manager observes the notification centre until it dies at exit: the centre, made first, goes last.
    static const bool centreFirst = (NotificationCenter::defaultCenter(), true);
    (void)centreFirst;
    static Shared instance;
    return instance;
}

} // namespace

VAAudioManager* VAAudioManager::sharedManager() {
    Shared& s = shared();
    bool made = false;
    VAAudioManager* manager = nullptr;
    {
        std::lock_guard guard(s.lock);
        // Tests the pointer and not the state, so a call after end makes a new manager although
        // the state already says Created.
        if (!s.manager) {
            if (!s.configured)
                s.configuredMode = FxPlusMusicIfNoOtherAudio;
            s.manager = RefPtr<VAAudioManager>::make(s.configuredMode);
            s.state = Created;
            made = true;
        }
        manager = s.manager.get();
    }
    // Posted after the lock is released, so observers do not run while holding it. Another thread
    // can therefore get the manager before the notification has gone out. The returned pointer
    // carries no reference of its own.
    if (made)
        NotificationCenter::defaultCenter().post(kInitialisedNotification);
    return manager;
}

VAAudioManager* VAAudioManager::existingManager() {
    std::lock_guard guard(shared().lock);
    return shared().manager.get();
}

int VAAudioManager::sharedManagerState() {
    std::lock_guard guard(shared().lock);
    return shared().state;
}

void VAAudioManager::initAsynchronously(int mode) {
    Shared& s = shared();
    std::lock_guard guard(s.lock);
    // The state does not go back to NotCreated, so this does nothing once a manager has been made,
    // even after end.
    if (s.state != NotCreated)
        return;
    s.state = CreatingAsynchronously;
    s.configuredMode = mode;
    s.configured = true;
    s.initialiser = std::make_unique<platform::OperationQueue>("VAAsynchInitialiser");
    // The job needs the lock held here, so it cannot start making the manager before this method
    // has returned.
    s.initialiser->add([] { VAAudioManager::sharedManager(); });
}

void VAAudioManager::configure(int mode) {
    std::lock_guard guard(shared().lock);
    shared().configuredMode = mode;
    shared().configured = true;
}

void VAAudioManager::end() {
    Shared& s = shared();
    // A manager still being made in the background is finished first; its queue takes the lock.
    std::unique_ptr<platform::OperationQueue> initialiser;
    {
        std::lock_guard guard(s.lock);
        initialiser = std::move(s.initialiser);
    }
    initialiser.reset();
    RefPtr<VAAudioManager> manager;
    {
        std::lock_guard guard(s.lock);
        manager = std::move(s.manager);
    }
    if (!manager)
        return;
    // Another holder may keep the manager alive, so the frame observer is removed now and not left
    // to the destructor.
    manager->stopPumping();
}

VAAudioManager::VAAudioManager(int mode) : _mode(mode) {
    _audioSession.setDelegate({[this] { audioSessionInterrupted(); }, [this] { audioSessionResumed(); }});
    setMode(mode);
    _soundEngine = RefPtr<VASoundEngine>::make();
    for (int channel = 0; channel < ChannelCount; ++channel)
        _channels[static_cast<std::size_t>(channel)] = RefPtr<VALongAudioSource>::make();
    // Channel 0 alone gets a delegate, so the completion listener does not hear about sounds
    // ending on the other channel.
    _channels[0]->setBackgroundMusic(true);
    _channels[0]->setDelegate(this);
    _badContext = NotificationCenter::defaultCenter().observe(
        VASoundEngine::kBadAlContextNotification,
        [this](const platform::Notification&) { badAlContextHandler(); });
}

VAAudioManager::~VAAudioManager() {
    stopPumping();
    // These subscriptions call back through a bare `this`, so they go before anything they would
    // touch is taken apart.
    _badContext.reset();
    for (auto& subscription : _appEvents)
        subscription.reset();
    // Cleared before the stop below, so that stopping cannot call the completion listener from a
    // manager being destroyed.
    _channels[0]->setDelegate(nullptr);
    stopBackgroundMusic();
    // The music streams first: their OpenAL sources live in the engine's context.
    for (auto& channel : _channels)
        channel.reset();
    _soundEngine.reset();
    audioSessionSetActive(false);
}

// Picks the category and the music gate together. The gate is read when music is to be started or
// resumed; music already playing is not stopped here. Unknown mode numbers are treated like
// FxPlusMusicIfNoOtherAudio.
void VAAudioManager::setMode(int mode) {
    _mode = mode;
    switch (mode) {
    case FxOnly:
        _audioSessionCategory = AudioSession::Category::Ambient;
        _willPlayBackgroundMusic = false;
        break;
    case FxPlusMusic:
        _audioSessionCategory = AudioSession::Category::SoloAmbient;
        _willPlayBackgroundMusic = true;
        break;
    case MediaPlayback:
        _audioSessionCategory = AudioSession::Category::Playback;
        _willPlayBackgroundMusic = true;
        break;
    case PlayAndRecord:
        _audioSessionCategory = AudioSession::Category::PlayAndRecord;
        _willPlayBackgroundMusic = true;
        break;
    default:
        // Somebody else's music wins: the game's effects mix in, its own music stays quiet.
        if (isOtherAudioPlaying()) {
            _audioSessionCategory = AudioSession::Category::Ambient;
            _willPlayBackgroundMusic = false;
        } else {
            _audioSessionCategory = AudioSession::Category::SoloAmbient;
            _willPlayBackgroundMusic = true;
        }
        break;
    }
    audioSessionSetCategory(_audioSessionCategory);
}

bool VAAudioManager::audioSessionSetCategory(AudioSession::Category category) {
    return _audioSession.setCategory(category);
}

bool VAAudioManager::audioSessionSetActive(bool active) {
    // The flag follows successful calls only, so after a failure it still shows the last state the
    // session accepted.
    if (!_audioSession.setActive(active))
        return false;
    _audioSessionActive = active;
    return true;
}

bool VAAudioManager::isOtherAudioPlaying() const {
    return _audioSession.otherAudioIsPlaying();
}

bool VAAudioManager::isDeviceMuted() const {
    // An empty audio route is taken to mean that the device is silenced.
    return _audioSession.audioRoute().empty();
}

VALongAudioSource* VAAudioManager::audioSourceForChannel(int channel) const {
    if (channel < 0 || channel >= ChannelCount)
        return nullptr;
    return _channels[static_cast<std::size_t>(channel)].get();
}

VALongAudioSource* VAAudioManager::audioSourceLoad(const std::string& file, int channel) {
    // An out-of-range channel gives null and loads nothing. A non-null answer says that the
    // channel exists, not that the file could be loaded.
    VALongAudioSource* source = audioSourceForChannel(channel);
    if (source) {
        source->load(file);
        ensurePumping();
    }
    return source;
}

void VAAudioManager::preloadBackgroundMusic(const std::string& file) {
    audioSourceLoad(file, 0);
}

void VAAudioManager::playBackgroundMusic(const std::string& file, bool loop) {
    // The file is loaded and its loop count set even when music is muted or not wanted by the
    // mode; only the start is held back. -1 asks for repeating, 0 for a single pass.
    audioSourceLoad(file, 0);
    _channels[0]->setNumberOfLoops(loop ? -1 : 0);
    if (_willPlayBackgroundMusic && !_mute)
        _channels[0]->play();
}

void VAAudioManager::stopBackgroundMusic() {
    _channels[0]->stop();
}

void VAAudioManager::pauseBackgroundMusic() {
    _channels[0]->pause();
}

void VAAudioManager::resumeBackgroundMusic() {
    if (_willPlayBackgroundMusic && !_mute)
        _channels[0]->resume();
}

void VAAudioManager::rewindBackgroundMusic() {
    _channels[0]->rewind();
}

bool VAAudioManager::isBackgroundMusicPlaying() const {
    return _channels[0]->isPlaying();
}

void VAAudioManager::cdAudioSourceDidFinishPlaying(VALongAudioSource*) {
    // The listener is held weakly, so one that has died is skipped and need not unregister.
    if (Ref* listener = _completionListener.get(); listener && _completionCall)
        _completionCall(listener);
}

void VAAudioManager::setMute(bool mute) {
    if (mute == _mute)
        return;
    _mute = mute;
    _soundEngine->setMute(mute);
    for (auto& channel : _channels)
        channel->setMute(mute);
}

void VAAudioManager::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    _soundEngine->setEnabled(enabled);
    for (auto& channel : _channels)
        channel->setEnabled(enabled);
}

void VAAudioManager::setResignBehavior(int behavior, bool autoHandle) {
    // The events are subscribed to once for the manager's life. A later call with autoHandle false
    // changes the behaviour but leaves the subscriptions in place.
    if (!_isObservingAppEvents && autoHandle) {
        NotificationCenter& center = NotificationCenter::defaultCenter();
        _appEvents[0] =
            center.observe(NotificationCenter::kWillResignActive,
                           [this](const platform::Notification&) { applicationWillResignActive(); });
        _appEvents[1] =
            center.observe(NotificationCenter::kDidBecomeActive,
                           [this](const platform::Notification&) { applicationDidBecomeActive(); });
        _appEvents[2] = center.observe(NotificationCenter::kWillTerminate,
                                       [this](const platform::Notification&) { applicationWillTerminate(); });
        _isObservingAppEvents = true;
    }
    _resignBehavior = behavior;
}

void VAAudioManager::applicationWillResignActive() {
    _resigned = true;
    audioSessionSetCategory(AudioSession::Category::Ambient);
    if (_resignBehavior == Stop) {
        for (auto& channel : _channels)
            channel->stop();
    } else if (_resignBehavior == PauseAndResume) {
        for (auto& channel : _channels) {
            // Must come before the stop, since afterwards isPlaying could no longer tell which
            // channels were in use.
            channel->setSystemPaused(channel->isPlaying());
            channel->stop();
        }
    }
}

void VAAudioManager::applicationDidBecomeActive() {
    if (!_resigned)
        return;
    _resigned = false;
    // Choosing the mode again undoes the Ambient category set on resigning and asks anew about
    // other audio. In mode 2, if another app has started playing meanwhile, the music gate closes
    // and the channels below are not resumed.
    setMode(_mode);
    if (_resignBehavior == PauseAndResume && _willPlayBackgroundMusic) {
        for (auto& channel : _channels) {
            if (channel->systemPaused()) {
                channel->resume();
                channel->setSystemPaused(false);
            }
        }
    }
}

void VAAudioManager::applicationWillTerminate() {
    stopBackgroundMusic();
}

void VAAudioManager::audioSessionInterrupted() {
    if (_interrupted)
        return;
    _interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) {
        // Only detaches the context; the engine still has it, and audioSessionResumed makes it
        // current again.
        alcMakeContextCurrent(nullptr);
        alGetError();
    }
}

void VAAudioManager::audioSessionResumed() {
    if (!_interrupted)
        return;
    _interrupted = false;
    // OpenAL comes back at once; a session that will not come back yet is retried from the frame loop
    // instead of sleeping on the main thread.
    if (!audioSessionSetActive(true)) {
        // Ten tries half a second apart cover about five seconds; the failed attempt just made is
        // not counted.
        _activationRetriesLeft = ActivationRetries;
        if (VLScheduler* scheduler = ensurePumping())
            scheduler->scheduleSelector(&VAAudioManager::retryActivation, this, ActivationRetryInterval,
                                        false);
    }
    // A context that is already current is left alone, and without an open engine context there is
    // nothing to restore.
    if (!alcGetCurrentContext() && _soundEngine->openALContext()) {
        alcMakeContextCurrent(_soundEngine->openALContext());
        alGetError();
    }
}

void VAAudioManager::retryActivation(float) {
    // Success ends the retries before the counter is touched. Otherwise it falls from 10, and the
    // tenth failure brings it to 0 and gives up, leaving the session inactive.
    if (audioSessionSetActive(true) || --_activationRetriesLeft <= 0) {
        _activationRetriesLeft = 0;
        if (VLScheduler* scheduler = _pumpScheduler.get())
            scheduler->unscheduleSelector(&VAAudioManager::retryActivation, this);
    }
}

void VAAudioManager::badAlContextHandler() {
    // A bad-context report during an interruption, with no context current, is treated as the end
    // of that interruption. In other cases it is ignored.
    if (_interrupted && !alcGetCurrentContext())
        audioSessionResumed();
}

VLScheduler* VAAudioManager::ensurePumping() {
    VLDirector* director = VLDirector::sharedDirector();
    // Runs on every load, so the comparison keeps one director from getting a second observer,
    // which would pump the streams twice a frame. The observer holds the manager weakly and does
    // nothing once it is gone.
    if (_pumpDirector.get() != director) {
        // The director's frame, not its scheduler: a paused director skips the scheduler, and music left
        // playing under it would stop once its queued second ran out.
        WeakRef<VAAudioManager> self(this);
        _pumpObserver = director->addFrameObserver([self](float dt) {
            if (VAAudioManager* manager = self.get())
                manager->update(dt);
        });
        _pumpDirector = director;
    }
    _pumpScheduler = director->scheduler();
    return director->scheduler();
}

// Called by both end and the destructor: clearing the two weak pointers makes the second call do
// nothing. It also drops any activation retry still scheduled.
void VAAudioManager::stopPumping() {
    if (VLDirector* director = _pumpDirector.get())
        director->removeFrameObserver(_pumpObserver);
    _pumpDirector = nullptr;
    if (VLScheduler* scheduler = _pumpScheduler.get())
        scheduler->unscheduleAllForTarget(this);
    _pumpScheduler = nullptr;
}

// Pumps both channels whether or not they are playing; the frame time is not used.
void VAAudioManager::update(float) {
    for (auto& channel : _channels)
        channel->pump();
}

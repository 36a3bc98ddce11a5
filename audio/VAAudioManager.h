#pragma once

#include "audio/VAAudioInterruptProtocol.h"
#include "audio/VALongAudioSourceDelegate.h"
#include "platform/core/AudioSession.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RefPtr.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class VASoundEngine;
class VALongAudioSource;
class VLDirector;
class VLScheduler;

// The process-wide owner of sound: the sound engine, and two long-audio channels of which channel 0 is the
// background music. It picks the audio-session category from a mode, answers the application's resign,
// become-active and terminate events, and brings OpenAL back after an audio-session interruption.
class VAAudioManager : public Ref, public VAAudioInterruptProtocol, private VALongAudioSourceDelegate {
public:
    enum Mode {
        FxOnly = 0,
        FxPlusMusic = 1,
        FxPlusMusicIfNoOtherAudio = 2,
        MediaPlayback = 3,
        PlayAndRecord = 4,
    };
    enum ResignBehavior { DoNothing = 0, PauseAndResume = 1, Stop = 2 };
    enum State { NotCreated = 0, CreatingAsynchronously = 1, Created = 2 };

    static constexpr int ChannelCount = 2;
    static constexpr int ActivationRetries = 10;
    static constexpr float ActivationRetryInterval = 0.5f;
    static constexpr const char* kInitialisedNotification = "kVAN_AudioManagerInitialised";

    // Makes the manager on first use, with the configured mode (2 unless configured), and posts
    // "kVAN_AudioManagerInitialised" on the calling thread. Safe from any thread.
    static VAAudioManager* sharedManager();
    // The manager if one exists; never makes one.
    static VAAudioManager* existingManager();
    static int sharedManagerState();
    // Makes the manager on a background queue; only the first call before any manager does anything.
    static void initAsynchronously(int mode);
    // The mode for a manager not made yet; no effect on one that exists.
    static void configure(int mode);
    // Lets go of the shared manager (the state stays Created).
    static void end();

    explicit VAAudioManager(int mode);
    ~VAAudioManager() override;

    VASoundEngine* soundEngine() const { return _soundEngine.get(); }
    VALongAudioSource* backgroundMusic() const { return _channels[0].get(); }
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }
    int mode() const { return _mode; }
    void setMode(int mode);
    platform::AudioSession& audioSession() { return _audioSession; }

    bool audioSessionSetCategory(platform::AudioSession::Category category);
    bool audioSessionSetActive(bool active);
    bool isOtherAudioPlaying() const;
    bool isDeviceMuted() const;

    VALongAudioSource* audioSourceForChannel(int channel) const;
    VALongAudioSource* audioSourceLoad(const std::string& file, int channel);

    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    // Called when the background music ends, as long as the listener lives.
    template <class T>
    void setBackgroundMusicCompletionListener(T* listener, void (T::*selector)()) {
        _completionListener = listener;
        _completionCall = listener && selector ? std::function<void(Ref*)>([selector](Ref* target) {
            (static_cast<T*>(target)->*selector)();
        })
                                               : std::function<void(Ref*)>();
    }

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    int resignBehavior() const { return _resignBehavior; }
    void setResignBehavior(int behavior, bool autoHandle);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    void audioSessionInterrupted();
    void audioSessionResumed();
    bool interrupted() const { return _interrupted; }
    bool audioSessionActive() const { return _audioSessionActive; }

    // Feeds the music streams; called from every frame of the director once music is loaded, whether the
    // director is paused or not.
    void update(float dt);

private:
    void cdAudioSourceDidFinishPlaying(VALongAudioSource* source) override;
    void badAlContextHandler();
    void retryActivation(float dt);

public:
    int activationRetriesLeft() const { return _activationRetriesLeft; }

private:
    // Starts feeding the music from the shared director's frames (again, after a new director); answers
    // the scheduler that retries run on.
    VLScheduler* ensurePumping();
    void stopPumping();

    platform::AudioSession _audioSession;
    RefPtr<VASoundEngine> _soundEngine;
    std::array<RefPtr<VALongAudioSource>, ChannelCount> _channels;
    platform::AudioSession::Category _audioSessionCategory = platform::AudioSession::Category::SoloAmbient;
    int _mode = FxPlusMusicIfNoOtherAudio;
    WeakRef<Ref> _completionListener;
    std::function<void(Ref*)> _completionCall;
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool _enabled = true;
    bool _isObservingAppEvents = false;
    int _resignBehavior = DoNothing;
    int _activationRetriesLeft = 0;
    std::array<platform::NotificationCenter::Subscription, 3> _appEvents;
    platform::NotificationCenter::Subscription _badContext;
    WeakRef<VLScheduler> _pumpScheduler;
    WeakRef<VLDirector> _pumpDirector;
    std::uint64_t _pumpObserver = 0;
};

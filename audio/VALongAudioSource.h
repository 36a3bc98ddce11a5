#pragma once

#include "audio/VAAudioInterruptProtocol.h"
#include "audio/VAAudioPlayer.h"
#include "audio/VAAudioTransportProtocol.h"
#include "platform/core/RefPtr.h"

#include <string>

class VALongAudioSourceDelegate;

// One long file (a tune) with its own volume, loop count, mute and enable switches, played through the
// streaming VAAudioPlayer rather than the sound engine's sources. Music is named as the catalogue names it
// (".m4a"); it ships as Ogg Vorbis, so such a name is looked up as the ".ogg" of the same base name.
class VALongAudioSource : public Ref,
                          public VAAudioTransportProtocol,
                          public VAAudioInterruptProtocol,
                          private VAAudioPlayer::Delegate {
public:
    enum State { Created = 0, Loaded = 1 };

    VALongAudioSource() = default;
    ~VALongAudioSource() override;

    // Loads the file, or rewinds and pauses it when it is the file already loaded. A file that cannot be
    // played leaves the source loaded but silent (with a log line).
    void load(const std::string& fileName);
    bool play() override;
    // Plays whether enabled or not: for coming back from an interruption.
    void resume();
    bool pause() override;
    bool stop() override;
    bool rewind() override;
    bool isPlaying() const;

    float volume() const { return _volume; }
    void setVolume(float volume);
    int numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int loops);

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    VALongAudioSourceDelegate* delegate() const { return _delegate; }
    // Not retained; the owner clears it before it goes.
    void setDelegate(VALongAudioSourceDelegate* delegate) { _delegate = delegate; }
    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }
    bool systemPaused() const { return _systemPaused; }
    void setSystemPaused(bool paused) { _systemPaused = paused; }
    int state() const { return _state; }
    VAAudioPlayer* audioSourcePlayer() const { return _player.get(); }
    const std::string& audioSourceFilePath() const { return _filePath; }

    // Keeps the stream fed; the audio manager calls it once per frame.
    void pump();

    // The name a music request is looked up under: ".m4a" becomes ".ogg".
    static std::string shippedFileName(const std::string& fileName);

private:
    void audioPlayerDidFinishPlaying(VAAudioPlayer* player, bool successfully) override;
    void audioPlayerEndInterruption(VAAudioPlayer* player) override;

    RefPtr<VAAudioPlayer> _player;
    std::string _filePath;
    int _numberOfLoops = 0;
    float _volume = 1.0f;
    VALongAudioSourceDelegate* _delegate = nullptr;
    bool _mute = false;
    bool _enabled = true;
    bool _backgroundMusic = false;
    bool _systemPaused = false;
    int _state = Created;
};

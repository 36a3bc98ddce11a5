#pragma once

#include "platform/core/RefPtr.h"

#include <cstdint>
#include <string>

class VAAudioManager;
class VABufferManager;
class VASoundEngine;
class VASoundSource;

// One object for callers who think in file names: effects are loaded on first use through a buffer
// manager and played in source group 0 of the audio manager's engine; music goes to the audio manager.
class VASimpleAudio : public Ref {
public:
    // Made on first use, together with the audio manager it plays through. Safe from any thread.
    static VASimpleAudio* sharedEngine();
    // Lets go of the facade, its buffer manager and the audio manager.
    static void end();

    VASimpleAudio();
    ~VASimpleAudio() override;

    void preloadBackgroundMusic(const std::string& file);
    // Loops.
    void playBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool willPlayBackgroundMusic() const;
    float backgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);

    // The OpenAL source name the effect plays on, or the engine's failure values; 0xFEEDBAB for a file
    // that cannot be loaded.
    std::uint32_t playEffect(const std::string& file);
    std::uint32_t playEffect(const std::string& file, float pitch, float pan, float gain);
    void stopEffect(std::uint32_t sourceName);
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);
    // A source held for the file's buffer in group 0; null when the file cannot be loaded or no source is
    // free.
    VASoundSource* soundSourceForFile(const std::string& file);
    float effectsVolume() const;
    void setEffectsVolume(float volume);

    bool mute() const { return _mute; }
    void setMute(bool mute);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);

private:
    RefPtr<VAAudioManager> _audioManager;
    RefPtr<VASoundEngine> _soundEngine;
    RefPtr<VABufferManager> _bufferManager;
    bool _mute = false;
    bool _enabled = true;
};

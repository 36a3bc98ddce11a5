#pragma once

#include "platform/core/RefPtr.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

class VASoundEngine;
class VASoundSource;

// The game's one point of contact with the audio engine. Every effect is named by a sound id 0-51, which is
// also its buffer id in the engine; the catalogue loads the effect files at its first use, plays ids in four
// source groups with pitch, gain adjustment, pan or distance, holds the crowd loop and remembers the
// player's engine sound, plays the music with a per-tune trim, and keeps the music and effect volumes of
// the current profile in the defaults store. Main thread only; the music calls may come from any thread
// and are handed to the main thread.
class WKLSounds : public Ref {
public:
    static constexpr int SoundCount = 52;
    static constexpr int GroupCount = 4;
    // A play whose gain falls below the volume floor plays nothing and answers this.
    static constexpr std::uint32_t BelowVolumeFloor = 0xFFFFFFFF;
    static constexpr double VolumeFloor = 0.005;
    static constexpr const char* kMusicVolumeKey = "music_volume";
    static constexpr const char* kSfxVolumeKey = "sfx_volume";
    // Distance rules: how far away an effect can still be heard, and the edge inside which the pan is full.
    static constexpr float TabletReach = 2986.62f;
    static constexpr float Retina4Reach = 1656.62f;
    static constexpr float PhoneReach = 1400.0f;
    static constexpr float TabletEdge = 200.0f;
    static constexpr float PhoneEdge = 100.0f;

    // The last argument of the two positioned plays.
    struct Pan {
        float value;
    };
    struct Distance {
        float value;
    };

    // Made on first use, which also loads every effect file.
    static WKLSounds* sharedInstance();
    static WKLSounds* existingInstance();
    // Lets go of the catalogue (and so of the crowd loop); a later sharedInstance makes and loads anew.
    static void purgeSharedInstance();

    // The effect file of an id; null for the ids without one (4, 33, 46) and for ids outside 0-51.
    static const char* fileForSound(int soundId);
    // The ids with files, in the order they are loaded.
    static std::span<const int> preloadOrder();
    // The source group of an id; -1 outside 0-51.
    static int groupFor(int soundId);
    // The tune's trim in percent, by exact whole name; 0 for any other name or none.
    static float gainAdjustmentForMusicTrack(const std::string& file);

    static void preloadBackgroundMusic(const std::string& file);
    static void startBackGroundMusic(const std::string& file, bool loop);
    static void stopBackGroundMusic();
    static void pauseBackGroundMusic();
    static void resumeBackGroundMusic();
    static void pauseAll();
    static void resumeAll();

    WKLSounds();
    ~WKLSounds() override;

    void preloadSfx();

    std::uint32_t playSFX(int soundId, bool loop);
    std::uint32_t playSFXWithPitch(float pitch, float gainAdjustment, int soundId, bool loop);
    std::uint32_t playSFXWithPitch(float pitch, float gainAdjustment, int soundId, bool loop, Pan pan);
    // Pan and a further gain cut from a signed horizontal distance to the listener.
    std::uint32_t playSFXWithPitch(float pitch, float gainAdjustment, int soundId, bool loop,
                                   Distance distance);
    std::uint32_t playSFXRandomFrom(int firstId, int lastId, bool loop);

    void stopSfxByAluInt(std::uint32_t sourceName);
    void stopSfx(int soundId);
    void stopLoopingSfx();
    void stopAllEffectButMenu();
    void stopAllEffect();
    void pause();
    void resume();
    void fadeInMusic();
    void stop();
    void restart();

    void playCrowdSfx();
    void fadeOutCrowdSfx();

    void adjustMusicVolume(float volume);
    void adjustSfxVolume(float volume);
    float realMusicVolumeFor(const std::string& file) const;
    void save() const;
    void load();

    // The race actor's engine sound. Not owned: the actor releases it at the end of a race, after which the
    // catalogue's pause, resume and stop leave it alone.
    void setEngineSfx(VASoundSource* source);
    VASoundSource* engineSfx() const { return _engineSfx.get(); }

    float musicVolume() const { return _musicVolume; }
    float sfxVolume() const { return _sfxVolume; }
    int currentLoopingSfx() const { return _currentLoopingSfx; }
    // What the last play of each id answered; 0 after a stop or a clear.
    const std::array<std::uint32_t, SoundCount>& aluArray() const { return _aluArray; }
    // Never set by the catalogue: the engine is reached through the audio manager.
    VASoundEngine* soundEngine() const { return nullptr; }

private:
    static VASoundEngine* engine();
    void clearAlus() { _aluArray.fill(0); }
    void pauseEngineAndSources();

    float _sfxVolume = 1.0f;
    float _musicVolume = 1.0f;
    std::array<std::uint32_t, SoundCount> _aluArray{};
    int _currentLoopingSfx = -1;
    WeakRef<VASoundSource> _engineSfx;
    RefPtr<VASoundSource> _crowdSfx;
};

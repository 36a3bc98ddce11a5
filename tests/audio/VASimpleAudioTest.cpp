/*
 * Drives the simple audio interface by file name and checks the results one layer down, in the
 * audio manager, the engine and OpenAL itself. Effects are given engine buffers on first use and
 * found again by name, while music, mute and the enabled switch are passed to the audio manager.
 * All of it is shared state, so each test ends with VASimpleAudio::end, and buffer ids start again
 * from 0.
 */
#include "AudioTest.h"

#include "audio/VALongAudioSource.h"
#include "audio/VASimpleAudio.h"
#include "audio/VASoundSource.h"

#include <AL/al.h>

namespace {

class VASimpleAudioTest : public AudioTest {
protected:
    void TearDown() override {
        // Runs before the base class cleans up. The music test has already called end by then, so
        // a second call must do no harm.
        VASimpleAudio::end();
        AudioTest::TearDown();
    }
    static VASoundEngine* engine() { return VAAudioManager::sharedManager()->soundEngine(); }
    // Playing reports failure by two different values, and 0 is not a source name in OpenAL, so
    // all three are ruled out.
    static bool isSource(std::uint32_t value) {
        return value != VASoundEngine::Refused && value != VASoundEngine::NoSource && value != 0;
    }
};

TEST_F(VASimpleAudioTest, EffectsLoadOnceByFileAndMissingFilesLoadNothing) {
    VASimpleAudio* audio = VASimpleAudio::sharedEngine();
    EXPECT_EQ(VASimpleAudio::sharedEngine(), audio);
    EXPECT_EQ(audio->playEffect("no such sound.wav"), VASoundEngine::Refused);
    EXPECT_EQ(audio->soundSourceForFile("no such sound.wav"), nullptr);
    // A file that cannot be found does not use up an id; the next effect still gets buffer 0.
    EXPECT_EQ(engine()->bufferState(0), VASoundEngine::BufferState::Unused);

    // The order is pitch, pan, gain. The pan is read back below as the x coordinate of the
    // source's position.
    const std::uint32_t first = audio->playEffect("test_blip.wav", 1.25f, -0.5f, 0.4f);
    ASSERT_TRUE(isSource(first));
    const std::uint32_t second = audio->playEffect("test_blip.wav");
    ASSERT_TRUE(isSource(second));
    EXPECT_EQ(engine()->bufferState(0), VASoundEngine::BufferState::Loaded);
    EXPECT_EQ(engine()->bufferState(1), VASoundEngine::BufferState::Unused)
        << "the second play loaded nothing";

    float gain = 0, pitch = 0, position[3] = {};
    // The value returned by playEffect is the OpenAL source name, so it can be queried directly.
    alGetSourcef(first, AL_GAIN, &gain);
    alGetSourcef(first, AL_PITCH, &pitch);
    alGetSourcefv(first, AL_POSITION, position);
    EXPECT_FLOAT_EQ(gain, 0.4f);
    EXPECT_FLOAT_EQ(pitch, 1.25f);
    EXPECT_FLOAT_EQ(position[0], -0.5f);

    audio->stopEffect(second);
    ALint state = 0;
    alGetSourcei(second, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);

    // Frees id 0 although sounds were started from it, and the next file loaded takes that id
    // over.
    audio->unloadEffect("test_blip.wav");
    EXPECT_EQ(engine()->bufferState(0), VASoundEngine::BufferState::Unused);
    audio->preloadEffect("test_chime.wav");
    EXPECT_EQ(engine()->bufferState(0), VASoundEngine::BufferState::Loaded) << "the freed id is used again";

    RefPtr<VASoundSource> held = audio->soundSourceForFile("test_chime.wav");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->soundId(), 0);
    held.reset();
    // Releasing the handle is not enough while the autorelease pool may still hold a reference to
    // the source.
    _pool.drain();

    audio->setEffectsVolume(0.3f);
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.3f);
    // The effects volume is the engine's master gain, so it acts on all effects together and not
    // on single sources.
    EXPECT_FLOAT_EQ(engine()->masterGain(), 0.3f);
}

TEST_F(VASimpleAudioTest, MusicAndSwitchesGoToTheAudioManager) {
    VASimpleAudio* audio = VASimpleAudio::sharedEngine();
    VAAudioManager* manager = VAAudioManager::sharedManager();
    audio->playBackgroundMusic("test_tune.m4a");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->willPlayBackgroundMusic());
    // Music repeats without end unless told otherwise: -1 loops for the default, 0 for the call
    // below that passes false.
    EXPECT_EQ(manager->backgroundMusic()->numberOfLoops(), -1);
    audio->setBackgroundMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(manager->backgroundMusic()->volume(), 0.25f);
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.25f);
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("test_tune.m4a", false);
    EXPECT_EQ(manager->backgroundMusic()->numberOfLoops(), 0);

    audio->setMute(true);
    EXPECT_TRUE(audio->mute());
    EXPECT_TRUE(manager->mute());
    // One switch reaches both the manager and its engine.
    EXPECT_TRUE(engine()->mute());
    audio->setMute(false);
    EXPECT_FALSE(manager->mute());
    audio->setEnabled(false);
    EXPECT_FALSE(manager->enabled());
    EXPECT_EQ(audio->playEffect("test_blip.wav"), VASoundEngine::Refused)
        << "a disabled engine plays nothing";
    audio->setEnabled(true);
    EXPECT_TRUE(manager->enabled());

    VASimpleAudio::end();
    // Asks existingManager, which can answer null, where sharedManager is used throughout as
    // always giving a manager.
    EXPECT_EQ(VAAudioManager::existingManager(), nullptr);
}

} // namespace

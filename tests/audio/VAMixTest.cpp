/*
 * Plays sounds on a fresh engine and checks them by the energy of the rendered output, not by
 * reading settings back. The fixture fills buffer 0 with a wave of 44100 frames; a test then
 * starts a sound or a music stream and calls render, which moves the mixer on and gives the energy
 * of each channel. A short render whose result is dropped often comes first, so that a change has
 * taken hold before it is measured.
 */
#include "AudioTest.h"

#include "TempDir.h"
#include "audio/VALongAudioSource.h"
#include "audio/VASoundSource.h"

namespace {

// What the listener hears, rendered through the loopback device.
class VAMixTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        engine = RefPtr<VASoundEngine>::make();
        ASSERT_TRUE(engine->functioning());
        ASSERT_TRUE(engine->loadBuffer(0, writeWav(dir.path("square.wav"), {.frames = 44100})));
    }
    void TearDown() override {
        engine.reset();
        AudioTest::TearDown();
    }
    TempDir dir;
    RefPtr<VASoundEngine> engine;
};

TEST_F(VAMixTest, APlayedEffectIsHeardAndAMutedOneIsNot) {
    // Silence is not all zeros: the 16-bit output is dithered.
    EXPECT_LT(render(engine.get(), 4410).total(), 1e-3) << "silence before anything plays";
    ASSERT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), VASoundEngine::NoSource);
    EXPECT_GT(render(engine.get(), 4410).total(), 10.0);

    engine->setMute(true);
    render(engine.get(), 4410); // the mixer ramps gain changes in, not at once
    EXPECT_LT(render(engine.get(), 4410).total(), 1e-3);
    engine->setMute(false);
    render(engine.get(), 1024);
    EXPECT_GT(render(engine.get(), 4410).total(), 10.0);
}

TEST_F(VAMixTest, PanMovesTheSoundBetweenChannels) {
    struct Case {
        float pan;
        bool louderLeft;
    };
    for (const Case c : {Case{-1.0f, true}, Case{1.0f, false}}) {
        const std::uint32_t source = engine->playSound(0, 0, 1.0f, c.pan, 1.0f, true);
        ASSERT_NE(source, VASoundEngine::NoSource);
        // Dropped, so that the start of the sound does not count in the channel comparison.
        render(engine.get(), 1024);
        const Energy energy = render(engine.get(), 4410);
        if (c.louderLeft)
            EXPECT_GT(energy.left, 4 * energy.right) << "pan " << c.pan;
        else
            EXPECT_GT(energy.right, 4 * energy.left) << "pan " << c.pan;
        // The sound loops and would not end by itself, so the left one could still be heard in the
        // next case.
        engine->stopSound(source);
    }
    engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    render(engine.get(), 1024);
    const Energy centre = render(engine.get(), 4410);
    EXPECT_NEAR(centre.left / centre.right, 1.0, 0.05);
}

TEST_F(VAMixTest, MusicStreamsAcrossManyBlocksAndEnds) {
    // Three seconds of music, far more than the stream's queue holds at once.
    RefPtr<VALongAudioSource> music = RefPtr<VALongAudioSource>::make();
    music->load(writeWav(dir.path("music.wav"), {.frames = 3 * 44100}));
    ASSERT_TRUE(music->audioSourcePlayer());
    ASSERT_TRUE(music->play());
    int frames = 0;
    double heard = 0;
    // 735 frames are a sixtieth of a second at 44100 Hz; pump follows each step to keep the stream
    // supplied. The frame limit ends the loop if the music never does.
    while (music->isPlaying() && frames < 5 * 44100) {
        heard += render(engine.get(), 735).total();
        frames += 735;
        music->pump();
    }
    EXPECT_FALSE(music->isPlaying());
    // Accepts 110250 to 154350 frames, so a second pass through the music would fail.
    EXPECT_NEAR(frames, 3 * 44100, 44100 / 2) << "played to its end, once";
    EXPECT_GT(heard, 100.0);
    EXPECT_EQ(music->audioSourcePlayer()->currentTime(), 0.0) << "a finished player stands at the start";
}

} // namespace

/*
 * Tests one music source from loading to the reported end: reloading, volume and mute, the enabled
 * switch, loops, file names and files that cannot be played. The source plays through a player
 * that exists only after a successful load, in the OpenAL context of an engine that the fixture
 * keeps alive. Nothing advances by itself, so playOut() alternates between rendering sound and
 * pumping the source, and a delegate counts what the source reports.
 */
#include "AudioTest.h"

#include "TempDir.h"
#include "audio/VALongAudioSource.h"
#include "audio/VALongAudioSourceDelegate.h"

#include <AL/al.h>

namespace {

struct CountingDelegate : VALongAudioSourceDelegate {
    void cdAudioSourceDidFinishPlaying(VALongAudioSource*) override { ++finished; }
    void cdAudioSourceFileDidChange(VALongAudioSource*) override { ++changed; }
    int finished = 0;
    int changed = 0;
};

class VALongAudioSourceTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        engine = RefPtr<VASoundEngine>::make(); // the OpenAL context the music plays in
        source = RefPtr<VALongAudioSource>::make();
        source->setDelegate(&delegate);
        writeWav(dir.path("a.wav"), {.frames = 22050});
        writeWav(dir.path("b.wav"), {.frames = 22050});
    }
    void TearDown() override {
        // The source goes before the engine, because its player uses the engine's OpenAL context.
        source.reset();
        engine.reset();
        AudioTest::TearDown();
    }
    // Renders and pumps like the frame loop; the frames rendered until the music stopped.
    int playOut(int limit) {
        int frames = 0;
        // The limit ends the loop for music that does not stop. It is checked before each round of
        // 735 frames, so the result may pass it by up to 734.
        while (source->isPlaying() && frames < limit) {
            render(engine.get(), 735);
            frames += 735;
            source->pump();
        }
        return frames;
    }
    // Reads the gain from OpenAL itself, not the source's stored volume. It needs a loaded player,
    // and the start value of -1 keeps a failed query from passing as a muted 0.
    float playerGain() const {
        ALfloat gain = -1;
        alGetSourcef(source->audioSourcePlayer()->sourceName(), AL_GAIN, &gain);
        return gain;
    }
    TempDir dir;
    CountingDelegate delegate;
    RefPtr<VASoundEngine> engine;
    RefPtr<VALongAudioSource> source;
};

TEST_F(VALongAudioSourceTest, LoadingTheSameFileRewindsItPausedWithoutANewPlayer) {
    source->load(dir.path("a.wav"));
    ASSERT_EQ(source->state(), VALongAudioSource::Loaded);
    VAAudioPlayer* player = source->audioSourcePlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(delegate.changed, 1);
    ASSERT_TRUE(source->play());
    // Four rounds are 2940 frames, about 0.067 s, just past the 0.05 s checked next. The position
    // must be off zero for the rewind below to show.
    playOut(4 * 735);
    EXPECT_GT(player->currentTime(), 0.05);

    source->load(dir.path("a.wav"));
    EXPECT_EQ(source->audioSourcePlayer(), player);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(player->currentTime(), 0.0);
    EXPECT_EQ(delegate.changed, 1) << "the same file is no change";

    source->load(dir.path("b.wav"));
    EXPECT_NE(source->audioSourcePlayer(), nullptr);
    EXPECT_EQ(delegate.changed, 2);
}

TEST_F(VALongAudioSourceTest, VolumeSetWhileMutedIsHeardOnlyAfterUnmuting) {
    source->load(dir.path("a.wav"));
    source->setMute(true);
    EXPECT_EQ(playerGain(), 0.0f);
    source->setVolume(0.5f);
    // The source remembers the new volume while the player stays at zero; unmuting then applies
    // the remembered value.
    EXPECT_EQ(source->volume(), 0.5f);
    EXPECT_EQ(playerGain(), 0.0f);
    source->setMute(false);
    EXPECT_EQ(playerGain(), 0.5f);
}

TEST_F(VALongAudioSourceTest, DisabledSourcesIgnorePlayButResume) {
    source->load(dir.path("a.wav"));
    source->setEnabled(false);
    EXPECT_FALSE(source->play());
    EXPECT_FALSE(source->isPlaying());
    // resume() does not ask whether the source is enabled, unlike play(), so a disabled source can
    // be sounding.
    source->resume();
    EXPECT_TRUE(source->isPlaying());
    // Enabled first, so that the next line is a real change from on to off while the music plays.
    source->setEnabled(true);
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying()) << "disabling pauses";
}

TEST_F(VALongAudioSourceTest, LoopsPlayTheFileAgainAndTheEndIsReported) {
    source->load(dir.path("a.wav")); // half a second
    source->setNumberOfLoops(1);
    ASSERT_TRUE(source->play());
    // One loop means one repeat, so 2 times 22050 frames are expected. The tolerance is three
    // rounds, 2205 frames, since playOut() counts in whole rounds.
    EXPECT_NEAR(playOut(5 * 44100), 44100, 3 * 735) << "once, and once more";
    EXPECT_EQ(delegate.finished, 1);
}

TEST_F(VALongAudioSourceTest, MusicNamesFindTheShippedOggFiles) {
    EXPECT_EQ(VALongAudioSource::shippedFileName("WKL_intro.m4a"), "WKL_intro.ogg");
    // The extension is matched whatever its case and the rest of the name is kept. A bare "m4a"
    // has no extension and stays as it is.
    EXPECT_EQ(VALongAudioSource::shippedFileName("Tune.M4A"), "Tune.ogg");
    EXPECT_EQ(VALongAudioSource::shippedFileName("tune.wav"), "tune.wav");
    EXPECT_EQ(VALongAudioSource::shippedFileName("m4a"), "m4a");

    source->load("test_tune.m4a");
    ASSERT_TRUE(source->audioSourcePlayer());
    EXPECT_TRUE(source->audioSourcePlayer()->path().ends_with("/test_tune.ogg"));
    EXPECT_NEAR(source->audioSourcePlayer()->duration(), 8.0, 0.01);
    // The source keeps the name it was asked for, while its player holds the path of the file
    // really opened.
    EXPECT_EQ(source->audioSourceFilePath(), "test_tune.m4a");
}

TEST_F(VALongAudioSourceTest, AMissingOrBrokenFileLeavesALoadedSilentSource) {
    // One name has no file behind it, the other is a WAV file with a header and no samples.
    for (const std::string& name :
         {std::string("nowhere.m4a"), writeWav(dir.path("deep.wav"), {.frames = 0})}) {
        source->load(name);
        EXPECT_EQ(source->state(), VALongAudioSource::Loaded) << name;
        EXPECT_EQ(source->audioSourcePlayer(), nullptr) << name;
        EXPECT_FALSE(source->play()) << name;
        EXPECT_FALSE(source->isPlaying()) << name;
        // These calls have no result to check; they must simply get by without a player.
        source->setVolume(0.2f);
        source->rewind();
        source->pump();
    }
}

} // namespace

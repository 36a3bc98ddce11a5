/*
 * Tests the engine's bookkeeping of sources, groups and buffers against real OpenAL sources. The
 * fixture splits the sources into four groups and loads a short tone into buffer 0; a play names a
 * buffer and a group, and the group hands out one of its sources in turn. Two answers mean
 * failure: Refused when the buffer, the group's switch or the engine does not allow the sound, and
 * NoSource when the group has none to give. Sound source handles reserve a source for as long as
 * they live.
 */
#include "AudioTest.h"

#include "TempDir.h"
#include "audio/VAPcmData.h"
#include "audio/VASoundSource.h"

#include <AL/al.h>

namespace {

class VASoundEngineTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        engine = RefPtr<VASoundEngine>::make();
        ASSERT_TRUE(engine->functioning());
        // The tests below compare sources by index, so the full set must be there. The four groups
        // take 20 sources in order and begin at indexes 0, 2, 18 and 19.
        ASSERT_EQ(engine->sourceTotal(), VASoundEngine::MaxSources);
        // The catalogue's layout: engine loops, effects, menu sounds, boat systems.
        ASSERT_TRUE(engine->defineSourceGroups(std::vector<int>{2, 16, 1, 1}));
        ASSERT_TRUE(engine->loadBufferFromData(0, &tone));
    }
    void TearDown() override {
        engine.reset();
        AudioTest::TearDown();
    }
    // Plays once at normal pitch and gain, in the centre; the tests that use it look only at which
    // source, or which failure, comes back.
    std::uint32_t play(int buffer, int group) {
        return engine->playSound(buffer, group, 1.0f, 0.0f, 1.0f, false);
    }

    // 8820 bytes are 4410 samples of 16 bits, so the tone lasts 0.1 seconds: still playing when
    // the next call is made, yet not endless.
    VAPcmData tone{std::vector<std::uint8_t>(8820, 0x40), VAPcmData::FormatMono16, 44100};
    RefPtr<VASoundEngine> engine;
};

TEST_F(VASoundEngineTest, GroupsHandOutTheirSourcesInRotation) {
    // The declarators are evaluated from left to right, so the plays happen in this order. The
    // third wraps round to the first source and takes it over while it is still sounding.
    const std::uint32_t first = play(0, 0), second = play(0, 0), third = play(0, 0);
    EXPECT_EQ(first, engine->sourceNameAtIndex(0));
    EXPECT_EQ(second, engine->sourceNameAtIndex(1));
    EXPECT_EQ(third, engine->sourceNameAtIndex(0));
    // Group 1 begins after the two sources of group 0.
    EXPECT_EQ(play(0, 1), engine->sourceNameAtIndex(2));
    EXPECT_EQ(play(0, 2), engine->sourceNameAtIndex(18));
}

TEST_F(VASoundEngineTest, OneSourceGroupsRestartOrRefuseByInterruptibility) {
    const std::uint32_t first = play(0, 2);
    EXPECT_EQ(play(0, 2), first) << "an interruptible group steals its only source";

    // A group can be interrupted unless this is set; with it, a busy source is left alone and the
    // caller gets NoSource.
    engine->setSourceGroupNonInterruptible(3, true);
    const std::uint32_t busy = play(0, 3);
    ASSERT_NE(busy, VASoundEngine::NoSource);
    EXPECT_EQ(play(0, 3), VASoundEngine::NoSource) << "the first sound still plays";
    engine->stopSound(busy);
    EXPECT_EQ(play(0, 3), busy);
}

TEST_F(VASoundEngineTest, ReservedSourcesAreSkippedUntilReleased) {
    // The handle takes the first source of group 0 out of the rotation. Only index 1 is left, so
    // both plays below get it, the second by interrupting the first.
    RefPtr<VASoundSource> held = engine->soundSourceForSound(0, 0);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->sourceName(), engine->sourceNameAtIndex(0));
    EXPECT_EQ(play(0, 0), engine->sourceNameAtIndex(1));
    EXPECT_EQ(play(0, 0), engine->sourceNameAtIndex(1));
    held.reset();
    // The source is free again only when the last reference has gone, and the pool may hold one.
    _pool.drain();
    EXPECT_EQ(play(0, 0), engine->sourceNameAtIndex(0));
}

TEST_F(VASoundEngineTest, RefusesWhatCannotPlay) {
    // The buffer is what fails here, so the answer is Refused; a group number out of range, as
    // further down, gives NoSource instead.
    EXPECT_EQ(play(1, 0), VASoundEngine::Refused) << "an unloaded buffer";
    // Ids and groups from outside are checked, not used as indexes.
    EXPECT_EQ(play(-1, 0), VASoundEngine::Refused);
    EXPECT_EQ(play(100000, 0), VASoundEngine::Refused);
    EXPECT_EQ(play(0, 4), VASoundEngine::NoSource);
    EXPECT_EQ(play(0, -1), VASoundEngine::NoSource);
    EXPECT_EQ(engine->soundSourceForSound(0, 7), nullptr);

    engine->setSourceGroupEnabled(1, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(1));
    EXPECT_EQ(play(0, 1), VASoundEngine::Refused) << "a set group byte blocks the group";
    engine->setSourceGroupEnabled(1, false);
    EXPECT_NE(play(0, 1), VASoundEngine::Refused);

    engine->setEnabled(false);
    EXPECT_EQ(play(0, 1), VASoundEngine::Refused);
}

TEST_F(VASoundEngineTest, GroupTablesThatDoNotFitAreRefused) {
    // 33 sources are more than the engine has, and a negative size is never valid. A table is
    // accepted whole or not at all.
    EXPECT_FALSE(engine->defineSourceGroups(std::vector<int>{30, 3}));
    EXPECT_FALSE(engine->defineSourceGroups(std::vector<int>{2, -1}));
    EXPECT_EQ(engine->sourceGroupTotal(), 4u) << "the old table stays";
    // An empty group is allowed and simply never has a source.
    ASSERT_TRUE(engine->defineSourceGroups(std::vector<int>{0, 1}));
    EXPECT_EQ(play(0, 0), VASoundEngine::NoSource);
    // The empty group takes no index, so group 1 begins at source 0.
    EXPECT_EQ(play(0, 1), engine->sourceNameAtIndex(0));
}

TEST_F(VASoundEngineTest, BufferTableGrowsInStepsOfSixteen) {
    EXPECT_EQ(engine->bufferTotal(), 64);
    // Id 100 needs at least 101 entries. From 64, steps of 16 give 80, 96 and then 112, the first
    // size that holds it.
    ASSERT_TRUE(engine->loadBufferFromData(100, &tone));
    EXPECT_EQ(engine->bufferTotal(), 112);
    EXPECT_NE(play(100, 1), VASoundEngine::Refused);
    // Ids count from 0, so 112 is the first one outside a table of 112 and costs one more step.
    ASSERT_TRUE(engine->loadBufferFromData(112, &tone));
    EXPECT_EQ(engine->bufferTotal(), 128);
}

TEST_F(VASoundEngineTest, BufferFactsAndStates) {
    // 88200 bytes at 2 bytes a sample are 44100 samples, exactly one second.
    const VAPcmData second{std::vector<std::uint8_t>(88200, 0), VAPcmData::FormatMono16, 44100};
    ASSERT_TRUE(engine->loadBufferFromData(5, &second));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(5), 1.0f);
    EXPECT_EQ(engine->bufferSizeInBytes(5), 88200);
    EXPECT_EQ(engine->bufferFrequencyInHertz(5), 44100);
    // Buffers without data answer -1, whether the id is merely unused or, as with -3, outside the
    // table.
    EXPECT_EQ(engine->bufferDurationInSeconds(6), -1.0f);
    EXPECT_EQ(engine->bufferSizeInBytes(-3), -1);

    // A load without data marks the buffer Failed, which keeps it apart from one that was never
    // loaded. Unloading puts a buffer back to Unused.
    EXPECT_FALSE(engine->loadBufferFromData(6, nullptr));
    EXPECT_EQ(engine->bufferState(6), VASoundEngine::BufferState::Failed);
    EXPECT_TRUE(engine->unloadBuffer(5));
    EXPECT_EQ(engine->bufferState(5), VASoundEngine::BufferState::Unused);
    EXPECT_FALSE(engine->unloadBuffer(5000));
}

TEST_F(VASoundEngineTest, ReloadingDetachesTheBufferFromItsSources) {
    // Looped, so that the source can only have stopped because of the reload.
    const std::uint32_t source = engine->playSound(0, 1, 1, 0, 1, true);
    ASSERT_NE(source, VASoundEngine::NoSource);
    ASSERT_TRUE(engine->loadBufferFromData(0, &tone));
    // The buffer starts at -1 because 0 is the expected answer, meaning no buffer attached; an
    // unwritten variable must not pass for it.
    ALint state = 0, buffer = -1;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_BUFFER, &buffer);
    EXPECT_NE(state, AL_PLAYING);
    EXPECT_EQ(buffer, 0);
    EXPECT_NE(play(0, 1), VASoundEngine::Refused);
}

TEST_F(VASoundEngineTest, MuteRestoresTheGainOfItsTime) {
    engine->setMasterGain(0.6f);
    engine->setMute(true);
    // Muting silences the OpenAL listener but leaves the engine's own record of the gain as it
    // was, so callers still read 0.6.
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.6f);
    ALfloat listener = -1;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    engine->setMasterGain(0.3f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.3f) << "the gain set while muted is the one restored";
}

TEST_F(VASoundEngineTest, SoundSourcesKeepTheirSettings) {
    RefPtr<VASoundSource> source = engine->soundSourceForSound(0, 1);
    ASSERT_TRUE(source);
    EXPECT_FLOAT_EQ(source->pitch(), 1.0f);
    EXPECT_FLOAT_EQ(source->gain(), 1.0f);
    EXPECT_FALSE(source->looping());
    source->setLooping(true);
    EXPECT_TRUE(source->looping());
    source->setPan(-0.5f);
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);
    EXPECT_FLOAT_EQ(source->durationInSeconds(), 0.1f);

    source->setMute(true);
    // While muted, the new gain is only recorded, and the getter answers with the record.
    source->setGain(0.4f);
    EXPECT_FLOAT_EQ(source->gain(), 0.4f);
    source->setMute(true); // no change: the recorded gain must survive
    source->setMute(false);
    EXPECT_FLOAT_EQ(source->gain(), 0.4f) << "the gain set while muted is heard after unmuting";

    source->setEnabled(false);
    // Switching a source off makes play fail without starting anything; switching it on again does
    // not start it either, so play is called once more.
    EXPECT_FALSE(source->play());
    EXPECT_FALSE(source->isPlaying());
    source->setEnabled(true);
    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(VASoundEngineTest, LoadsFilesAndMarksBadOnesFailed) {
    TempDir dir;
    EXPECT_TRUE(engine->loadBuffer(3, writeWav(dir.path("good.wav"), {})));
    EXPECT_TRUE(engine->validateBufferId(3));
    // The file exists but 24-bit samples are not accepted, so the buffer is marked Failed. A
    // missing file, in contrast, does not touch the buffer's state.
    EXPECT_FALSE(engine->loadBuffer(4, writeWav(dir.path("bad.wav"), {.bits = 24})));
    EXPECT_EQ(engine->bufferState(4), VASoundEngine::BufferState::Failed);
    EXPECT_FALSE(engine->loadBuffer(7, dir.path("missing.wav")));
    EXPECT_EQ(engine->bufferState(7), VASoundEngine::BufferState::Unused)
        << "a missing file leaves the buffer";
    EXPECT_TRUE(engine->loadBuffer(8, "test_blip.wav")) << "bundle names resolve";
}

} // namespace

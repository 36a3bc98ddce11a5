#include "race/actors/GhostSprite.h"

#include "RaceLayerStandIn.h"
#include "app/settings/NSDataZip.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/KeyedArchiver.h"
#include "race/actors/GhostData.h"
#include "race/actors/GhostMetaData.h"
#include "race/actors/GhostSaveSupport.h"
#include "race/actors/Roza.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>

namespace {

using Bytes = std::vector<std::uint8_t>;

GhostData ghostOf(int rozaType, std::size_t samples) {
    GhostData ghost;
    ghost.rozaType = rozaType;
    for (std::size_t i = 0; i < samples; ++i) {
        const auto k = static_cast<float>(i);
        // Rotations run through -1..-179 and back up, with fractions in x, y and the time.
        ghost.samples.push_back(
            {k * 3.25f, 100 - k * 0.5f, static_cast<std::int16_t>(-1 - int(i % 179)), k / 60});
    }
    return ghost;
}

Bytes archiveOf(platform::PropertyValue::Array items) {
    GhostData::registerCoders();
    return *platform::KeyedArchiver::archive(platform::PropertyValue(std::move(items)));
}

RefPtr<Ref> header(int type) {
    auto h = RefPtr<GhostMetaData>::make();
    (void)h->initWith(type);
    return RefPtr<Ref>(h.get());
}

RefPtr<Ref> sample(float x, float y = 0, float t = 0) {
    auto s = RefPtr<GhostPosData>::make();
    s->setData(x, y, 0, t);
    return RefPtr<Ref>(s.get());
}

} // namespace

TEST(GhostDataTest, RotationsAreTruncatedWholeDegreesInSixteenBits) {
    const struct {
        float degrees;
        int stored;
    } cases[] = {{359.9f, 359},
                 {-0.5f, 0},
                 {-179.99f, -179},
                 {0.99f, 0},
                 {1e9f, 32767},
                 {-1e9f, -32768},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GhostPosData::rotationFrom(c.degrees), c.stored) << c.degrees;
}

// The largest ghost comes back identical, negative rotations included; one sample more is refused.
TEST(GhostDataTest, LargestGhostRoundTripsThroughTheDeflatedArchive) {
    const GhostData ghost = ghostOf(17, GhostData::kMaxSamples);
    const auto bytes = GhostData::zipped(ghost);
    ASSERT_TRUE(bytes);
    std::string why;
    const std::optional<GhostData> back = GhostData::unzipped(*bytes, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, ghost);
    EXPECT_EQ(back->samples.size() + 1, GhostData::kMaxElements);

    EXPECT_FALSE(GhostData::zipped(ghostOf(17, GhostData::kMaxSamples + 1)));
}

// Stored ghosts are untrusted: whatever is not a header followed by samples is no ghost, with a reason.
TEST(GhostDataTest, BadStoredGhostsAreRefusedWithAReason) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    platform::PropertyValue::Array tooMany{header(3)};
    for (std::size_t i = 0; i < GhostData::kMaxElements; ++i)
        tooMany.push_back(sample(float(i)));
    const Bytes zeros(GhostData::kMaxInflatedBytes + 16, 0);
    const Bytes garbage{1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"no data", {}},
        {"not zlib", garbage},
        {"zlib, not an archive", *NSDataZip::zlibDeflate(garbage)},
        {"beyond the inflated cap", *NSDataZip::zlibDeflate(zeros)},
        {"root not an array", *NSDataZip::zlibDeflate(*platform::KeyedArchiver::archive(
                                  platform::PropertyValue(std::string("ghost"))))},
        {"empty array", *NSDataZip::zlibDeflate(archiveOf({}))},
        {"no header first", *NSDataZip::zlibDeflate(archiveOf({sample(1), header(3)}))},
        {"two headers", *NSDataZip::zlibDeflate(archiveOf({header(3), header(3)}))},
        {"a plain value", *NSDataZip::zlibDeflate(archiveOf({header(3), platform::PropertyValue(5)}))},
        {"too many", *NSDataZip::zlibDeflate(archiveOf(tooMany))},
        {"no number", *NSDataZip::zlibDeflate(archiveOf({header(3), sample(nan)}))},
        {"infinite time", *NSDataZip::zlibDeflate(archiveOf({header(3), sample(1, 2, INFINITY)}))},
        {"no boat", *NSDataZip::zlibDeflate(archiveOf({header(52), sample(1)}))},
        {"negative boat", *NSDataZip::zlibDeflate(archiveOf({header(-1)}))},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(GhostData::unzipped(c.bytes, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // A header alone is a ghost without samples.
    std::string why;
    const auto alone = GhostData::unzipped(*NSDataZip::zlibDeflate(archiveOf({header(3)})), &why);
    ASSERT_TRUE(alone) << why;
    EXPECT_TRUE(alone->samples.empty());
}

class GhostSpriteTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        _roza = Roza::rozaWithRozaType(5);
        ASSERT_TRUE(_roza);
        _ghost = GhostSprite::ghostWithRoza(_roza.get());
        ASSERT_TRUE(_ghost);
    }
    void TearDown() override {
        _ghost = nullptr;
        _roza = nullptr;
        CourseTest::TearDown();
    }
    RefPtr<Roza> _roza;
    RefPtr<GhostSprite> _ghost;
};

// A boat standing still gives the header and one sample, then nothing until it moves more than 0.05 points
// or turns a whole degree; positions are kept modulo the course length.
TEST_F(GhostSpriteTest, RecordingKeepsOnlyFramesThatMoved) {
    GhostSprite& g = *_ghost;
    g.startRecording();
    const float length = 1000;
    g.saveGhostFrame({1100, 50}, 0, 0, length);
    EXPECT_EQ(g.currentSize(), 1u);
    for (int i = 0; i < 5; ++i)
        g.saveGhostFrame({1100, 50}, 0.9f, 0.1f, length);
    EXPECT_EQ(g.currentSize(), 2u);
    EXPECT_EQ(g.current().samples[0], (GhostPosData::Value{100, 50, 0, 0.1f}));
    g.saveGhostFrame({1100.04f, 50.04f}, 0.9f, 0.2f, length);
    EXPECT_EQ(g.currentSize(), 2u);
    g.saveGhostFrame({1100.1f, 50}, 0, 0.3f, length);
    EXPECT_EQ(g.currentSize(), 3u);
    g.saveGhostFrame({1100.1f, 50}, -1.2f, 0.4f, length);
    EXPECT_EQ(g.currentSize(), 4u);
    EXPECT_EQ(g.current().samples.back().rotation, -1);
    EXPECT_EQ(g.currentSaveIndex(), 9);
    EXPECT_EQ(g.current().rozaType, 5);
}

// At 3600 samples recording stops for the rest of the lap, in the buffer it was given at the start.
TEST_F(GhostSpriteTest, RecordingStopsAtTheCapWithoutGrowingItsBuffer) {
    GhostSprite& g = *_ghost;
    g.startRecording();
    g.saveGhostFrame({0, 0}, 0, 0, 0);
    const GhostPosData::Value* buffer = g.current().samples.data();
    for (int i = 1; i < 4000; ++i)
        g.saveGhostFrame({float(i), 0}, 0, float(i) / 60, 100000);
    EXPECT_EQ(g.currentSize(), GhostData::kMaxElements);
    EXPECT_EQ(g.current().samples.data(), buffer);
    EXPECT_EQ(g.current().samples.back().posX, float(GhostData::kMaxSamples));
}

// Playback follows the lap time: samples whose time has passed are skipped, and the lap's offset is added.
TEST_F(GhostSpriteTest, PlaybackSkipsSamplesTheLapTimeHasPassed) {
    GhostSprite& g = *_ghost;
    g.startPlaying();
    EXPECT_FALSE(g.hasGhost());
    EXPECT_FALSE(g.isPlaying());

    GhostData best = ghostOf(5, 10);
    for (std::size_t i = 0; i < best.samples.size(); ++i)
        best.samples[i].time = 0.1f * float(i + 1);
    g.setBest(best);
    g.startPlaying();
    ASSERT_TRUE(g.isPlaying());
    g.playGhostFrame(2, 0.05f, 500);
    EXPECT_EQ(g.position().x, 1000 + best.samples[0].posX);
    EXPECT_EQ(g.currentPlayIndex(), 2);
    g.playGhostFrame(2, 0.55f, 500);
    EXPECT_EQ(g.position().x, 1000 + best.samples[5].posX);
    EXPECT_EQ(g.position().y, best.samples[5].posY);
    EXPECT_EQ(g.rotation(), float(best.samples[5].rotation));
    EXPECT_EQ(g.currentPlayIndex(), 7);
    // Past the last sample the ghost stays where it was.
    const CGPoint last = g.position();
    g.playGhostFrame(2, 9, 500);
    g.playGhostFrame(2, 9, 500);
    EXPECT_EQ(g.position(), last);
}

// A ghost driven with another boat shows that boat until the player keeps a lap of their own.
TEST_F(GhostSpriteTest, AnotherBoatsGhostShowsItsBoatUntilANewBest) {
    const auto bytes = GhostData::zipped(ghostOf(9, 20));
    ASSERT_TRUE(bytes);
    RefPtr<GhostSprite> ghost = GhostSprite::ghostWithGhostData(*bytes, _roza.get());
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->bestSize(), 21u);
    EXPECT_NE(ghost->bestSprite(), ghost->rozaSprite());
    ASSERT_TRUE(ghost->rozaSprite());
    EXPECT_FALSE(ghost->rozaSprite()->visible());

    ghost->copySavedGhostToBest();
    EXPECT_EQ(ghost->bestSize(), 21u) << "nothing recorded keeps the stored best";
    ghost->startRecording();
    ghost->saveGhostFrame({1, 1}, 0, 0, 100);
    ghost->saveGhostFrame({2, 1}, 0, 0.1f, 100);
    ghost->copySavedGhostToBest();
    EXPECT_EQ(ghost->bestSize(), 2u);
    EXPECT_EQ(ghost->best().rozaType, 5);
    EXPECT_EQ(ghost->bestSprite(), ghost->rozaSprite());
    EXPECT_TRUE(ghost->rozaSprite()->visible());
    EXPECT_TRUE(ghost->hasGhost());

    std::string why;
    EXPECT_FALSE(GhostSprite::ghostWithGhostData(Bytes{9, 9, 9}, _roza.get(), &why));
    EXPECT_FALSE(why.empty());
}

// The queue's archive is the synchronous one, made from a copy: the race may record on meanwhile.
TEST_F(GhostSpriteTest, QueuedArchiveMatchesTheSynchronousOne) {
    GhostSprite& g = *_ghost;
    std::optional<Bytes> queued{Bytes{}};
    g.zippedGhostData([&](std::optional<Bytes> bytes) { queued = std::move(bytes); });
    g.waitForQueue();
    EXPECT_FALSE(queued) << "an empty best gives no data";

    g.setBest(ghostOf(5, 300));
    g.zippedGhostData([&](std::optional<Bytes> bytes) { queued = std::move(bytes); });
    g.startRecording();
    g.saveGhostFrame({0, 0}, 0, 0, 0);
    g.waitForQueue();
    ASSERT_TRUE(queued);
    EXPECT_EQ(*queued, *g.zipGhostData());
}

// Waiting for the archives on their way gives up on a stuck queue after its limit, and otherwise returns
// once the archive is built and the store it posted back to the main thread has run.
TEST_F(GhostSpriteTest, WaitingForArchivesGivesUpOnAStuckQueue) {
    std::promise<void> unstick;
    std::shared_future<void> unstuck = unstick.get_future().share();
    std::optional<Bytes> stored;
    _ghost->setBest(ghostOf(5, 30));
    _ghost->zippedGhostData([&stored, unstuck](std::optional<Bytes> bytes) {
        unstuck.wait();
        platform::DispatchQueue::main().async([&stored, bytes] { stored = bytes; });
    });
    EXPECT_FALSE(GhostSprite::waitForArchives(std::chrono::milliseconds(50)));
    EXPECT_FALSE(stored);
    unstick.set_value();
    waitForGhostArchives();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, *_ghost->zipGhostData());
}

// The fuzzer's seeds are real ghosts: with WAKELOOP_GHOST_SEEDS naming a folder, this writes them there.
TEST(GhostDataTest, WritesTheFuzzersSeedGhosts) {
    const char* folder = std::getenv("WAKELOOP_GHOST_SEEDS");
    if (!folder)
        GTEST_SKIP() << "WAKELOOP_GHOST_SEEDS names no folder";
    const struct {
        const char* name;
        GhostData ghost;
        bool bare;
    } seeds[] = {{"header_only", ghostOf(0, 0), false},
                 {"short_lap", ghostOf(5, 12), false},
                 {"other_boat", ghostOf(41, 240), false},
                 {"bare_archive", ghostOf(23, 8), true}};
    for (const auto& seed : seeds) {
        Bytes bytes = seed.bare ? *GhostData::archived(seed.ghost) : *GhostData::zipped(seed.ghost);
        if (seed.bare)
            bytes.insert(bytes.begin(), 'A');
        const std::string path = std::string(folder) + "/" + seed.name;
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(file) << path;
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }
}

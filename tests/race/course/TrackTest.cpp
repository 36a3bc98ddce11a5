/*
 * Checks what a track's type number decides (its name, point lists, sky and wave orders, and tune)
 * and that the lists stop growing at their limits. The fixture's teardown sets the default
 * translation table to an empty one, because the table is reached through a shared object and one
 * test fills it; names left there would reach later tests.
 */
#include "race/course/Track.h"

#include "audio/VALongAudioSource.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Localization.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

class TrackTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::Localization::shared().setTable(std::string(platform::Localization::kDefaultTable), {});
    }
    // The tests take plain pointers from trackWithName and never release them. As a member, the
    // pool exists before the test body and goes only after TearDown.
    AutoreleasePool _pool;
};

TEST_F(TrackTest, NamesAreLocalisedExceptTheTrackWithoutOne) {
    EXPECT_EQ(Track::getTrackNameForType(0), "Mighty Beach");
    EXPECT_EQ(Track::getTrackNameForType(23), "Intro Race 1");
    // "NO TRACKS" gets a translation too, so that the loop below can prove the fallback name skips
    // the table: a lookup would return "AUCUNE".
    platform::Localization::shared().setTable(std::string(platform::Localization::kDefaultTable),
                                              {{"Big Waves", "Grosses Vagues"}, {"NO TRACKS", "AUCUNE"}});
    EXPECT_EQ(Track::getTrackNameForType(3), "Grosses Vagues");
    for (int type : {21, 25, -1})
        EXPECT_EQ(Track::getTrackNameForType(type), "NO TRACKS") << type;
}

TEST_F(TrackTest, ATrackIsBuiltFromItsType) {
    Track* track = Track::trackWithName(6);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->name(), 6);
    EXPECT_EQ(track->getKeyPointsNumber(), 81);
    EXPECT_EQ(track->getBumpsNumber(), 26);
    EXPECT_EQ(track->getCurrentTrackBumpLocation(), 8);
    EXPECT_EQ(track->getWaveOrderColor(1, 0), (vlColor4F{0.4f, 0.4f, 0.4f, 1}));
    EXPECT_EQ(track->getSkyOrdersNumber(), 7);
}

// Adds past the fixed lists and wave colours outside 0-15 are ignored (each with a log line).
TEST_F(TrackTest, AddsAndReadsPastTheListsAreIgnored) {
    Track* track = Track::trackWithName(16);
    for (int i = 0; i < TrackData::kMaxBumps + 3; ++i)
        track->addPoint(2 + i, {100, 150});
    EXPECT_EQ(track->getBumpsNumber(), TrackData::kMaxBumps);
    for (int i = 0; i < TrackData::kMaxOrders + 2; ++i) {
        track->addWaveOrder({1, 0, 0, 1}, {0, 0, 1, 1}, 4, 2, 1);
        track->addSkyOrder({1, 0, 0, 1}, {0, 0, 1, 1}, 4, 2, 1);
    }
    EXPECT_EQ(track->getWaveOrdersNumber(), TrackData::kMaxOrders);
    EXPECT_EQ(track->getSkyOrdersNumber(), TrackData::kMaxOrders);
    // Two lines for each kept order; counting the two refused adds as well would give 4 more.
    EXPECT_EQ(track->getTotalWaveLines(), 2 * TrackData::kMaxOrders);
    for (int n : {-1, 16, 100})
        EXPECT_EQ(track->getWaveColor(n), vlColor4F{}) << n;
}

TEST_F(TrackTest, ARandomTrackIsOneOfThreeAndTheSeedRepeatsIt) {
    platform::Random::srand(5);
    std::vector<int> first;
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        first.push_back(Track::getRandomTrack());
        seen.insert(first.back());
    }
    EXPECT_EQ(seen, (std::set<int>{3, 4, 7}));
    // The same seed must replay all 60 draws in order, not merely the same set of tracks.
    platform::Random::srand(5);
    for (int expected : first)
        EXPECT_EQ(Track::getRandomTrack(), expected);
}

TEST_F(TrackTest, EveryTuneATrackNamesIsInTheBundle) {
    // Runs one past the valid types at both ends, so a type without a track must name an existing
    // tune too. An empty name would fail, since the bundle folder itself is no regular file.
    for (int type = -1; type <= TrackData::kTrackTypeCount; ++type) {
        const std::string file = VALongAudioSource::shippedFileName(Track::getMusicForTrack(type));
        EXPECT_TRUE(std::filesystem::is_regular_file(platform::Paths::bundleDir() + "/" + file))
            << "track " << type << ": " << file;
    }
}

} // namespace

// The course maps of the bundle, for every track: both maps at both densities, read as the race reads them.
#include "CourseTestSupport.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/nodes/VLTMXLayerInfo.h"
#include "engine/nodes/VLTMXMapInfo.h"
#include "engine/nodes/VLTMXTilesetInfo.h"
#include "platform/core/PngImage.h"
#include "race/course/TileCollisionInfos.h"
#include "race/surface/TrackData.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 20;
constexpr float kTile = 32;

// The obstacle tests' tracks, with where each test's boat starts and where the test ends (phone points).
struct ObstacleCourse {
    float start, finish;
};
const std::map<int, ObstacleCourse> kObstacleTests{
    {10, {9450, 13500}}, {11, {7450, 13500}}, {12, {10450, 16000}}, {20, {-50, 5500}}, {21, {-50, 6500}}};

class TrackTileMapsTest : public CourseTest {
protected:
    struct Map {
        RefPtr<VLTMXMapInfo> info;
        std::vector<std::uint32_t> cells; // the layer's gids, row by row from the top
        int width = 0;
        std::uint32_t at(int x, int y) const { return cells[std::size_t(x + y * width)]; }
    };

    // The map file, checked for the shape every course map has; its gids.
    static std::optional<Map> read(const std::string& file, int tilePixels) {
        RefPtr<VLTMXMapInfo> info = VLTMXMapInfo::formatWithTMXFile(file);
        EXPECT_TRUE(info) << file;
        if (!info)
            return std::nullopt;
        EXPECT_EQ(info->orientation(), kVLTMXOrientationOrtho) << file;
        EXPECT_EQ(info->tileSize(), (CGSize{float(tilePixels), float(tilePixels)})) << file;
        EXPECT_EQ(info->mapSize().height, kRows) << file;
        EXPECT_EQ(info->tilesets().size(), 1u) << file;
        EXPECT_EQ(info->layers().size(), 1u) << file;
        if (info->layers().size() != 1 || info->tilesets().size() != 1)
            return std::nullopt;
        const VLTMXLayerInfo& layer = *info->layers().front();
        EXPECT_EQ(layer.name(), "layer") << file;
        Map map{info, {}, int(info->mapSize().width)};
        map.cells.assign(layer.tiles(), layer.tiles() + layer.tileCount());
        for (std::uint32_t& cell : map.cells)
            cell &= 0x1EFFFFFF;
        return map;
    }

    // Whether the tile of the gid has any visible pixel in the tileset image.
    static bool drawn(const platform::PngImage& image, std::uint32_t gid, int tilePixels) {
        const int columns = image.width / tilePixels;
        const int x0 = int(gid - 1) % columns * tilePixels, y0 = int(gid - 1) / columns * tilePixels;
        for (int y = y0; y < y0 + tilePixels && y < image.height; ++y)
            for (int x = x0; x < x0 + tilePixels; ++x)
                if (image.pixel(x, y)[3] != 0)
                    return true;
        return false;
    }
};

TEST_F(TrackTileMapsTest, EveryTrackHasTwoMapsFittingItsCourse) {
    for (int type = 0; type < TrackData::kTrackTypeCount; ++type) {
        SCOPED_TRACE("track " + std::to_string(type));
        const TrackTileMaps names = TrackData::tileMapsForTrack(type);
        RefPtr<Terrain> terrain = terrainFor(type);
        ASSERT_TRUE(terrain);
        int widths[2] = {0, 0};
        std::vector<Map> base;
        for (int part = 0; part < 2; ++part) {
            const std::string file = part == 0 ? names.first : names.second;
            const std::string stem = file.substr(0, file.size() - 4);
            std::optional<Map> map = read(file, 32);
            std::optional<Map> hd = read(stem + "-hd.tmx", 64);
            ASSERT_TRUE(map && hd) << file;
            EXPECT_EQ(map->cells, hd->cells) << "both densities hold the same map: " << file;
            widths[part] = map->width;

            // Every gid placed is drawn on the tileset, and every animated tile names its next frame.
            const VLTMXTilesetInfo& tileset = *map->info->tilesets().front();
            EXPECT_EQ(tileset.firstGid(), 1u);
            std::optional<platform::PngImage> image = platform::PngImage::read(
                VLFileUtils::sharedFileUtils()->fullPathForFilename(tileset.sourceImage()));
            ASSERT_TRUE(image) << tileset.sourceImage();
            EXPECT_EQ(image->width, 32 * 32);
            std::set<std::uint32_t> gids(map->cells.begin(), map->cells.end());
            for (std::uint32_t gid = 1; gid < 507; ++gid)
                if (TileCollisionInfos::getPhysicsFromGid(gid) != 0)
                    gids.insert(gid);
            gids.erase(0);
            for (const std::uint32_t gid : gids)
                EXPECT_TRUE(drawn(*image, gid, 32)) << "gid " << gid << " of " << tileset.sourceImage();
            for (const auto& [gid, properties] : map->info->tileProperties()) {
                if (properties.count("Delay")) {
                    EXPECT_TRUE(properties.count("Next")) << "gid " << gid << " of " << file;
                }
            }
            base.push_back(std::move(*map));
        }
        EXPECT_LE(widths[0] + widths[1], int(std::floor(terrain->lenght() / kTile)));

        // What the tiles stand on: coins never lie under the water of this track.
        int coins = 0, slots = 0, obstaclesOnTheTestCourse = 0, others = 0;
        float offset = 0;
        for (const Map& map : base) {
            for (int x = 0; x < map.width; ++x)
                for (int y = 0; y < kRows; ++y) {
                    const int flag = TileCollisionInfos::getPhysicsFromGid(map.at(x, y));
                    const float courseX = offset + (float(x) + 0.5f) * kTile;
                    if (flag == TileCollisionInfos::kCoin) {
                        ++coins;
                        EXPECT_GT(float(kRows - y) * kTile, terrain->getHeightAtX(courseX))
                            << "a coin under water at x " << courseX;
                    } else if (flag == 3) {
                        ++slots;
                    } else if (flag == TileCollisionInfos::kObstacle) {
                        const auto test = kObstacleTests.find(type);
                        const float water = terrain->getHeightAtX(courseX);
                        if (test != kObstacleTests.end() && courseX > test->second.start &&
                            courseX < test->second.finish) {
                            // On an obstacle test's course, where one rock touched fails the test, flat water
                            // would throw no boat over them: they stand behind a wave.
                            ++obstaclesOnTheTestCourse;
                            float before = water;
                            for (int d = 1; d <= 10; ++d)
                                before = std::max(before, terrain->getHeightAtX(courseX - float(d) * kTile));
                            EXPECT_GE(before - water, 20)
                                << "an obstacle test's obstacle on flat water at x " << courseX;
                            continue;
                        }
                        // Elsewhere obstacles stand on flat water, off the foot of a wave's ramp and off the
                        // landing behind it, where a boat could not miss them.
                        for (int d = -8; d <= 8; ++d) {
                            EXPECT_NEAR(terrain->getHeightAtX(courseX + float(d) * kTile), water, 12)
                                << "an obstacle by a wave at x " << courseX;
                        }
                    } else if (map.at(x, y) != 0) {
                        ++others;
                    }
                }
            offset += float(map.width) * kTile;
        }
        const bool licence = type >= 17 && type <= 22;
        EXPECT_EQ(coins > 0, !licence);
        EXPECT_EQ(slots > 0, !licence);
        if (licence) {
            EXPECT_EQ(others, 0) << "licence maps hold nothing but the obstacle tests' obstacles";
        }
        if (kObstacleTests.count(type)) {
            EXPECT_GT(obstaclesOnTheTestCourse, 0) << "obstacles on the obstacle test's course";
        }
    }
}

// The practice race lays "introA1.tmx" twice and the intro race lays it before "introA2.tmx".
TEST_F(TrackTileMapsTest, TheIntroMapsFitBothIntroCourses) {
    EXPECT_LE(read("introA1.tmx", 32)->width, 184);
    EXPECT_LE(read("introA2.tmx", 32)->width, 183);
}

} // namespace

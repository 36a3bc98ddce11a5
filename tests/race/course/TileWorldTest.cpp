#include "race/course/TileWorld.h"

#include "TileMapTestSupport.h"
#include "career/ProfileSettings.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/Random.h"
#include "race/course/DeniedSprite.h"
#include "race/course/TileCollisionInfos.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Tile worlds of a few cells over the course tileset of the bundle, built from TMX texts on the headless
// course director, with the race settings (guns on or off) they read.
class TileWorldTest : public TileMapTest {
protected:
    static constexpr int kTile = 32;

    void SetUp() override {
        TileMapTest::SetUp();
        platform::Random::srand(1);
    }

    void TearDown() override {
        ProfileSettings::sharedInstance()->resetGameSettings();
        TileMapTest::TearDown();
    }

    static void raceWith(int mode, bool guns) {
        ProfileSettings::sharedInstance()->setGame(mode, 1, 0, 0, nullptr, nullptr, "", nullptr, guns);
    }

    // The layer's XML over a copy of the bundle's sunset tileset (32 x 16 tiles of 32 pixels).
    std::string worldXML(int width, int height, const std::vector<std::uint32_t>& cells,
                         const std::string& layerName = "layer", const std::string& layerExtra = "") {
        const std::string image = _dir.path("sunset.png");
        if (!std::filesystem::exists(image))
            std::filesystem::copy_file(VLFileUtils::sharedFileUtils()->fullPathForFilename("sunset.png"),
                                       image);
        return tmxtest::map(
            tileset("sunset.png", kTile, " columns=\"32\"") +
                tmxtest::layer(layerName, width, height, tmxtest::data(cells, "zlib"), layerExtra),
            width, height, kTile);
    }

    // A world of `width` x `height` cells given row by row from the top.
    RefPtr<TileWorld> world(int width, int height, const std::vector<std::uint32_t>& cells,
                            const std::string& layerName = "layer", const std::string& layerExtra = "") {
        auto info = RefPtr<VLTMXMapInfo>(
            VLTMXMapInfo::formatWithXML(worldXML(width, height, cells, layerName, layerExtra), _dir.root()));
        EXPECT_TRUE(info);
        auto made = RefPtr<TileWorld>::make();
        made->initWithMapInfo(info.get(), 1, "test.tmx");
        return keep(made);
    }

    static std::uint32_t gidAt(const TileWorld& world, int x, int y) {
        return world.tileLayer()->tileGIDAt({float(x), float(y)});
    }
};

// Cells count rows from the top, the map's bottom edge at y 0: a point on the bottom edge lies below the map.
TEST_F(TileWorldTest, PointsBecomeCellsCountedFromTheTop) {
    std::vector<std::uint32_t> cells(3 * 20, 0);
    cells[1 + 19 * 3] = 56; // a coin in the bottom row
    cells[1 + 0 * 3] = 46;  // a rock in the top row
    RefPtr<TileWorld> tiles = world(3, 20, cells);
    EXPECT_EQ(tiles->coordinatesAtPosition({40, 10}), (CGPoint{1, 19}));
    EXPECT_EQ(tiles->coordinatesAtPosition({40, 640}), (CGPoint{1, 0}));
    EXPECT_EQ(tiles->coordinatesAtPosition({40, 0}, true), (CGPoint{1, 20}));

    tiles->setPosition({100, 0});
    const TileInfos coin = tiles->getStructTileInfosAt({40, 10});
    EXPECT_EQ(coin.pt, (CGPoint{1, 19}));
    EXPECT_EQ(coin.flag, 2);
    // The cell's upper-left corner, in the world's parent.
    EXPECT_EQ(coin.rect, (CGRect{{132, 32}, {32, 32}}));
    EXPECT_EQ(tiles->getStructTileInfosAt({40, 639}).flag, 9);
    EXPECT_EQ(tiles->getStructTileInfosAt({70, 10}).flag, 0);

    // Off the map on any side there is no tile at all.
    for (const CGPoint outside : {CGPoint{40, 0}, CGPoint{40, 641}, CGPoint{-1, 10}, CGPoint{96, 10}})
        EXPECT_TRUE(tiles->getStructTileInfosAt(outside).isEmpty()) << outside.x << ", " << outside.y;
}

// Without a visible working layer nothing is collected or hit, and nothing breaks.
TEST_F(TileWorldTest, AMapWithoutAVisibleWorkingLayerAnswersNoTile) {
    testing::internal::CaptureStderr();
    RefPtr<TileWorld> other = world(2, 2, {56, 77, 46, 0}, "scenery");
    RefPtr<TileWorld> hidden = world(2, 2, {56, 77, 46, 0}, "layer", " visible=\"0\"");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("test.tmx has no visible layer \"layer\""), std::string::npos) << log;
    for (TileWorld* tiles : {other.get(), hidden.get()}) {
        EXPECT_EQ(tiles->tileLayer(), nullptr);
        EXPECT_TRUE(tiles->getStructTileInfosAt({10, 10}).isEmpty());
        raceWith(3, true);
        tiles->assignRewards();
        tiles->removeCoins();
        tiles->addEmptyReward({0, 0});
        tiles->setRewardAt(0, 5);
        EXPECT_EQ(tiles->getEmptyRewardCount(), 0);
        EXPECT_TRUE(tiles->allRewardList().empty());
    }
}

// A course map that is not there, or is not a map at all (an error page saved under its name), gives a
// world of size zero, and the course goes on without tiles; the log says which map did not load.
TEST_F(TileWorldTest, AMissingMapGivesAnEmptyWorld) {
    const std::string errorPage = _dir.path("sunset1.tmx");
    std::ofstream(errorPage) << "<!DOCTYPE html>\n<html><body><h1>404 Not Found</h1></body></html>\n";
    for (const std::string& file : {std::string("nowhere.tmx"), errorPage}) {
        testing::internal::CaptureStderr();
        RefPtr<TileWorld> missing = keep(RefPtr<TileWorld>(TileWorld::worldWithTMXFile(file, 0.42f)));
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(missing);
        EXPECT_NE(log.find("TileWorld: the course map " + file + " did not load"), std::string::npos) << log;
        EXPECT_EQ(missing->mapSize(), (CGSize{0, 0}));
        EXPECT_EQ(missing->contentSize(), (CGSize{0, 0}));
        EXPECT_EQ(missing->tileLayer(), nullptr);
        EXPECT_EQ(missing->tileSet(), file);
        EXPECT_TRUE(missing->getStructTileInfosAt({10, 10}).isEmpty());
    }
}

TEST_F(TileWorldTest, RewardKindsFollowTheDrawsChances) {
    struct Case {
        float draw;
        int kind;
    };
    const Case cases[] = {{0, 3},   {332, 3}, {333, 7}, {465, 7}, {466, 5}, {599, 5},
                          {600, 4}, {699, 4}, {700, 8}, {865, 8}, {866, 6}, {999, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(TileWorld::rewardForDraw(c.draw), c.kind) << "draw " << c.draw;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(TileWorld::getRandomReward());
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7, 8}));
}

// Without guns only speed boosts and repairs are given; every slot that drew another kind waits, empty, in
// the list of slots to refill, and only the filled ones get a marker.
TEST_F(TileWorldTest, RewardsWithoutGunsAreSpeedBoostsAndRepairs) {
    raceWith(3, false);
    const int width = 40, height = 2;
    std::vector<std::uint32_t> cells(std::size_t(width * height), 0);
    for (int x = 0; x < width; ++x)
        cells[std::size_t(x)] = 77;
    cells[std::size_t(width)] = 56; // a coin below the first slot stays
    RefPtr<TileWorld> tiles = world(width, height, cells);
    tiles->assignRewards();

    std::set<std::pair<float, float>> emptied, filled;
    for (const CGPoint cell : tiles->emptyRewardList())
        emptied.insert({cell.x, cell.y});
    for (const CGPoint cell : tiles->allRewardList())
        filled.insert({cell.x, cell.y});
    for (int x = 0; x < width; ++x) {
        const std::uint32_t gid = gidAt(*tiles, x, 0);
        EXPECT_TRUE(gid == 0 || gid == 89 || gid == 83) << "cell " << x << " holds " << gid;
        EXPECT_EQ(emptied.count({float(x), 0.0f}), gid == 0 ? 1u : 0u) << "cell " << x;
        EXPECT_EQ(filled.count({float(x), 0.0f}), gid == 0 ? 0u : 1u) << "cell " << x;
    }
    EXPECT_EQ(gidAt(*tiles, 0, 1), 56u);
    EXPECT_FALSE(emptied.empty());
    EXPECT_FALSE(filled.empty());
    ASSERT_EQ(tiles->deniedSpriteList().size(), filled.size());
    const DeniedSprite* marker = tiles->deniedSpriteList().front().get();
    const CGPoint cell = marker->ptInMap();
    EXPECT_FALSE(marker->visible());
    EXPECT_EQ(marker->parent(), tiles.get());
    EXPECT_EQ(marker->anchorPoint(), (CGPoint{0.5f, 0.5f}));
    EXPECT_EQ(marker->position(), (CGPoint{32 * cell.x + 16, 32 * (height - cell.y) - 16}));
}

// A refill takes an index into the list of emptied slots and a reward kind; anything else is ignored.
TEST_F(TileWorldTest, RefillsIgnoreBadIndicesAndForbiddenKinds) {
    raceWith(3, false);
    RefPtr<TileWorld> tiles = world(3, 1, {0, 0, 0});
    tiles->addEmptyReward({0, 0});
    tiles->addEmptyReward({2, 0});
    struct Case {
        int index, flag;
    };
    const Case ignored[] = {{2, 5}, {-1, 5}, {0, 6}, {0, 3}, {0, 2}, {0, 9}, {0, 0}};
    for (const Case& c : ignored) {
        tiles->setRewardAt(c.index, c.flag);
        EXPECT_EQ(tiles->getEmptyRewardCount(), 2) << c.index << ", " << c.flag;
        EXPECT_EQ(gidAt(*tiles, 0, 0), 0u);
    }
    raceWith(3, true);
    tiles->setRewardAt(0, 9);
    EXPECT_EQ(tiles->getEmptyRewardCount(), 2) << "an obstacle in a reward slot";
    tiles->setRewardAt(1, 6);
    EXPECT_EQ(gidAt(*tiles, 2, 0), 101u);
    ASSERT_EQ(tiles->getEmptyRewardCount(), 1);
    EXPECT_EQ(tiles->emptyRewardList().front(), (CGPoint{0, 0}));
}

// Markers show over filled slots while rewards are denied; one whose slot was emptied stays hidden until the
// slot is refilled.
TEST_F(TileWorldTest, MarkersFollowTheDeniedState) {
    raceWith(3, true);
    RefPtr<TileWorld> tiles = world(3, 1, {77, 77, 56});
    tiles->assignRewards();
    ASSERT_EQ(tiles->deniedSpriteList().size(), 2u);
    DeniedSprite* first = tiles->findDeniedSpriteInFor({0, 0});
    DeniedSprite* second = tiles->findDeniedSpriteInFor({1, 0});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(tiles->findDeniedSpriteInFor({2, 0}), nullptr);

    // The first slot is eaten: listed, then cleared by the course.
    tiles->addEmptyReward({0, 0});
    tiles->tileLayer()->setTileGID(0, {0, 0});
    second->setOpacity(10);
    tiles->changeRewardsTo(true);
    EXPECT_TRUE(tiles->isInvis());
    EXPECT_FALSE(first->visible());
    EXPECT_TRUE(second->visible());
    EXPECT_EQ(second->opacity(), 255);

    tiles->setRewardAt(0, 5);
    EXPECT_TRUE(first->visible()) << "a refilled slot shows its marker while rewards are denied";
    tiles->changeRewardsTo(false);
    EXPECT_FALSE(first->visible());
    EXPECT_FALSE(second->visible());
}

TEST_F(TileWorldTest, ModesWithoutRewardsOrCoinsClearThem) {
    RefPtr<TileWorld> tiles = world(4, 1, {77, 56, 32, 46});
    tiles->removeRewards();
    EXPECT_EQ(gidAt(*tiles, 0, 0), 0u);
    EXPECT_EQ(gidAt(*tiles, 1, 0), 56u);
    tiles->removeCoins();
    EXPECT_EQ(gidAt(*tiles, 1, 0), 0u);
    EXPECT_EQ(gidAt(*tiles, 2, 0), 0u);
    EXPECT_EQ(gidAt(*tiles, 3, 0), 46u);
}

// ---- Operations the race does not use, one behaviour each

TEST_F(TileWorldTest, SpriteAtCountsRowsFromTheBottom) {
    RefPtr<TileWorld> tiles = world(2, 2, {46, 0, 0, 56});
    RefPtr<VLSprite> coin = tiles->spriteAt({1, 0});
    ASSERT_TRUE(coin);
    // Gid 56 is tile 24 of the sheet's second row.
    EXPECT_EQ(coin->textureRect().origin, (CGPoint{23 * 32, 32}));
    EXPECT_EQ(tiles->spriteAt({1, 1}), nullptr);
}

TEST_F(TileWorldTest, PointIsInLayerOnlyForFlagZero) {
    RefPtr<TileWorld> tiles = world(2, 2, {0, 0, 0, 0});
    EXPECT_TRUE(tiles->pointIsInLayer({10, 10}, 0));
    EXPECT_FALSE(tiles->pointIsInLayer({10, 10}, 1));
    EXPECT_FALSE(tiles->pointIsInLayer({70, 10}, 0));
}

TEST_F(TileWorldTest, GIDAtPositionReadsTheNamedLayer) {
    RefPtr<TileWorld> tiles = world(2, 1, {0, 46});
    EXPECT_EQ(tiles->getGIDAtPosition({40, 10}, "layer"), 46u);
    EXPECT_EQ(tiles->getGIDAtPosition({40, 10}, "other"), 0u);
}

TEST_F(TileWorldTest, SpawnYMovesOnlyOnRetinaScreens) {
    RefPtr<TileWorld> tiles = world(1, 20, std::vector<std::uint32_t>(20, 0));
    EXPECT_EQ(tiles->getSpawnYForRetina(100), 100);
    useCourseDevice(platform::DeviceProfile::Kind::Retina);
    // Half the map's height (20 tiles of 32 points), less the distance of y from the top.
    EXPECT_EQ(tiles->getSpawnYForRetina(100), 320 - (640 - 100));
}

TEST_F(TileWorldTest, UpdateScaleResizesTheWindow) {
    RefPtr<TileWorld> tiles = world(2, 1, {46, 0});
    const CGSize before = tiles->tileLayer()->zoomGridSize();
    tiles->updateScale(2);
    EXPECT_LT(tiles->tileLayer()->zoomGridSize().width, before.width);
}

} // namespace

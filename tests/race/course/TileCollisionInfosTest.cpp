/*
 * Checks the static lookups between tile gids and physics flags in both directions, then the
 * pairing of reward gids with their invisible twins.
 */
#include "race/course/TileCollisionInfos.h"

#include <gtest/gtest.h>

namespace {

TEST(TileCollisionInfosTest, GidsReadTheirPhysicsFlags) {
    struct Case {
        std::uint32_t gid;
        int flag;
    };
    // Neighbouring gids pin the edges of the ranges: 45 and 46, 56 and 57, 286 and 287, 329 and
    // 330, 506 and 507. The largest 32-bit value must read as 0.
    const Case cases[] = {{0, 0},   {45, 0},  {46, 9},  {47, 2},  {56, 2},  {57, 9},  {77, 3},
                          {199, 0}, {203, 9}, {244, 9}, {286, 0}, {287, 9}, {329, 9}, {330, 0},
                          {506, 0}, {507, 3}, {510, 4}, {512, 7}, {83, 8},  {89, 5},  {0xFFFFFFFF, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TileCollisionInfos::getPhysicsFromGid(c.gid), c.flag) << "gid " << c.gid;
}

TEST(TileCollisionInfosTest, FlagsGiveTheGidTheyAreDrawnWith) {
    // Indexed by flag - 2, so flag 2 gives 56 and flag 9 gives 46. Several gids share a flag (47
    // also reads 2), so the round trip starts from the flag.
    const int gids[] = {56, 77, 95, 89, 101, 107, 83, 46};
    for (int flag = 2; flag <= 9; ++flag) {
        const int gid = TileCollisionInfos::getGidFromPhysicsFlag(flag);
        EXPECT_EQ(gid, gids[flag - 2]) << "flag " << flag;
        EXPECT_EQ(TileCollisionInfos::getPhysicsFromGid(std::uint32_t(gid)), flag);
    }
    for (const int flag : {-1, 0, 1, 10})
        EXPECT_EQ(TileCollisionInfos::getGidFromPhysicsFlag(flag), 0) << "flag " << flag;
}

// The invisible twins read the flags of the rewards they stand for, and map back.
TEST(TileCollisionInfosTest, RewardGidsHaveInvisibleTwins) {
    TileCollisionInfos::setCollisionMode(1);
    for (const int gid : {77, 83, 89, 95, 101, 107}) {
        const int twin = TileCollisionInfos::getInvisGidFor(gid);
        EXPECT_GE(twin, 507);
        EXPECT_LE(twin, 512);
        // Mapping back to its own gid means no two rewards share a twin.
        EXPECT_EQ(TileCollisionInfos::getNormalGidFor(twin), gid);
        EXPECT_EQ(TileCollisionInfos::getPhysicsFromGid(std::uint32_t(twin)),
                  TileCollisionInfos::getPhysicsFromGid(std::uint32_t(gid)));
    }
    // Gids with nothing to convert come back unchanged.
    EXPECT_EQ(TileCollisionInfos::getInvisGidFor(56), 56);
    EXPECT_EQ(TileCollisionInfos::getNormalGidFor(77), 77);
}

} // namespace

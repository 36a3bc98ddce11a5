#pragma once

#include <cstdint>

// What the gids of the course maps mean to the boats: a physics flag per gid (2 a coin, 3 to 8 the six
// reward kinds, 9 an obstacle, 0 nothing), the gid a flag is drawn with, and the invisible twins 507-512 of
// the six reward gids, which read the same flags.
class TileCollisionInfos {
public:
    static constexpr int kNothing = 0;
    static constexpr int kCoin = 2;
    static constexpr int kFirstReward = 3;
    static constexpr int kLastReward = 8;
    static constexpr int kObstacle = 9;

    static int getPhysicsFromGid(std::uint32_t gid);
    // Flags 2 to 9 give 56, 77, 95, 89, 101, 107, 83 and 46; any other flag gives 0.
    static int getGidFromPhysicsFlag(int flag);
    // 77, 83, 89, 95, 101 and 107 give their twins 507 to 512; any other gid is returned as it is.
    static int getInvisGidFor(int gid);
    // The inverse of getInvisGidFor.
    static int getNormalGidFor(int gid);
    // There is one collision table; the mode changes nothing.
    static void setCollisionMode(int mode);

    static bool isReward(int flag) { return flag >= kFirstReward && flag <= kLastReward; }
};

/*
 * Translates between map gids and physics flags through fixed tables, and between reward gids and
 * their invisible twins. Several gids can share a flag, so going from gid to flag and back may
 * give another gid: coin 32 reads as 2, which gives 56.
 */
#include "race/course/TileCollisionInfos.h"

#include <array>
#include <utility>

namespace {

// Each reward gid and its invisible twin, in the order of the twins.
constexpr std::array<std::pair<int, int>, 6> kTwins{
    {{77, 507}, {83, 508}, {89, 509}, {95, 510}, {101, 511}, {107, 512}}};

// The gid of each flag from 2 to 9.
constexpr std::array<int, 8> kGidOfFlag{56, 77, 95, 89, 101, 107, 83, 46};

} // namespace

int TileCollisionInfos::getPhysicsFromGid(std::uint32_t gid) {
    switch (gid) {
    case 32:
    case 39:
    case 40:
    case 47:
    case 48:
    case 56:
        return kCoin;
    case 77:
    case 507:
        return 3;
    case 95:
    case 510:
        return 4;
    case 89:
    case 509:
        return 5;
    case 101:
    case 511:
        return 6;
    case 107:
    case 512:
        return 7;
    case 83:
    case 508:
        return 8;
    case 46:
    case 244:
        return kObstacle;
    default:
        break;
    }
    // The first two ranges leave out 56, which the switch has already answered as a coin.
    const bool obstacle = (gid >= 49 && gid <= 55) || (gid >= 57 && gid <= 64) ||
                          (gid >= 193 && gid <= 198) || (gid >= 203 && gid <= 209) ||
                          (gid >= 287 && gid <= 329);
    return obstacle ? kObstacle : kNothing;
}

int TileCollisionInfos::getGidFromPhysicsFlag(int flag) {
    if (flag < kCoin || flag > kObstacle)
        return 0;
    // The table starts at flag 2, so flag 4 reads index 2 and gives 95; its order must agree with
    // the switch in getPhysicsFromGid.
    return kGidOfFlag[std::size_t(flag - kCoin)];
}

int TileCollisionInfos::getInvisGidFor(int gid) {
    for (const auto& [normal, invisible] : kTwins)
        if (gid == normal)
            return invisible;
    return gid;
}

int TileCollisionInfos::getNormalGidFor(int gid) {
    for (const auto& [normal, invisible] : kTwins)
        if (gid == invisible)
            return normal;
    return gid;
}

void TileCollisionInfos::setCollisionMode(int) {}

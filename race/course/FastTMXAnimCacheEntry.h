#pragma once

#include <cstdint>

// The frame that every cell holding one gid shows, and until when it holds. Kept per gid rather than per
// cell, so a refill works each animation out once however many cells share it. Packed to 20 bytes: the
// table has one entry per gid of the tileset.
#pragma pack(push, 4)
struct FastTMXAnimCacheEntry {
    // Clock time at which a cell was last set to this gid.
    double startTime = 0;
    std::uint32_t frame = 0;
    double validUntil = 0;
};
#pragma pack(pop)

static_assert(sizeof(FastTMXAnimCacheEntry) == 20);

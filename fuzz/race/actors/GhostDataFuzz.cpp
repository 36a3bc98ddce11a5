// Reads arbitrary bytes as a stored ghost, as the race does before it replays one. What reads back must be a
// ghost the race can play (a boat, at most 3600 finite samples) and must store and read back the same.
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Log.h"
#include "race/actors/GhostData.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::setLevel(platform::Log::Level::Off);
    GhostData::registerCoders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AutoreleasePool pool;
    const std::span<const std::uint8_t> bytes(data, size);
    std::string why;
    const std::optional<GhostData> ghost = size > 0 && data[0] == 'A'
                                               ? GhostData::unarchived(bytes.subspan(1), &why)
                                               : GhostData::unzipped(bytes, &why);
    if (!ghost) {
        if (why.empty())
            std::abort();
        return 0;
    }
    if (ghost->rozaType < 0 || ghost->rozaType >= GhostData::kRozaTypeCount ||
        ghost->samples.size() > GhostData::kMaxSamples)
        std::abort();
    for (const GhostPosData::Value& v : ghost->samples)
        if (!std::isfinite(v.posX) || !std::isfinite(v.posY) || !std::isfinite(v.time))
            std::abort();
    const auto again = GhostData::zipped(*ghost);
    if (!again)
        std::abort();
    const std::optional<GhostData> back = GhostData::unzipped(*again, &why);
    if (!back || !(*back == *ghost))
        std::abort();
    return 0;
}

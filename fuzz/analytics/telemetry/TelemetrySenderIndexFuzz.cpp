// Any bytes as the upload queue's index file: a damaged one is deleted and the queue starts empty; a
// readable one lists only blocks whose names are block names (nothing that could reach outside the storage
// folder when a block is read or deleted).
#include "analytics/telemetry/TelemetryDataSenderIndex.h"

#include "platform/core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        return true;
    }();
    (void)quiet;
    const std::string path = TelemetryDataSenderIndex::filePath();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const RefPtr<TelemetryDataSenderIndex> index = TelemetryDataSenderIndex::instantiatedIndex();
    if (!index)
        std::abort();
    for (const auto& [key, blocks] : index->index())
        for (const auto& block : blocks)
            if (!block || !TelemetryDataSenderBlockInfo::isBlockIdentifier(block->identifier()))
                std::abort();
    return 0;
}

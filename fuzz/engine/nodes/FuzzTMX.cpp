#include "engine/nodes/VLTMXMapInfo.h"
#include "platform/AutoreleasePool.h"
#include "platform/Log.h"

#include <string_view>

// Every map file the game reads goes through this parser, so any input must end in a map or a refusal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        return true;
    }();
    (void)quiet;
    AutoreleasePool pool;
    if (VLTMXMapInfo* info =
            VLTMXMapInfo::formatWithXML(std::string_view(reinterpret_cast<const char*>(data), size), "")) {
        // Walk what the builders walk.
        for (const RefPtr<VLTMXLayerInfo>& layer : info->layers()) {
            const std::size_t cells =
                std::size_t(layer->layerSize().width) * std::size_t(layer->layerSize().height);
            if (layer->tileCount() != cells)
                __builtin_trap();
            for (const RefPtr<VLTMXTilesetInfo>& tileset : info->tilesets())
                for (std::size_t i = 0; i < layer->tileCount(); ++i)
                    (void)tileset->rectForGID(layer->tiles()[i]);
        }
    }
    return 0;
}

#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"
#include "tools/assetgen/draw/TmxWriter.h"

#include <span>
#include <string>

namespace assetgen {

// The distant scenery behind the water of seven tracks: a pair of tile maps for each ("BGmightyBeach1.tmx"
// and "BGmightyBeach2.tmx" for the beach's dunes, then the river's wooded banks, the mountain range, the
// green coast with its lighthouse, the storm's cliffs, the pyramids and the mesas of the wild west), each at
// 32-pixel tiles and as "-hd" at 64-pixel tiles, with its one layer "layer" over a tileset of its own cut
// from the same picture ("BGmightyBeach.png"). The sky lays the two maps end to end and leapfrogs them, so
// the picture is one panorama whose right edge joins its left edge, split in two. Each stands on its bottom
// edge, which the sky puts a little below the still water, so the scenery is solid down to it.
class BackgroundMaps {
public:
    static constexpr int kTile = 16; // art pixels
    static constexpr int kFirstWidth = 48;
    static constexpr int kSecondWidth = 40;

    struct Family {
        int track;
        const char* stem; // "BGmightyBeach"
        int rows;
    };
    static std::span<const Family> families();
    // The whole panorama of a family, both maps side by side.
    static PixelCanvas panorama(const Family& family);
    // The family's two maps with `tilePixels`-pixel tiles over `image`, and its tileset at art size.
    struct Maps {
        TmxMap first, second;
        PixelCanvas tileset;
    };
    static Maps maps(const Family& family, int tilePixels, const std::string& image);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen

#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/CourseTileset.h"
#include "tools/assetgen/draw/TmxWriter.h"

#include <string>
#include <vector>

namespace assetgen {

// Every course map of the track table, each at 32-pixel tiles and as "-hd" at 64-pixel tiles, over its
// track's look of the course tileset (CourseTileset). A map is one layer, "layer", 20 rows high with its
// bottom edge at course y 0, on one tileset, its data in base64 over zlib.
//
// A track lays its two maps end to end from the start line and repeats them every lap, so the two widths of
// every track that uses a map together stay within the track's course length (in tiles); maps shared by
// several tracks take the narrowest. What stands on a map is placed on the water surface of every track the
// map serves, at the place it serves it at (the surface comes from the course's own tables): coins ride just
// above the surface, reward slots (which the race fills) come at intervals, and obstacles stand in the
// waterline with coins arched over them, wherever all those surfaces agree on the cell. The licence maps are
// bare. The course of an obstacle test (from where its boat starts to where the test ends) holds only the
// test's own obstacles, which stand behind its waves, where the waves throw the boat over them; those of the
// sticky test far along a race's maps and of the duel that fails on any damage hold none.
class CourseMaps {
public:
    static constexpr int kMapHeight = 20;
    // A cell on a phone, in points; a tablet doubles both the points and the course.
    static constexpr int kTilePoints = 32;

    enum class Content { Race, Bare };

    // Where a map lies on one track: that track and the x of the map's left edge (phone points).
    struct Placement {
        int track;
        float offset;
    };

    struct Plan {
        std::string file; // "mightyBeach1.tmx"
        std::string look; // the tileset's look
        Content content = Content::Race;
        int width = 0; // tiles
        std::vector<Placement> placements;
    };

    // Every map of the track table, each once, in the order of the tracks.
    static const std::vector<Plan>& plans();
    static const Plan& plan(const std::string& file);
    // The map of a plan with `tilePixels`-pixel tiles over `image`.
    static TmxMap map(const Plan& plan, int tilePixels, const std::string& image);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen

#pragma once

#include "tools/assetgen/draw/BundleWriter.h"

#include <span>
#include <string>
#include <string_view>

namespace assetgen {

// "gamecenter-catalogue.plist", what the simulated Game Center knows of the game: the sixteen best-lap
// boards (lowest first) and the four totals (highest first), and the 39 achievements, each with the title
// the player reads.
class GameCenterCatalogue {
public:
    struct Leaderboard {
        std::string_view identifier;
        // A lap board's title comes from its track instead.
        std::string_view title;
        bool ascending;
        // The track of a lap board, -1 for a total.
        int trackType = -1;
    };
    struct Achievement {
        std::string_view identifier;
        std::string_view title;
    };

    static std::span<const Leaderboard> leaderboards();
    static std::span<const Achievement> achievements();
    // The title the player reads: a lap board is named after its track, as the menus name it.
    static std::string titleOf(const Leaderboard& board);

    static void write(BundleWriter& bundle);
};

} // namespace assetgen

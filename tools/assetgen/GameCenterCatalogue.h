#pragma once

#include "tools/assetgen/BundleWriter.h"

#include <span>
#include <string_view>

namespace assetgen {

// "gamecenter-catalogue.plist", what the simulated Game Center knows of the game: the sixteen best-lap
// boards (lowest first) and the four totals (highest first), and the 39 achievements, each with the title
// the player reads.
class GameCenterCatalogue {
public:
    struct Leaderboard {
        std::string_view identifier;
        std::string_view title;
        bool ascending;
    };
    struct Achievement {
        std::string_view identifier;
        std::string_view title;
    };

    static std::span<const Leaderboard> leaderboards();
    static std::span<const Achievement> achievements();

    static void write(BundleWriter& bundle);
};

} // namespace assetgen

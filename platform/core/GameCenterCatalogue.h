#pragma once

#include "platform/core/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// What the simulated Game Center knows of the game: "gamecenter-catalogue.plist" of the bundle, a
// dictionary with a "leaderboards" array (each a dictionary of "identifier", "title" and "order", which is
// "ascending" when the lowest score is the best, as for lap times, or "descending") and an "achievements"
// array (each "identifier" and "title"). A catalogue with anything missing, mistyped or listed twice is
// refused whole, with the reason.
class GameCenterCatalogue {
public:
    struct Leaderboard {
        std::string identifier;
        std::string title;
        bool ascending = false;
        friend bool operator==(const Leaderboard&, const Leaderboard&) = default;
    };
    struct Achievement {
        std::string identifier;
        std::string title;
        friend bool operator==(const Achievement&, const Achievement&) = default;
    };

    std::vector<Leaderboard> leaderboards;
    std::vector<Achievement> achievements;

    const Leaderboard* leaderboard(const std::string& identifier) const;
    const Achievement* achievement(const std::string& identifier) const;

    static std::optional<GameCenterCatalogue> parse(const PropertyValue::Dictionary& content,
                                                    std::string* error);
    static std::optional<GameCenterCatalogue> parse(std::span<const std::uint8_t> bytes, std::string* error);
    // Reads the file; a bundle file is never moved or written.
    static std::optional<GameCenterCatalogue> load(const std::string& path, std::string* error);

    // "gamecenter-catalogue.plist" in the bundle.
    static std::string defaultPath();
};

} // namespace platform

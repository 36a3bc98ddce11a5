// Reads arbitrary bytes as the simulated Game Center's catalogue: refused with a reason, or boards and
// achievements that each have an identifier, listed once.
#include "platform/core/GameCenterCatalogue.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log::setLevel(platform::Log::Level::Off);
    std::string error;
    const auto catalogue = platform::GameCenterCatalogue::parse(std::span(data, size), &error);
    if (!catalogue)
        return error.empty() ? (std::abort(), 0) : 0;
    std::set<std::string> boards, achievements;
    for (const auto& board : catalogue->leaderboards)
        if (board.identifier.empty() || !boards.insert(board.identifier).second)
            std::abort();
    for (const auto& achievement : catalogue->achievements)
        if (achievement.identifier.empty() || !achievements.insert(achievement.identifier).second)
            std::abort();
    return 0;
}

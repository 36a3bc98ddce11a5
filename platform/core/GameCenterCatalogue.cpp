/*
 * Turns the bundle's property list of leaderboards and achievements into a checked catalogue, or
 * into nothing plus a reason. Control runs down a chain: load reads the bytes, the byte overload
 * of parse decodes them into a dictionary, and the dictionary overload checks the entries and
 * builds the lists. The first failure ends the chain, and the caller's error pointer is handed
 * down so that the stage that failed writes the reason. The lookups then search the finished lists
 * by identifier.
 */
#include "platform/core/GameCenterCatalogue.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "platform/core/PlistFile.h"

#include <set>

namespace platform {

namespace {

// Identifiers go back into the state file as keys; the reader hands out only text the file can hold.
const std::string* identifierOf(const PropertyValue& entry) {
    // A value that is not text and an empty text both come out as null, so parse gives one reason
    // for both.
    const std::string* text = entry["identifier"].string();
    return text && !text->empty() ? text : nullptr;
}

} // namespace

// The result points into the vector, so it holds only until `leaderboards` changes or the
// catalogue goes away. Null means the identifier is unknown.
const GameCenterCatalogue::Leaderboard*
GameCenterCatalogue::leaderboard(const std::string& identifier) const {
    for (const Leaderboard& board : leaderboards)
        if (board.identifier == identifier)
            return &board;
    return nullptr;
}

const GameCenterCatalogue::Achievement*
GameCenterCatalogue::achievement(const std::string& identifier) const {
    for (const Achievement& entry : achievements)
        if (entry.identifier == identifier)
            return &entry;
    return nullptr;
}

std::optional<GameCenterCatalogue> GameCenterCatalogue::parse(const PropertyValue::Dictionary& content,
                                                              std::string* error) {
    // Refusals below go through here, which drops the partly built catalogue. The caller may pass
    // a null `error` when the reason is not wanted.
    auto refuse = [error](std::string why) -> std::optional<GameCenterCatalogue> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    const auto boards = content.find("leaderboards");
    const auto achievements = content.find("achievements");
    // An empty array passes and gives an empty list; only a missing key or another type is
    // refused.
    if (boards == content.end() || !boards->second.array())
        return refuse("no \"leaderboards\" array");
    if (achievements == content.end() || !achievements->second.array())
        return refuse("no \"achievements\" array");

    GameCenterCatalogue catalogue;
    std::set<std::string> seen;
    const PropertyValue::Array& boardList = *boards->second.array();
    for (std::size_t i = 0; i < boardList.size(); ++i) {
        const PropertyValue& entry = boardList[i];
        const std::string where = "leaderboard " + std::to_string(i);
        if (!entry.dictionary())
            return refuse(where + " is not a dictionary");
        const std::string* identifier = identifierOf(entry);
        const std::string* title = entry["title"].string();
        const std::string* order = entry["order"].string();
        if (!identifier)
            return refuse(where + " has no \"identifier\"");
        if (!title)
            return refuse(where + " (" + *identifier + ") has no \"title\"");
        if (!order || (*order != "ascending" && *order != "descending"))
            return refuse(where + " (" + *identifier + ") has no \"order\" of ascending or descending");
        // insert reports false in `second` when the identifier is already in the set, which is how
        // a repeat is found.
        if (!seen.insert(*identifier).second)
            return refuse("leaderboard \"" + *identifier + "\" is listed twice");
        // The check above leaves only two possible orders, so anything other than "ascending" is
        // "descending" here.
        catalogue.leaderboards.push_back({*identifier, *title, *order == "ascending"});
    }
    // Starting over lets an achievement carry the same identifier as a board; only repeats within
    // one list are refused.
    seen.clear();
    const PropertyValue::Array& achievementList = *achievements->second.array();
    for (std::size_t i = 0; i < achievementList.size(); ++i) {
        const PropertyValue& entry = achievementList[i];
        const std::string where = "achievement " + std::to_string(i);
        if (!entry.dictionary())
            return refuse(where + " is not a dictionary");
        const std::string* identifier = identifierOf(entry);
        const std::string* title = entry["title"].string();
        if (!identifier)
            return refuse(where + " has no \"identifier\"");
        if (!title)
            return refuse(where + " (" + *identifier + ") has no \"title\"");
        if (!seen.insert(*identifier).second)
            return refuse("achievement \"" + *identifier + "\" is listed twice");
        catalogue.achievements.push_back({*identifier, *title});
    }
    return catalogue;
}

std::optional<GameCenterCatalogue> GameCenterCatalogue::parse(std::span<const std::uint8_t> bytes,
                                                              std::string* error) {
    const auto content = PlistFile::parse(bytes, error);
    if (!content)
        return std::nullopt;
    return parse(*content, error);
}

std::optional<GameCenterCatalogue> GameCenterCatalogue::load(const std::string& path, std::string* error) {
    std::string bytes;
    if (!AtomicFile::read(path, bytes, error))
        return std::nullopt;
    // The span only views `bytes`, which therefore has to live until parse returns.
    return parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error);
}

std::string GameCenterCatalogue::defaultPath() {
    return Paths::bundlePath("gamecenter-catalogue.plist");
}

} // namespace platform

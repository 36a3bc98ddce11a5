/*
 * Feeds controller mappings to SDL line by line and counts those taken and refused. addFromFile
 * gathers a whole file within a size limit and hands it to addFromText, which passes over blank
 * lines, comments and other platforms' mappings. A refused line does not stop the ones after it,
 * and the log names the first one.
 */
#include "platform/core/GameControllerMappings.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace platform {

namespace {

constexpr std::string_view kPlatformField = "platform:";

// The value of the line's platform field, empty when it has none.
std::string_view platformOf(std::string_view line) {
    // The value runs to the next comma, or to the end of the line when there is none:
    // "platform:Linux," gives "Linux".
    const auto at = line.find(kPlatformField);
    if (at == std::string_view::npos)
        return {};
    std::string_view value = line.substr(at + kPlatformField.size());
    return value.substr(0, value.find(','));
}

// Compares without regard to case. The casts matter because std::tolower is undefined for a
// negative char.
bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A zero byte counts too; it would otherwise cut the line short once it is passed to SDL as a C
// string.
bool hasControlCharacter(std::string_view line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return true;
    return false;
}

} // namespace

GameControllerMappings::Result GameControllerMappings::addFromText(std::string_view text,
                                                                   const std::string& source) {
    Result result;
    long firstRefused = 0;
    long lineNumber = 0;
    const std::string_view here = SDL_GetPlatform();
    while (!text.empty()) {
        ++lineNumber;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline leaves the text empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::string_view platform = platformOf(line);
        // These checks come before the platform test, so an overlong line is counted as refused
        // even when it names another platform.
        bool refused = line.size() > kMaxLineBytes || hasControlCharacter(line);
        if (!refused && !platform.empty() && !sameWord(platform, here))
            continue; // another platform's mapping
        // SDL answers 1 for a new mapping, 0 for one that replaces an earlier one and -1 for a
        // failure, so replacements count as taken.
        if (!refused)
            refused = SDL_GameControllerAddMapping(std::string(line).c_str()) < 0;
        if (refused) {
            if (!result.refused)
                firstRefused = lineNumber;
            ++result.refused;
        } else {
            ++result.added;
        }
    }
    if (result.refused)
        Log::warning("controller mappings of %s: %d taken, %d lines refused (the first is line %ld)",
                     source.c_str(), result.added, result.refused, firstRefused);
    else
        Log::info("controller mappings of %s: %d taken", source.c_str(), result.added);
    return result;
}

GameControllerMappings::Result GameControllerMappings::addFromFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // Having no mapping file is normal and passes without a log line.
        if (errno != ENOENT)
            Log::warning("controller mappings: %s cannot be read: %s", path.c_str(), std::strerror(errno));
        return {};
    }
    std::string text;
    char buffer[65536];
    // The last, shorter block makes read fail but still leaves its bytes in gcount; the next turn
    // gets none and ends the loop.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
        // Checked after each block, so the text outgrows the limit by at most one block, and
        // nothing from an oversized file reaches SDL.
        if (text.size() > kMaxFileBytes) {
            Log::warning("controller mappings: %s is larger than %zu bytes; not read", path.c_str(),
                         kMaxFileBytes);
            return {};
        }
    }
    // The loop ends the same way at the end of the file and on a read error; only bad() tells them
    // apart, and a partial text is dropped.
    if (file.bad()) {
        Log::warning("controller mappings: %s cannot be read to its end", path.c_str());
        return {};
    }
    return addFromText(text, path);
}

} // namespace platform

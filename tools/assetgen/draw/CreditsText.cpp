/*
 * Builds credits.txt from a fixed table: text() writes a line starting with "#", then each
 * section's heading in brackets followed by its lines in table order, and write() hands the result
 * to the bundle.
 */
#include "tools/assetgen/draw/CreditsText.h"

#include <array>
#include <string_view>

namespace assetgen {

namespace {

struct Section {
    std::string_view heading;
    // A section with fewer than four lines leaves the remaining places as empty views, which
    // text() skips; a fifth line would not compile.
    std::array<std::string_view, 4> lines;
};

// Short lines: the credits column is a third of a phone's width at the lines' scale.
constexpr std::array<Section, 8> kCredits{{
    {"Production", {"The Wakeloop maintainers"}},
    {"Programmation", {"The Wakeloop maintainers", "C++, SDL2, OpenAL, Box2D"}},
    {"Design", {"The Wakeloop maintainers"}},
    {"Art", {"Pixel art drawn by", "the asset generator"}},
    {"Music", {"Tunes of the synthesiser"}},
    {"Beta Testing",
     {"Thanks to everyone who", "played the builds,", "filed the issues and", "ran the test suite"}},
    {"Special Thanks", {"To the makers' families"}},
    {"Copyright", {"(c) The Wakeloop maintainers"}},
}};

} // namespace

std::string CreditsText::text() {
    std::string out = "# The credits race's lines: a heading in brackets, then its lines.\n";
    for (const Section& section : kCredits) {
        out.append("[").append(section.heading).append("]\n");
        for (std::string_view line : section.lines)
            if (!line.empty())
                out.append(line).append("\n");
    }
    return out;
}

void CreditsText::write(BundleWriter& bundle) {
    bundle.writeText("credits.txt", text());
}

} // namespace assetgen

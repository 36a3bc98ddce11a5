#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"

#include <span>
#include <string_view>

namespace assetgen {

// The nine front pages of the story's newspaper, "The Daily Wake", one loose image each at the bundle root
// in 1x and "-hd" ("newspapers_story_1.png" to "newspapers_story_9.png"): the masthead, the edition line, a
// headline in the pixel font that tells the story's news at that point, a printed picture and a column
// under the sub-headline. Painted at half the point size, so a page is kWidth * 2 by kHeight * 2 points
// on a phone, inside its 480 x 320 screen.
class NewspaperArt {
public:
    static constexpr int kWidth = 210;
    static constexpr int kHeight = 140;
    static constexpr int kCount = 9;

    enum class Picture { Race, Trophy, Helmet, StartLine, Podium, Sinking, Wave, Crown, Rivals };

    struct Page {
        std::string_view headline; // up to two lines of 16 characters, '\n' between them
        std::string_view subline;  // wrapped into the column
        Picture picture;
    };

    // Pages 1 to 9.
    static std::span<const Page> pages();
    // Page `number` (1-9); std::invalid_argument for any other, or when its texts do not fit.
    static PixelCanvas paint(int number);

    static void write(BundleWriter& bundle);
};

} // namespace assetgen

#include "tools/assetgen/draw/SoundBoardSheet.h"
#include "tools/assetgen/draw/PixelFont.h"

#include <gtest/gtest.h>

#include <string>

using assetgen::PixelFont;
using assetgen::SoundBoardSheet;

namespace {

// Every key's text fits inside its frame and uses glyphs the font has: a clipped or boxed name would be
// unreadable on the board.
TEST(SoundBoardSheet, EveryNameFitsItsKey) {
    const int room = SoundBoardSheet::kWidth - 8;
    for (int id = 0; id < SoundBoardSheet::kSounds; ++id) {
        const std::string_view name = SoundBoardSheet::soundName(id);
        EXPECT_FALSE(name.empty()) << id;
        EXPECT_LE(PixelFont::measure(name), room) << name;
        for (char c : name)
            EXPECT_TRUE(PixelFont::has(c)) << name;
    }
    for (int tune = 0; tune < SoundBoardSheet::kTunes; ++tune)
        EXPECT_LE(PixelFont::measure(SoundBoardSheet::tuneName(tune)), room) << tune;
    EXPECT_EQ(SoundBoardSheet::soundName(52), "");
}

} // namespace

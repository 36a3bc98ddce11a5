#include "tools/assetgen/draw/NewspaperArt.h"

#include <gtest/gtest.h>
#include <stdexcept>

using assetgen::NewspaperArt;

// Nine pages, each the same every time it is drawn, inside a phone's 480 x 320 screen, with the headline's
// red ink between the masthead's rules and the picture; no tenth. (A headline or column too long for its
// page stops the drawing, and with it the build.)
TEST(NewspaperArtTest, NinePagesDrawnAlikeEveryTime) {
    ASSERT_EQ(NewspaperArt::pages().size(), 9u);
    static_assert(NewspaperArt::kWidth * 2 <= 480 && NewspaperArt::kHeight * 2 <= 320);
    const assetgen::Color red = assetgen::Color::hex(0xa82838);
    for (int number = 1; number <= 9; ++number) {
        const assetgen::PixelCanvas page = NewspaperArt::paint(number);
        EXPECT_EQ(page.image().pixels, NewspaperArt::paint(number).image().pixels) << number;
        int headline = 0;
        for (int y = 36; y < 75; ++y)
            for (int x = 0; x < page.width(); ++x)
                headline += page.at(x, y) == red ? 1 : 0;
        EXPECT_GT(headline, 100) << number;
    }
    for (int number : {0, 10, -1})
        EXPECT_THROW(NewspaperArt::paint(number), std::invalid_argument) << number;
}

#include "tools/assetgen/draw/WindowSheet.h"

#include <gtest/gtest.h>

using assetgen::Color;
using assetgen::PixelCanvas;
using assetgen::WindowSheet;
using Edge = WindowSheet::Edge;

namespace {

// A window scales its sides along their length and its centre both ways: anything but one colour along
// that direction would smear, and sizes other than half the corner would leave gaps or overlaps.
TEST(WindowSheet, SidesAreHalfACornerAndUniformAlongTheirLength) {
    struct Case {
        Edge edge;
        bool alongX;
    };
    for (const Case c : {Case{Edge::Bottom, true}, Case{Edge::Top, true}, Case{Edge::Left, false},
                         Case{Edge::Right, false}}) {
        const PixelCanvas side = WindowSheet::side(c.edge);
        ASSERT_EQ(side.width(), WindowSheet::kSide);
        ASSERT_EQ(side.height(), WindowSheet::kSide);
        for (int y = 0; y < side.height(); ++y)
            for (int x = 0; x < side.width(); ++x) {
                EXPECT_TRUE(side.at(x, y).opaque());
                EXPECT_EQ(side.at(x, y), c.alongX ? side.at(0, y) : side.at(x, 0)) << x << "," << y;
            }
    }
    const PixelCanvas center = WindowSheet::center();
    ASSERT_EQ(center.width(), WindowSheet::kSide);
    for (int y = 0; y < center.height(); ++y)
        for (int x = 0; x < center.width(); ++x)
            EXPECT_EQ(center.at(x, y), Color::hex(0xffffff));
}

// Where a corner meets a side, the bevel continues without a step, and the corner's outer tip is cut.
TEST(WindowSheet, CornersContinueTheSidesBevel) {
    const PixelCanvas corner = WindowSheet::corner(Edge::Bottom, Edge::Left);
    ASSERT_EQ(corner.width(), WindowSheet::kCorner);
    const PixelCanvas bottom = WindowSheet::side(Edge::Bottom);
    const PixelCanvas left = WindowSheet::side(Edge::Left);
    const int k = WindowSheet::kCorner, s = WindowSheet::kSide;
    for (int i = 0; i < s; ++i) {
        // The corner's right column against the bottom side's first column; its top row against the left
        // side's first row.
        EXPECT_EQ(corner.at(k - 1, k - s + i), bottom.at(0, i)) << i;
        EXPECT_EQ(corner.at(i, 0), left.at(i, 0)) << i;
    }
    EXPECT_TRUE(corner.at(0, k - 1).transparent());
    EXPECT_TRUE(WindowSheet::corner(Edge::Top, Edge::Right).at(k - 1, 0).transparent());
}

} // namespace

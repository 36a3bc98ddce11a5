#include "tools/assetgen/draw/EquipmentIcons.h"

#include <gtest/gtest.h>

#include <set>

using assetgen::Color;
using assetgen::EquipmentIcons;
using assetgen::Palette;
using assetgen::PixelCanvas;

namespace {

// The shop tints an icon with its rarity's colour, which only works on greys: every drawn pixel is a grey,
// light enough for the tint to show, or the dark rim; and each icon fills its slot-sized square.
TEST(EquipmentIcons, IconsAreTintableGreysInsideADarkRim) {
    const std::vector<std::string>& names = EquipmentIcons::names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "names are unique";
    for (const std::string& name : names) {
        const PixelCanvas icon = EquipmentIcons::icon(name);
        ASSERT_EQ(icon.width(), EquipmentIcons::kSize) << name;
        ASSERT_EQ(icon.height(), EquipmentIcons::kSize) << name;
        int drawn = 0, light = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const Color c = icon.at(x, y);
                if (c.transparent())
                    continue;
                ++drawn;
                ASSERT_TRUE(c.opaque()) << name;
                if (c == Palette::kOutline)
                    continue;
                ASSERT_TRUE(c.r == c.g && c.g == c.b) << name << " at " << x << "," << y;
                light += c.r >= 0xa0;
            }
        EXPECT_GT(light, drawn / 3) << name << " is mostly light";
    }
    EXPECT_THROW(EquipmentIcons::icon("system1.png"), std::invalid_argument);
}

} // namespace

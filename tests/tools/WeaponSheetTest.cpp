#include "tools/assetgen/draw/WeaponSheet.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using assetgen::PixelCanvas;
using assetgen::WeaponSheet;

namespace {

int opaqueCount(const PixelCanvas& c) {
    int count = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            count += c.at(x, y).a > 0 ? 1 : 0;
    return count;
}

// Every frame the guns and shots read is drawn, once, and shows something; a name outside the set is
// refused.
TEST(WeaponSheet, EveryFrameIsDrawn) {
    const std::vector<std::string> names = WeaponSheet::frameNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const char* needed :
         {"cannonA.png", "cannonFlame_4.png", "empty_ammo_1.png", "laserBeamBlue.png", "fireballPurple_2.png",
          "rocket_8.png", "rocketMini_8.png", "torpedo_4.png", "rail_7.png", "ghost_7.png", "tomahwak.png",
          "gatling_bullet.png", "beam_2.png"})
        EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
    for (const std::string& name : names) {
        const std::string stem = name.substr(0, name.size() - 4);
        if (stem.find("cannon") == 0 || stem.find("laser") == 0 || stem.find("empty_ammo") == 0)
            continue;
        EXPECT_GT(opaqueCount(WeaponSheet::shot(stem)), 4) << name;
    }
    EXPECT_THROW(WeaponSheet::shot("rocket_9"), std::invalid_argument);
    EXPECT_THROW(WeaponSheet::shot("tomahawk"), std::invalid_argument);
}

// The barrel is as long as the muzzle's place says; the beam is 12 points wide and the same in every
// column, since it is stretched along its length; a shot is about as long as the width it breaks on a hull.
TEST(WeaponSheet, SizesFollowTheGame) {
    const PixelCanvas cannon = WeaponSheet::cannon();
    EXPECT_GE(cannon.width(), 45);
    EXPECT_LE(cannon.width(), 50);
    for (bool blue : {false, true}) {
        const PixelCanvas beam = WeaponSheet::laserBeam(blue);
        ASSERT_EQ(beam.width(), WeaponSheet::kLaserBeamWidth);
        for (int y = 0; y < beam.height(); ++y)
            for (int x = 1; x < beam.width(); ++x)
                EXPECT_EQ(beam.at(x, y), beam.at(0, y)) << x << "," << y;
    }
    const std::map<std::string, int> widths{{"fireball_1", 4}, {"fireGrenade_1", 12}, {"plasmaBall_1", 12},
                                            {"rocket_1", 16},  {"mine", 16},          {"torpedo_1", 16},
                                            {"boomrang_1", 8}, {"ghost_1", 10},       {"gatling_bullet", 4}};
    for (const auto& [name, width] : widths) {
        const PixelCanvas shot = WeaponSheet::shot(name);
        EXPECT_GE(shot.width(), width) << name;
        EXPECT_LE(shot.width(), 2 * width + 4) << name;
    }
}

} // namespace

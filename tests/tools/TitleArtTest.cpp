#include "tools/assetgen/draw/TitleArt.h"
#include "tools/assetgen/draw/MenuSheet.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string_view>
#include <vector>

using assetgen::MenuSheet;
using assetgen::PixelCanvas;
using assetgen::TitleArt;

namespace {

// The title menu places the flames at (160, 93) and (195, 148) points from the boat picture's bottom-left
// corner: each lands on its gun's muzzle.
TEST(TitleArt, TheFlamesPlacesAreTheGunsMuzzles) {
    const PixelCanvas boat = TitleArt::decorBoat();
    ASSERT_EQ(boat.width() * 2, 230);
    ASSERT_EQ(boat.height() * 2, 170);
    struct Muzzle {
        int x, y; // points from the bottom-left corner
    };
    for (const Muzzle m : {Muzzle{160, 93}, Muzzle{195, 148}}) {
        SCOPED_TRACE(testing::Message() << m.x << ", " << m.y);
        const int x = m.x / 2;
        const int y = boat.height() - 1 - m.y / 2;
        bool onGun = false;
        for (int dy = -1; dy <= 1; ++dy)
            onGun = onGun || boat.at(x, y + dy).opaque();
        EXPECT_TRUE(onGun);
    }
    // The same picture every run.
    EXPECT_EQ(TitleArt::decorBoat().image().pixels, boat.image().pixels);
}

TEST(MenuSheet, HoldsThePadlockAndTheProfileButtonBesideTheCards) {
    std::vector<std::string_view> names(MenuSheet::frameNames().begin(), MenuSheet::frameNames().end());
    for (const char* name : {"saveIcon.png", "lock.png", "small_C_card.png", "large_S_card.png"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    const PixelCanvas lock = MenuSheet::lock();
    EXPECT_EQ(lock.width(), 20);
    EXPECT_EQ(lock.height(), 24);
}

} // namespace

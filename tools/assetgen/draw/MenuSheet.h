#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"
#include "tools/assetgen/draw/SpriteSheetPacker.h"

#include <span>
#include <string_view>

namespace assetgen {

// The menus' sheet, "menu.png" with "menu.plist", which the loading screen loads for every menu: the
// profile button's floppy disk ("saveIcon.png", 36 points), the padlock of locked entries ("lock.png", 20 x
// 24), the profile screen's delete mark ("deleteProfile.png") and cloud copies ("cloudDownload.png",
// "cloudUpload.png"), the class cards C, B, A and S, small ("small_C_card.png", 20 x 28) and large
// ("large_C_card.png", 88 x 56): a card of the class's colour with its letter, and the mode menus' pieces:
// the choice arrow pointing right ("arrow.png", 20 x 30), the flag of a test never run ("smallFlagMenu.png")
// the bunting banner behind a category's card ("flag_banner_3_rows.png", 100 x 60) and the amber sign of a
// boat below its events' class ("warningSign.png", 26 x 26). Frames are drawn at
// half their point size and doubled, chunky like the rest of the menus.
class MenuSheet {
public:
    // Every frame name of the sheet.
    static std::span<const std::string_view> frameNames();

    static PixelCanvas saveIcon();
    static PixelCanvas lock();
    static PixelCanvas deleteMark();
    static PixelCanvas cloud(bool upload);
    // Class 0-3 (C, B, A, S).
    static PixelCanvas card(int rozaClass, bool large);
    static PixelCanvas arrow();
    static PixelCanvas smallFlag();
    static PixelCanvas flagBanner();
    static PixelCanvas warningSign();

    static void addFrames(SpriteSheetPacker& sheet);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen

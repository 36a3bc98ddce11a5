/*
 * Draws the two small white frames of the "hud" sheet and also writes the bordered one as a
 * separate PNG at single and double size.
 */
#include "tools/assetgen/HudSheet.h"

namespace assetgen {

PixelCanvas HudSheet::square() {
    return PixelCanvas(6, 6, Color::hex(0xffffff));
}

PixelCanvas HudSheet::borderSquare() {
    PixelCanvas c(8, 8, Color::hex(0xffffff, 170));
    // Leaves a one-pixel rim in the canvas's starting colour.
    c.fillRect(1, 1, 6, 6, Color::hex(0xffffff));
    return c;
}

void HudSheet::addFrames(SpriteSheetPacker& sheet) {
    sheet.add("zozaz.png", square());
    sheet.add("zozazBorder.png", borderSquare());
}

void HudSheet::write(BundleWriter& bundle) {
    SpriteSheetPacker sheet("hud");
    addFrames(sheet);
    sheet.write(bundle);
    bundle.writePng("zozazBorder.png", borderSquare().image());
    bundle.writePng("zozazBorder-hd.png", borderSquare().scaled(2).image());
}

} // namespace assetgen

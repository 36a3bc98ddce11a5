/*
 * Draws the sharing screens' widgets pixel by pixel and packs them into one sheet. The write
 * method drives it all: it has each kind of box drawn whole, cuts it into nine pieces, then adds
 * the switch, check mark, arrow, spinner frames, caret and bullet before the packer writes to the
 * bundle. The drawing methods share no state, so each can be called alone.
 */
#include "tools/assetgen/draw/ShareUiSheet.h"

#include "tools/assetgen/draw/Palette.h"
#include "tools/assetgen/draw/SpriteSheetPacker.h"

#include <array>
#include <cmath>
#include <string>

namespace assetgen {

namespace {

using P = Palette;

// The four colours of a box. The focus ring draws with rim for its outer line and light for its
// inner one.
struct BoxColours {
    Color fill;
    Color light;
    Color dark;
    Color rim;
};

// "panel" has no test of its own: it takes the cream colours at the end, and so does a kind that
// matches nothing, without an error.
BoxColours colours(std::string_view kind) {
    if (kind == "button")
        return {Color::hex(0xe2eaf4), P::kFoam, Color::hex(0x9fb0c8), P::kOutline};
    if (kind == "cancel")
        return {Color::hex(0x403c54), Color::hex(0x5e5878), Color::hex(0x2a2638), P::kOutline};
    if (kind == "bar")
        return {Color::hex(0x26427a), Color::hex(0x3a5e9c), P::kDeepWater, P::kOutline};
    if (kind == "barbutton")
        return {Color::hex(0x385c96), Color::hex(0x5a80b8), Color::hex(0x1f3a68), P::kOutline};
    if (kind == "focus")
        return {P::kClear, P::kSkyGold, P::kSkyAmber, P::kSkyAmber};
    // Grey, for a tint to colour: white takes the tint as it is, the edges and the rim go darker.
    if (kind == "tintbar")
        return {Color::hex(0xffffff), Color::hex(0xffffff), Color::hex(0x9a9a9a), P::kOutline};
    if (kind == "tintbarbutton")
        return {Color::hex(0xc4c4c4), Color::hex(0xeeeeee), Color::hex(0x7c7c7c), P::kOutline};
    return {Color::hex(0xfaf8ec), P::kSunCore, Color::hex(0xc8c2b0), P::kOutline};
}

} // namespace

PixelCanvas ShareUiSheet::box(std::string_view kind) {
    constexpr int side = kCorner * 3;
    const BoxColours c = colours(kind);
    PixelCanvas b(side, side, c.fill);
    if (kind == "focus") {
        // A two-pixel gold ring, open inside, that sits around the chosen row or button.
        b.clear();
        b.strokeRect(0, 0, side, side, c.rim);
        b.strokeRect(1, 1, side - 2, side - 2, c.light);
    } else {
        // A raised pixel box: light upper and left inner edges, dark lower and right, a dark rim with its
        // corners cut.
        b.hline(1, side - 2, 1, c.light);
        b.vline(1, 1, side - 2, c.light);
        // The dark edges come after the light ones, so they win the pixels where the two meet, at
        // the lower left and upper right.
        b.hline(1, side - 2, side - 2, c.dark);
        b.vline(side - 2, 1, side - 2, c.dark);
        b.strokeRect(0, 0, side, side, c.rim);
    }
    // The corners are cut last, for the focus ring too, because the rim stroke above covers them.
    for (const auto [x, y] :
         std::array<std::array<int, 2>, 4>{{{0, 0}, {side - 1, 0}, {0, side - 1}, {side - 1, side - 1}}})
        b.set(x, y, P::kClear);
    return b;
}

PixelCanvas ShareUiSheet::switchArt(bool on) {
    constexpr int w = 28, h = 14;
    PixelCanvas s(w, h);
    const Color track = on ? Color::hex(0x3aa65a) : Color::hex(0xb4b2c6);
    s.fillRect(1, 1, w - 2, h - 2, track);
    s.strokeRect(0, 0, w, h, P::kOutline);
    s.set(0, 0, P::kClear);
    s.set(w - 1, 0, P::kClear);
    s.set(0, h - 1, P::kClear);
    s.set(w - 1, h - 1, P::kClear);
    // The knob sits right when on, left when off; the track says I or O beside it.
    const int knobX = on ? w - 13 : 1;
    s.fillRect(knobX, 1, 12, h - 2, P::kHullWhite);
    s.strokeRect(knobX, 1, 12, h - 2, P::kShadow);
    s.hline(knobX + 1, knobX + 10, 2, P::kSunCore);
    if (on)
        s.vline(7, 4, 9, P::kFoam);
    else
        s.strokeRect(w - 10, 4, 5, 6, P::kShadow);
    return s;
}

PixelCanvas ShareUiSheet::check() {
    PixelCanvas c(12, 12);
    // Top left corners of 2 x 2 stamps: down to the foot at (4, 9), then up to the right, steeper
    // towards the end.
    constexpr std::array<std::array<int, 2>, 9> path{
        {{1, 6}, {2, 7}, {3, 8}, {4, 9}, {5, 8}, {6, 7}, {7, 5}, {8, 3}, {10, 1}}};
    for (const auto [x, y] : path) {
        c.fillRect(x, y, 2, 2, Color::hex(0x2f6fc0));
    }
    // The last two stamps, at (8, 3) and (10, 1), touch only at a corner; the pixel at (9, 2)
    // thickens that joint.
    c.line({9, 2}, {10, 1}, Color::hex(0x2f6fc0));
    return c;
}

PixelCanvas ShareUiSheet::disclosure() {
    PixelCanvas d(7, 11);
    // Each pass draws a row of the upper arm and its mirror image in the lower one, rows 0 to 4
    // and 10 to 6. Row 5, the tip, is left for the single rectangle after the loop.
    for (int i = 0; i < 5; ++i) {
        d.fillRect(1 + i, i, 2, 1, P::kChrome);
        d.fillRect(1 + i, 10 - i, 2, 1, P::kChrome);
    }
    d.fillRect(5, 5, 2, 1, P::kChrome);
    return d;
}

PixelCanvas ShareUiSheet::spinner(int frame) {
    constexpr int side = 24;
    PixelCanvas s(side, side);
    // Eight blocks round a ring; the lead block is brightest and the ones behind it fade.
    for (int i = 0; i < kSpinnerFrames; ++i) {
        // Starting at -90 degrees puts block 0 at the top, and since y grows downwards the blocks
        // run clockwise. The 2 taken off x and y below centres each 5 x 5 block on its point of
        // the ring.
        const double angle = (i * 45.0 - 90.0) * std::acos(-1.0) / 180.0;
        const int x = static_cast<int>(std::lround(11 + 8 * std::cos(angle))) - 2;
        const int y = static_cast<int>(std::lround(11 + 8 * std::sin(angle))) - 2;
        // How many steps block i trails the lead. Adding kSpinnerFrames keeps the remainder from
        // going negative: in frame 1, block 7 gives (1 - 7 + 8) % 8 = 2. Trails of 3 and more
        // share the last shade.
        const int behind = (frame - i + kSpinnerFrames) % kSpinnerFrames;
        const std::array<Color, 4> shades{P::kSunCore, P::kFoam, P::kGlint, P::kChrome};
        s.fillRect(x, y, 5, 5, shades[static_cast<std::size_t>(std::min(behind, 3))]);
        s.strokeRect(x, y, 5, 5, P::kOutline);
    }
    return s;
}

void ShareUiSheet::write(BundleWriter& bundle) {
    SpriteSheetPacker sheet("sheets/share-ui", 128);
    for (const std::string_view kind :
         {"panel", "button", "cancel", "bar", "barbutton", "focus", "tintbar", "tintbarbutton"}) {
        const PixelCanvas whole = box(kind);
        // Column is i % 3 and row is i / 3, so piece 5 is the right edge, cropped at (8, 4).
        for (int i = 0; i < 9; ++i)
            sheet.add(std::string(kind) + "_" + std::to_string(i) + ".png",
                      whole.crop((i % 3) * kCorner, (i / 3) * kCorner, kCorner, kCorner));
    }
    sheet.add("switch_on.png", switchArt(true));
    sheet.add("switch_off.png", switchArt(false));
    sheet.add("check.png", check());
    sheet.add("disclosure.png", disclosure());
    for (int frame = 0; frame < kSpinnerFrames; ++frame)
        sheet.add("spinner_" + std::to_string(frame) + ".png", spinner(frame));
    PixelCanvas caret(2, 14, P::kMidWater);
    sheet.add("caret.png", caret);
    PixelCanvas bullet(6, 6);
    // Radius 2 about (2, 2) reaches coordinate 4, so the last row and column stay transparent.
    bullet.fillCircle(2, 2, 2, P::kShadow);
    sheet.add("bullet.png", bullet);
    sheet.write(bundle);
}

} // namespace assetgen

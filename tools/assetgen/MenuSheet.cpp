/*
 * Draws the menu's icons and class cards in code and packs them into the "menu" sheet. Each
 * drawing method paints on a small canvas and returns it scaled by two. The cards take their
 * letters and colours from one table, indexed by class number. The list of frame names is written
 * out separately from the code that adds the frames, so a new or renamed frame has to be changed
 * in both places.
 */
#include "tools/assetgen/MenuSheet.h"

#include "tools/assetgen/PixelFont.h"

#include <array>
#include <string>

namespace assetgen {

namespace {

using P = Palette;
using Point = PixelCanvas::Point;

// The cards are grouped by size here, while addFrames adds the small and large card of each class
// together, so the names agree but the order does not.
constexpr std::array<std::string_view, 13> kFrames{
    "saveIcon.png",     "lock.png",         "deleteProfile.png", "cloudDownload.png", "cloudUpload.png",
    "small_C_card.png", "small_B_card.png", "small_A_card.png",  "small_S_card.png",  "large_C_card.png",
    "large_B_card.png", "large_A_card.png", "large_S_card.png",
};

struct ClassLook {
    char letter;
    Color face;
    Color dark;
    Color light;
};

// The index is the class number: 0 is C, 1 is B, 2 is A and 3 is S. Reordering the rows changes
// which card a number gives.
constexpr std::array<ClassLook, 4> kClasses{{
    {'C', Color::hex(0x4cb84a), Color::hex(0x246b23), Color::hex(0xa8e69a)},
    {'B', Color::hex(0x3a8ee0), Color::hex(0x1d4f86), Color::hex(0xa6d6fa)},
    {'A', P::kHullRed, P::kHullRedDark, P::kSkyCoral},
    {'S', Color::hex(0xe0b020), Color::hex(0x8a6410), Color::hex(0xfff0a0)},
}};

} // namespace

std::span<const std::string_view> MenuSheet::frameNames() {
    return kFrames;
}

PixelCanvas MenuSheet::saveIcon() {
    PixelCanvas art(18, 18);
    const Color body = Color::hex(0x3a5ea8);
    // A floppy disk: the body with a cut corner, the metal shutter and the white label.
    const std::array outline{Point{1, 1}, Point{14, 1}, Point{16, 3}, Point{16, 16}, Point{1, 16}};
    art.fillPolygon(outline, body);
    art.fillRect(5, 1, 8, 5, P::kHullShade);
    art.fillRect(10, 2, 2, 3, P::kChrome);
    art.fillRect(3, 9, 12, 7, P::kHullWhite);
    art.hline(4, 13, 11, P::kHullShade);
    art.hline(4, 13, 13, P::kHullShade);
    art.hline(2, 15, 8, Color::hex(0x1d3a70));
    art.outline(P::kOutline);
    return art.scaled(2);
}

PixelCanvas MenuSheet::lock() {
    PixelCanvas art(8, 10);
    // The shackle, then the gold body with its keyhole.
    art.strokeRect(2, 0, 4, 5, P::kHullShade);
    art.fillRect(0, 4, 8, 6, Color::hex(0xe0b020));
    art.hline(0, 7, 4, Color::hex(0xfff0a0));
    art.fillRect(3, 6, 2, 2, P::kOutline);
    art.set(3, 8, P::kOutline);
    // The lock touches the edges of its 8 x 10 canvas, so it is moved one pixel into a larger one
    // to leave room for the outline.
    PixelCanvas framed(10, 12);
    framed.blit(art, 1, 1);
    framed.outline(P::kOutline);
    return framed.scaled(2);
}

PixelCanvas MenuSheet::deleteMark() {
    PixelCanvas art(12, 12);
    art.fillCircle(5, 5, 5, P::kHullRed);
    art.set(3, 2, P::kSkyCoral);
    // The two strokes run from (3, 3) to (7, 7) and from (3, 7) to (7, 3), crossing at the
    // circle's centre, (5, 5).
    for (int i = 0; i < 5; ++i) {
        art.set(3 + i, 3 + i, P::kHullWhite);
        art.set(3 + i, 7 - i, P::kHullWhite);
    }
    art.outline(P::kOutline);
    return art.scaled(2);
}

PixelCanvas MenuSheet::cloud(bool upload) {
    PixelCanvas art(16, 12);
    art.fillCircle(5, 6, 3, P::kHullWhite);
    art.fillCircle(9, 4, 4, P::kHullWhite);
    art.fillCircle(12, 7, 2, P::kHullWhite);
    art.fillRect(3, 7, 11, 3, P::kHullWhite);
    art.hline(3, 13, 9, P::kHullShade);
    // The arrow: up out of the cloud, or down into the device.
    const Color arrow = Color::hex(0x3a8ee0);
    art.vline(8, 4, 9, arrow);
    // The head widens from the tip back along the shaft: upload has its tip in row 3 and wider
    // rows at 4 and 5, download its tip in row 10 and wider rows at 9 and 8.
    const int tip = upload ? 3 : 10;
    const int dir = upload ? 1 : -1;
    art.set(8, tip, arrow);
    art.hline(7, 9, tip + dir, arrow);
    art.hline(6, 10, tip + 2 * dir, arrow);
    art.outline(P::kOutline);
    return art.scaled(2);
}

PixelCanvas MenuSheet::card(int rozaClass, bool large) {
    // The mask keeps the index inside the four entries, so 4 wraps round to class 0.
    const ClassLook& look = kClasses[static_cast<std::size_t>(rozaClass & 3)];
    const int w = large ? 24 : 10, h = large ? 32 : 14;
    const int scale = large ? 3 : 1;
    PixelCanvas art(w, h);
    art.fillRect(0, 0, w, h, look.face);
    art.strokeRect(0, 0, w, h, P::kOutline);
    art.hline(1, w - 2, 1, look.light);
    art.vline(1, 1, h - 2, look.light);
    art.hline(1, w - 2, h - 2, look.dark);
    art.vline(w - 2, 2, h - 2, look.dark);
    const std::string letter(1, look.letter);
    const int tw = PixelFont::measure(letter, scale);
    const int th = PixelFont::kHeight * scale;
    // Centres the letter, rounding down: a large C is 15 x 21 pixels on 24 x 32, which puts it at
    // (4, 5).
    const int x = (w - tw) / 2, y = (h - th) / 2;
    // The dark copy goes first, so that the white letter covers all but its lower right edge.
    art.text(x + 1, y + 1, letter, look.dark, scale);
    art.text(x, y, letter, P::kHullWhite, scale);
    if (large) {
        // Corner pips and a stripe under the letter, as on a playing card.
        art.text(3, 3, letter, P::kHullWhite);
        art.hline(4, w - 5, h - 6, look.light);
        art.hline(4, w - 5, h - 5, look.dark);
    }
    return art.scaled(2);
}

void MenuSheet::addFrames(SpriteSheetPacker& sheet) {
    sheet.add("saveIcon.png", saveIcon());
    sheet.add("lock.png", lock());
    sheet.add("deleteProfile.png", deleteMark());
    sheet.add("cloudDownload.png", cloud(false));
    sheet.add("cloudUpload.png", cloud(true));
    for (int rozaClass = 0; rozaClass < 4; ++rozaClass) {
        // The frame name is built from the table's letter, so a changed letter also renames two
        // frames.
        const std::string letter(1, kClasses[static_cast<std::size_t>(rozaClass)].letter);
        sheet.add("small_" + letter + "_card.png", card(rozaClass, false));
        sheet.add("large_" + letter + "_card.png", card(rozaClass, true));
    }
}

void MenuSheet::write(BundleWriter& bundle) {
    SpriteSheetPacker sheet("menu");
    addFrames(sheet);
    sheet.write(bundle);
}

} // namespace assetgen

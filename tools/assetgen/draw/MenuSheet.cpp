/*
 * Paints the menus' frames from shapes and hard-coded coordinates and hands them to a
 * SpriteSheetPacker under fixed names. Each painter works on a small PixelCanvas at half the final
 * size and returns it doubled, so coordinates and sizes inside a painter are half of what ends up
 * in the sheet. write() creates the "menu" packer, addFrames() fills it, and only then is it
 * written to the bundle. The name table behind frameNames() is a separate list from the names
 * addFrames() uses, so a frame added, renamed or dropped has to change in both.
 */
#include "tools/assetgen/draw/MenuSheet.h"

#include "tools/assetgen/draw/PixelFont.h"

#include <array>
#include <string>

namespace assetgen {

namespace {

using P = Palette;
using Point = PixelCanvas::Point;

// Nine single frames and eight cards make the 17. The order differs from addFrames(), so match
// entries by name and not by position. Raise the size with each new name: too many initialisers do
// not compile, while too few leave empty names at the end.
constexpr std::array<std::string_view, 17> kMenuSheetFrames{
    "saveIcon.png",     "lock.png",         "deleteProfile.png", "cloudDownload.png",
    "cloudUpload.png",  "small_C_card.png", "small_B_card.png",  "small_A_card.png",
    "small_S_card.png", "large_C_card.png", "large_B_card.png",  "large_A_card.png",
    "large_S_card.png", "arrow.png",        "smallFlagMenu.png", "flag_banner_3_rows.png",
    "warningSign.png",
};

// The letter is both painted on the card and built into its frame name. The face colour fills the
// card, light edges its top and left, and dark edges its bottom and right and shadows the letter.
struct ClassLook {
    char letter;
    Color face;
    Color dark;
    Color light;
};

// The index is the class number, so reordering the rows changes which card a class gets.
constexpr std::array<ClassLook, 4> kClasses{{
    {'C', Color::hex(0x4cb84a), Color::hex(0x246b23), Color::hex(0xa8e69a)},
    {'B', Color::hex(0x3a8ee0), Color::hex(0x1d4f86), Color::hex(0xa6d6fa)},
    {'A', P::kHullRed, P::kHullRedDark, P::kSkyCoral},
    {'S', Color::hex(0xe0b020), Color::hex(0x8a6410), Color::hex(0xfff0a0)},
}};

} // namespace

// The span points at a constant with static storage, so callers may keep it for the whole run.
std::span<const std::string_view> MenuSheet::frameNames() {
    return kMenuSheetFrames;
}

// The body covers pixels 1 to 16 of 18, which leaves one clear pixel on each side for the outline.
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
    // One pixel wider than the label on both sides, this line separates it from the body above.
    art.hline(2, 15, 8, Color::hex(0x1d3a70));
    art.outline(P::kOutline);
    return art.scaled(2);
}

// The padlock fills its 8 x 10 canvas from side to side, so it is copied to the middle of a 10 x
// 12 one before outlining; that gives the 20 x 24 frame.
PixelCanvas MenuSheet::lock() {
    PixelCanvas art(8, 10);
    // The shackle, then the gold body with its keyhole.
    art.strokeRect(2, 0, 4, 5, P::kHullShade);
    // The body starts on row 4, the last row of the shackle's rectangle, and hides it, so the
    // shackle seems to run into the body.
    art.fillRect(0, 4, 8, 6, Color::hex(0xe0b020));
    art.hline(0, 7, 4, Color::hex(0xfff0a0));
    art.fillRect(3, 6, 2, 2, P::kOutline);
    art.set(3, 8, P::kOutline);
    PixelCanvas framed(10, 12);
    framed.blit(art, 1, 1);
    framed.outline(P::kOutline);
    return framed.scaled(2);
}

PixelCanvas MenuSheet::deleteMark() {
    PixelCanvas art(12, 12);
    art.fillCircle(5, 5, 5, P::kHullRed);
    art.set(3, 2, P::kSkyCoral);
    // Both diagonals share the loop and cross at (5, 5), the disc's centre, when i is 2.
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
    // The head widens from its tip back along the shaft: rows 3, 4, 5 for an upload, rows 10, 9, 8
    // for a download, whose tip lies one row below the cloud.
    const int tip = upload ? 3 : 10;
    const int dir = upload ? 1 : -1;
    art.set(8, tip, arrow);
    art.hline(7, 9, tip + dir, arrow);
    art.hline(6, 10, tip + 2 * dir, arrow);
    art.outline(P::kOutline);
    return art.scaled(2);
}

// The mask keeps the index inside the four classes: 4 wraps round to C instead of reading past the
// table.
PixelCanvas MenuSheet::card(int rozaClass, bool large) {
    const ClassLook& look = kClasses[static_cast<std::size_t>(rozaClass & 3)];
    const int w = large ? 44 : 10, h = large ? 28 : 14;
    const int scale = large ? 3 : 1;
    PixelCanvas art(w, h);
    art.fillRect(0, 0, w, h, look.face);
    art.strokeRect(0, 0, w, h, P::kOutline);
    art.hline(1, w - 2, 1, look.light);
    art.vline(1, 1, h - 2, look.light);
    art.hline(1, w - 2, h - 2, look.dark);
    // Starting on row 2 leaves the upper right corner to the light edge; the dark bottom edge has
    // already taken the lower left one.
    art.vline(w - 2, 2, h - 2, look.dark);
    const std::string letter(1, look.letter);
    const int tw = PixelFont::measure(letter, scale);
    const int th = PixelFont::kHeight * scale;
    const int x = (w - tw) / 2, y = (h - th) / 2;
    // The shadow goes first, one pixel right and down, so that the white letter covers all but its
    // rim.
    art.text(x + 1, y + 1, letter, look.dark, scale);
    art.text(x, y, letter, P::kHullWhite, scale);
    if (large) {
        // Corner pips and a stripe under the letter, as on a licence card.
        art.text(3, 3, letter, P::kHullWhite);
        // The second pip keeps the same three-pixel margin from the right and bottom that the
        // first has from the left and top.
        art.text(w - 3 - PixelFont::measure(letter, 1), h - 3 - PixelFont::kHeight, letter, P::kHullWhite);
        art.hline(4, w - 5, h - 4, look.light);
    }
    return art.scaled(2);
}

PixelCanvas MenuSheet::arrow() {
    PixelCanvas art(10, 15);
    // A chunky right-pointing arrowhead, lit on its upper edge.
    const std::array head{Point{1, 0}, Point{9, 7}, Point{1, 14}};
    art.fillPolygon(head, Color::hex(0xe0b020));
    // Both shading lines end at (8, 7), one pixel short of the tip at (9, 7), so the point keeps
    // the face colour.
    art.line({2, 2}, {8, 7}, Color::hex(0xfff0a0));
    art.line({2, 12}, {8, 7}, Color::hex(0x8a6410));
    art.outline(P::kOutline);
    return art.scaled(2);
}

PixelCanvas MenuSheet::smallFlag() {
    PixelCanvas art(12, 12);
    // A chequered flag on its pole: a test waiting for its first run.
    art.vline(1, 0, 11, P::kChrome);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            art.fillRect(2 + 2 * x, 1 + 2 * y, 2, 2, (x + y) % 2 == 0 ? P::kHullWhite : P::kOutline);
    art.outline(P::kOutline);
    return art.scaled(2);
}

PixelCanvas MenuSheet::warningSign() {
    PixelCanvas art(13, 13);
    // A road sign's amber triangle with a black exclamation mark: a boat below the events' class.
    const std::array triangle{Point{6, 1}, Point{11, 11}, Point{1, 11}};
    art.fillPolygon(triangle, Color::hex(0xf0b020));
    art.line({6, 2}, {2, 10}, Color::hex(0xfff0a0));
    art.hline(2, 10, 11, Color::hex(0x8a6410));
    // The stroke covers rows 4 to 7 and the dot sits on row 9; the empty row 8 between them makes
    // it read as an exclamation mark.
    art.vline(6, 4, 7, P::kOutline);
    art.set(6, 9, P::kOutline);
    art.outline(P::kOutline);
    return art.scaled(2);
}

PixelCanvas MenuSheet::flagBanner() {
    PixelCanvas art(50, 30);
    // Three rows of bunting across a pale banner, the class card sits in front of it.
    art.fillRect(0, 2, 50, 26, Color::hex(0x2a1f5a));
    art.strokeRect(0, 2, 50, 26, P::kOutline);
    const std::array<Color, 4> flags{P::kHullRed, Color::hex(0xe0b020), Color::hex(0x4cb84a),
                                     Color::hex(0x3a8ee0)};
    for (int row = 0; row < 3; ++row) {
        // The strings hang at rows 4, 12 and 20, and the lowest pennant tips reach row 25, clear
        // of the border on row 27.
        const int y = 4 + row * 8;
        art.hline(1, 48, y, P::kHullShade);
        for (int i = 0; i < 8; ++i) {
            // The middle row is shifted by half a step. Its eighth pennant would span 47 to 51 and
            // is skipped, while the outer rows' eighth ends at 48 and stays.
            const int x = 2 + i * 6 + (row % 2) * 3;
            if (x + 4 > 49)
                continue;
            const std::array pennant{Point{x, y + 1}, Point{x + 4, y + 1}, Point{x + 2, y + 5}};
            // Adding the row starts each string one colour later: red, then gold, then green.
            art.fillPolygon(pennant, flags[static_cast<std::size_t>((i + row) % 4)]);
        }
    }
    return art.scaled(2);
}

void MenuSheet::addFrames(SpriteSheetPacker& sheet) {
    sheet.add("arrow.png", arrow());
    sheet.add("smallFlagMenu.png", smallFlag());
    sheet.add("flag_banner_3_rows.png", flagBanner());
    sheet.add("saveIcon.png", saveIcon());
    sheet.add("lock.png", lock());
    sheet.add("warningSign.png", warningSign());
    sheet.add("deleteProfile.png", deleteMark());
    sheet.add("cloudDownload.png", cloud(false));
    sheet.add("cloudUpload.png", cloud(true));
    // Class 0 yields "small_C_card.png" and "large_C_card.png"; these built names must match the
    // ones spelled out in kMenuSheetFrames.
    for (int rozaClass = 0; rozaClass < 4; ++rozaClass) {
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

#include "tools/assetgen/draw/HudSheet.h"

#include "tools/assetgen/draw/PixelFont.h"

#include <cmath>
#include <numbers>
#include <string>

namespace assetgen {

namespace {

constexpr Color kHudInk = Palette::kOutline;
constexpr Color kHudWhite = Color::hex(0xffffff);
constexpr Color kPanel = Color::hex(0x1c1a3e, 190);
constexpr Color kPanelLight = Color::hex(0x3a3670, 200);
constexpr Color kHudRim = Color::hex(0xeaf6f2, 220);
constexpr Color kUnlit = Color::hex(0x3b3550, 220);
constexpr Color kGreen = Color::hex(0x5bd75b);
constexpr Color kHudYellow = Color::hex(0xfbd27a);
constexpr Color kHudRed = Color::hex(0xe8484f);
constexpr Color kAmmo = Color::hex(0xf5a25d);
constexpr Color kAmmoB = Color::hex(0x79b8cf);

// A round, see-through touch button with a rim and a dark ring around it.
PixelCanvas roundButton(int size, Color face) {
    PixelCanvas c(size, size);
    const int r = size / 2 - 1;
    const int m = size / 2;
    c.fillCircle(m, m, r, kHudInk);
    c.fillCircle(m, m, r - 1, kHudRim);
    c.fillCircle(m, m, r - 3, face);
    return c;
}

// The throttle: two chevrons pointing ahead.
PixelCanvas gazButton() {
    PixelCanvas c = roundButton(61, kPanel);
    for (int k = 0; k < 2; ++k) {
        const int x0 = 18 + k * 13;
        for (int t = 0; t < 5; ++t) {
            c.line({x0 + t, 16}, {x0 + 10 + t, 30}, kHudWhite);
            c.line({x0 + t, 44}, {x0 + 10 + t, 30}, kHudWhite);
        }
    }
    return c;
}

// The gun: a crosshair.
PixelCanvas gunButton() {
    PixelCanvas c = roundButton(49, kPanel);
    const int m = 24;
    c.strokeCircle(m, m, 11, kHudRed);
    c.strokeCircle(m, m, 10, kHudRed);
    for (int t = -1; t <= 1; ++t) {
        c.hline(m - 17, m - 5, m + t, kHudWhite);
        c.hline(m + 5, m + 17, m + t, kHudWhite);
        c.vline(m + t, m - 17, m - 5, kHudWhite);
        c.vline(m + t, m + 5, m + 17, kHudWhite);
    }
    c.fillRect(m - 1, m - 1, 3, 3, kHudRed);
    return c;
}

PixelCanvas pauseButton() {
    PixelCanvas c(25, 25);
    c.fillRect(0, 2, 25, 21, kHudInk);
    c.fillRect(2, 0, 21, 25, kHudInk);
    c.fillRect(1, 1, 23, 23, kHudInk);
    c.fillRect(2, 2, 21, 21, kPanelLight);
    c.fillRect(7, 6, 4, 13, kHudWhite);
    c.fillRect(14, 6, 4, 13, kHudWhite);
    return c;
}

// A small boost icon: a framed square of the boost's colour with its sign.
PixelCanvas miniIcon(Color face, int kind) {
    PixelCanvas c(19, 19);
    c.fillRect(0, 0, 19, 19, kHudInk);
    c.fillRect(1, 1, 17, 17, face);
    switch (kind) {
    case 0: { // speed: a lightning bolt
        const PixelCanvas::Point bolt[] = {{11, 2}, {4, 10}, {9, 10}, {7, 16}, {14, 8}, {9, 8}};
        c.fillPolygon(bolt, kHudWhite);
        break;
    }
    case 1: // damage: a bomb with its fuse
        c.fillCircle(8, 11, 5, kHudInk);
        c.set(6, 9, kHudWhite);
        c.line({11, 6}, {14, 3}, kHudYellow);
        c.set(15, 2, kHudWhite);
        break;
    default: // magnet
        c.fillRect(4, 4, 3, 9, kHudRed);
        c.fillRect(12, 4, 3, 9, kHudRed);
        c.fillRect(4, 12, 11, 3, kHudRed);
        c.fillRect(4, 4, 3, 3, kHudWhite);
        c.fillRect(12, 4, 3, 3, kHudWhite);
        break;
    }
    return c;
}

// The speedometer: eight wedges along an upper arc, lit up to `lit`, from green through yellow to red.
constexpr double kArcFrom = 0.14;

PixelCanvas speedFrame(int lit) {
    constexpr int kW = 61;
    constexpr int kH = 33;
    PixelCanvas c(kW, kH);
    const double cx = 30;
    const double cy = 31;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double dx = x - cx;
            const double dy = cy - y;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (dy < -1 || d > 30.5)
                continue;
            const double end = std::atan2(dy, -dx) / std::numbers::pi;
            if (end < kArcFrom - 0.03 || end > 1 - kArcFrom + 0.03)
                continue;
            if (d > 29.5 || (d > 19.5 && d < 20.5)) {
                c.set(x, y, kHudInk);
                continue;
            }
            if (d < 20.5)
                continue;
            // 0 at the left end of the arc, 1 at the right end; the arc stops short of the horizon, so that
            // the speed's figures fit under its ends.
            const double angle = std::atan2(dy, -dx) / std::numbers::pi;
            if (angle < kArcFrom || angle > 1 - kArcFrom) {
                if (angle >= kArcFrom - 0.03 && angle <= 1 - kArcFrom + 0.03)
                    c.set(x, y, kHudInk);
                continue;
            }
            const double along = (angle - kArcFrom) / (1 - 2 * kArcFrom);
            const int wedge = std::min(7, std::max(0, static_cast<int>(along * 8)));
            const double edge = along * 8 - wedge;
            if (edge < 0.08 && wedge > 0) {
                c.set(x, y, kHudInk);
                continue;
            }
            const Color on = wedge < 4 ? kGreen : wedge < 6 ? kHudYellow : kHudRed;
            c.set(x, y, wedge < lit ? on : kUnlit);
        }
    return c;
}

// An ammunition bar of six cells, filled from the bottom up to `filled`.
PixelCanvas ammoFrame(int filled, Color full) {
    PixelCanvas c(7, 21);
    c.fillRect(0, 0, 7, 21, kHudInk);
    for (int i = 0; i < 6; ++i) {
        c.fillRect(1, 21 - 3 - i * 3, 5, 2, i < filled ? full : kUnlit);
    }
    return c;
}

// The victory banner, drawn four times its size from the top edge: the word fills the frame, so that the
// banner stays a strip over the top row, and it twinkles at its two ends. A clear texel rims the frame: the
// engine samples a frame half a texel in from its edges, which would take half of an outline drawn there and
// leave the letters cut along the screen's top.
PixelCanvas victoryFrame(int frame) {
    const std::string word = "VICTORY!";
    const int textW = PixelFont::measure(word);
    PixelCanvas c(textW + 14, PixelFont::kHeight + 4);
    const Color colours[] = {kHudYellow, Color::hex(0xfde9a6), kHudWhite, Color::hex(0xfde9a6), kHudYellow};
    c.text(7, 2, word, colours[frame % 5]);
    c.outline(kHudInk, true);
    const int low = PixelFont::kHeight;
    const PixelCanvas::Point sparkles[] = {{3, 2}, {textW + 10, 3}, {4, low}, {textW + 9, low + 1}};
    for (int i = 0; i < 4; ++i) {
        if ((i + frame) % 2 != 0)
            continue;
        const auto [x, y] = sparkles[(i + frame) % 4];
        c.set(x, y, kHudWhite);
        c.set(x - 1, y, kHudYellow);
        c.set(x + 1, y, kHudYellow);
        c.set(x, y - 1, kHudYellow);
        c.set(x, y + 1, kHudYellow);
    }
    return c;
}

// A gold coin turning: full face, narrowing, edge on, widening again.
PixelCanvas coinFrame(int frame) {
    PixelCanvas c(11, 11);
    const int rx[] = {5, 3, 1, 3};
    const int r = rx[frame % 4];
    c.fillEllipse(5, 5, r, 5, Color::hex(0xb8862c));
    if (r > 1)
        c.fillEllipse(5, 5, r - 1, 4, kHudYellow);
    if (r > 2)
        c.vline(5, 3, 7, Color::hex(0xb8862c));
    return c;
}

PixelCanvas trackLine() {
    PixelCanvas c(8, 5);
    c.fillRect(0, 0, 8, 5, kHudInk);
    c.fillRect(0, 1, 8, 3, Color::hex(0xeaf6f2));
    c.hline(0, 7, 2, Color::hex(0x79b8cf));
    return c;
}

// A race position's marker: white, so that its tint shows, with its number in ink.
PixelCanvas positionMarker(int position) {
    const std::string number = std::to_string(position);
    const int textW = PixelFont::measure(number);
    const int w = textW + 4;
    PixelCanvas c(w, 11);
    c.fillRect(1, 0, w - 2, 11, kHudInk);
    c.fillRect(0, 1, w, 9, kHudInk);
    c.fillRect(1, 1, w - 2, 9, kHudWhite);
    c.text(2, 2, number, kHudInk);
    return c;
}

PixelCanvas smallTrophy(Color metal, Color shine) {
    PixelCanvas c(13, 15);
    c.fillRect(2, 1, 9, 6, metal);
    c.fillEllipse(6, 6, 4, 3, metal);
    c.strokeEllipse(1, 4, 1, 2, metal);
    c.strokeEllipse(11, 4, 1, 2, metal);
    c.fillRect(5, 9, 3, 3, metal);
    c.fillRect(3, 12, 7, 2, metal);
    c.vline(4, 2, 6, shine);
    c.outline(kHudInk);
    return c;
}

// The finishing place's cup: the small one twice as large, on a wooden plinth.
PixelCanvas largeTrophy(Color metal, Color shine) {
    const PixelCanvas cup = smallTrophy(metal, shine).scaled(2);
    PixelCanvas c(cup.width(), cup.height() + 6);
    c.fillRect(3, cup.height() - 1, cup.width() - 6, 6, Palette::kWood);
    c.strokeRect(3, cup.height() - 1, cup.width() - 6, 6, kHudInk);
    c.blit(cup, 0, 0);
    return c;
}

// The end-race screen's gold: a coin with a rim, a shine and a stamped crown line.
PixelCanvas coinIcon() {
    PixelCanvas c(17, 17);
    c.fillCircle(8, 8, 8, Color::hex(0xb8862c));
    c.fillCircle(8, 8, 6, kHudYellow);
    c.fillRect(6, 5, 5, 7, Color::hex(0xe0b020));
    c.vline(8, 4, 12, Color::hex(0xb8862c));
    c.set(5, 4, kHudWhite);
    c.set(4, 5, kHudWhite);
    c.outline(kHudInk);
    return c;
}

// Tools: a spanner laid across from bottom left to top right.
PixelCanvas toolIcon() {
    PixelCanvas c(17, 17);
    const Color steel = Color::hex(0xb4b2c6);
    for (int t = -1; t <= 1; ++t)
        c.line({3 + t, 13}, {12 + t, 4}, steel);
    c.fillCircle(12, 4, 3, steel);
    c.fillRect(12, 1, 2, 3, Palette::kClear);
    c.set(12, 3, Palette::kClear);
    c.fillCircle(3, 13, 2, steel);
    c.set(10, 6, kHudWhite);
    c.set(6, 10, kHudWhite);
    c.outline(kHudInk);
    return c;
}

// Back to the races: a chequered flag on its pole.
PixelCanvas racesIcon() {
    PixelCanvas c(27, 25);
    c.fillRect(3, 1, 2, 23, Palette::kWood);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col) {
            const Color square = (row + col) % 2 == 0 ? kHudWhite : kHudInk;
            const int wave = col % 2;
            c.fillRect(5 + col * 4, 2 + row * 3 + wave, 4, 3, square);
        }
    c.outline(kHudInk);
    return c;
}

// Race again: an arrow going round.
PixelCanvas restartIcon() {
    PixelCanvas c(25, 25);
    for (int r = 8; r <= 10; ++r)
        for (int a = 0; a < 300; a += 2) {
            const double rad = (a + 70) * std::numbers::pi / 180;
            c.set(12 + static_cast<int>(std::lround(r * std::cos(rad))),
                  12 - static_cast<int>(std::lround(r * std::sin(rad))), kHudWhite);
        }
    const PixelCanvas::Point head[] = {{14, 0}, {21, 6}, {13, 9}};
    c.fillPolygon(head, kHudWhite);
    c.outline(kHudInk);
    return c;
}

// The shop: a bag with a coin on it.
PixelCanvas shopIcon() {
    PixelCanvas c(25, 25);
    const Color bag = Color::hex(0xd6a86a);
    c.strokeEllipse(12, 6, 4, 4, Palette::kWood);
    c.strokeEllipse(12, 6, 3, 4, Palette::kWood);
    c.fillRect(4, 8, 17, 15, bag);
    c.fillRect(5, 22, 15, 2, bag);
    c.hline(4, 20, 8, Color::hex(0x8c6a3a));
    c.fillCircle(12, 15, 4, Color::hex(0xb8862c));
    c.fillCircle(12, 15, 3, kHudYellow);
    c.vline(12, 13, 17, Color::hex(0xb8862c));
    c.outline(kHudInk);
    return c;
}

// The treasure chest, closed or open with its gold showing; the coins spring from its mouth.
PixelCanvas treasureChest(bool open) {
    PixelCanvas c(60, 52);
    const Color wood = Color::hex(0x9a5b34);
    const Color woodDark = Color::hex(0x6b3a22);
    const Color band = Color::hex(0xe0b020);
    // The body.
    c.fillRect(4, 24, 52, 26, wood);
    for (int y = 29; y < 50; y += 6)
        c.hline(5, 54, y, woodDark);
    c.fillRect(4, 24, 4, 26, band);
    c.fillRect(52, 24, 4, 26, band);
    c.hline(4, 55, 24, band);
    c.hline(4, 55, 49, band);
    if (open) {
        // The lid thrown back, showing its dark inside, and the gold heaped in the mouth.
        c.fillRect(6, 2, 48, 14, woodDark);
        c.fillRect(6, 2, 4, 14, band);
        c.fillRect(50, 2, 4, 14, band);
        c.hline(6, 53, 2, band);
        c.fillRect(8, 16, 44, 9, Palette::kShadow);
        c.fillEllipse(30, 22, 22, 6, kHudYellow);
        for (const auto& [x, y] : {std::pair{14, 20}, {22, 18}, {31, 17}, {40, 19}, {46, 21}, {26, 22}})
            c.fillEllipse(x, y, 2, 2, Color::hex(0xfff8dc));
        c.fillRect(26, 26, 8, 8, band);
        c.fillRect(29, 29, 2, 3, kHudInk);
    } else {
        // The rounded lid and the lock.
        c.fillRect(4, 12, 52, 13, wood);
        c.fillEllipse(30, 12, 26, 8, wood);
        c.fillRect(4, 12, 4, 13, band);
        c.fillRect(52, 12, 4, 13, band);
        c.hline(6, 53, 18, woodDark);
        c.fillRect(26, 20, 8, 10, band);
        c.fillRect(29, 24, 2, 3, kHudInk);
    }
    c.outline(kHudInk);
    return c;
}

} // namespace

PixelCanvas HudSheet::square() {
    return PixelCanvas(6, 6, Color::hex(0xffffff));
}

PixelCanvas HudSheet::borderSquare() {
    PixelCanvas c(8, 8, Color::hex(0xffffff, 170));
    c.fillRect(1, 1, 6, 6, Color::hex(0xffffff));
    return c;
}

void HudSheet::addFrames(SpriteSheetPacker& sheet) {
    sheet.add("zozaz.png", square());
    sheet.add("zozazBorder.png", borderSquare());
    sheet.add("gazButton.png", gazButton());
    sheet.add("gunButton.png", gunButton());
    sheet.add("pauseButton.png", pauseButton());
    sheet.add("speedMiniIcon.png", miniIcon(Color::hex(0x3673a0), 0));
    sheet.add("damageMiniIcon.png", miniIcon(Color::hex(0xd6323f), 1));
    sheet.add("magnetMiniIcon.png", miniIcon(Color::hex(0x6f7690), 2));
    for (int i = 1; i <= 9; ++i)
        sheet.add("speedFrame" + std::to_string(i) + ".png", speedFrame(i - 1));
    for (int i = 1; i <= 7; ++i) {
        sheet.add("ammoFrame" + std::to_string(i) + ".png", ammoFrame(i - 1, kAmmo));
        sheet.add("ammoFrameB" + std::to_string(i) + ".png", ammoFrame(i - 1, kAmmoB));
    }
    for (int i = 1; i <= 5; ++i)
        sheet.add("VictoryAnim_" + std::to_string(i) + ".png", victoryFrame(i - 1));
    for (int i = 1; i <= 4; ++i)
        sheet.add("coinAnim" + std::to_string(i) + ".png", coinFrame(i - 1));
    sheet.add("trackLine.png", trackLine());
    for (int i = 1; i <= 21; ++i)
        sheet.add("pos_" + std::to_string(i) + ".png", positionMarker(i));
    sheet.add("small_bronze_trophy.png", smallTrophy(Color::hex(0xcd7f32), Color::hex(0xf0b070)));
    sheet.add("small_silver_trophy.png", smallTrophy(Color::hex(0xb4b2c6), kHudWhite));
    sheet.add("small_gold_trophy.png", smallTrophy(Color::hex(0xe0b020), Color::hex(0xfff8dc)));
    sheet.add("large_bronze_trophy.png", largeTrophy(Color::hex(0xcd7f32), Color::hex(0xf0b070)));
    sheet.add("large_silver_trophy.png", largeTrophy(Color::hex(0xb4b2c6), kHudWhite));
    sheet.add("large_gold_trophy.png", largeTrophy(Color::hex(0xe0b020), Color::hex(0xfff8dc)));
    sheet.add("coin1.png", coinIcon());
    sheet.add("tool.png", toolIcon());
    sheet.add("racesButtonIcon.png", racesIcon());
    sheet.add("restartButtonIcon.png", restartIcon());
    sheet.add("shopButtonIcon.png", shopIcon());
    sheet.add("treasureChestClosed.png", treasureChest(false));
    sheet.add("treasureChestOpen.png", treasureChest(true));
}

void HudSheet::write(BundleWriter& bundle) {
    SpriteSheetPacker sheet("hud");
    addFrames(sheet);
    sheet.write(bundle);
    bundle.writePng("zozazBorder.png", borderSquare().image());
    bundle.writePng("zozazBorder-hd.png", borderSquare().scaled(2).image());
}

} // namespace assetgen

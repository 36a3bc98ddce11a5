#include "tools/assetgen/RozaSheet.h"

#include "tools/assetgen/Palette.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

constexpr int kAirWidth = 32;
constexpr int kAirHeight = 15;
constexpr int kStickWidth = 34;
constexpr int kStickHeight = 24;

} // namespace

PixelCanvas RozaSheet::emptyZozaz() {
    return PixelCanvas(2, 2);
}

PixelCanvas RozaSheet::airEffect(int frame) {
    if (frame < 1 || frame > kAirFrames)
        throw std::invalid_argument("no air effect frame " + std::to_string(frame));
    PixelCanvas c(kAirWidth, kAirHeight);
    // Three streaks of wind, the middle one longest, each two pixels thick with a bright head in front and
    // a broken tail behind; each frame slides them on and shortens the tails.
    const int shift = (frame - 1) * 3;
    struct Streak {
        int y, length, start;
    };
    const Streak streaks[] = {{2, 16, 8}, {7, 26, 1}, {12, 14, 11}};
    for (const Streak& s : streaks) {
        const int x0 = std::min(kAirWidth - 8, s.start + shift);
        const int x1 = std::min(kAirWidth - 1, x0 + s.length - frame * 3);
        for (int x = x0; x <= x1; ++x) {
            const bool head = x > x1 - 5;
            if (!head && (x - x0) % 4 == 3)
                continue;
            const int fade = 110 + 130 * (x - x0) / std::max(1, x1 - x0);
            const Color ink =
                head ? Palette::kFoam : Palette::kGlint.withAlpha(static_cast<std::uint8_t>(fade));
            c.set(x, s.y, ink);
            if (head || x % 2 == 0)
                c.set(x, s.y + 1, ink);
        }
    }
    return c;
}

PixelCanvas RozaSheet::stickEffect(int frame) {
    if (frame < 1 || frame > kStickFrames)
        throw std::invalid_argument("no stick effect frame " + std::to_string(frame));
    // Drawn from its lower left corner, 30 points left of and below the boat's centre: the waterline of a
    // floating hull crosses it about 14 points up.
    PixelCanvas c(kStickWidth, kStickHeight);
    const int waterline = kStickHeight - 14;
    // The ripple along the waterline, always there.
    for (int x = 2; x < kStickWidth - 1; ++x) {
        c.set(x, waterline + ((x / 3) % 2), x % 4 == 0 ? Palette::kFoam : Palette::kGlint);
        if (x % 5 == 1)
            c.set(x, waterline + 2, Palette::kGlint.withAlpha(160));
    }
    if (frame == 1)
        return c;
    // The spray climbs with the frames: arcs of drops thrown up along the hull.
    const int height = (frame - 1) * 3;
    for (int i = 0; i < height; ++i) {
        const int y = waterline - 1 - i;
        const int back = 4 - i / 3;
        const int front = kStickWidth - 8 + i / 2;
        const Color ink = i + 1 >= height - 1 ? Palette::kFoam : Palette::kGlint;
        c.set(std::max(0, back), y, ink);
        c.set(std::min(kStickWidth - 1, front), y, ink);
        if (i % 2 == 1)
            c.set(kStickWidth / 2 + (i % 6) - 3, y, Palette::kFoam.withAlpha(200));
    }
    return c;
}

void RozaSheet::addFrames(SpriteSheetPacker& sheet) {
    sheet.add("emptyZozaz.png", emptyZozaz());
    for (int i = 1; i <= kAirFrames; ++i)
        sheet.add("airEffect_" + std::to_string(i) + ".png", airEffect(i));
    for (int i = 1; i <= kStickFrames; ++i)
        sheet.add("stickEffect_" + std::to_string(i) + ".png", stickEffect(i));
}

void RozaSheet::write(BundleWriter& bundle) {
    SpriteSheetPacker sheet("roza");
    addFrames(sheet);
    sheet.write(bundle);
}

} // namespace assetgen

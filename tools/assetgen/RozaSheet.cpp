#include "tools/assetgen/RozaSheet.h"

#include "tools/assetgen/Palette.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

constexpr int kAirWidth = 28;
constexpr int kAirHeight = 14;
constexpr int kStickWidth = 26;
constexpr int kStickHeight = 12;

} // namespace

PixelCanvas RozaSheet::emptyZozaz() {
    return PixelCanvas(2, 2);
}

PixelCanvas RozaSheet::airEffect(int frame) {
    if (frame < 1 || frame > kAirFrames)
        throw std::invalid_argument("no air effect frame " + std::to_string(frame));
    PixelCanvas c(kAirWidth, kAirHeight);
    // Three streaks of wind, the middle one longest; each frame slides them on and thins their tails.
    const int shift = (frame - 1) * 3;
    struct Streak {
        int y, length, start;
    };
    const Streak streaks[] = {{3, 14, 8}, {7, 22, 2}, {11, 12, 10}};
    for (const Streak& s : streaks) {
        const int x0 = (s.start + shift) % 8 + (s.start > 6 ? 6 : 0);
        const int x1 = std::min(kAirWidth - 1, x0 + s.length - frame * 2);
        // A bright head at the front, fading into a glint-coloured tail of gaps.
        for (int x = x0; x <= x1; ++x) {
            const bool head = x > x1 - 4;
            if (!head && (x - x0) % 3 == 2)
                continue;
            const int fade = 110 + 120 * (x - x0) / std::max(1, x1 - x0);
            c.set(x, s.y, head ? Palette::kFoam : Palette::kGlint.withAlpha(static_cast<std::uint8_t>(fade)));
        }
        c.set(x1, s.y - 1, Palette::kFoam.withAlpha(160));
    }
    return c;
}

PixelCanvas RozaSheet::stickEffect(int frame) {
    if (frame < 1 || frame > kStickFrames)
        throw std::invalid_argument("no stick effect frame " + std::to_string(frame));
    PixelCanvas c(kStickWidth, kStickHeight);
    const int base = kStickHeight - 2;
    // The ripple along the waterline, always there.
    for (int x = 1; x < kStickWidth - 1; ++x)
        c.set(x, base + ((x / 3) % 2), x % 4 == 0 ? Palette::kFoam : Palette::kGlint);
    if (frame == 1)
        return c;
    // The spray climbs with the frames: two arcs of drops thrown up and back.
    const int height = (frame - 1) * 3;
    for (int i = 0; i < height; ++i) {
        const int y = base - 1 - i;
        const int leftX = 5 - i / 2;
        const int rightX = kStickWidth - 6 + i / 2;
        c.set(std::max(0, leftX), y, i + 1 == height ? Palette::kFoam : Palette::kGlint);
        c.set(std::min(kStickWidth - 1, rightX), y, i + 1 == height ? Palette::kFoam : Palette::kGlint);
        if (i % 2 == 1)
            c.set(kStickWidth / 2 + (i % 4) - 2, y, Palette::kFoam.withAlpha(200));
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

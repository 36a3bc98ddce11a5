#include "tools/assetgen/draw/RozaSheet.h"

#include "tools/assetgen/draw/Palette.h"
#include "tools/assetgen/draw/WeaponSheet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

constexpr int kAirWidth = 32;
constexpr int kAirHeight = 15;
constexpr int kStickWidth = 34;
constexpr int kStickHeight = 24;
// The bubble stands a few points clear of a 60x34-point hull all round.
constexpr int kShieldWidth = 72;
constexpr int kShieldHeight = 46;
constexpr int kSignSize = 15;

// Fire from the white-hot core out to dark red, and the smoke that follows it.
constexpr Color kFireWhite = Color::hex(0xfff6d0);
constexpr Color kFireYellow = Color::hex(0xffd23f);
constexpr Color kFireOrange = Color::hex(0xf5862a);
constexpr Color kFireRed = Color::hex(0xc8322a);
constexpr Color kEmber = Color::hex(0x7a1e2a);
constexpr Color kRozaSmoke = Color::hex(0x5a5068);
constexpr Color kRozaSmokeLight = Color::hex(0x8a8296);
constexpr Color kShieldBlue = Color::hex(0x6fd6ff);
constexpr Color kStunYellow = Color::hex(0xffe45c);
constexpr Color kDamageRed = Color::hex(0xe8343c);

// A burst of fire that `grows` (0..1) out of a hot core into a ring, and `fades` (0..1) into smoke. Each
// ring is drawn in whole steps, the fire's bands as flat colours, the smoke dithered.
PixelCanvas burst(int size, double grows, double fades) {
    PixelCanvas c(size, size);
    const int centre = size / 2;
    const double outer = (size / 2 - 1) * (0.45 + 0.55 * grows);
    const double hole = outer * std::max(0.0, fades * 0.9 - 0.1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre + 0.5, dy = y - centre + 0.5;
            // A lumpy rim: the radius wobbles with the angle, so the fire is no perfect disc.
            const double angle = std::atan2(dy, dx);
            const double rim =
                outer * (0.86 + 0.08 * std::sin(angle * 7 + size) + 0.06 * std::sin(angle * 3 + 2.0 * size));
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > rim || d < hole)
                continue;
            const double depth = (rim - d) / std::max(1.0, rim - hole); // 0 at the rim, 1 inside
            Color ink;
            if (fades > 0.55) {
                ink = depth < 0.35 ? kRozaSmoke : kRozaSmokeLight;
                if (!PixelCanvas::ditherPicks(x, y, 1.25 - 0.6 * fades))
                    continue;
            } else if (depth < 0.18) {
                ink = fades > 0.2 ? kRozaSmoke : kEmber;
            } else if (depth < 0.4) {
                ink = fades > 0.2 ? kEmber : kFireRed;
            } else if (depth < 0.65) {
                ink = fades > 0.3 ? kFireRed : kFireOrange;
            } else if (depth < 0.85 || grows > 0.6) {
                ink = fades > 0.3 ? kFireOrange : kFireYellow;
            } else {
                ink = kFireWhite;
            }
            c.set(x, y, ink);
        }
    return c;
}

// A round badge with a dark rim, for the signs that hang over a boat.
PixelCanvas badgeRoza(Color face) {
    PixelCanvas c(kSignSize, kSignSize);
    const int r = kSignSize / 2;
    c.fillCircle(r, r, r, Palette::kOutline);
    c.fillCircle(r, r, r - 1, face);
    return c;
}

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

PixelCanvas RozaSheet::bulletA() {
    // A round shot, hot in the middle.
    PixelCanvas c(6, 6);
    c.fillCircle(3, 3, 3, Palette::kOutline);
    c.fillCircle(3, 3, 2, kFireOrange);
    c.fillRect(2, 2, 2, 2, kFireYellow);
    c.set(2, 2, kFireWhite);
    return c;
}

PixelCanvas RozaSheet::rozaShield(int frame) {
    if (frame < 1 || frame > kShieldFrames)
        throw std::invalid_argument("no shield frame " + std::to_string(frame));
    PixelCanvas c(kShieldWidth, kShieldHeight);
    const int cx = kShieldWidth / 2, cy = kShieldHeight / 2;
    const int rx = kShieldWidth / 2 - 1, ry = kShieldHeight / 2 - 1;
    // A clear bubble: a thin tint inside, a rim that swells brighter with the frames, and a glint sliding
    // round its upper left.
    c.fillEllipse(cx, cy, rx, ry, kShieldBlue.withAlpha(static_cast<std::uint8_t>(28 + 8 * frame)));
    c.strokeEllipse(cx, cy, rx, ry, kShieldBlue.withAlpha(static_cast<std::uint8_t>(140 + 23 * frame)));
    if (frame >= 3)
        c.strokeEllipse(cx, cy, rx - 1, ry - 1, kShieldBlue.withAlpha(static_cast<std::uint8_t>(30 * frame)));
    for (int i = 0; i < 7; ++i) {
        const double a = 3.6 + 0.12 * i + 0.1 * frame;
        const int x = cx + static_cast<int>(std::lround((rx - 4) * std::cos(a)));
        const int y = cy + static_cast<int>(std::lround((ry - 4) * std::sin(a)));
        c.set(x, y, Palette::kFoam.withAlpha(static_cast<std::uint8_t>(150 + 20 * frame)));
    }
    return c;
}

PixelCanvas RozaSheet::stunSign() {
    // A lightning bolt on a light badge: the stun's tint runs over it.
    PixelCanvas c = badgeRoza(Palette::kFoam);
    const PixelCanvas::Point bolt[] = {{8, 2}, {4, 8}, {7, 8}, {6, 12}, {11, 6}, {8, 6}, {10, 2}};
    c.fillPolygon(bolt, kStunYellow);
    c.strokePolygon(bolt, Palette::kOutline);
    return c;
}

PixelCanvas RozaSheet::damageSign() {
    // Two chevrons pointing up on a red badge: the boat's shots hit harder.
    PixelCanvas c = badgeRoza(kDamageRed);
    for (int chevron = 0; chevron < 2; ++chevron) {
        const int y = 3 + chevron * 4;
        for (int i = 0; i < 4; ++i) {
            c.set(7 - i, y + i, Palette::kFoam);
            c.set(7 + i, y + i, Palette::kFoam);
            c.set(7 - i, y + i + 1, Palette::kFoam);
            c.set(7 + i, y + i + 1, Palette::kFoam);
        }
    }
    return c;
}

PixelCanvas RozaSheet::explosion(int size, int frame, int frames) {
    if (frame < 1 || frame > frames)
        throw std::invalid_argument("no explosion frame " + std::to_string(frame));
    // The first frame is the flash, the middle ones the fireball, the last the ring of smoke.
    const double t = frames == 1 ? 0.0 : double(frame - 1) / double(frames - 1);
    return burst(size, std::min(1.0, t * 1.6), t);
}

void RozaSheet::addFrames(SpriteSheetPacker& sheet) {
    sheet.add("emptyZozaz.png", emptyZozaz());
    sheet.add("bulletA.png", bulletA());
    WeaponSheet::addFrames(sheet);
    for (int i = 1; i <= kShieldFrames; ++i)
        sheet.add("rozaShield_" + std::to_string(i) + ".png", rozaShield(i));
    sheet.add("stunSign.png", stunSign());
    sheet.add("damageSign.png", damageSign());
    struct Explosion {
        const char* name;
        int size, frames;
    };
    for (const Explosion& e :
         {Explosion{"small", 18, 3}, Explosion{"medium", 28, 3}, Explosion{"large", 44, 5}})
        for (int i = 1; i <= e.frames; ++i)
            sheet.add("explosion_" + std::string(e.name) + "_" + std::to_string(i) + ".png",
                      explosion(e.size, i, e.frames));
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

/*
 * Paints the weapons, muzzle effects and shots pixel by pixel and hands them to a sprite sheet
 * under fixed file names. frameNames makes the list; addFrames walks it, strips the extension and
 * picks the drawing function, and shot resolves the remaining names by stem and frame number. The
 * list in frameNames and the tests in shot have to agree, since shot throws on a name it does not
 * know. Frames count from 1, and no state is kept between calls, so a picture depends only on its
 * name.
 */
#include "tools/assetgen/draw/WeaponSheet.h"

#include "tools/assetgen/draw/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace assetgen {

namespace {

// Weapon colours beyond those in Palette. Where a fainter tone is needed, the drawing code takes
// withAlpha of one of these instead of adding another constant.
constexpr Color kSteelDark = Color::hex(0x3a3f56);
constexpr Color kWeaponSteel = Color::hex(0x6f7690);
constexpr Color kWeaponSteelLight = Color::hex(0xb8bfd4);
constexpr Color kFlashWhite = Color::hex(0xfff6d0);
constexpr Color kFlashYellow = Color::hex(0xffd23f);
constexpr Color kFlashOrange = Color::hex(0xf5862a);
constexpr Color kFlashRed = Color::hex(0xc8322a);
constexpr Color kWeaponSmoke = Color::hex(0x5a5068);
constexpr Color kWeaponSmokeLight = Color::hex(0x8a8296);
constexpr Color kLaserRed = Color::hex(0xff3b4e);
constexpr Color kLaserPink = Color::hex(0xff9aa8);
constexpr Color kLaserBlue = Color::hex(0x3b8cff);
constexpr Color kLaserSky = Color::hex(0x9fd4ff);
constexpr Color kWeaponPurple = Color::hex(0x9b4dff);
constexpr Color kLilac = Color::hex(0xd6b4ff);
constexpr Color kPlasma = Color::hex(0x3cff9a);
constexpr Color kPlasmaDeep = Color::hex(0x168a64);
constexpr Color kJelly = Color::hex(0x7fe8ff);
constexpr Color kJellyDeep = Color::hex(0x2a8fc0);
constexpr Color kRail = Color::hex(0x6ffcff);
constexpr Color kGhost = Color::hex(0xc9a8ff);
constexpr Color kGhostDeep = Color::hex(0x6a3fb0);
constexpr Color kBeamGreen = Color::hex(0x8cff5a);
constexpr Color kBurst = Color::hex(0xff5ad2);
constexpr Color kWeaponWood = Color::hex(0x8a5a3a);

using Point = PixelCanvas::Point;

// A round shot with a short tail behind it: `hot` at the heart, `glow` around, `rim` outside.
PixelCanvas fireball(Color hot, Color glow, Color rim, int frame) {
    PixelCanvas c(10, 6);
    // The tail flickers between two lengths.
    const int tail = frame == 1 ? 0 : 1;
    // The upper row of the tail starts one column further back than the lower, which gives it a
    // point. In frame 1 they start at columns 0 and 1, in frame 2 at 1 and 2.
    c.hline(tail, 4, 2, rim.withAlpha(170));
    c.hline(tail + 1, 4, 3, rim.withAlpha(170));
    // From the outside in: each step covers the middle of the one before, so the order cannot be
    // changed.
    c.fillEllipse(6, 2, 3, 2, rim);
    c.fillEllipse(6, 2, 2, 1, glow);
    c.set(7, 2, hot);
    c.set(6, 2, hot);
    c.set(7, 1, hot);
    return c;
}

PixelCanvas grenade(int frame) {
    PixelCanvas c(12, 12);
    c.fillCircle(6, 6, 4, Palette::kOutline);
    c.fillCircle(6, 6, 3, kSteelDark);
    c.fillRect(4, 4, 2, 2, kWeaponSteel);
    c.set(4, 4, kWeaponSteelLight);
    // The burning fuse on top, its spark changing with the frames.
    c.vline(7, 1, 2, kWeaponWood);
    const Color spark[] = {kFlashYellow, kFlashOrange, kFlashWhite};
    // Frames count from 1 and the array from 0, so frames 1, 2 and 3 give yellow, orange and
    // white.
    c.set(8, 0, spark[(frame - 1) % 3]);
    if (frame != 2)
        c.set(9, 1, kFlashOrange);
    if (frame == 3)
        c.set(7, 0, kFlashYellow);
    return c;
}

PixelCanvas plasmaBallWeapon(int frame) {
    PixelCanvas c(12, 12);
    // Odd frames have radius 5 and even ones 4, so the ball pulses while the animation runs.
    const int r = 4 + (frame % 2);
    c.fillCircle(6, 6, r + 1, kPlasmaDeep.withAlpha(120));
    c.fillCircle(6, 6, r, kPlasmaDeep);
    c.fillCircle(6, 6, r - 1, kPlasma);
    c.fillCircle(6, 6, 1, Palette::kFoam);
    // A spark running round the ball.
    const double a = frame * 1.25;
    // The angle is in radians. Five steps of 1.25 make 6.25, just short of a full turn, so the
    // spark comes round as the five frames repeat. In frame 1 the radius is 5 and the offsets
    // round to 2 and 5, which puts it at (8, 11), still inside the 12 x 12 canvas.
    c.set(6 + static_cast<int>(std::lround(r * std::cos(a))),
          6 + static_cast<int>(std::lround(r * std::sin(a))), Palette::kFoam);
    return c;
}

PixelCanvas meduse(int frame) {
    // An electric jellyfish: a dome in front, tentacles streaming behind.
    PixelCanvas c(14, 10);
    c.fillEllipse(9, 5, 4, 4, kJellyDeep);
    c.fillEllipse(9, 5, 3, 3, kJelly);
    c.set(10, 3, Palette::kFoam);
    c.set(11, 4, Palette::kFoam);
    for (int i = 0; i < 3; ++i) {
        // The three tentacles start at rows 2, 5 and 8, and each zigzags between its own row and
        // the next. Adding i puts neighbours out of step. The frame counts only as odd or even
        // here, so frames 1 and 3 are the same picture.
        const int y = 2 + 3 * i;
        for (int x = 0; x < 6; ++x)
            c.set(x, y + ((x + frame + i) % 2), x % 2 ? kJelly : kFlashYellow);
    }
    return c;
}

PixelCanvas rocketWeapon(int frame, bool mini) {
    const int w = mini ? 13 : 19;
    const int h = mini ? 5 : 7;
    PixelCanvas c(w, h);
    const int mid = h / 2;
    // Columns kept free behind the body for the exhaust; the body, fins and nose are all placed
    // from this. For the large rocket the body fills columns 5 to 16 and the nose ends in column
    // 18, the last one.
    const int flame = mini ? 3 : 5;
    // The body, its nose and its fins.
    c.fillRect(flame, mid - (h / 2 - 1), w - flame - 2, h - 2, Palette::kHullWhite);
    c.hline(flame, w - 3, mid - (h / 2 - 1), Palette::kHullShade);
    c.fillPolygon(std::array<Point, 3>{Point{w - 3, 1}, Point{w - 1, mid}, Point{w - 3, h - 2}},
                  Palette::kHullRed);
    c.vline(flame, 0, h - 1, Palette::kHullRedDark);
    c.vline(flame + 1, 0, h - 1, Palette::kHullRedDark);
    c.set(flame + 3, mid, Palette::kHullRed);
    // The exhaust flickers through eight lengths.
    const int length = 1 + ((frame * 3) % flame);
    // The flame grows backwards from the body, and the remainder keeps it within the free columns.
    // For the large rocket, frames 1 to 8 give lengths 4, 2, 5, 3, 1, 4, 2 and 5.
    for (int x = flame - length; x < flame; ++x) {
        c.set(x, mid, x == flame - 1 ? kFlashWhite : kFlashYellow);
        // The rearmost column gets no side spark, so the flame ends in a point. The sparks switch
        // between above and below from column to column and from frame to frame.
        if (!mini && x > flame - length)
            c.set(x, mid + ((x + frame) % 2 ? 1 : -1), kFlashOrange);
    }
    // Comes after the flame and fins, so that they are part of the shape being outlined.
    c.outline(Palette::kOutline.withAlpha(200));
    return c;
}

PixelCanvas torpedoWeapon(int frame) {
    PixelCanvas c(19, 7);
    c.fillEllipse(10, 3, 7, 2, kSteelDark);
    c.hline(5, 15, 2, kWeaponSteel);
    c.hline(7, 12, 1, kWeaponSteelLight);
    c.set(17, 3, Palette::kHullRed);
    // The screw behind it turns: its blades show up, down or edge-on.
    c.vline(2, 1, 5, kWeaponSteel);
    // Even frames put the blade tips on rows 2 and 4, odd ones on rows 1 and 5, both evenly spaced
    // about the middle row 3.
    const int blade = frame % 2 == 0 ? 1 : 2;
    c.set(1, 3 - blade, kWeaponSteelLight);
    c.set(1, 3 + blade, kWeaponSteelLight);
    c.vline(3, 3, 3, kSteelDark);
    c.outline(Palette::kOutline.withAlpha(200));
    return c;
}

PixelCanvas mineWeapon() {
    // The size leaves room for the spikes: each is a 2 x 2 square placed by its top left corner,
    // so the one at {14, 8} ends in column 15, the last.
    PixelCanvas c(16, 16);
    c.fillCircle(8, 8, 5, Palette::kOutline);
    c.fillCircle(8, 8, 4, kSteelDark);
    c.fillRect(6, 6, 2, 2, kWeaponSteel);
    // Spikes all round, and a blinking light on top.
    for (const Point p : {Point{8, 1}, Point{8, 14}, Point{1, 8}, Point{14, 8}, Point{3, 3}, Point{13, 3},
                          Point{3, 13}, Point{13, 13}})
        c.fillRect(p.x, p.y, 2, 2, kWeaponSteel);
    c.set(8, 4, Palette::kHullRed);
    c.set(9, 4, kFlashYellow);
    return c;
}

PixelCanvas railTrail(int frame) {
    // A ring of charge that spreads and fades where the rail shot passed.
    PixelCanvas c(12, 12);
    // Integer division makes the steps uneven: frames 1 to 7 give radii 1, 2, 3, 3, 4, 5 and 6.
    const int r = 1 + frame * 5 / 7;
    // Falls from 255 in frame 1 to 75 in frame 7, so the last ring is still faintly visible. More
    // frames would need a smaller step: at frame 10 the value would drop below zero and wrap.
    const auto alpha = static_cast<std::uint8_t>(255 - 30 * (frame - 1));
    // The ring is narrower than it is tall. The lower limit matters in frame 1, where r - 1 would
    // be 0.
    c.strokeEllipse(6, 6, std::max(1, r - 1), r, kRail.withAlpha(alpha));
    if (frame < 4)
        c.set(6, 6, Palette::kFoam.withAlpha(alpha));
    return c;
}

PixelCanvas ghost(int frame) {
    // A wailing spirit of the Blaster: round head in front, a wavy tail behind.
    PixelCanvas c(14, 10);
    c.fillCircle(9, 5, 4, kGhostDeep);
    c.fillCircle(9, 5, 3, kGhost);
    c.set(10, 4, Palette::kOutline);
    c.set(11, 4, Palette::kOutline);
    c.set(11, 6, Palette::kOutline);
    for (int x = 1; x < 6; ++x) {
        // The sine moves the tail at most two rows from row 5, so it stays within rows 3 to 7. As
        // the frame grows, the wave runs left, away from the head. Seven steps of 0.9 make 6.3,
        // very nearly a full period, so the animation loops smoothly.
        const int y = 5 + static_cast<int>(std::lround(2 * std::sin(x * 1.1 + frame * 0.9)));
        // The tail grows more solid towards the head: alpha runs from 120 at column 1 to 240 at
        // column 5, which still fits a byte.
        c.set(x, y, kGhost.withAlpha(static_cast<std::uint8_t>(90 + 30 * x)));
        c.set(x, y - 1, kGhostDeep.withAlpha(static_cast<std::uint8_t>(60 + 30 * x)));
    }
    return c;
}

PixelCanvas boomerangWeapon() {
    PixelCanvas c(10, 10);
    c.fillPolygon(
        std::array<Point, 6>{Point{0, 1}, Point{3, 0}, Point{9, 5}, Point{3, 9}, Point{0, 8}, Point{5, 5}},
        kWeaponWood);
    c.line({1, 1}, {8, 5}, kFlashOrange);
    c.outline(Palette::kOutline);
    return c;
}

PixelCanvas tomahawkWeapon() {
    PixelCanvas c(12, 12);
    // Two parallel diagonals one column apart make the handle two pixels thick. The blade is
    // painted afterwards and covers its top end.
    c.line({1, 10}, {8, 3}, kWeaponWood);
    c.line({2, 10}, {9, 3}, kWeaponWood);
    c.fillPolygon(std::array<Point, 4>{Point{7, 0}, Point{11, 2}, Point{10, 7}, Point{7, 4}},
                  kWeaponSteelLight);
    c.line({11, 2}, {10, 7}, Palette::kFoam);
    c.outline(Palette::kOutline);
    return c;
}

PixelCanvas streak(int w, int h, Color core, Color glow) {
    // One spare row above and one below the streak. With h = 2 the canvas is 4 rows tall, the
    // streak fills rows 1 and 2, and h / 2 + 1 picks row 2 for the core.
    PixelCanvas c(w, h + 2);
    c.hline(0, w - 1, h / 2 + 1, glow.withAlpha(150));
    // The first and last rows start two columns late, which leaves only the faint glow at the tail
    // of the core's row when h is 2.
    for (int y = 1; y <= h; ++y)
        c.hline(y == 1 || y == h ? 2 : 0, w - 1, y, glow);
    // The core covers the front two thirds: for a width of 12 it runs from column 4 to 11, with
    // the brightest pixel at the tip.
    c.hline(w / 3, w - 1, h / 2 + 1, core);
    c.set(w - 1, h / 2 + 1, Palette::kFoam);
    return c;
}

} // namespace

PixelCanvas WeaponSheet::cannon() {
    // The breech block at the lower left, the barrel reaching right with a cooling sleeve and a muzzle ring.
    PixelCanvas c(kCannonLength, 10);
    c.fillRect(0, 2, 12, 8, kSteelDark);
    c.fillRect(1, 3, 10, 3, kWeaponSteel);
    c.hline(1, 10, 3, kWeaponSteelLight);
    // Follows on from the 12 columns of the breech and ends at column kCannonLength - 4, where the
    // muzzle ring begins. The ring stops one column short of the canvas edge.
    c.fillRect(12, 4, kCannonLength - 15, 4, kWeaponSteel);
    c.hline(12, kCannonLength - 4, 4, kWeaponSteelLight);
    c.hline(12, kCannonLength - 4, 7, kSteelDark);
    for (int x = 16; x < 30; x += 3)
        c.vline(x, 4, 7, kSteelDark);
    c.fillRect(kCannonLength - 4, 3, 3, 6, kSteelDark);
    c.vline(kCannonLength - 3, 3, 8, kWeaponSteel);
    c.outline(Palette::kOutline);
    return c;
}

PixelCanvas WeaponSheet::cannonFlame(int frame) {
    if (frame < 1 || frame > 4)
        throw std::invalid_argument("no muzzle flash frame " + std::to_string(frame));
    // A star of fire bursting out of the muzzle and dying away.
    PixelCanvas c(18, 14);
    // Indexed by frame - 1, so the range check above must come first. The burst peaks in frame 2
    // and shrinks after it.
    const int sizes[] = {4, 7, 6, 3};
    const int r = sizes[frame - 1];
    const Color outer = frame == 4 ? kWeaponSmokeLight : kFlashOrange;
    // Placing the centre at 2 + r keeps the left edge at column 2 for every size, so the fire
    // stays at the muzzle while it grows to the right. Frame 2 has r = 7 and spans columns 2 to
    // 16. Frame 4 has only this ellipse, in smoke grey.
    c.fillEllipse(2 + r, 7, r, r * 2 / 3 + 1, outer);
    if (frame < 4) {
        c.fillEllipse(2 + r, 7, r - 1, r / 2, kFlashYellow);
        c.fillEllipse(1 + r / 2, 7, r / 2, 1, kFlashWhite);
    }
    if (frame == 2 || frame == 3) {
        c.line({2 + r, 7 - r}, {2 + r + 2, 7 - r - 2}, kFlashYellow);
        c.line({2 + r, 7 + r}, {2 + r + 2, 7 + r + 2}, kFlashYellow);
        // The tongue of fire starts just past the ellipse and is cut at column 17, the last: frame
        // 2 would otherwise reach column 19.
        c.hline(2 * r + 2, std::min(17, 2 * r + 5), 7, kFlashWhite);
    }
    return c;
}

PixelCanvas WeaponSheet::emptyAmmo(int frame) {
    if (frame < 1 || frame > 4)
        throw std::invalid_argument("no empty gun frame " + std::to_string(frame));
    // A dry click: a wisp of grey smoke curling up from the muzzle.
    PixelCanvas c(12, 14);
    // Each frame adds a puff and fades the whole wisp, with alpha 230, 190, 150 and 110.
    const auto alpha = static_cast<std::uint8_t>(230 - 40 * (frame - 1));
    for (int i = 0; i < frame + 1; ++i) {
        // Each puff sits three rows above the one before, switches between columns 3 and 6 and
        // tends to be larger. Frame 1 has two: radius 1 at (3, 11) and radius 2 at (6, 8).
        const int y = 11 - 3 * i;
        const int x = 3 + (i % 2) * 3;
        c.fillCircle(x, y, 1 + (i + 1) / 2, (i % 2 ? kWeaponSmokeLight : kWeaponSmoke).withAlpha(alpha));
    }
    return c;
}

PixelCanvas WeaponSheet::laserBeam(bool blue) {
    // Bands along the beam: a white-hot core, the colour round it and a soft glow at the edges. Stretched
    // lengthwise, every column is the same.
    const Color glow = blue ? kLaserBlue : kLaserRed;
    const Color light = blue ? kLaserSky : kLaserPink;
    PixelCanvas c(kLaserBeamWidth, 10);
    for (int x = 0; x < kLaserBeamWidth; ++x) {
        c.set(x, 0, glow.withAlpha(90));
        c.set(x, 9, glow.withAlpha(90));
        // Each band overwrites the middle of the one before, so they must go from widest to
        // narrowest. The rows mirror about the centre: glow on 1 and 2, light on 3, white on 4 and
        // 5, then back out.
        c.vline(x, 1, 8, glow);
        c.vline(x, 3, 6, light);
        c.vline(x, 4, 5, Palette::kFoam);
    }
    return c;
}

PixelCanvas WeaponSheet::laserMouth(bool blue) {
    const Color glow = blue ? kLaserBlue : kLaserRed;
    const Color light = blue ? kLaserSky : kLaserPink;
    PixelCanvas c(16, 16);
    // Largest circle first, since each later one covers the centre of the last.
    c.fillCircle(8, 8, 7, glow.withAlpha(110));
    c.fillCircle(8, 8, 5, glow);
    c.fillCircle(8, 8, 3, light);
    c.fillCircle(8, 8, 1, Palette::kFoam);
    return c;
}

PixelCanvas WeaponSheet::shot(const std::string& name) {
    // Returns the frame number for names of the form stem_digit, or 0 when the name does not
    // match, which lets the ifs below both test and bind it. The underscore is part of the prefix,
    // so "rocketMini_3" does not match "rocket", and the order of the tests does not matter.
    auto numbered = [&name](const char* stem, int count) -> int {
        const std::string prefix = std::string(stem) + "_";
        if (name.rfind(prefix, 0) != 0)
            return 0;
        const std::string tail = name.substr(prefix.size());
        // Exactly one digit from 1 to count is taken: for a count of 8, "rocket_9" and "rocket_12"
        // both give 0. A series can therefore have no more than nine frames.
        if (tail.size() != 1 || tail[0] < '1' || tail[0] > '0' + count)
            return 0;
        return tail[0] - '0';
    };
    if (int f = numbered("fireball", 2))
        return fireball(Palette::kFoam, kFlashOrange, kFlashRed, f);
    if (int f = numbered("fireballYellow", 2))
        return fireball(kFlashWhite, kFlashYellow, kFlashOrange, f);
    if (int f = numbered("fireballPurple", 2))
        return fireball(Palette::kFoam, kLilac, kWeaponPurple, f);
    if (int f = numbered("fireGrenade", 3))
        return grenade(f);
    if (int f = numbered("plasmaBall", 5))
        return plasmaBallWeapon(f);
    if (int f = numbered("meduse", 3))
        return meduse(f);
    if (int f = numbered("rocket", 8))
        return rocketWeapon(f, false);
    if (int f = numbered("rocketMini", 8))
        return rocketWeapon(f, true);
    if (int f = numbered("torpedo", 4))
        return torpedoWeapon(f);
    if (int f = numbered("rail", 7))
        return railTrail(f);
    if (int f = numbered("ghost", 7))
        return ghost(f);
    if (name == "mine")
        return mineWeapon();
    if (name == "railBullet_1")
        return streak(12, 2, Palette::kFoam, kRail);
    if (name == "gatling_bullet")
        return streak(7, 2, kFlashWhite, kFlashYellow);
    if (name == "boomrang_1")
        return boomerangWeapon();
    if (name == "beam_1")
        return streak(14, 2, Palette::kFoam, kBeamGreen);
    if (name == "beam_2")
        return streak(10, 2, Palette::kFoam, kBurst);
    if (name == "tomahwak")
        return tomahawkWeapon();
    // Reached by unknown stems and by frame numbers out of range alike.
    throw std::invalid_argument("no shot frame " + name);
}

std::vector<std::string> WeaponSheet::frameNames() {
    std::vector<std::string> names{"cannonA.png", "laserBeam.png", "laserBeamMouth.png", "laserBeamBlue.png",
                                   "laserBeamMouthBlue.png"};
    for (int i = 1; i <= 4; ++i) {
        names.push_back("cannonFlame_" + std::to_string(i) + ".png");
        names.push_back("empty_ammo_" + std::to_string(i) + ".png");
    }
    // The stems and counts repeat those in shot. A larger count here makes addFrames throw; a
    // smaller one silently leaves frames out of the sheet.
    struct Series {
        const char* stem;
        int count;
    };
    for (const Series s :
         {Series{"fireball", 2}, Series{"fireballYellow", 2}, Series{"fireballPurple", 2},
          Series{"fireGrenade", 3}, Series{"plasmaBall", 5}, Series{"meduse", 3}, Series{"rocket", 8},
          Series{"rocketMini", 8}, Series{"torpedo", 4}, Series{"rail", 7}, Series{"ghost", 7}})
        for (int i = 1; i <= s.count; ++i)
            names.push_back(std::string(s.stem) + "_" + std::to_string(i) + ".png");
    // These names are matched letter for letter in shot, so a spelling can only be changed in both
    // places together.
    for (const char* single :
         {"mine", "railBullet_1", "gatling_bullet", "boomrang_1", "beam_1", "beam_2", "tomahwak"})
        names.push_back(std::string(single) + ".png");
    return names;
}

void WeaponSheet::addFrames(SpriteSheetPacker& sheet) {
    for (const std::string& name : frameNames()) {
        // Drops the four characters of ".png", which every listed name ends with. The sheet gets
        // the full name, the drawing functions the stem.
        const std::string stem = name.substr(0, name.size() - 4);
        // The cannon and laser names are settled here because shot does not know them. Reading the
        // frame from the last character works only while those series stay below ten frames.
        if (stem == "cannonA")
            sheet.add(name, cannon());
        else if (stem == "laserBeam" || stem == "laserBeamBlue")
            sheet.add(name, laserBeam(stem == "laserBeamBlue"));
        else if (stem == "laserBeamMouth" || stem == "laserBeamMouthBlue")
            sheet.add(name, laserMouth(stem == "laserBeamMouthBlue"));
        else if (stem.rfind("cannonFlame_", 0) == 0)
            sheet.add(name, cannonFlame(stem.back() - '0'));
        else if (stem.rfind("empty_ammo_", 0) == 0)
            sheet.add(name, emptyAmmo(stem.back() - '0'));
        else
            sheet.add(name, shot(stem));
    }
}

} // namespace assetgen

#include "tools/assetgen/draw/SplashArt.h"

#include "tools/assetgen/draw/DuskScenery.h"
#include "tools/assetgen/draw/Palette.h"
#include "tools/assetgen/draw/PixelFont.h"
#include "tools/assetgen/draw/Prng.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

using P = Palette;
using Point = PixelCanvas::Point;

constexpr std::array kSplashVariants{
    SplashArt::Variant{"splash_retina3_5.png", 240, 160, 2},
    SplashArt::Variant{"splash_retina3_5-hd.png", 240, 160, 4},
    SplashArt::Variant{"splash_Retina4.png", 284, 160, 2},
    SplashArt::Variant{"splash_Retina4-hd.png", 284, 160, 4},
    SplashArt::Variant{"splash_ipad.png", 256, 192, 4},
    SplashArt::Variant{"splash_ipad-hd.png", 256, 192, 4},
};

constexpr std::string_view kTitle = "WAKELOOP";

// Where things go for one screen shape. Everything is placed from the edges or as a share of the size, so
// a wider screen gets more harbour and more open water rather than wider pixels.
struct SplashLayout {
    int w = 0;
    int h = 0;
    int horizon = 0; // first row of water
    int sunX = 0;
    int sunR = 0;
    int townEnd = 0; // right edge of the harbour town
    int craneX = 0;
    int pierEnd = 0;
    int pierY = 0; // deck of the jetty
    int lighthouseX = 0;
    int boatX = 0; // left end of the speedboat sprite
    int boatWaterline = 0;
    int titleY = 0;

    SplashLayout(int width, int height) : w(width), h(height) {
        horizon = h * 3 / 5;
        sunR = h / 7;
        sunX = w * 60 / 100;
        townEnd = w * 34 / 100;
        craneX = townEnd - 6;
        pierEnd = townEnd + 18;
        pierY = horizon + 6;
        lighthouseX = w - 28;
        boatWaterline = horizon + (h - horizon) * 60 / 100;
        boatX = w / 2 - 34;
        titleY = h / 11;
    }
};

void paintSplashStars(PixelCanvas& scene, const SplashLayout& l) {
    Prng rng(0x5747);
    const int starRows = l.horizon * 2 / 5;
    const int count = l.w * starRows / 70;
    for (int i = 0; i < count; ++i) {
        const int x = rng.range(0, l.w - 1);
        const int y = rng.range(0, starRows);
        const int kind = rng.range(0, 9);
        if (kind == 0) {
            // A bright one with a small twinkle cross.
            scene.set(x, y, P::kSunCore);
            scene.set(x - 1, y, P::kSkyPlum);
            scene.set(x + 1, y, P::kSkyPlum);
            scene.set(x, y - 1, P::kSkyPlum);
            scene.set(x, y + 1, P::kSkyPlum);
        } else {
            scene.set(x, y, kind < 4 ? P::kHullShade : P::kSkyPlum);
        }
    }
}

void paintCloud(PixelCanvas& scene, const SplashLayout& l, int cx, int cy, int length, Prng& rng) {
    PixelCanvas cloud(l.w, l.horizon);
    int x = cx - length / 2;
    while (x < cx + length / 2) {
        const int rx = rng.range(5, 11);
        const int ry = rng.range(1, 2);
        cloud.fillEllipse(x + rx, cy + rng.range(-1, 1) - (ry - 1), rx, ry, P::kSkyPlum);
        x += rx + rng.range(2, 6);
    }
    // Lit from the sun below the clouds: bright underside, darker tops.
    const bool nearSun = cy > l.horizon / 2;
    for (int y = 0; y < cloud.height(); ++y)
        for (int px = 0; px < cloud.width(); ++px) {
            if (cloud.at(px, y).transparent())
                continue;
            Color c = nearSun ? P::kSkyRose : P::kSkyPlum;
            if (cloud.at(px, y + 1).transparent())
                c = nearSun ? P::kSkyGold : P::kSkyCoral;
            else if (cloud.at(px, y - 1).transparent())
                c = nearSun ? P::kSkyPlum : P::kSkyViolet;
            scene.set(px, y, c);
        }
}

void paintSplashClouds(PixelCanvas& scene, const SplashLayout& l) {
    Prng rng(0xc10d);
    paintCloud(scene, l, l.w * 22 / 100, l.horizon * 45 / 100, 40, rng);
    paintCloud(scene, l, l.w * 82 / 100, l.horizon * 38 / 100, 34, rng);
    paintCloud(scene, l, l.w * 70 / 100, l.horizon * 66 / 100, 52, rng);
    paintCloud(scene, l, l.w * 12 / 100, l.horizon * 75 / 100, 30, rng);
}

void paintHills(PixelCanvas& scene, const SplashLayout& l) {
    for (int x = 0; x < l.w; ++x) {
        const double t = x;
        const int rise =
            static_cast<int>(4.0 + 3.0 * std::sin(t * 0.045 + 1.3) + 2.0 * std::sin(t * 0.13 + 0.4));
        scene.vline(x, l.horizon - std::max(rise, 1), l.horizon - 1, P::kHaze);
    }
}

// The harbour town, the crane and the lighthouse, on a layer of their own so that the water can mirror them.
void paintTown(PixelCanvas& layer, const SplashLayout& l) {
    Prng rng(0x70e1);
    int x = -3;
    while (x < l.townEnd) {
        const int bw = rng.range(7, 13);
        // The town climbs a hill towards the left edge.
        const int slope = (l.townEnd - x) * 10 / std::max(l.townEnd, 1);
        const int bh = rng.range(7, 14) + slope;
        const int top = l.horizon - bh;
        layer.fillRect(x, top, bw, bh, P::kSilhouette);
        const int roof = rng.range(0, 3);
        if (roof == 0) {
            const std::array pitch{Point{x - 1, top}, Point{x + bw / 2, top - bw / 2}, Point{x + bw, top}};
            layer.fillPolygon(pitch, P::kSilhouette);
        } else if (roof == 1) {
            layer.fillRect(x + bw - 3, top - 4, 2, 4, P::kSilhouette); // chimney
        }
        for (int wy = top + 2; wy < l.horizon - 2; wy += 3)
            for (int wx = x + 2; wx < x + bw - 1; wx += 3)
                if (rng.chance(0.3))
                    layer.set(wx, wy, P::kWindowLight);
        x += bw + rng.range(-1, 1);
    }
    // Warehouses along the quay, long and low.
    layer.fillRect(0, l.horizon - 6, l.townEnd + 4, 6, P::kShadow);
    for (int wx = 3; wx < l.townEnd; wx += 7)
        layer.fillRect(wx, l.horizon - 4, 3, 4, P::kSilhouette);
}

void paintCrane(PixelCanvas& layer, const SplashLayout& l) {
    const int x = l.craneX;
    const int top = l.horizon - l.h / 4 - 8;
    const int base = l.horizon - 6;
    // A lattice tower: two rails and cross-bracing.
    layer.vline(x, top, base, P::kShadow);
    layer.vline(x + 4, top, base, P::kShadow);
    for (int y = base; y > top + 1; y -= 4) {
        layer.line({x, y}, {x + 4, y - 4}, P::kShadow);
        layer.line({x + 4, y}, {x, y - 4}, P::kShadow);
    }
    // The jib reaching out over the water, the counter-jib and its weight.
    const int jibEnd = x + l.w / 6;
    layer.fillRect(x - 12, top, jibEnd - x + 13, 2, P::kShadow);
    for (int jx = x + 6; jx < jibEnd; jx += 4)
        layer.line({jx, top + 1}, {jx + 2, top + 3}, P::kShadow);
    layer.line({x + 6, top + 3}, {jibEnd, top + 3}, P::kShadow);
    layer.fillRect(x - 12, top + 2, 5, 4, P::kShadow);
    // Mast head with stays to both ends.
    layer.vline(x + 2, top - 6, top, P::kShadow);
    layer.line({x + 2, top - 6}, {jibEnd - 2, top}, P::kShadow);
    layer.line({x + 2, top - 6}, {x - 11, top}, P::kShadow);
    layer.set(x + 2, top - 7, P::kHullRed); // warning light
    // Cable and hook.
    const int hookX = jibEnd - 6;
    layer.vline(hookX, top + 2, top + 16, P::kShadow);
    layer.fillRect(hookX - 1, top + 16, 3, 2, P::kShadow);
}

void paintLighthouse(PixelCanvas& scene, PixelCanvas& layer, const SplashLayout& l) {
    const int cx = l.lighthouseX;
    const int base = l.horizon + 1;
    const int towerTop = l.horizon - l.h / 4;
    const int lampY = towerTop - 5;

    // The beam sweeping out to sea: a dithered wedge in the sky that thins out with distance.
    PixelCanvas beam(l.w, l.horizon);
    const int reach = l.w * 2 / 5;
    const std::array wedge{Point{cx, lampY + 1}, Point{cx - reach, lampY - 14}, Point{cx - reach, lampY + 8}};
    beam.fillPolygon(wedge, P::kSunCore);
    for (int y = 0; y < beam.height(); ++y)
        for (int x = 0; x < beam.width(); ++x) {
            if (beam.at(x, y).transparent())
                continue;
            const double fade = 1.0 - static_cast<double>(cx - x) / reach;
            if (PixelCanvas::ditherPicks(x, y, std::floor(fade * 3.0 + 1.0) / 8.0))
                scene.set(x, y, P::kSkyGold);
        }

    // The breakwater it stands on.
    layer.fillEllipse(cx, base, 18, 4, P::kShadow);
    layer.fillEllipse(cx - 20, base + 1, 8, 2, P::kShadow);

    PixelCanvas tower(l.w, l.h);
    const std::array body{Point{cx - 5, base - 2}, Point{cx - 3, towerTop}, Point{cx + 3, towerTop},
                          Point{cx + 5, base - 2}};
    tower.fillPolygon(body, P::kHullWhite);
    for (int y = base - 8; y > towerTop; y -= 12)
        for (int band = 0; band < 6; ++band)
            for (int px = cx - 6; px <= cx + 6; ++px)
                if (!tower.at(px, y - band).transparent())
                    tower.set(px, y - band, P::kHullRed);
    // Shade the side turned away from the sun.
    for (int y = towerTop; y < base; ++y)
        for (int px = cx + 1; px <= cx + 6; ++px) {
            const Color c = tower.at(px, y);
            if (c == P::kHullWhite)
                tower.set(px, y, P::kHullShade);
            else if (c == P::kHullRed)
                tower.set(px, y, P::kHullRedDark);
        }
    tower.fillRect(cx - 5, towerTop - 1, 11, 1, P::kShadow); // gallery
    tower.fillRect(cx - 2, lampY, 5, 4, P::kSunCore);        // lamp room
    tower.vline(cx, lampY, lampY + 3, P::kSkyGold);
    const std::array dome{Point{cx - 3, lampY - 1}, Point{cx, lampY - 4}, Point{cx + 3, lampY - 1}};
    tower.fillPolygon(dome, P::kHullRed);
    tower.set(cx, lampY - 5, P::kShadow);
    tower.outline(P::kOutline);
    tower.fillRect(cx - 4, base - 2, 9, 2, P::kOutline);
    layer.blit(tower, 0, 0);
}

// The harbour mirrored in the water: flipped, drawn in a dark water ink and broken into ripples.
void paintReflection(PixelCanvas& scene, const PixelCanvas& layer, const SplashLayout& l) {
    const int length = (l.h - l.horizon) * 2 / 5;
    for (int r = 0; r < length; ++r) {
        if (r % 3 == 2)
            continue;
        const int srcY = l.horizon - 1 - r;
        const int shift = static_cast<int>(std::lround(std::sin(r * 1.7) * (1 + r / 8)));
        for (int x = 0; x < l.w; ++x) {
            const Color c = layer.at(x - shift, srcY);
            if (c.transparent())
                continue;
            const bool lit = c == P::kWindowLight || c == P::kSunCore || c == P::kHullWhite;
            scene.set(x, l.horizon + r, lit ? P::kSkyAmber : P::kMidWater);
        }
    }
}

void paintMooredBoat(PixelCanvas& scene, int x, int waterline, int mast, bool sail) {
    PixelCanvas boat(40, 40);
    const int wl = 34;
    const std::array hull{Point{1, wl - 3}, Point{17, wl - 3}, Point{15, wl}, Point{4, wl}};
    boat.fillPolygon(hull, P::kHullShade);
    boat.hline(2, 16, wl - 3, P::kHullWhite);
    boat.fillRect(5, wl - 5, 6, 2, P::kHullWhite); // cabin
    boat.set(6, wl - 4, P::kWindshield);
    boat.set(8, wl - 4, P::kWindshield);
    if (mast > 0) {
        boat.vline(9, wl - 5 - mast, wl - 4, P::kSilhouetteLight);
        if (sail) {
            const std::array furled{Point{9, wl - 4 - mast * 2 / 3}, Point{9, wl - 6}, Point{14, wl - 6}};
            boat.fillPolygon(furled, P::kHullShade);
        }
    }
    boat.outline(P::kOutline);
    scene.blit(boat, x - 1, waterline - wl);
    // Its short reflection.
    scene.hline(x + 3, x + 15, waterline + 2, P::kMidWater);
    scene.hline(x + 5, x + 13, waterline + 3, P::kDeepWater);
}

void paintPier(PixelCanvas& scene, const SplashLayout& l) {
    // Posts first, so the deck sits on them.
    for (int x = 2; x <= l.pierEnd; x += 7) {
        scene.fillRect(x, l.pierY, 2, 7, P::kShadow);
        scene.hline(x - 1, x + 2, l.pierY + 7, P::kGlint); // ring of foam around the post
        scene.set(x, l.pierY + 9, P::kShadow);
    }
    scene.fillRect(0, l.pierY - 1, l.pierEnd + 3, 3, P::kWood);
    scene.hline(0, l.pierEnd + 2, l.pierY - 2, P::kOutline);
    scene.hline(0, l.pierEnd + 2, l.pierY + 2, P::kOutline);
    for (int x = 4; x <= l.pierEnd; x += 9)
        scene.fillRect(x, l.pierY - 4, 2, 2, P::kOutline);         // bollards
    scene.fillRect(l.pierEnd + 2, l.pierY - 6, 2, 8, P::kOutline); // end lamp post
    scene.set(l.pierEnd + 2, l.pierY - 7, P::kWindowLight);
    scene.set(l.pierEnd + 3, l.pierY - 7, P::kWindowLight);
}

// The speedboat, facing right, planing with its bow up; row kWaterline of the sprite sits on the water.
constexpr int kSplashBoatW = 90;
constexpr int kSplashBoatH = 32;
constexpr int kWaterline = 26;
constexpr int kSternX = 4;
constexpr int kBowX = 84;

PixelCanvas drawSpeedboat() {
    PixelCanvas boat(kSplashBoatW, kSplashBoatH);
    const int wl = kWaterline;
    // Hull: a long wedge whose sheer climbs to a sharp, lifted bow; the keel leaves the water well aft.
    const std::array hull{Point{kSternX, wl - 10},   Point{50, wl - 12},       Point{72, wl - 13},
                          Point{kBowX + 2, wl - 12}, Point{kBowX - 4, wl - 9}, Point{66, wl - 4},
                          Point{44, wl - 1},         Point{kSternX + 1, wl}};
    boat.fillPolygon(hull, P::kHullWhite);
    // Livery: a red band with a dark lower edge sweeping up towards the bow; the bottom in shade.
    const PixelCanvas shape = boat;
    boat.transform([&](int x, int y, Color c) {
        if (c.transparent())
            return c;
        const int band = wl - 7 - (x - kSternX) / 20;
        if (y >= band && y < band + 2)
            return P::kHullRed;
        if (y == band + 2)
            return P::kHullRedDark;
        if (shape.at(x, y + 2).transparent())
            return P::kHullShade;
        return c;
    });
    // The sun catches the sheer line.
    boat.line({kSternX + 1, wl - 10}, {50, wl - 12}, P::kSunCore);
    boat.line({50, wl - 12}, {72, wl - 13}, P::kSunCore);
    // Cockpit: a dark well with two seat backs, the driver and a raked, framed windscreen.
    boat.fillRect(16, wl - 12, 22, 2, P::kShadow);
    boat.fillRect(20, wl - 16, 3, 4, P::kChrome);
    boat.fillRect(27, wl - 20, 5, 4, P::kHullRed); // helmet
    boat.hline(27, 31, wl - 20, P::kHullWhite);
    boat.fillRect(30, wl - 18, 2, 1, P::kWindshield); // visor
    boat.fillRect(26, wl - 16, 6, 4, P::kChrome);     // shoulders
    boat.set(32, wl - 15, P::kChrome);                // arm to the wheel
    boat.set(33, wl - 15, P::kShadow);
    const std::array screen{Point{36, wl - 12}, Point{42, wl - 19}, Point{45, wl - 19}, Point{47, wl - 13}};
    boat.fillPolygon(screen, P::kWindshield);
    boat.line({42, wl - 19}, {45, wl - 19}, P::kChrome);
    boat.line({39, wl - 13}, {42, wl - 17}, P::kFoam); // glare
    // Outboard engine hanging off the transom, and a pennant streaming behind.
    boat.fillRect(0, wl - 14, 6, 7, P::kShadow);
    boat.hline(1, 4, wl - 13, P::kChrome);
    boat.hline(1, 4, wl - 11, P::kHullRed);
    boat.fillRect(2, wl - 7, 2, 6, P::kShadow);
    boat.vline(8, wl - 24, wl - 12, P::kChrome);
    const std::array pennant{Point{7, wl - 24}, Point{1, wl - 22}, Point{7, wl - 21}};
    boat.fillPolygon(pennant, P::kHullRed);
    boat.outline(P::kOutline);
    return boat;
}

void paintWake(PixelCanvas& scene, const SplashLayout& l, int sternX) {
    Prng rng(0x3a4e);
    const int wy = l.boatWaterline;
    const int length = sternX + 4;
    // The two arms of the V: the far one climbs towards the horizon, the near one comes towards the viewer.
    // Both break into dashes and thin out behind the boat.
    for (int i = 0; i < length; i += rng.range(2, 4)) {
        const double t = static_cast<double>(i) / length;
        const int x = sternX - i;
        const int dash = rng.range(2, 5);
        const int farY = wy - 1 - i / 8;
        const int nearY = wy + 3 + i / 5;
        if (rng.chance(1.0 - 0.7 * t)) {
            scene.hline(x - dash, x, farY, P::kFoam);
            if (t < 0.4)
                scene.hline(x - dash + 1, x - 1, farY + 1, P::kGlint);
        }
        if (rng.chance(1.0 - 0.6 * t)) {
            scene.hline(x - dash, x, nearY, P::kFoam);
            scene.hline(x - dash + 1, x + 1, nearY + 1, t < 0.5 ? P::kGlint : P::kLightWater);
        }
        // Churned water between the arms, fading behind the boat.
        for (int y = farY + 2; y < nearY - 1; ++y)
            if (rng.chance(0.35 * (1.0 - t) * (1.0 - t)))
                scene.hline(x - rng.range(1, 3), x, y, rng.chance(0.5) ? P::kFoam : P::kGlint);
    }
    // White water boiling right behind the stern, and the rooster tail thrown up by the propeller.
    scene.fillEllipse(sternX - 4, wy + 1, 8, 2, P::kFoam);
    scene.hline(sternX - 10, sternX + 2, wy + 3, P::kGlint);
    for (int k = 0; k < 40; ++k) {
        const int dx = rng.range(0, 22);
        const int up = dx * (22 - dx) / 16 + rng.range(-1, 1);
        scene.set(sternX - 3 - dx, wy - 1 - up, k % 3 == 0 ? P::kGlint : P::kFoam);
    }
}

void paintSpeedboat(PixelCanvas& scene, const SplashLayout& l) {
    const PixelCanvas boat = drawSpeedboat();
    const int top = l.boatWaterline - kWaterline;
    const int sternX = l.boatX + kSternX;
    const int bowX = l.boatX + kBowX;
    paintWake(scene, l, sternX);
    // Its dark reflection under the hull.
    scene.hline(sternX + 2, bowX - 24, l.boatWaterline + 1, P::kDeepWater);
    scene.hline(sternX + 6, bowX - 30, l.boatWaterline + 2, P::kDeepWater);
    scene.blit(boat, l.boatX, top);
    // Foam where the hull meets the water, and a sheet of spray peeling off under the bow.
    scene.hline(sternX - 2, l.boatX + 50, l.boatWaterline, P::kFoam);
    scene.hline(l.boatX + 40, l.boatX + 62, l.boatWaterline - 1, P::kFoam);
    scene.hline(l.boatX + 44, l.boatX + 58, l.boatWaterline + 1, P::kGlint);
    Prng rng(0xb0a7);
    for (int k = 0; k < 14; ++k)
        scene.set(l.boatX + 56 + rng.range(0, 12), l.boatWaterline - rng.range(1, 5), P::kFoam);
}

void paintTitle(PixelCanvas& scene, const SplashLayout& l) {
    const int scale = 3;
    const int width = PixelFont::measure(kTitle, scale) + 1;
    const int x = (l.w - width) / 2;
    const int y = l.titleY;
    const int height = PixelFont::kHeight * scale;

    PixelCanvas title(l.w, l.horizon);
    // Struck twice a pixel apart for heavier strokes; a chunky extruded block under the face, then the face
    // in sunset bands.
    auto bold = [&](PixelCanvas& c, int px, int py, Color ink) {
        c.text(px, py, kTitle, ink, scale);
        c.text(px + 1, py, kTitle, ink, scale);
    };
    for (int depth = 3; depth >= 1; --depth)
        bold(title, x, y + depth, depth == 3 ? P::kShadow : P::kHullRedDark);
    PixelCanvas face(l.w, l.horizon);
    bold(face, x, y, P::kSunCore);
    face.transform([&](int, int py, Color c) {
        if (c.transparent())
            return c;
        const int row = py - y;
        if (row < height / 4)
            return P::kSunCore;
        if (row < height / 2)
            return P::kSkyGold;
        if (row < height * 3 / 4)
            return P::kSkyAmber;
        return P::kSkyCoral;
    });
    title.blit(face, 0, 0);
    title.outline(P::kOutline, true);
    scene.blit(title, 0, 0);
}

} // namespace

std::span<const SplashArt::Variant> SplashArt::variants() {
    return kSplashVariants;
}

PixelCanvas SplashArt::paint(int width, int height) {
    // The scene's pieces have fixed pixel sizes (title, boat, lighthouse); below this they no longer fit.
    if (width < kMinWidth || height < kMinHeight)
        throw std::invalid_argument("splash art needs at least " + std::to_string(kMinWidth) + "x" +
                                    std::to_string(kMinHeight) + " logical pixels");
    const SplashLayout l(width, height);
    PixelCanvas scene(width, height, P::kSkyNight);
    DuskScenery::paintSky(scene, l.horizon);
    paintSplashStars(scene, l);
    DuskScenery::paintSun(scene, l.horizon, l.sunX, l.sunR);
    paintSplashClouds(scene, l);
    paintHills(scene, l);

    PixelCanvas harbour(width, height);
    paintTown(harbour, l);
    paintCrane(harbour, l);
    paintLighthouse(scene, harbour, l);
    scene.blit(harbour, 0, 0);

    DuskScenery::paintWater(scene, l.horizon, 0x3a7e);
    DuskScenery::paintSunPath(scene, l.horizon, l.sunX, l.sunR, 0x5e7);
    paintReflection(scene, harbour, l);
    // The breakwater and lighthouse foot sit in the water, in front of their own reflection.
    scene.blit(harbour.crop(0, l.horizon, width, height - l.horizon), 0, l.horizon);

    paintPier(scene, l);
    paintMooredBoat(scene, l.pierEnd - 46, l.pierY + 5, 18, true);
    paintMooredBoat(scene, l.pierEnd - 27, l.pierY + 7, 22, false);
    paintSpeedboat(scene, l);
    paintTitle(scene, l);
    return scene;
}

void SplashArt::write(BundleWriter& bundle) {
    for (const Variant& v : kSplashVariants)
        bundle.writePng(v.file, paint(v.width, v.height).scaled(v.scale).image());
}

} // namespace assetgen

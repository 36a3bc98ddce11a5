#include "tools/assetgen/draw/TitleBackdropArt.h"

#include "tools/assetgen/draw/DuskScenery.h"
#include "tools/assetgen/draw/Palette.h"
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

// Points x content scale = file pixels: the phones' base art is 2 file pixels per logical pixel, their
// "-hd" art 4; tablets draw at one pixel per point, so their "-hd" file is the same size as the base one.
constexpr std::array kBackdropVariants{
    TitleBackdropArt::Variant{"mainBG.png", 240, 160, 2},
    TitleBackdropArt::Variant{"mainBG-hd.png", 240, 160, 4},
    TitleBackdropArt::Variant{"mainBGRetina4.png", 284, 160, 2},
    TitleBackdropArt::Variant{"mainBGRetina4-hd.png", 284, 160, 4},
    TitleBackdropArt::Variant{"mainBG_ipad.png", 256, 192, 4},
    TitleBackdropArt::Variant{"mainBG_ipad-hd.png", 256, 192, 4},
};

struct BackdropLayout {
    int w = 0;
    int h = 0;
    int horizon = 0;
    int sunX = 0;
    int sunR = 0;
    int headlandEnd = 0; // right end of the cliffs behind the beach
    int beachEnd = 0;    // where the shoreline meets the bottom edge
    int beachTop = 0;    // where it meets the left edge
    int jettyX = 0;
    int jettyEnd = 0;
    int jettyY = 0;
    int menuX = 0;

    BackdropLayout(int width, int height) : w(width), h(height) {
        horizon = h * 11 / 20;
        sunR = h / 9;
        sunX = w * 30 / 100;
        headlandEnd = w * 22 / 100;
        beachEnd = w * 40 / 100;
        beachTop = horizon + (h - horizon) / 4;
        jettyX = w * 24 / 100;
        jettyEnd = w * 46 / 100;
        jettyY = horizon + (h - horizon) * 45 / 100;
        menuX = w * 55 / 100;
    }

    // The wet edge of the sand: a curve from the left edge down to the bottom.
    int shoreY(int x) const {
        if (x >= beachEnd)
            return h + 1;
        const double t = static_cast<double>(x) / beachEnd;
        return beachTop + static_cast<int>(std::pow(t, 1.7) * (h - beachTop));
    }
};

void paintBackdropStars(PixelCanvas& scene, const BackdropLayout& l) {
    Prng rng(0x7171);
    const int starRows = l.horizon / 3;
    for (int i = 0; i < l.w * starRows / 60; ++i) {
        const int x = rng.range(0, l.w - 1);
        const int y = rng.range(0, starRows);
        scene.set(x, y, rng.range(0, 6) == 0 ? P::kSunCore : P::kHullShade);
    }
    // The evening star, bright over the open sea.
    const int ex = l.w * 80 / 100, ey = l.horizon / 6;
    scene.set(ex, ey, P::kSunCore);
    for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
        scene.set(ex + dx, ey + dy, P::kSkyGold);
}

// Long, thin bands of cloud lit from below: they lead the eye across without crowding the menu's side.
void paintBackdropClouds(PixelCanvas& scene, const BackdropLayout& l) {
    Prng rng(0xc1d5);
    const struct {
        int x, y, length;
    } bands[] = {
        {l.w * 12 / 100, l.horizon * 30 / 100, l.w / 5}, {l.w * 60 / 100, l.horizon * 42 / 100, l.w / 3},
        {l.w * 35 / 100, l.horizon * 62 / 100, l.w / 4}, {l.w * 85 / 100, l.horizon * 70 / 100, l.w / 5},
        {l.w * 5 / 100, l.horizon * 78 / 100, l.w / 6},
    };
    for (const auto& band : bands) {
        PixelCanvas cloud(l.w, l.horizon);
        int x = band.x - band.length / 2;
        while (x < band.x + band.length / 2) {
            const int rx = rng.range(6, 12);
            cloud.fillEllipse(x + rx, band.y + rng.range(-1, 0), rx, 1, P::kSkyPlum);
            x += rx + rng.range(3, 8);
        }
        const bool low = band.y > l.horizon / 2;
        for (int y = 0; y < cloud.height(); ++y)
            for (int px = 0; px < cloud.width(); ++px) {
                if (cloud.at(px, y).transparent())
                    continue;
                Color c = low ? P::kSkyRose : P::kSkyPlum;
                if (cloud.at(px, y + 1).transparent())
                    c = low ? P::kSkyGold : P::kSkyCoral;
                scene.set(px, y, c);
            }
    }
}

// Far islands low on the horizon; the right one stays low so the menu's side keeps an open sky.
void paintIslands(PixelCanvas& scene, const BackdropLayout& l) {
    for (int x = 0; x < l.w; ++x) {
        const double t = x;
        int rise = static_cast<int>(3.0 + 2.0 * std::sin(t * 0.05 + 0.7) + 1.5 * std::sin(t * 0.17));
        if (x > l.menuX)
            rise = std::min(rise, 2 + (x % 37 < 20 ? 1 : 0));
        scene.vline(x, l.horizon - std::max(rise, 1), l.horizon - 1, P::kHaze);
    }
}

// The headland behind the beach: stacked cliffs in back-lit purples with a lit cottage on top.
void paintHeadland(PixelCanvas& scene, const BackdropLayout& l) {
    PixelCanvas cliff(l.w, l.h);
    const int top = l.horizon - l.h * 22 / 100;
    std::array outline{Point{-2, l.horizon + 4},
                       Point{-2, top + 4},
                       Point{l.headlandEnd * 20 / 100, top},
                       Point{l.headlandEnd * 45 / 100, top + 2},
                       Point{l.headlandEnd * 60 / 100, top + 7},
                       Point{l.headlandEnd * 78 / 100, top + 9},
                       Point{l.headlandEnd, l.horizon - 4},
                       Point{l.headlandEnd + 6, l.horizon + 1},
                       Point{l.headlandEnd + 6, l.horizon + 4}};
    cliff.fillPolygon(outline, P::kSilhouette);
    // Ledges and cracks catch a little light from the sun on their right.
    Prng rng(0xc11f);
    for (int i = 0; i < l.headlandEnd / 2; ++i) {
        const int x = rng.range(2, l.headlandEnd);
        const int y = rng.range(top + 6, l.horizon);
        const int len = rng.range(2, 6);
        for (int k = 0; k < len; ++k)
            if (cliff.at(x + k, y) == P::kSilhouette && cliff.at(x + k, y - 1) != P::kClear)
                cliff.set(x + k, y, P::kSilhouetteLight);
    }
    for (int y = 0; y < l.h; ++y)
        for (int x = l.w - 1; x > 0; --x)
            if (cliff.at(x, y) == P::kSilhouette && cliff.at(x + 1, y).transparent()) {
                cliff.set(x, y, P::kStone);
                break;
            }
    // A cottage on the cliff top with a lit window.
    const int cx = l.headlandEnd * 30 / 100, cy = top;
    cliff.fillRect(cx, cy - 6, 9, 6, P::kShadow);
    const std::array roof{Point{cx - 1, cy - 6}, Point{cx + 4, cy - 10}, Point{cx + 9, cy - 6}};
    cliff.fillPolygon(roof, P::kShadow);
    cliff.fillRect(cx + 2, cy - 4, 2, 2, P::kWindowLight);
    cliff.fillRect(cx + 6, cy - 4, 1, 2, P::kWindowLight);
    scene.blit(cliff, 0, 0);
}

// A few rocks out at sea, each with a ring of foam.
void paintRocks(PixelCanvas& scene, const BackdropLayout& l) {
    const struct {
        int x, y, rx, ry;
    } rocks[] = {
        {l.w * 66 / 100, l.horizon + (l.h - l.horizon) * 30 / 100, 5, 3},
        {l.w * 70 / 100, l.horizon + (l.h - l.horizon) * 32 / 100, 3, 2},
        {l.w * 93 / 100, l.horizon + (l.h - l.horizon) * 62 / 100, 7, 4},
    };
    for (const auto& r : rocks) {
        PixelCanvas rock(l.w, l.h);
        rock.fillEllipse(r.x, r.y, r.rx, r.ry, P::kSilhouette);
        rock.fillRect(r.x - r.rx - 1, r.y + 1, 2 * r.rx + 3, r.ry + 1, P::kClear);
        rock.fillEllipse(r.x - r.rx / 3, r.y - r.ry / 2, r.rx / 2, 1, P::kStone);
        rock.outline(P::kOutline);
        scene.blit(rock, 0, 0);
        scene.hline(r.x - r.rx - 2, r.x + r.rx + 2, r.y + 1, P::kFoam);
        scene.hline(r.x - r.rx, r.x + r.rx, r.y + 2, P::kGlint);
    }
}

void paintBeach(PixelCanvas& scene, const BackdropLayout& l) {
    Prng rng(0xbeac);
    for (int x = 0; x < l.beachEnd; ++x) {
        const int shore = l.shoreY(x);
        for (int y = shore; y < l.h; ++y) {
            // Lit sand near the water, darker dunes further up the beach, shadowed at the bottom corner.
            const int fromShore = y - shore;
            Color c = P::kSkyAmber;
            if (fromShore < 2)
                c = P::kWood; // wet sand
            else if (fromShore < 5)
                c = P::kSkyCoral;
            else if (y > l.h - 8 && x < l.beachEnd / 2)
                c = PixelCanvas::ditherPicks(x, y, 0.5) ? P::kSkyCoral : P::kSkyAmber;
            scene.set(x, y, c);
        }
        // Foam where the waves run up the sand, broken into dashes.
        if (rng.chance(0.8))
            scene.set(x, shore - 1, P::kFoam);
        if (rng.chance(0.5))
            scene.set(x + 2, shore - 3, P::kGlint);
    }
    // Pebbles and shells.
    for (int i = 0; i < l.beachEnd / 3; ++i) {
        const int x = rng.range(0, l.beachEnd - 1);
        const int y = rng.range(l.shoreY(x) + 4, l.h - 1);
        if (y < l.h)
            scene.set(x, y, rng.chance(0.5) ? P::kSkyGold : P::kHaze);
    }
}

// A palm leaning over the beach: a segmented trunk and a crown of drooping fronds, back-lit.
void paintPalm(PixelCanvas& scene, int baseX, int baseY, int height, int lean) {
    PixelCanvas palm(scene.width(), scene.height());
    Point top{baseX, baseY};
    for (int i = 0; i <= height; ++i) {
        const double t = static_cast<double>(i) / height;
        const int x = baseX + static_cast<int>(lean * t * t);
        const int y = baseY - i;
        palm.hline(x - 1, x + 1, y, i % 3 == 0 ? P::kShadow : P::kWood);
        top = {x, y};
    }
    // Fronds: arcs out from the crown that droop towards their tips, each a lit upper edge over a dark
    // blade with leaflets hanging from it.
    const std::array<std::pair<int, int>, 8> fronds{
        {{-15, 3}, {-11, -2}, {-6, -6}, {0, -7}, {6, -6}, {11, -2}, {15, 3}, {-3, 5}}};
    for (const auto& [dx, dy] : fronds) {
        const int steps = std::max(std::abs(dx), std::abs(dy));
        for (int s = 0; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            const int x = top.x + static_cast<int>(dx * t);
            const int droop = static_cast<int>(t * t * (std::abs(dx) * 0.6 + 3));
            const int y = top.y + static_cast<int>(dy * t) + droop;
            palm.set(x, y, P::kSilhouetteLight);
            palm.set(x, y + 1, P::kSilhouette);
            if (s > 1 && s < steps) {
                const int hang = 1 + (s % 3 == 0 ? 2 : 1) - (s > steps * 3 / 4 ? 1 : 0);
                palm.vline(x, y + 2, y + 1 + hang, P::kShadow);
            }
        }
    }
    palm.fillCircle(top.x, top.y + 1, 1, P::kWood); // coconuts
    palm.outline(P::kOutline);
    scene.blit(palm, 0, 0);
}

// The beach hut: planks, a lit window and door, a sloping roof and a string of lamps to the nearest palm.
void paintHut(PixelCanvas& scene, const BackdropLayout& l, int x, int groundY) {
    PixelCanvas hut(l.w, l.h);
    const int w = 22, hgt = 12;
    const int top = groundY - hgt - 3;
    for (int post = x + 1; post < x + w; post += 6)
        hut.vline(post, groundY - 3, groundY, P::kShadow); // stilts
    hut.fillRect(x, top, w, hgt, P::kWood);
    for (int py = top + 2; py < top + hgt; py += 3)
        hut.hline(x, x + w - 1, py, P::kHullRedDark);
    hut.fillRect(x + 3, top + 3, 5, 4, P::kWindowLight);
    hut.vline(x + 5, top + 3, top + 6, P::kWood);
    hut.fillRect(x + 12, top + 4, 4, hgt - 4, P::kWindowLight); // open door
    hut.fillRect(x + 17, top + 3, 3, 3, P::kWindowLight);
    const std::array roof{Point{x - 3, top + 1}, Point{x + w / 2, top - 6}, Point{x + w + 2, top + 1}};
    hut.fillPolygon(roof, P::kHullRed);
    hut.line({x - 3, top + 1}, {x + w / 2, top - 6}, P::kSkyCoral);
    hut.hline(x - 3, x + w + 2, top + 1, P::kHullRedDark);
    hut.outline(P::kOutline);
    scene.blit(hut, 0, 0);
    // Light spilling onto the sand below the door.
    for (int dy = 1; dy < 5; ++dy)
        for (int dx = -dy; dx < 4 + dy; ++dx)
            if (PixelCanvas::ditherPicks(x + 12 + dx, groundY + dy, 0.5 - 0.1 * dy) &&
                scene.at(x + 12 + dx, groundY + dy) == P::kSkyAmber)
                scene.set(x + 12 + dx, groundY + dy, P::kSkyGold);
}

void paintJetty(PixelCanvas& scene, const BackdropLayout& l) {
    for (int x = l.jettyX; x <= l.jettyEnd; x += 6) {
        scene.fillRect(x, l.jettyY, 2, 6, P::kShadow);
        scene.hline(x - 1, x + 2, l.jettyY + 6, P::kGlint);
    }
    scene.fillRect(l.jettyX - 2, l.jettyY - 1, l.jettyEnd - l.jettyX + 4, 2, P::kWood);
    scene.hline(l.jettyX - 2, l.jettyEnd + 1, l.jettyY - 2, P::kOutline);
    scene.hline(l.jettyX - 2, l.jettyEnd + 1, l.jettyY + 1, P::kOutline);
    scene.fillRect(l.jettyEnd, l.jettyY - 7, 2, 7, P::kOutline); // lamp post
    scene.fillRect(l.jettyEnd - 1, l.jettyY - 9, 4, 2, P::kWindowLight);
}

// A small runabout moored at the jetty's end, bow to the open sea.
void paintRunabout(PixelCanvas& scene, const BackdropLayout& l) {
    PixelCanvas boat(l.w, l.h);
    const int x = l.jettyEnd - 20, wl = l.jettyY + 8;
    const std::array hull{Point{x, wl - 4}, Point{x + 22, wl - 5}, Point{x + 26, wl - 6}, Point{x + 20, wl},
                          Point{x + 2, wl}};
    boat.fillPolygon(hull, P::kHullWhite);
    boat.hline(x + 1, x + 22, wl - 2, P::kHullRed);
    boat.hline(x + 2, x + 20, wl - 1, P::kHullShade);
    const std::array screen{Point{x + 12, wl - 5}, Point{x + 15, wl - 8}, Point{x + 17, wl - 5}};
    boat.fillPolygon(screen, P::kWindshield);
    boat.fillRect(x + 6, wl - 7, 3, 2, P::kChrome); // seat
    boat.outline(P::kOutline);
    scene.blit(boat, 0, 0);
    scene.hline(x + 1, x + 21, wl + 1, P::kDeepWater);
    scene.hline(x - 1, x + 3, wl, P::kFoam);
}

void paintGulls(PixelCanvas& scene, const BackdropLayout& l) {
    const Point gulls[] = {{l.w * 40 / 100, l.horizon * 35 / 100},
                           {l.w * 45 / 100, l.horizon * 28 / 100},
                           {l.w * 49 / 100, l.horizon * 38 / 100}};
    for (const Point& g : gulls) {
        scene.set(g.x - 2, g.y, P::kShadow);
        scene.set(g.x - 1, g.y - 1, P::kShadow);
        scene.set(g.x, g.y, P::kShadow);
        scene.set(g.x + 1, g.y - 1, P::kShadow);
        scene.set(g.x + 2, g.y, P::kShadow);
    }
}

} // namespace

std::span<const TitleBackdropArt::Variant> TitleBackdropArt::variants() {
    return kBackdropVariants;
}

int TitleBackdropArt::menuColumn(int width) {
    return BackdropLayout(width, kMinHeight).menuX;
}

PixelCanvas TitleBackdropArt::paint(int width, int height) {
    if (width < kMinWidth || height < kMinHeight)
        throw std::invalid_argument("the title backdrop needs at least " + std::to_string(kMinWidth) + "x" +
                                    std::to_string(kMinHeight) + " logical pixels");
    const BackdropLayout l(width, height);
    PixelCanvas scene(width, height, P::kSkyNight);
    DuskScenery::paintSky(scene, l.horizon);
    paintBackdropStars(scene, l);
    DuskScenery::paintSun(scene, l.horizon, l.sunX, l.sunR);
    paintBackdropClouds(scene, l);
    paintGulls(scene, l);
    paintIslands(scene, l);
    DuskScenery::paintWater(scene, l.horizon, 0x5eab);
    DuskScenery::paintSunPath(scene, l.horizon, l.sunX, l.sunR, 0x5e70);
    paintHeadland(scene, l);
    paintRocks(scene, l);
    paintJetty(scene, l);
    paintRunabout(scene, l);
    paintBeach(scene, l);
    paintPalm(scene, l.w * 2 / 100, l.h - 10, l.h * 38 / 100, -4);
    paintHut(scene, l, l.w * 5 / 100, l.shoreY(l.w * 6 / 100) + 10);
    paintPalm(scene, l.w * 20 / 100, l.h - 4, l.h * 45 / 100, 10);
    paintPalm(scene, l.w * 29 / 100, l.h + 2, l.h * 55 / 100, 14);
    return scene;
}

void TitleBackdropArt::write(BundleWriter& bundle) {
    for (const Variant& v : kBackdropVariants)
        bundle.writePng(v.file, paint(v.width, v.height).scaled(v.scale).image());
}

} // namespace assetgen

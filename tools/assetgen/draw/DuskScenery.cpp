/*
 * Paints a dusk seascape in layers onto the caller's canvas, with `horizon` as the row where the
 * sky ends and the sea begins. The two gradients fill their whole areas, so the sun has to be
 * painted after the sky and its path after the water, or they would be covered. The ripples and
 * the path draw from a seeded generator: one seed gives one picture, and an extra draw shifts
 * those after it.
 */
#include "tools/assetgen/draw/DuskScenery.h"

#include "tools/assetgen/draw/Palette.h"
#include "tools/assetgen/draw/Prng.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace assetgen {

namespace {
using P = Palette;
}

void DuskScenery::stipple(PixelCanvas& scene, const PixelCanvas& mask, Color c, double level) {
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (!mask.at(x, y).transparent() && PixelCanvas::ditherPicks(x, y, level))
                scene.set(x, y, c);
}

void DuskScenery::paintSky(PixelCanvas& scene, int horizon) {
    const std::array stops{P::kSkyNight, P::kSkyIndigo, P::kSkyViolet, P::kSkyPlum,
                           P::kSkyRose,  P::kSkyCoral,  P::kSkyAmber,  P::kSkyGold};
    scene.verticalGradient(0, 0, scene.width(), horizon, stops, 4);
}

void DuskScenery::paintSun(PixelCanvas& scene, int horizon, int sunX, int sunR) {
    const int w = scene.width();
    const int cy = horizon - 1;
    // The halo and sun canvases end at the horizon row, which cuts the discs off there and keeps
    // their glow off the water.
    PixelCanvas halo(w, horizon);
    halo.fillCircle(sunX, cy, sunR + 9, P::kSunCore);
    stipple(scene, halo, P::kSkyGold, 0.25);
    halo.clear();
    halo.fillCircle(sunX, cy, sunR + 4, P::kSunCore);
    stipple(scene, halo, P::kSkyGold, 0.5);

    PixelCanvas sun(w, horizon);
    sun.fillCircle(sunX, cy, sunR, P::kSunGlow);
    sun.fillCircle(sunX - sunR / 5, cy - sunR / 5, sunR * 3 / 4, P::kSunCore);
    // The low sun is cut by thin bands of haze, thicker towards the horizon.
    for (int band = 0, y = cy - sunR / 3; y < horizon; ++band) {
        // With sunR 45 the bands start 15, 9 and 4 rows above the centre and are 1, 1 and 2 rows
        // thick. They are cleared from the sun's own canvas, so the sky shows through them.
        const int thickness = 1 + band / 2;
        sun.fillRect(0, y, w, thickness, P::kClear);
        y += thickness + std::max(2, 5 - band);
    }
    scene.blit(sun, 0, 0);
}

void DuskScenery::paintWater(PixelCanvas& scene, int horizon, std::uint32_t seed) {
    const int w = scene.width(), h = scene.height();
    const std::array stops{P::kLightWater, P::kMidWater, P::kDeepWater};
    scene.verticalGradient(0, horizon, w, h - horizon, stops, 4);
    // A thin bright line where the far water catches the sky.
    scene.hline(0, w - 1, horizon, P::kGlint);

    Prng rng(seed);
    const int depth = h - horizon;
    for (int y = horizon + 2; y < h; y += 2) {
        const int d = y - horizon;
        // Nearer water has longer, sparser ripples: the eye reads that as perspective.
        const int len = 2 + d * 8 / depth;
        // At width 240 the row 20 below the horizon gets 12 ripples and the row 100 below gets 4.
        const int count = w / (10 + d / 2);
        for (int i = 0; i < count; ++i) {
            const int x = rng.range(-len, w);
            const int row = y + rng.range(0, 1);
            if (d < 8) {
                // The far water still mirrors the warm sky.
                scene.hline(x, x + len, row, rng.chance(0.5) ? P::kHaze : P::kGlint);
            } else if (d < depth / 2) {
                scene.hline(x, x + len, row, P::kGlint);
            } else {
                // A crest with its darker trough below.
                scene.hline(x, x + len, row, P::kLightWater);
                scene.hline(x + 1, x + len - 1, row + 1, P::kDeepWater);
            }
        }
    }
}

void DuskScenery::paintSunPath(PixelCanvas& scene, int horizon, int sunX, int sunR, std::uint32_t seed) {
    const int h = scene.height();
    Prng rng(seed);
    const int depth = h - horizon;
    for (int y = horizon + 1; y < h; ++y) {
        const int d = y - horizon;
        if (d % 2 == 0 && d > 3)
            continue;
        // Halfway down, with sunR 20, the path reaches 15 pixels to either side: dashes centred
        // within 5 of the middle take the core colour, within 10 gold, and amber beyond, and 70
        // percent of them are drawn.
        const double spread = sunR * (1.0 - 0.5 * d / depth);
        const int half = std::max(2, static_cast<int>(spread));
        int x = sunX - half + rng.range(0, 2);
        while (x < sunX + half) {
            const int len = rng.range(2, 4 + half / 3);
            const int off = std::abs(x + len / 2 - sunX);
            Color c = off < half / 3 ? P::kSunCore : (off < half * 2 / 3 ? P::kSkyGold : P::kSkyAmber);
            if (d > depth * 2 / 3 && c == P::kSunCore)
                c = P::kSkyGold;
            if (rng.chance(1.0 - 0.6 * d / depth))
                scene.hline(x, x + len - 1, y, c);
            // The step is taken for a skipped dash too, which leaves a wider gap.
            x += len + rng.range(1, 3);
        }
    }
}

} // namespace assetgen

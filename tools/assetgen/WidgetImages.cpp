#include "tools/assetgen/WidgetImages.h"

#include "tools/assetgen/PixelFont.h"

#include <array>
#include <string>

namespace assetgen {

namespace {

using P = Palette;

// 1x files: two pixels per art pixel; "-hd": four.
void writeBoth(BundleWriter& bundle, const std::string& stem, const PixelCanvas& art) {
    bundle.writePng(stem + ".png", art.scaled(2).image());
    bundle.writePng(stem + "-hd.png", art.scaled(4).image());
}

// A round button face: a rim, a disc and a lit upper-left edge.
void disc(PixelCanvas& art, Color rim, Color face, Color light) {
    const int c = WidgetImages::kButtonSide / 2;
    art.fillCircle(c, c, 14, rim);
    art.fillCircle(c, c, 12, face);
    // The light falls from the upper left onto the disc's edge.
    for (int y = 0; y < WidgetImages::kButtonSide; ++y)
        for (int x = 0; x < WidgetImages::kButtonSide; ++x) {
            const int dx = x - c, dy = y - c, d2 = dx * dx + dy * dy;
            if (d2 >= 10 * 10 && d2 <= 12 * 12 && dx + dy < -8)
                art.set(x, y, light);
        }
}

} // namespace

PixelCanvas WidgetImages::sliderTrack() {
    PixelCanvas art(kTrackWidth, kTrackHeight);
    const int right = kTrackWidth - 3;
    // The groove, rounded at both ends.
    art.fillRect(3, 2, right - 3, 7, P::kShadow);
    art.fillRect(2, 3, right - 1, 5, P::kShadow);
    art.hline(4, right - 2, 8, P::kSilhouette);
    // The volume wedge rising to the right, lit along its slope.
    const std::array<PixelCanvas::Point, 3> wedge{{{5, 7}, {right - 2, 7}, {right - 2, 3}}};
    art.fillPolygon(wedge, P::kSkyAmber);
    art.line({5, 7}, {right - 2, 3}, P::kSkyGold);
    art.outline(P::kOutline);
    // Tick marks under the groove, every tenth of the way.
    for (int i = 0; i <= 10; ++i) {
        const int x = 3 + i * (right - 4) / 10;
        art.vline(x, 10, i % 5 == 0 ? 11 : 10, P::kHullShade);
    }
    return art;
}

PixelCanvas WidgetImages::logoButton() {
    PixelCanvas art(kButtonSide, kButtonSide);
    disc(art, P::kHullRedDark, P::kHullRed, P::kSkyCoral);
    const int c = kButtonSide / 2;
    art.strokeCircle(c, c, 10, P::kSkyGold);
    const std::string_view logo = "QV";
    const int x = c - PixelFont::measure(logo) / 2;
    art.text(x + 1, c - 3 + 1, logo, P::kHullRedDark);
    art.text(x, c - 3, logo, P::kSunCore);
    art.outline(P::kOutline);
    return art;
}

PixelCanvas WidgetImages::gameCenterButton() {
    PixelCanvas art(kButtonSide, kButtonSide);
    disc(art, P::kHullShade, P::kHullWhite, P::kSunCore);
    // Four bubbles overlapping at the centre, each with a glint.
    struct Bubble {
        int x, y, r;
        Color face, glint;
    };
    const std::array<Bubble, 4> bubbles{{
        {12, 12, 5, Color::hex(0x4cb84a), Color::hex(0xa8e69a)},
        {20, 11, 4, Color::hex(0x8a4fd0), Color::hex(0xc9a6f2)},
        {11, 20, 4, Color::hex(0xf0b030), Color::hex(0xfde9a6)},
        {20, 20, 5, Color::hex(0x3a8ee0), Color::hex(0xa6d6fa)},
    }};
    for (const Bubble& b : bubbles) {
        art.fillCircle(b.x, b.y, b.r, P::kOutline);
        art.fillCircle(b.x, b.y, b.r - 1, b.face);
        art.set(b.x - b.r / 2, b.y - b.r / 2, b.glint);
    }
    art.outline(P::kOutline);
    return art;
}

void WidgetImages::write(BundleWriter& bundle) {
    writeBoth(bundle, "sliders", sliderTrack());
    writeBoth(bundle, "mainmenu_QVLogobtn", logoButton());
    writeBoth(bundle, "mainmenu_gamecenterbtn", gameCenterButton());
}

} // namespace assetgen

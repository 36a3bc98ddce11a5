#include "tools/assetgen/draw/WidgetImages.h"

#include "tools/assetgen/draw/PixelFont.h"

#include <array>
#include <string>

namespace assetgen {

namespace {

using P = Palette;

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

PixelCanvas WidgetImages::facebookButton() {
    PixelCanvas art(kButtonSide, kButtonSide);
    disc(art, Color::hex(0x22335e), Color::hex(0x3b5998), Color::hex(0x8b9dc3));
    // A thick lowercase "f": the stem, its hook to the right and the crossbar.
    art.fillRect(14, 11, 4, 14, P::kHullWhite);
    art.fillRect(16, 8, 6, 3, P::kHullWhite);
    art.fillRect(15, 9, 2, 2, P::kHullWhite);
    art.fillRect(11, 14, 10, 3, P::kHullWhite);
    art.outline(P::kOutline);
    return art;
}

PixelCanvas WidgetImages::twitterButton() {
    PixelCanvas art(kButtonSide, kButtonSide);
    disc(art, Color::hex(0x0e5f91), Color::hex(0x1da1f2), Color::hex(0xa6d6fa));
    // A small bird flying right: body, head, beak, a raised wing and the tail.
    art.fillEllipse(15, 18, 6, 4, P::kHullWhite);
    art.fillCircle(21, 13, 3, P::kHullWhite);
    const std::array<PixelCanvas::Point, 3> beak{{{23, 12}, {27, 11}, {23, 14}}};
    art.fillPolygon(beak, P::kHullWhite);
    const std::array<PixelCanvas::Point, 3> wing{{{10, 16}, {12, 9}, {17, 16}}};
    art.fillPolygon(wing, P::kHullWhite);
    const std::array<PixelCanvas::Point, 3> tail{{{10, 18}, {5, 15}, {7, 21}}};
    art.fillPolygon(tail, P::kHullWhite);
    art.set(21, 12, Color::hex(0x0e5f91));
    art.outline(P::kOutline);
    return art;
}

PixelCanvas WidgetImages::shareButton() {
    PixelCanvas art(kButtonSide, kButtonSide);
    disc(art, Color::hex(0x246b23), Color::hex(0x4cb84a), Color::hex(0xa8e69a));
    // An envelope: the white sheet, its flap's fold and the bottom folds.
    art.fillRect(8, 11, 17, 11, P::kHullWhite);
    art.strokeRect(8, 11, 17, 11, P::kShadow);
    art.line({8, 11}, {16, 17}, P::kShadow);
    art.line({24, 11}, {16, 17}, P::kShadow);
    art.line({9, 21}, {13, 17}, P::kHullShade);
    art.line({23, 21}, {19, 17}, P::kHullShade);
    art.outline(P::kOutline);
    return art;
}

PixelCanvas WidgetImages::giftButton() {
    PixelCanvas art(kButtonSide, kButtonSide);
    disc(art, Color::hex(0x4a2478), Color::hex(0x8a4fd0), Color::hex(0xc9a6f2));
    // A red box with its lid, a gold ribbon round both and a bow on top.
    art.fillRect(10, 16, 13, 8, P::kHullRed);
    art.fillRect(9, 13, 15, 3, P::kHullRed);
    art.hline(9, 23, 13, P::kSkyCoral);
    art.hline(10, 22, 16, P::kHullRedDark);
    art.fillRect(15, 13, 3, 11, P::kSkyGold);
    art.fillRect(11, 9, 4, 3, P::kSkyGold);
    art.fillRect(18, 9, 4, 3, P::kSkyGold);
    art.fillRect(15, 11, 3, 2, P::kSkyGold);
    art.set(12, 10, P::kHullRedDark);
    art.set(20, 10, P::kHullRedDark);
    art.strokeRect(9, 13, 15, 11, P::kShadow);
    art.outline(P::kOutline);
    return art;
}

void WidgetImages::write(BundleWriter& bundle) {
    bundle.writeHalfSizeArt("sliders", sliderTrack());
    bundle.writeHalfSizeArt("mainmenu_QVLogobtn", logoButton());
    bundle.writeHalfSizeArt("mainmenu_gamecenterbtn", gameCenterButton());
    bundle.writeHalfSizeArt("mainmenu_facebookbtn", facebookButton());
    bundle.writeHalfSizeArt("mainmenu_twitterbtn", twitterButton());
    bundle.writeHalfSizeArt("mainmenu_sharebtn", shareButton());
    bundle.writeHalfSizeArt("mainmenu_giftbtn", giftButton());
}

} // namespace assetgen

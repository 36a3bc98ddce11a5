#pragma once

#include "platform/core/PngImage.h"
#include "tools/assetgen/draw/Color.h"
#include "tools/assetgen/draw/Palette.h"

#include <functional>
#include <span>
#include <string_view>

namespace assetgen {

// An RGBA canvas with the drawing kit all generated art is made with. Art is drawn at a small logical
// resolution and enlarged with scaled(), so every operation here is pixel-exact integer work: no
// anti-aliasing, no sub-pixel positions, nothing that would invent colours off the palette.
//
// Shapes write their colour as is (drawing with Palette::kClear cuts a hole); only blit() composites. Every
// operation clips to the canvas, so anything may be drawn partly or wholly outside it.
class PixelCanvas {
public:
    struct Point {
        int x = 0;
        int y = 0;
    };
    enum class Flip { None, Horizontal, Vertical, Both };

    PixelCanvas(int width, int height, Color fill = Palette::kClear);
    explicit PixelCanvas(platform::PngImage image);

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < image_.width && y < image_.height; }
    const platform::PngImage& image() const { return image_; }

    // Transparent outside the canvas.
    Color at(int x, int y) const;
    void set(int x, int y, Color c);
    void clear(Color c = Palette::kClear) { fillRect(0, 0, width(), height(), c); }

    // Bresenham: both end points included, one pixel per step along the longer axis.
    void line(Point a, Point b, Color c);
    void hline(int x0, int x1, int y, Color c);
    void vline(int x, int y0, int y1, Color c);
    void fillRect(int x, int y, int w, int h, Color c);
    void strokeRect(int x, int y, int w, int h, Color c);
    // Centred on a pixel, so the shape is 2*r+1 pixels across. strokeEllipse draws the boundary pixels of the
    // very shape fillEllipse covers, so an outline and its fill always meet without gaps.
    void fillEllipse(int cx, int cy, int rx, int ry, Color c);
    void strokeEllipse(int cx, int cy, int rx, int ry, Color c);
    void fillCircle(int cx, int cy, int r, Color c) { fillEllipse(cx, cy, r, r, c); }
    void strokeCircle(int cx, int cy, int r, Color c) { strokeEllipse(cx, cy, r, r, c); }
    // Fills the pixels whose centres lie inside (even-odd rule), plus the edges themselves, so thin slivers
    // and sharp points never vanish.
    void fillPolygon(std::span<const Point> points, Color c);
    void strokePolygon(std::span<const Point> points, Color c);

    // Ordered 4x4 Bayer dithering between `a` and `b`: `level` 0 is all `a`, 1 all `b`, in 16 steps. The
    // pattern is anchored to canvas coordinates, so neighbouring rectangles dithered at the same level tile
    // seamlessly, and each level's `b` pixels include all of the level below (gradients never shimmer).
    void dither(int x, int y, int w, int h, Color a, Color b, double level);
    static bool ditherPicks(int x, int y, double level);
    // A top-to-bottom gradient through evenly spaced stops, dithered between neighbouring stops. `levels`
    // limits how many dither patterns a transition uses (16 is the smoothest; 4 gives the broad, stepped
    // bands of classic pixel-art skies).
    void verticalGradient(int x, int y, int w, int h, std::span<const Color> stops, int levels = 16);

    // Paints `c` on every transparent pixel next to an opaque one (4-neighbours; `corners` adds the
    // diagonals): the one-pixel dark rim that keeps sprites readable on any background.
    void outline(Color c, bool corners = false);
    // Composites `src` over this canvas with its top-left at (x, y).
    void blit(const PixelCanvas& src, int x, int y, Flip flip = Flip::None);
    // Rewrites every pixel through `f(x, y, colour)`.
    void transform(const std::function<Color(int, int, Color)>& f);
    // Swaps one exact colour for another, e.g. to draw a reflection in darker inks.
    void replace(Color from, Color to);

    // Draws with the built-in PixelFont, top-left of the first glyph at (x, y); '\n' starts a new line.
    void text(int x, int y, std::string_view s, Color c, int scale = 1);

    // Nearest-neighbour enlargement: each pixel becomes a factor x factor block.
    PixelCanvas scaled(int factor) const;
    // The given rectangle as a new canvas; parts outside this canvas come out transparent.
    PixelCanvas crop(int x, int y, int w, int h) const;

private:
    platform::PngImage image_;
};

} // namespace assetgen

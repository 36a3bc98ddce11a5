/*
 * Draws hard-edged pixel art into an RGBA image: lines, rectangles, ellipses, polygons, dithers,
 * gradients, outlines, text and copies of other canvases. Drawing ends in a bounds-checked set
 * that replaces the pixel, alpha included; blit alone mixes colours first. Shapes are mostly
 * broken into horizontal runs for fillRect, which clips them, so callers may draw partly or wholly
 * off the canvas. Dithering is tied to canvas coordinates and not to the shape, which lets
 * neighbouring areas share one pattern.
 */
#include "tools/assetgen/draw/PixelCanvas.h"

#include "tools/assetgen/draw/PixelFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

namespace assetgen {

namespace {

// Thresholds of the classic recursive 4x4 Bayer matrix: each level adds the pixel furthest from those
// already set, which keeps every level an even, low-contrast texture.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Past this the squared terms of the ellipse test would overflow 64 bits; nothing that large is ever drawn.
constexpr int kMaxRadius = 32767;

// Turns a level into a count of 16 cells, rounded to nearest: 0.5 gives 8, and 0.03 gives 0.
// Levels outside 0 to 1 are clamped.
int ditherSteps(double level) {
    return static_cast<int>(std::clamp(std::lround(level * 16.0), 0L, 16L));
}

// Half-widths of each row of the ellipse, from the centre row outwards: (dx, dy) is inside when
// (dx/rx)^2 + (dy/ry)^2 <= 1 + 1/max(rx, ry). The small allowance rounds the shape the way hand-drawn pixel
// circles are: no lone pixel poking out at the four extremes.
std::vector<int> ellipseSpans(int rx, int ry) {
    // The test is multiplied through by a2 * b2 to stay in integers. For radii 3 and 3 the limit
    // is 81 + 27 = 108, so dx * dx + dy * dy may reach 12 and the half-widths are 3, 3, 2, 1. A
    // zero radius gives a straight line, and two zeros give a single pixel.
    const std::int64_t a2 = static_cast<std::int64_t>(rx) * rx;
    const std::int64_t b2 = static_cast<std::int64_t>(ry) * ry;
    const int longest = std::max(rx, ry);
    const std::int64_t limit = a2 * b2 + (longest > 0 ? a2 * b2 / longest : 0);
    std::vector<int> spans(static_cast<std::size_t>(ry) + 1);
    // Rows only get narrower away from the centre, so dx carries on from the previous row and
    // never has to start again.
    int dx = rx;
    for (int dy = 0; dy <= ry; ++dy) {
        while (dx > 0 &&
               static_cast<std::int64_t>(dx) * dx * b2 + static_cast<std::int64_t>(dy) * dy * a2 > limit)
            --dx;
        spans[static_cast<std::size_t>(dy)] = dx;
    }
    return spans;
}

} // namespace

PixelCanvas::PixelCanvas(int width, int height, Color fill) : image_(width, height) {
    if (width <= 0 || height <= 0 || width > platform::PngImage::kMaxSide ||
        height > platform::PngImage::kMaxSide)
        throw std::invalid_argument("canvas size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " is out of range");
    image_.hasAlpha = true;
    // A transparent fill skips the clearing and relies on a new image starting out transparent.
    if (!fill.transparent())
        clear(fill);
}

PixelCanvas::PixelCanvas(platform::PngImage image) : image_(std::move(image)) {
    // The checks read the member because the parameter has already been moved from. Pixel access
    // counts on exactly four bytes per pixel.
    if (image_.width <= 0 || image_.height <= 0 ||
        image_.pixels.size() != static_cast<std::size_t>(image_.width) * image_.height * 4)
        throw std::invalid_argument("image is empty or inconsistent");
}

// Reading outside the canvas gives a transparent colour. outline depends on this at the borders,
// and crop where its rectangle hangs over the edge.
Color PixelCanvas::at(int x, int y) const {
    if (!contains(x, y))
        return Palette::kClear;
    const std::uint8_t* p = image_.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

void PixelCanvas::set(int x, int y, Color c) {
    if (!contains(x, y))
        return;
    std::uint8_t* p = image_.pixel(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void PixelCanvas::line(Point a, Point b, Color c) {
    // Parametric Bresenham: the pixel of step i is computed directly rather than walked to, so only the
    // steps whose major coordinate lies on the canvas are visited, however far away the end points are.
    // 128-bit products: coordinates span up to 2^32, and step * extent would overflow 64 bits.
    using Wide = __int128;
    const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x;
    const std::int64_t dy = static_cast<std::int64_t>(b.y) - a.y;
    // Stepping along the longer axis puts one pixel at each step, so the line has no gaps. Ties go
    // to x.
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
    const std::int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    const std::int64_t majorStart = xMajor ? a.x : a.y;
    const std::int64_t minorStart = xMajor ? a.y : a.x;
    const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t limit = xMajor ? width() : height();

    // Steps i in [first, last] keep the major coordinate inside [0, limit).
    std::int64_t first = 0;
    std::int64_t last = major;
    // A line starting at x = -5 and heading right begins at step 5. If it misses the canvas along
    // this axis, last ends up below first and the loop does not run.
    if (majorStep > 0) {
        first = std::max(first, -majorStart);
        last = std::min(last, limit - 1 - majorStart);
    } else {
        first = std::max(first, majorStart - (limit - 1));
        last = std::min(last, majorStart);
    }
    // From (0,0) to (4,2) the offsets are 0, 1, 1, 2, 2. When both ends are the same point, major
    // is 0 and the single step 0 paints one pixel.
    for (std::int64_t i = first; i <= last; ++i) {
        // Rounded to nearest, halves away from the start, so the far end point lands exactly.
        const std::int64_t offset =
            major == 0 ? 0
                       : static_cast<std::int64_t>((2 * static_cast<Wide>(i) * minor + major) /
                                                   (2 * static_cast<Wide>(major)));
        const std::int64_t along = majorStart + majorStep * i;
        const std::int64_t across = minorStart + minorStep * offset;
        const std::int64_t x = xMajor ? along : across;
        const std::int64_t y = xMajor ? across : along;
        // Clipping covered the major axis only, so the other coordinate may still be far outside.
        // It is tested in 64 bits, before the cast to int could wrap it onto the canvas.
        if (x >= 0 && y >= 0 && x < width() && y < height())
            set(static_cast<int>(x), static_cast<int>(y), c);
    }
}

// Both ends are included and may come in either order: 3 and 7 paint five pixels.
void PixelCanvas::hline(int x0, int x1, int y, Color c) {
    if (x1 < x0)
        std::swap(x0, x1);
    fillRect(x0, y, x1 - x0 + 1, 1, c);
}

void PixelCanvas::vline(int x, int y0, int y1, Color c) {
    if (y1 < y0)
        std::swap(y0, y1);
    fillRect(x, y0, 1, y1 - y0 + 1, c);
}

void PixelCanvas::fillRect(int x, int y, int w, int h, Color c) {
    // Clip in 64 bits: x + w may overflow int for rectangles that reach far off the canvas.
    const auto x0 = std::max<std::int64_t>(x, 0);
    const auto y0 = std::max<std::int64_t>(y, 0);
    // A zero or negative size puts the end at or before the start, so nothing is painted.
    const auto x1 = std::min<std::int64_t>(static_cast<std::int64_t>(x) + w, width());
    const auto y1 = std::min<std::int64_t>(static_cast<std::int64_t>(y) + h, height());
    for (auto py = y0; py < y1; ++py)
        for (auto px = x0; px < x1; ++px)
            set(static_cast<int>(px), static_cast<int>(py), c);
}

// The corners are painted twice, which does not show even with a translucent colour, because set
// replaces and does not blend.
void PixelCanvas::strokeRect(int x, int y, int w, int h, Color c) {
    if (w <= 0 || h <= 0)
        return;
    fillRect(x, y, w, 1, c);
    fillRect(x, y + h - 1, w, 1, c);
    fillRect(x, y, 1, h, c);
    fillRect(x + w - 1, y, 1, h, c);
}

void PixelCanvas::fillEllipse(int cx, int cy, int rx, int ry, Color c) {
    if (rx < 0 || ry < 0)
        return;
    if (rx > kMaxRadius || ry > kMaxRadius)
        throw std::out_of_range("ellipse radius too large");
    const std::vector<int> spans = ellipseSpans(rx, ry);
    for (int dy = -ry; dy <= ry; ++dy) {
        const int half = spans[static_cast<std::size_t>(std::abs(dy))];
        // The centre column counts once, so a half-width of 3 gives a run of 7 pixels.
        fillRect(cx - half, cy + dy, 2 * half + 1, 1, c);
    }
}

void PixelCanvas::strokeEllipse(int cx, int cy, int rx, int ry, Color c) {
    if (rx < 0 || ry < 0)
        return;
    if (rx > kMaxRadius || ry > kMaxRadius)
        throw std::out_of_range("ellipse radius too large");
    const std::vector<int> spans = ellipseSpans(rx, ry);
    for (int dy = -ry; dy <= ry; ++dy) {
        const auto row = static_cast<std::size_t>(std::abs(dy));
        const int half = spans[row];
        // The outermost row has no next row to compare with, and spans[row + 1] would read past
        // the end. It is painted in full, which closes the shape at top and bottom.
        if (row == static_cast<std::size_t>(ry)) {
            fillRect(cx - half, cy + dy, 2 * half + 1, 1, c);
            continue;
        }
        // A pixel is on the rim when its outer neighbour, sideways or on the next row out, is outside.
        const int inner = std::min(half, spans[row + 1] + 1);
        // With radius 6, row 5 has half-width 4 and row 6 has 2, so inner is 3 and pixels 3 to 4
        // are painted on each side. Longer runs on flat stretches keep the rim connected.
        fillRect(cx - half, cy + dy, half - inner + 1, 1, c);
        fillRect(cx + inner, cy + dy, half - inner + 1, 1, c);
    }
}

// Fills by scanline with the even-odd rule, so areas enclosed twice by a self-crossing outline
// stay empty. The stroke at the end is part of the shape.
void PixelCanvas::fillPolygon(std::span<const Point> points, Color c) {
    if (points.empty())
        return;
    int top = points[0].y;
    int bottom = points[0].y;
    for (const Point& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Only visible rows are scanned, however tall the polygon is.
    top = std::max(top, 0);
    bottom = std::min(bottom, height() - 1);
    std::vector<double> crossings;
    for (int y = top; y <= bottom; ++y) {
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point& p = points[i];
            const Point& q = points[(i + 1) % points.size()];
            if (p.y == q.y)
                continue;
            // Half-open in y, so a vertex shared by two edges is counted once.
            if (y < std::min(p.y, q.y) || y >= std::max(p.y, q.y))
                continue;
            crossings.push_back(p.x + (static_cast<double>(y) - p.y) * (static_cast<double>(q.x) - p.x) /
                                          (static_cast<double>(q.y) - p.y));
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings pair up as entry and exit: 1, 3, 6, 9 fill 1 to 3 and 6 to 9.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Rounding inwards makes 2.3 to 5.8 fill pixels 3 to 5, while 2.3 to 2.6 fills none.
            // Clamping to -1 and the width keeps the casts to int in range, and fillRect drops the
            // extra pixels.
            const double from = std::max(std::ceil(crossings[i]), -1.0);
            const double to = std::min(std::floor(crossings[i + 1]), static_cast<double>(width()));
            if (from <= to)
                fillRect(static_cast<int>(from), y, static_cast<int>(to - from) + 1, 1, c);
        }
    }
    // The half-open test finds no crossings on the lowest row: a square from 0 to 4 is filled on
    // rows 0 to 3 only. The stroke adds row 4, along with slivers too thin to contain a whole
    // pixel.
    strokePolygon(points, c);
}

// The index wraps round to close the outline. A single point becomes a line to itself, and an
// empty list draws nothing.
void PixelCanvas::strokePolygon(std::span<const Point> points, Color c) {
    for (std::size_t i = 0; i < points.size(); ++i)
        line(points[i], points[(i + 1) % points.size()], c);
}

// Level 0 picks no pixel and level 1 picks all, as the thresholds run from 0 to 15. Masking with 3
// repeats the pattern every four pixels and also works for negative coordinates.
bool PixelCanvas::ditherPicks(int x, int y, double level) {
    return kBayer[y & 3][x & 3] < ditherSteps(level);
}

void PixelCanvas::dither(int x, int y, int w, int h, Color a, Color b, double level) {
    // The level is the share of b: 0.25 gives 4 steps, so 4 of every 16 cells take b and the rest
    // a.
    const int steps = ditherSteps(level);
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const auto x1 = std::min<std::int64_t>(static_cast<std::int64_t>(x) + w, width());
    const auto y1 = std::min<std::int64_t>(static_cast<std::int64_t>(y) + h, height());
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px)
            set(px, py, kBayer[py & 3][px & 3] < steps ? b : a);
}

void PixelCanvas::verticalGradient(int x, int y, int w, int h, std::span<const Color> stops, int levels) {
    if (stops.empty() || w <= 0 || h <= 0)
        return;
    // One row is handled here because the division by h - 1 below would otherwise be by zero.
    if (stops.size() == 1 || h == 1) {
        fillRect(x, y, w, h, stops[0]);
        return;
    }
    const auto segments = static_cast<int>(stops.size()) - 1;
    for (int row = 0; row < h; ++row) {
        const double t = static_cast<double>(row) * segments / (h - 1);
        // With 3 stops and 9 rows, row 3 has t = 0.75 in segment 0. The last row has t = 2, which
        // the cap keeps in segment 1 at level 1, so it shows the last stop in full.
        const int segment = std::min(static_cast<int>(t), segments - 1);
        const int steps = std::clamp(levels, 1, 16);
        // Quantising gives flat bands: with 4 levels, 0.6 becomes 0.5. The tiny addition stops a
        // fraction that rounding left just under a step from falling to the one below.
        const double level = std::floor((t - segment) * steps + 1e-9) / steps;
        dither(x, y + row, w, 1, stops[static_cast<std::size_t>(segment)],
               stops[static_cast<std::size_t>(segment) + 1], level);
    }
}

void PixelCanvas::outline(Color c, bool corners) {
    // Neighbours are read from a copy. On the live canvas, freshly painted outline pixels would
    // count as solid and the outline would spread.
    const PixelCanvas before = *this;
    auto solid = [&](int x, int y) { return !before.at(x, y).transparent(); };
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            // Only transparent pixels are painted, so the art keeps its own. Art that touches the
            // canvas edge gets no outline there, as the canvas does not grow.
            if (solid(x, y))
                continue;
            bool touches = solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1);
            if (!touches && corners)
                touches =
                    solid(x - 1, y - 1) || solid(x + 1, y - 1) || solid(x - 1, y + 1) || solid(x + 1, y + 1);
            if (touches)
                set(x, y, c);
        }
}

void PixelCanvas::blit(const PixelCanvas& src, int x, int y, Flip flip) {
    const bool mirrorX = flip == Flip::Horizontal || flip == Flip::Both;
    const bool mirrorY = flip == Flip::Vertical || flip == Flip::Both;
    // Only the source rows and columns that land on this canvas are visited.
    const auto sx0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(x));
    // Placed at y = -3, the source starts from its row 3. The upper bounds do the same for the far
    // edges, and no overlap leaves an empty range.
    const auto sy0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(y));
    const auto sx1 = std::min<std::int64_t>(src.width(), static_cast<std::int64_t>(width()) - x);
    const auto sy1 = std::min<std::int64_t>(src.height(), static_cast<std::int64_t>(height()) - y);
    for (auto sy = sy0; sy < sy1; ++sy)
        for (auto sx = sx0; sx < sx1; ++sx) {
            // Clipping is done in unflipped positions, and only the read is mirrored: in a source
            // 8 wide, position 0 reads column 7.
            const auto readX = static_cast<int>(mirrorX ? src.width() - 1 - sx : sx);
            const auto readY = static_cast<int>(mirrorY ? src.height() - 1 - sy : sy);
            const Color s = src.at(readX, readY);
            if (s.transparent())
                continue;
            const int dx = x + static_cast<int>(sx);
            const int dy = y + static_cast<int>(sy);
            set(dx, dy, Color::over(s, at(dx, dy)));
        }
}

// Works in place, row by row. A function that also looks at other pixels of this canvas would see
// the earlier ones already changed.
void PixelCanvas::transform(const std::function<Color(int, int, Color)>& f) {
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            set(x, y, f(x, y, at(x, y)));
}

void PixelCanvas::replace(Color from, Color to) {
    transform([&](int, int, Color c) { return c == from ? to : c; });
}

void PixelCanvas::text(int x, int y, std::string_view s, Color c, int scale) {
    if (scale < 1)
        return;
    int penX = x;
    int penY = y;
    bool first = true;
    for (char ch : s) {
        if (ch == '\n') {
            penX = x;
            penY += PixelFont::lineHeight(scale);
            first = true;
            continue;
        }
        // The gap goes before each glyph except the first of a line, so no line ends in trailing
        // space.
        if (!first)
            penX += PixelFont::kSpacing * scale;
        first = false;
        const PixelFont::Glyph g = PixelFont::glyph(ch);
        for (int gy = 0; gy < PixelFont::kHeight; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.ink(gx, gy))
                    fillRect(penX + gx * scale, penY + gy * scale, scale, scale, c);
        // The pen moves by the glyph's own width, so the lettering is proportional.
        penX += g.width * scale;
    }
}

PixelCanvas PixelCanvas::scaled(int factor) const {
    if (factor < 1)
        throw std::invalid_argument("scale factor must be at least 1");
    // The constructor rejects a result beyond the largest image side.
    PixelCanvas out(width() * factor, height() * factor);
    const auto rowBytes = static_cast<std::size_t>(out.width()) * 4;
    for (int y = 0; y < height(); ++y) {
        std::uint8_t* dst = out.image_.pixel(0, y * factor);
        for (int x = 0; x < width(); ++x)
            for (int k = 0; k < factor; ++k)
                std::copy_n(image_.pixel(x, y), 4, dst + (static_cast<std::size_t>(x) * factor + k) * 4);
        // The first row of each block is built pixel by pixel and then copied whole to the other
        // factor - 1 rows. Source bytes are repeated unchanged, so scaling adds no new colours.
        for (int k = 1; k < factor; ++k)
            std::copy_n(dst, rowBytes, out.image_.pixel(0, y * factor + k));
    }
    return out;
}

PixelCanvas PixelCanvas::crop(int x, int y, int w, int h) const {
    // The constructor throws for an empty or oversized crop. The result is a separate canvas, so
    // drawing on it leaves this one alone.
    PixelCanvas out(w, h);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            out.set(px, py, at(x + px, y + py));
    return out;
}

} // namespace assetgen

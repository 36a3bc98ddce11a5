// Random drawing programs, run twice: on a small canvas, and shifted onto a larger one. The small result must
// equal the matching window of the large one, which holds only when every operation clips exactly; any write
// that wraps into another row or leaves the pixel buffer breaks it (or trips the sanitizers).
#include "tools/assetgen/draw/PixelCanvas.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using assetgen::Color;
using assetgen::PixelCanvas;
using Point = PixelCanvas::Point;

namespace {

constexpr int kMargin = 64; // a multiple of 4, so dither patterns line up on both canvases

Color colour(FuzzedDataProvider& in) {
    return Color::hex(in.ConsumeIntegral<std::uint32_t>() & 0xffffff, in.ConsumeIntegral<std::uint8_t>());
}

// The canvas is at most 24 pixels a side, so the near range of -40 to 60 yields shapes that cross
// its edges or just miss them.
int coordinate(FuzzedDataProvider& in) {
    // Mostly near the canvas, sometimes far off it.
    return in.ConsumeBool() ? in.ConsumeIntegralInRange(-40, 60) : in.ConsumeIntegralInRange(-100000, 100000);
}

// One drawing step, decoded once so that both canvases replay the same values. What c and d mean
// depends on kind: an end point for lines, a size for rectangles, and a number reduced by modulo
// elsewhere.
struct Op {
    int kind;
    int a, b, c, d;
    Color ink, other;
    double level;
    std::vector<Point> points;
    std::string text;
};

// The shift is added to positions only, never to sizes or counts. That is why c and d are shifted
// for a line's end point but passed as they are to fillRect; shifting a size would make the two
// drawings differ.
void apply(PixelCanvas& canvas, const Op& op, const PixelCanvas& sprite, int shift) {
    const int x = op.a + shift;
    const int y = op.b + shift;
    switch (op.kind) {
    case 0:
        canvas.line({x, y}, {op.c + shift, op.d + shift}, op.ink);
        break;
    case 1:
        canvas.fillRect(x, y, op.c, op.d, op.ink);
        break;
    case 2:
        canvas.strokeRect(x, y, op.c, op.d, op.ink);
        break;
    case 3:
        // The modulo bounds the work for far-off values: -100000 becomes 1000, and no size exceeds
        // 2999.
        canvas.fillEllipse(x, y, std::abs(op.c) % 3000, std::abs(op.d) % 3000, op.ink);
        break;
    case 4:
        canvas.strokeEllipse(x, y, std::abs(op.c) % 3000, std::abs(op.d) % 3000, op.ink);
        break;
    case 5: {
        // The points are shifted in a copy because the same op is applied to the other canvas too.
        std::vector<Point> shifted = op.points;
        for (Point& p : shifted) {
            p.x += shift;
            p.y += shift;
        }
        canvas.fillPolygon(shifted, op.ink);
        break;
    }
    case 6:
        canvas.dither(x, y, op.c, op.d, op.ink, op.other, op.level);
        break;
    case 7:
        // Here % keeps the sign, so negative sizes are tried as well: c = -40 passes -40 as the
        // size and 1 + 40 % 16 = 9 as the last argument.
        canvas.verticalGradient(x, y, op.c % 500, op.d % 500, std::vector{op.ink, op.other, op.ink},
                                1 + std::abs(op.c) % 16);
        break;
    case 8:
        canvas.text(x, y, op.text, op.ink, 1 + std::abs(op.c) % 4);
        break;
    case 9:
        canvas.blit(sprite, x, y, static_cast<PixelCanvas::Flip>(std::abs(op.c) % 4));
        break;
    default:
        canvas.hline(x, op.c + shift, y, op.ink);
        canvas.vline(x, y, op.d + shift, op.other);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int w = in.ConsumeIntegralInRange(1, 24);
    const int h = in.ConsumeIntegralInRange(1, 24);
    PixelCanvas sprite(in.ConsumeIntegralInRange(1, 9), in.ConsumeIntegralInRange(1, 9));
    for (int y = 0; y < sprite.height(); ++y)
        for (int x = 0; x < sprite.width(); ++x)
            sprite.set(x, y, colour(in));

    std::vector<Op> ops;
    // Bytes may run out in the middle of an op; the provider then returns the low end of each
    // range, so the op is still complete. The cap of 16 bounds the time one input takes.
    while (in.remaining_bytes() > 0 && ops.size() < 16) {
        Op op{};
        op.kind = in.ConsumeIntegralInRange(0, 10);
        op.a = coordinate(in);
        op.b = coordinate(in);
        op.c = coordinate(in);
        op.d = coordinate(in);
        op.ink = colour(in);
        op.other = colour(in);
        op.level = in.ConsumeProbability<double>();
        const int corners = in.ConsumeIntegralInRange(0, 7);
        for (int i = 0; i < corners; ++i)
            op.points.push_back({coordinate(in), coordinate(in)});
        op.text = in.ConsumeRandomLengthString(12);
        ops.push_back(std::move(op));
    }

    PixelCanvas small(w, h, Color::hex(0x204060));
    PixelCanvas large(w + 2 * kMargin, h + 2 * kMargin, Color::hex(0x204060));
    for (const Op& op : ops) {
        apply(small, op, sprite, 0);
        apply(large, op, sprite, kMargin);
    }
    // Pixel (0, 0) of the small canvas is compared with (64, 64) of the large one. Both start from
    // the same background and take the ops in the same order, so untouched and overdrawn pixels
    // must match too.
    if (small.image().pixels != large.crop(kMargin, kMargin, w, h).image().pixels)
        std::abort();
    return 0;
}

#include "tools/assetgen/draw/Color.h"

namespace assetgen {

Color Color::over(Color src, Color dst) {
    if (src.a == 255 || dst.a == 0)
        return src;
    if (src.a == 0)
        return dst;
    // Everything in units of 255*255 so that the only rounding is the final one.
    const int sa = src.a;
    const int da = dst.a * (255 - sa); // destination weight, scaled by 255
    const int outA = sa * 255 + da;    // result alpha, scaled by 255
    auto channel = [&](int s, int d) {
        return static_cast<std::uint8_t>((s * sa * 255 + d * da + outA / 2) / outA);
    };
    return {channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b),
            static_cast<std::uint8_t>((outA + 127) / 255)};
}

} // namespace assetgen

#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"
#include "tools/assetgen/draw/SpriteSheetPacker.h"

#include <string_view>

namespace assetgen {

// The framed windows' sheet, "window.png" with "window.plist" at the bundle root: the nine pieces of a
// window frame, drawn in white and greys because the game tints every piece. Four corner frames of
// kCorner x kCorner points, four side frames and a centre of half that, so that the sides, scaled along
// their length, run along the outer half of the corner band and the centre fills the rest exactly. The
// frame is a bevel of chunky two-point pixels: a dark rim outside, a bright edge, the body and a darker
// line where it meets the window's face; the corners round the rim off and carry a rivet.
class WindowSheet {
public:
    static constexpr int kCorner = 16;
    static constexpr int kSide = kCorner / 2;

    enum class Edge { Bottom, Left, Right, Top };

    // "bottom.png", "left.png", "right.png", "top.png": kSide square, the bevel running across the edge,
    // the same along it.
    static PixelCanvas side(Edge edge);
    // The corner where the edge `vertical` (Left or Right) meets the edge `horizontal` (Bottom or Top).
    static PixelCanvas corner(Edge horizontal, Edge vertical);
    // "center.png": flat white, so that a scaled centre, header band or line stays one clean colour.
    static PixelCanvas center();
    // "whiteLine.png": a flat white line kLineHeight points high, which the speaker windows stretch across
    // the screen and tint into the white and grey lines of their band.
    static constexpr int kLineHeight = 2;
    static PixelCanvas whiteLine();

    // Every frame of the sheet; further families of frames (icons) join the same packer.
    static void addFrames(SpriteSheetPacker& sheet);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen

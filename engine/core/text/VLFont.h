#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;

// One font at one size, as the platform's font object was: it measures text and draws it as 8-bit coverage.
// Lines break at line feeds and, within a width, by the line-break mode (VLLineBreakMode); lines align left,
// centre or right in the rectangle they are drawn in. Sizes are in pixels.
class VLFont : public Ref {
public:
    // An 8-bit coverage picture, rows from the top.
    struct Mask {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;

        Mask() = default;
        Mask(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
        std::uint8_t at(int x, int y) const {
            return (x < 0 || y < 0 || x >= width || y >= height)
                       ? 0
                       : pixels[static_cast<std::size_t>(y) * width + x];
        }
    };

    // Null when there is no such font (an empty name) or it cannot be opened at that size.
    [[nodiscard]] static VLFont* fontWithName(const std::string& name, float size);

    VLFont() = default;
    ~VLFont() override;
    [[nodiscard]] bool initWithName(const std::string& name, float size);

    const std::string& fontName() const { return _name; }
    float pointSize() const { return _size; }
    int lineHeight() const { return _lineHeight; }
    int ascender() const { return _ascender; }

    // The size the text takes when laid out within `constraint`: the widest line (rounded up) and the lines
    // that fit in the height, at least one. An empty text measures (0, 0).
    CGSize sizeWithFont(const std::string& text, CGSize constraint, int lineBreakMode);

    // Draws the text into `target` inside `rect` (origin top left, in the target's pixels), lines broken
    // to the rectangle's width and aligned in it; only lines that fit its height are drawn, and at least the
    // first. With `strokeWidth` > 0 it draws the outline of that width instead of the glyphs' fill.
    void drawInRect(const std::string& text, CGRect rect, int lineBreakMode, int alignment, Mask& target,
                    float strokeWidth = 0);

private:
    struct Glyph {
        unsigned index = 0;
        int x = 0; // pen position in the line, pixels
    };
    struct Line {
        std::vector<Glyph> glyphs;
        int width = 0;
    };

    std::vector<Line> layout(const std::string& text, float maxWidth, int lineBreakMode);
    Line shape(const std::vector<char32_t>& text, std::size_t begin, std::size_t end);
    Line truncate(const std::vector<char32_t>& text, std::size_t begin, std::size_t end, int maxWidth,
                  int mode);
    int advance(char32_t c);

    std::string _name;
    float _size = 0;
    FT_Face _face = nullptr;
    int _ascender = 0;
    int _lineHeight = 0;
};

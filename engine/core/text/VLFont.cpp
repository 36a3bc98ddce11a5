/*
 * Turns UTF-8 text into lines of positioned glyph indices, then either measures those lines or
 * rasterises them with FreeType into an 8-bit mask. Measuring and drawing share one layout step,
 * so the same text, width and mode give the same lines in both. A font must be initialised
 * successfully first, because that opens the face and sets the line metrics; without a face,
 * layout returns no lines. The face's single glyph slot is shared working state that each glyph
 * load overwrites, so one font object must not be used by two threads at once.
 */
#include "engine/core/text/VLFont.h"

#include "engine/core/text/VLFontDefinition.h"
#include "engine/core/text/VLFontManager.h"
#include "engine/core/text/VLUnicode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

namespace {

// A height of FLT_MAX / 2 or more means no limit. Otherwise only whole lines count, but at least
// one: with a line height of 20, a height of 50 admits 2 lines and a height of 10 still admits 1.
int linesThatFit(std::size_t lines, float height, int lineHeight) {
    std::size_t fit = lines;
    if (height < FLT_MAX / 2 && lineHeight > 0)
        fit = std::min(fit,
                       std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(height / lineHeight))));
    return static_cast<int>(fit);
}

// Max-combines a FreeType grey bitmap into the mask with its top-left at (x, y).
void blit(const FT_Bitmap& bitmap, int x, int y, VLFont::Mask& target) {
    // The copy below reads one byte per pixel, so a bitmap in another format, such as 1-bit mono,
    // is skipped.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int ty = y + static_cast<int>(row);
        if (ty < 0 || ty >= target.height)
            continue;
        // The pitch is the byte step from one row to the next and may differ from the width
        // because of padding.
        const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const int tx = x + static_cast<int>(col);
            if (tx < 0 || tx >= target.width)
                continue;
            std::uint8_t& dst = target.pixels[static_cast<std::size_t>(ty) * target.width + tx];
            // Boxes of neighbouring glyphs can overlap. Keeping the larger coverage stops a faint
            // edge of one from erasing the other: 200 under 50 stays 200, while a sum could
            // overflow the byte.
            dst = std::max(dst, src[col]);
        }
    }
}

} // namespace

// A font whose initialisation fails is not handed out, so a non-null result has an open face and
// valid line metrics.
VLFont* VLFont::fontWithName(const std::string& name, float size) {
    auto* font = newAutoreleased<VLFont>();
    return font->initWithName(name, size) ? font : nullptr;
}

VLFont::~VLFont() {
    if (_face)
        FT_Done_Face(_face);
}

bool VLFont::initWithName(const std::string& name, float size) {
    // The negated comparison also refuses NaN, which `size <= 0` would let through.
    if (!(size > 0) || size > 4096)
        return false;
    VLFontManager* manager = VLFontManager::sharedFontManager();
    const auto file = manager->fileForName(name);
    if (!file)
        return false;
    // The face opens at the nearest whole pixel size, at least 1: 12.4 opens at 12 and 0.3 at 1.
    // `_size` keeps the unrounded value.
    FT_Face face = manager->openFace(*file, static_cast<unsigned>(std::max(1L, std::lround(size))));
    if (!face)
        return false;
    // The old face goes only after the new one is open, so a failed second initialisation leaves
    // the font as it was.
    if (_face)
        FT_Done_Face(_face);
    _face = face;
    _name = name;
    _size = size;
    // FreeType gives metrics in 1/64 pixel. The ascender is rounded up and the descender, normally
    // negative, down, so the line holds both: 950 and -250 become 15 and -4, a line height of 19.
    _ascender = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
    const int descender = static_cast<int>(std::floor(face->size->metrics.descender / 64.0));
    _lineHeight = std::max(1, _ascender - descender);
    return true;
}

// Loads the glyph just to read its advance, replacing what the slot held. A character the font
// lacks has index 0 and takes the width of the missing-glyph shape; a failed load counts as zero
// width.
int VLFont::advance(char32_t c) {
    const FT_UInt index = FT_Get_Char_Index(_face, c);
    if (FT_Load_Glyph(_face, index, FT_LOAD_DEFAULT) != 0)
        return 0;
    // Adding 32 before the shift rounds to the nearest pixel: 600 is 9.375 pixels, and 632 >> 6
    // gives 9.
    return static_cast<int>((_face->glyph->advance.x + 32) >> 6);
}

// Places each character of the half-open range at the sum of the advances before it, in whole
// pixels and without kerning.
VLFont::Line VLFont::shape(const std::vector<char32_t>& text, std::size_t begin, std::size_t end) {
    Line line;
    int x = 0;
    int inked = 0; // the width without trailing blanks
    for (std::size_t i = begin; i < end; ++i) {
        line.glyphs.push_back({FT_Get_Char_Index(_face, text[i]), x});
        x += advance(text[i]);
        if (text[i] != U' ' && text[i] != U'\t')
            inked = x;
    }
    // Trailing blanks keep their glyphs but not their width, so they do not push centred or
    // right-aligned text aside. Advances of 10, 10 and a final blank of 5 give 20.
    line.width = inked;
    return line;
}

// Returns the range whole when it fits; otherwise shapes a new sequence of kept characters and
// ellipsis. If the ellipsis alone is wider than `maxWidth`, the budget turns negative, no
// characters are kept and the line is still too wide.
VLFont::Line VLFont::truncate(const std::vector<char32_t>& text, std::size_t begin, std::size_t end,
                              int maxWidth, int mode) {
    Line full = shape(text, begin, end);
    if (full.width <= maxWidth)
        return full;
    // Glyph index 0 means the font has no ellipsis character, so three full stops stand in.
    std::vector<char32_t> ellipsis = FT_Get_Char_Index(_face, U'\u2026')
                                         ? std::vector<char32_t>{U'\u2026'}
                                         : std::vector<char32_t>{'.', '.', '.'};
    int budget = maxWidth;
    for (char32_t c : ellipsis)
        budget -= advance(c);
    std::vector<char32_t> kept;
    // Stops at the first character that does not fit instead of trying narrower ones further on,
    // so the kept part stays contiguous.
    auto takeFront = [&](int room) {
        std::vector<char32_t> front;
        for (std::size_t i = begin; i < end; ++i) {
            const int w = advance(text[i]);
            if (w > room)
                break;
            room -= w;
            front.push_back(text[i]);
        }
        return front;
    };
    // Walks from the end but inserts at the front, which keeps the reading order.
    auto takeBack = [&](int room) {
        std::vector<char32_t> back;
        for (std::size_t i = end; i > begin; --i) {
            const int w = advance(text[i - 1]);
            if (w > room)
                break;
            room -= w;
            back.insert(back.begin(), text[i - 1]);
        }
        return back;
    };
    if (mode == kVLLineBreakModeHeadTruncation) {
        kept = ellipsis;
        const auto back = takeBack(budget);
        kept.insert(kept.end(), back.begin(), back.end());
    } else if (mode == kVLLineBreakModeMiddleTruncation) {
        // An odd pixel goes to the tail: a budget of 45 splits into 22 and 23. The two parts
        // cannot overlap, since together they take at most the budget and the whole text is wider
        // than that.
        kept = takeFront(budget / 2);
        kept.insert(kept.end(), ellipsis.begin(), ellipsis.end());
        const auto back = takeBack(budget - budget / 2);
        kept.insert(kept.end(), back.begin(), back.end());
    } else {
        kept = takeFront(budget);
        kept.insert(kept.end(), ellipsis.begin(), ellipsis.end());
    }
    return shape(kept, 0, kept.size());
}

// An empty text gives no lines, but an empty paragraph gives an empty one: "a\n\nb" makes three
// lines and "a\n" two, because the loop also runs with `start` at the very end.
std::vector<VLFont::Line> VLFont::layout(const std::string& text, float maxWidth, int lineBreakMode) {
    std::vector<Line> lines;
    const std::u32string decoded = vlUTF8ToUTF32(text);
    const std::vector<char32_t> cps(decoded.begin(), decoded.end());
    if (cps.empty() || !_face)
        return lines;
    // Converting a float beyond the int range is undefined, so huge widths are capped before the
    // cast.
    const int limit =
        maxWidth >= static_cast<float>(INT32_MAX) ? INT32_MAX : static_cast<int>(std::floor(maxWidth));
    const bool wraps =
        lineBreakMode == kVLLineBreakModeWordWrap || lineBreakMode == kVLLineBreakModeCharacterWrap;
    std::size_t start = 0;
    while (start <= cps.size()) {
        std::size_t stop = start;
        while (stop < cps.size() && cps[stop] != U'\n')
            ++stop;
        // A carriage return before the line feed is part of the line break, not of the text.
        const std::size_t end = (stop > start && cps[stop - 1] == U'\r') ? stop - 1 : stop;
        if (!wraps) {
            lines.push_back(lineBreakMode == kVLLineBreakModeClip
                                ? shape(cps, start, end)
                                : truncate(cps, start, end, limit, lineBreakMode));
        } else {
            std::size_t i = start;
            // The body runs at least once, so an empty paragraph still adds its line.
            do {
                int x = 0;
                std::size_t lastBlank = SIZE_MAX;
                std::size_t j = i;
                for (; j < end; ++j) {
                    const bool blank = cps[j] == U' ' || cps[j] == U'\t';
                    const int w = advance(cps[j]);
                    // Blanks may hang past the edge; the first character of a line always stays.
                    if (!blank && j > i && x + w > limit)
                        break;
                    if (blank)
                        lastBlank = j;
                    x += w;
                }
                if (j >= end) {
                    lines.push_back(shape(cps, i, end));
                    break;
                }
                // `j` is past `i` here, so each pass consumes something and the loop ends even at
                // width 0.
                std::size_t next = j;
                std::size_t cut = j;
                // Word wrap cuts at the last blank and drops it; a word too long for the line is
                // split before the character that overflowed. With 10-pixel characters and a limit
                // of 50, "abc defg" overflows at "e", goes back to the blank and gives "abc" and
                // "defg".
                if (lineBreakMode == kVLLineBreakModeWordWrap && lastBlank != SIZE_MAX && lastBlank > i) {
                    cut = lastBlank;
                    next = lastBlank + 1;
                }
                lines.push_back(shape(cps, i, cut));
                i = next;
                if (lineBreakMode == kVLLineBreakModeWordWrap)
                    while (i < end && (cps[i] == U' ' || cps[i] == U'\t'))
                        ++i;
            } while (i < end);
        }
        if (stop >= cps.size())
            break;
        start = stop + 1;
    }
    return lines;
}

// Lines below the height limit are ignored for the width too, so a long line that would not be
// drawn does not widen the result.
CGSize VLFont::sizeWithFont(const std::string& text, CGSize constraint, int lineBreakMode) {
    const std::vector<Line> lines = layout(text, constraint.width, lineBreakMode);
    if (lines.empty())
        return {0, 0};
    const int fit = linesThatFit(lines.size(), constraint.height, _lineHeight);
    int widest = 0;
    for (int k = 0; k < fit; ++k)
        widest = std::max(widest, lines[static_cast<std::size_t>(k)].width);
    return {static_cast<float>(widest), static_cast<float>(fit * _lineHeight)};
}

// Adds to what the mask already holds instead of clearing it. Glyphs are clipped to the mask, not
// to the rectangle, so an overlong line can run past the rectangle's edge.
void VLFont::drawInRect(const std::string& text, CGRect rect, int lineBreakMode, int alignment, Mask& target,
                        float strokeWidth) {
    const std::vector<Line> lines = layout(text, rect.size.width, lineBreakMode);
    if (lines.empty())
        return;
    const int fit = linesThatFit(lines.size(), rect.size.height, _lineHeight);
    FT_Stroker stroker = nullptr;
    if (strokeWidth > 0) {
        if (FT_Stroker_New(_face->glyph->library, &stroker) != 0)
            return;
        // The stroker takes a radius in 1/64 pixel, hence half the width times 64: a width of 3
        // becomes 96, or 1.5 pixels on each side of the outline.
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(strokeWidth * 32), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
    const int left = static_cast<int>(std::lround(rect.origin.x));
    const int top = static_cast<int>(std::lround(rect.origin.y));
    const int boxWidth = static_cast<int>(std::lround(rect.size.width));
    for (int k = 0; k < fit; ++k) {
        const Line& line = lines[static_cast<std::size_t>(k)];
        int x0 = left;
        // A line wider than the box gives a negative offset and sticks out evenly on both sides:
        // 120 in 100 starts 10 pixels further left.
        if (alignment == kVLTextAlignmentCenter)
            x0 += (boxWidth - line.width) / 2;
        else if (alignment == kVLTextAlignmentRight)
            x0 += boxWidth - line.width;
        // With top 10, ascender 15 and line height 19, the second line's baseline is at 44.
        const int baseline = top + k * _lineHeight + _ascender;
        for (const Glyph& g : line.glyphs) {
            if (FT_Load_Glyph(_face, g.index, FT_LOAD_DEFAULT) != 0)
                continue;
            if (!stroker) {
                // `bitmap_top` is measured upwards from the baseline while mask rows grow
                // downwards, so it is subtracted.
                if (FT_Render_Glyph(_face->glyph, FT_RENDER_MODE_NORMAL) == 0)
                    blit(_face->glyph->bitmap, x0 + g.x + _face->glyph->bitmap_left,
                         baseline - _face->glyph->bitmap_top, target);
                continue;
            }
            FT_Glyph glyph = nullptr;
            // Only outlines can be stroked, so bitmap glyphs are left out. FT_Get_Glyph makes a
            // copy apart from the slot, which must be released here.
            if (_face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || FT_Get_Glyph(_face->glyph, &glyph) != 0)
                continue;
            // The final 1 makes each call destroy the glyph it replaces. On failure the pointer
            // keeps the previous glyph, so there is exactly one to release afterwards.
            if (FT_Glyph_Stroke(&glyph, stroker, 1) == 0 &&
                FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                const auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
                blit(bitmap->bitmap, x0 + g.x + bitmap->left, baseline - bitmap->top, target);
            }
            FT_Done_Glyph(glyph);
        }
    }
    if (stroker)
        FT_Stroker_Done(stroker);
}

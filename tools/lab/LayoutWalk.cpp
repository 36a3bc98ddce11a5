/*
 * Walks a node tree in drawing order and records in `out` where texts, pictures, buttons, windows
 * and table cells stand on the screen. `visit` does the walking: it calls itself for the children,
 * passes down the frame their text is recorded with, and leaves measuring and recording to the
 * `add` methods. Ink is found by scanning a sheet's alpha, then carried from texels to the
 * sprite's points and on to the screen through `worldBox`. `drawn` numbers the records, while
 * `frameDrawn`, `frameWindow`, `clip`, `strips`, `arts` and `worlds` describe the enclosing nodes
 * and are put back on leaving a node. Windows are noted before their content, since a label
 * without a frame searches the windows already noted.
 */
#include "tools/lab/LayoutWalk.h"

#include "engine/core/files/VLFileUtils.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/scene/VLNode.h"
#include "engine/core/scene/VLRGBAProtocol.h"
#include "engine/core/text/VLFont.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLBMFontConfiguration.h"
#include "engine/nodes/VLClippingNode.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/PngImage.h"
#include "race/session/EndRaceLayer.h"
#include "race/session/GameLayer.h"
#include "sharing/screens/SHRActivityIndicator.h"
#include "tools/labrules/LayoutRules.h"
#include "ui/controls/TouchButtonSkinnedBase.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLWindow.h"
#include "ui/widgets/menus/ScrollingMenu.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <typeinfo>

namespace {

// The box of the inked pixels of a picture of `width` x `height` pixels, rows from the top; none when no
// pixel is inked.
struct PixelBox {
    // All four sides are inclusive: `right` and `bottom` name the last inked column and row, so a
    // width is right - left + 1.
    int left, right, top, bottom;
};

std::optional<PixelBox> inkedPixels(int width, int height, const std::function<bool(int, int)>& inked) {
    // Starts inside out, so the first inked pixel sets all four sides. With only (2,1) and (4,3)
    // inked, the box ends as left 2, right 4, top 1, bottom 3.
    PixelBox box{width, -1, height, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (inked(x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    // Columns count from 0, so `right` is still -1 only when no pixel was inked.
    if (box.right < 0)
        return std::nullopt;
    return box;
}

} // namespace

// A node's rectangle of its own space, in screen points.
CGRect LayoutWalk::worldBox(const VLNode& node, const CGRect& local) {
    // All four corners are needed: under a rotated parent the lowest and leftmost points may come
    // from any of them, and two opposite ones would give too small a box.
    const CGPoint corners[] = {local.origin,
                               {local.maxX(), local.minY()},
                               {local.minX(), local.maxY()},
                               {local.maxX(), local.maxY()}};
    // Beyond any coordinate expected on a screen, so the first corner replaces both limits.
    CGPoint low{1e9f, 1e9f};
    CGPoint high{-1e9f, -1e9f};
    for (const CGPoint corner : corners) {
        const CGPoint world = node.convertToWorldSpace(corner);
        low = {std::min(low.x, world.x), std::min(low.y, world.y)};
        high = {std::max(high.x, world.x), std::max(high.y, world.y)};
    }
    // The result is upright on the screen, so for a rotated node it is the box around the rotated
    // rectangle, larger than the rectangle itself.
    return {low, {high.x - low.x, high.y - low.y}};
}

CGRect LayoutWalk::ownBox(const VLNode& node) {
    // Goes by the content size alone: children that reach past it do not widen the box.
    return worldBox(node, {{0, 0}, node.contentSize()});
}

// Drawn with some opacity. A clear colour layer still draws its children: what a parent's opacity takes
// from them is in their own displayed opacity.
bool LayoutWalk::opaque(const VLNode& node) {
    if (const auto* rgba = dynamic_cast<const VLRGBAProtocol*>(&node))
        return rgba->displayedOpacity() > 0;
    // A node without an opacity of its own counts as drawn.
    return true;
}

bool LayoutWalk::blank(const std::string& text) {
    // The bytes are taken as unsigned so that those of a multi-byte UTF-8 letter, above 127, do
    // not turn negative and pass for blanks. A text with no characters is blank too.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' '; });
}

// Builds the mapping from a label's own points to the screen. A label kept out of the tree
// converts only as far as its own surroundings, so its result is read as points of `renderedBy`
// and converted again: a letter at 10 in a label standing at 20 gives 30, and a window standing at
// 100 brings it to 130. The label is held by reference and must outlive the mapping.
LayoutWalk::LabelSpace LayoutWalk::labelSpace(const VLLabelBMFont& label, const VLNode* renderedBy) {
    return [&label, renderedBy](const CGRect& local) {
        const CGRect world = worldBox(label, local);
        return renderedBy ? worldBox(*renderedBy, world) : world;
    };
}

// The letters' box of a bitmap-font label: its line height leaves room above and below that no letter
// takes, and labels stacked line under line share that room by design.
bool LayoutWalk::letterBox(const VLLabelBMFont& label, CGRect& box, const LabelSpace& space) {
    bool any = false;
    CGPoint low{1e9f, 1e9f};
    CGPoint high{-1e9f, -1e9f};
    for (const RefPtr<VLNode>& letter : label.children()) {
        // Hidden letters and letters without width would stretch the box over places where nothing
        // is drawn.
        if (!letter->visible() || letter->contentSize().width <= 0)
            continue;
        // A letter's bounding box is in its parent's points, which are the label's, as `space`
        // expects.
        const CGRect world = space(letter->boundingBox());
        low = {std::min(low.x, world.minX()), std::min(low.y, world.minY())};
        high = {std::max(high.x, world.maxX()), std::max(high.y, world.maxY())};
        any = true;
    }
    // With no letter counted this box is inside out, so it may be used only when the method
    // returns true; `add` drops the label otherwise.
    box = {low, {high.x - low.x, high.y - low.y}};
    return any;
}

// Gives one ink box for each line of the label, indexed from the top. A line on which no ink was
// found keeps a box of zero width, which readers must skip. The list is empty when the font, its
// sheet or its line height is missing.
std::vector<CGRect> LayoutWalk::lineInks(const VLLabelBMFont& label, const LabelSpace& space) {
    std::vector<CGRect> lines;
    const VLBMFontConfiguration* font = label.configuration();
    const platform::PngImage* sheet =
        font ? sheetImage(VLFileUtils::sharedFileUtils()->fullPathForFilename(font->atlasName())) : nullptr;
    // The font's height is in texels and the label is laid out in points: a height of 64 at a
    // content scale of 2 makes lines of 32.
    const float lineHeight = font ? static_cast<float>(font->commonHeight()) / vlContentScaleFactor() : 0;
    if (!sheet || lineHeight <= 0)
        return lines;
    for (const RefPtr<VLNode>& child : label.children()) {
        const auto* letter = dynamic_cast<const VLSprite*>(child.get());
        if (!letter || !letter->visible() || letter->contentSize().width <= 0 ||
            letter->contentSize().height <= 0)
            continue;
        // No ink comes back for a letter without inked texels, and also for one whose texture does
        // not match this sheet in size.
        const std::optional<CGRect> ink = inkOf(*letter, *sheet);
        if (!ink)
            continue;
        // From the letter's points to the label's, as its box stands there.
        const CGRect cell = letter->boundingBox();
        // The ink is in the letter's unscaled points. A letter 20 points wide whose bounding box
        // is 10 wide has a factor of 0.5, so ink starting at 4 starts 2 points into the cell.
        const float sx = cell.size.width / letter->contentSize().width;
        const float sy = cell.size.height / letter->contentSize().height;
        const CGRect world = space({{cell.origin.x + ink->origin.x * sx, cell.origin.y + ink->origin.y * sy},
                                    {ink->size.width * sx, ink->size.height * sy}});
        // Its line, counted from the top: a letter's box begins at most a line below its line's top.
        const float fromTop = label.contentSize().height - cell.maxY();
        const auto line = static_cast<std::size_t>(std::max(0.0f, std::floor(fromTop / lineHeight + 0.001f)));
        if (lines.size() <= line)
            lines.resize(line + 1);
        // Zero width marks a line not yet started. Joining with such an empty box would pull the
        // result towards the origin.
        lines[line] = lines[line].size.width > 0 ? layoutUnion(lines[line], world) : world;
    }
    return lines;
}

// Joins the line boxes of `lineInks` into one. None means that no ink could be found, either
// because the letters have none or because the sheet could not be read.
std::optional<CGRect> LayoutWalk::letterInk(const VLLabelBMFont& label, const LabelSpace& space) {
    std::optional<CGRect> all;
    for (const CGRect& line : lineInks(label, space))
        if (line.size.width > 0)
            all = all ? layoutUnion(*all, line) : line;
    return all;
}

// Height in texels of the ink of a capital in the font's sheet, or 0 when it cannot be measured.
// `glyphPixels` turns it into the size at which a label shows it.
int LayoutWalk::capitalTexels(const VLBMFontConfiguration& font) {
    // Kept for the rest of the run under the sheet's path, with the zeros of failed measurements,
    // so a sheet is scanned once for this.
    static std::map<std::string, int> capitals;
    const std::string path = VLFileUtils::sharedFileUtils()->fullPathForFilename(font.atlasName());
    const auto known = capitals.find(path);
    if (known != capitals.end())
        return known->second;
    int capital = 0;
    const platform::PngImage* sheet = sheetImage(path);
    // The first of these characters that the font holds is taken; the later ones stand in for
    // fonts without an H, such as those of digits only.
    const BMFontDef* glyph = nullptr;
    for (const char32_t code : {U'H', U'0', U'A'})
        if ((glyph = font.fontDef(code)))
            break;
    if (sheet && glyph) {
        // The glyph's rectangle is used as texels directly, without the content scale that
        // `frameTexels` applies to a sprite's rectangle.
        const int x0 = static_cast<int>(glyph->rect.origin.x);
        const int y0 = static_cast<int>(glyph->rect.origin.y);
        const int width = static_cast<int>(glyph->rect.size.width);
        const int height = static_cast<int>(glyph->rect.size.height);
        // Checked before scanning, because the pixel reads below rely on the whole glyph lying
        // within the sheet.
        if (x0 >= 0 && y0 >= 0 && x0 + width <= sheet->width && y0 + height <= sheet->height)
            if (const std::optional<PixelBox> ink = inkedPixels(
                    width, height, [&](int x, int y) { return sheet->pixel(x0 + x, y0 + y)[3] > 0; }))
                capital = ink->bottom - ink->top + 1;
    }
    capitals.emplace(path, capital);
    return capital;
}

// Height of a capital in screen pixels as the label is drawn, or 0 when unknown. The first usable
// letter gives the scale for the entire label. For example, a letter whose rectangle is 20 points
// high at a content scale of 2 covers 40 texels; drawn 10 points high it takes 0.25 points a
// texel, so a capital of 24 texels shows 24 * 0.25 * 2 = 12 pixels high.
float LayoutWalk::glyphPixels(const VLLabelBMFont& label, const LabelSpace& space) {
    const VLBMFontConfiguration* font = label.configuration();
    const int capital = font ? capitalTexels(*font) : 0;
    if (capital <= 0)
        return 0;
    const float scale = vlContentScaleFactor();
    for (const RefPtr<VLNode>& child : label.children()) {
        const auto* letter = dynamic_cast<const VLSprite*>(child.get());
        // The height is a divisor below, so a letter without any is passed over.
        if (!letter || !letter->visible() || letter->textureRect().size.height <= 0)
            continue;
        // Screen points a texel of the sheet takes, down the letter as it is drawn.
        const float texels = letter->textureRect().size.height * scale;
        const float perTexel = space(letter->boundingBox()).size.height / texels;
        return static_cast<float>(capital) * perTexel * scale;
    }
    return 0;
}

namespace {

// Where a sprite's frame lies in the sheet of its texture, in texels; none when the sheet is not the one the
// texture holds (it would read another frame's texels) or does not hold the frame.
struct FrameTexels {
    int x0, y0, width, height;
};

std::optional<FrameTexels> frameTexels(const VLSprite& sprite, const platform::PngImage& sheet) {
    const VLTexture2D* texture = sprite.texture();
    // A rotated frame lies turned in the sheet, so its rows and columns would be read crosswise.
    // The sizes are compared because a texture of another size than the image has its frames
    // elsewhere.
    if (sprite.textureRectRotated() || !texture ||
        texture->pixelsWide() != static_cast<unsigned>(sheet.width) ||
        texture->pixelsHigh() != static_cast<unsigned>(sheet.height))
        return std::nullopt;
    const float scale = vlContentScaleFactor();
    const CGRect rect = sprite.textureRect();
    // Points times scale can land just beside a whole number: 20.9999 has to become 21, where a
    // plain cast would give 20 and shift the frame by a texel.
    const FrameTexels frame{static_cast<int>(std::lround(rect.origin.x * scale)),
                            static_cast<int>(std::lround(rect.origin.y * scale)),
                            static_cast<int>(std::lround(rect.size.width * scale)),
                            static_cast<int>(std::lround(rect.size.height * scale))};
    // Callers read pixels of the frame without further checks, so an empty frame or one that
    // leaves the sheet is refused here.
    if (frame.x0 < 0 || frame.y0 < 0 || frame.width <= 0 || frame.height <= 0 ||
        frame.x0 + frame.width > sheet.width || frame.y0 + frame.height > sheet.height)
        return std::nullopt;
    return frame;
}

// Texels of the frame, rows from the top, in the sprite's own points.
CGRect texelsToPoints(const VLSprite& sprite, const FrameTexels& frame, PixelBox box) {
    const float scale = vlContentScaleFactor();
    // The sheet's rows run from the top, the sprite's points from the bottom; a flipped sprite shows its
    // texels mirrored, and a trimmed frame stands where its offset puts it.
    if (sprite.flipX())
        std::tie(box.left, box.right) = std::pair{frame.width - 1 - box.right, frame.width - 1 - box.left};
    if (sprite.flipY())
        std::tie(box.top, box.bottom) = std::pair{frame.height - 1 - box.bottom, frame.height - 1 - box.top};
    const CGPoint offset = sprite.offsetPosition();
    // The added 1 turns inclusive sides into sizes. In a frame 10 texels high at scale 2 with no
    // offset, rows 2 to 4 start (10 - 1 - 4) / 2 = 2.5 points up and are 1.5 high.
    return {{offset.x + box.left / scale, offset.y + (frame.height - 1 - box.bottom) / scale},
            {(box.right - box.left + 1) / scale, (box.bottom - box.top + 1) / scale}};
}

} // namespace

// Box of a sprite's inked texels in its own points, where a texel counts as ink as soon as its
// alpha is above 0. None stands for two cases, a frame that cannot be read and a frame without
// ink; `spriteInk` tells them apart.
std::optional<CGRect> LayoutWalk::inkOf(const VLSprite& sprite, const platform::PngImage& sheet) {
    const std::optional<FrameTexels> frame = frameTexels(sprite, sheet);
    if (!frame)
        return std::nullopt;
    const std::optional<PixelBox> ink = inkedPixels(frame->width, frame->height, [&](int x, int y) {
        return sheet.pixel(frame->x0 + x, frame->y0 + y)[3] > 0;
    });
    if (!ink)
        return std::nullopt;
    return texelsToPoints(sprite, *frame, *ink);
}

// Covers a sprite's ink exactly with rectangles instead of one box, so the empty part of a curved
// or angled piece is not counted. Runs of inked texels with the same first and last column on
// successive rows grow into one rectangle. An L of three rows one texel wide over a row of four
// gives two rectangles. None means the frame cannot be read; an empty list means it holds no ink.
std::optional<std::vector<CGRect>> LayoutWalk::inkRectsOf(const VLSprite& sprite,
                                                          const platform::PngImage& sheet) {
    const std::optional<FrameTexels> frame = frameTexels(sprite, sheet);
    if (!frame)
        return std::nullopt;
    std::vector<PixelBox> done;
    // The runs of the row above, still open, by their first and last texel.
    std::map<std::pair<int, int>, PixelBox> open;
    // Goes one row past the frame: that row has no runs, so the rectangles still open at the
    // bottom are closed as well.
    for (int y = 0; y <= frame->height; ++y) {
        std::map<std::pair<int, int>, PixelBox> runs;
        for (int x = 0; y < frame->height && x < frame->width;) {
            if (sheet.pixel(frame->x0 + x, frame->y0 + y)[3] == 0) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < frame->width && sheet.pixel(frame->x0 + x, frame->y0 + y)[3] > 0)
                ++x;
            // The inner loop stopped on the first texel after the run, so the last one of the run
            // is x - 1.
            const auto key = std::pair{first, x - 1};
            const auto above = open.find(key);
            // Only a run with exactly the same ends continues the one above, keeping its top. A
            // run wider or narrower by a texel starts a new rectangle.
            PixelBox run = above == open.end() ? PixelBox{first, x - 1, y, y} : above->second;
            run.bottom = y;
            runs.emplace(key, run);
            // Taken out so that what remains in `open` after this row is just the runs that found
            // no continuation.
            if (above != open.end())
                open.erase(above);
        }
        // These ended on the row above, which their `bottom` already names.
        for (const auto& [key, closed] : open)
            done.push_back(closed);
        open = std::move(runs);
    }
    std::vector<CGRect> rects;
    rects.reserve(done.size());
    for (const PixelBox& box : done)
        rects.push_back(texelsToPoints(sprite, *frame, box));
    return rects;
}

// Reads a sheet once and keeps it for the rest of the run, a failed read included, so a missing
// file is not tried again. The pointer belongs to the cache and stays good as more sheets are
// added, since a map does not move its elements. Null for an empty path or an unreadable image.
const platform::PngImage* LayoutWalk::sheetImage(const std::string& path) {
    static std::map<std::string, std::optional<platform::PngImage>> sheets;
    if (path.empty())
        return nullptr;
    auto found = sheets.find(path);
    if (found == sheets.end())
        found = sheets.emplace(path, platform::PngImage::read(path)).first;
    return found->second ? &*found->second : nullptr;
}

// A window's box less its border: text that touches the border reads as running over it.
CGRect LayoutWalk::insideBorder(const WKLWindow& window, const CGRect& box) {
    // A window without a border, or without that piece, keeps its full box.
    const VLSprite* side = window.hasBorder() ? window.piece(WKLWindow::Piece::Left) : nullptr;
    if (!side)
        return box;
    const CGSize piece = side->boundingBox().size;
    // The side's art is half its line and half the window's own edge.
    const CGSize border = worldBox(window, {{0, 0}, {piece.width / 2, piece.height / 2}}).size;
    // A quarter of the box at most is taken from each side, so at least half is left: a box 20
    // wide with a border of 8 loses 5 on each side and keeps 10. The thickness of the left side
    // serves for the top and bottom too.
    const float across = std::min(border.width, box.size.width / 4);
    const float down = std::min(border.width, box.size.height / 4);
    return {{box.origin.x + across, box.origin.y + down},
            {box.size.width - 2 * across, box.size.height - 2 * down}};
}

// Both boxes should have a size: an empty one still counts with its origin, so callers test the
// width before joining.
CGRect LayoutWalk::layoutUnion(const CGRect& a, const CGRect& b) {
    const float left = std::min(a.minX(), b.minX());
    const float bottom = std::min(a.minY(), b.minY());
    return {{left, bottom}, {std::max(a.maxX(), b.maxX()) - left, std::max(a.maxY(), b.maxY()) - bottom}};
}

CGRect LayoutWalk::layoutIntersection(const CGRect& a, const CGRect& b) {
    const float left = std::max(a.minX(), b.minX());
    const float bottom = std::max(a.minY(), b.minY());
    const float right = std::min(a.maxX(), b.maxX());
    const float top = std::min(a.maxY(), b.maxY());
    // Boxes that miss each other give a size of 0 in that direction rather than a negative one;
    // the origin then has no meaning of its own.
    return {{left, bottom}, {std::max(0.0f, right - left), std::max(0.0f, top - bottom)}};
}

// Allows the rules' slack on each of the four sides. Asked both ways round, as `faceCopied` does,
// it tests that two boxes are equal within that slack.
bool LayoutWalk::layoutInside(const CGRect& inner, const CGRect& outer) {
    constexpr float slack = LayoutRules::kSlack;
    return inner.minX() >= outer.minX() - slack && inner.maxX() <= outer.maxX() + slack &&
           inner.minY() >= outer.minY() - slack && inner.maxY() <= outer.maxY() + slack;
}

// Records a node, then its children. `frame` is the box that text below belongs in, or null when
// no window or button encloses it. A hidden node hides its whole subtree, while a transparent one
// is still walked through, because its children answer for their own opacity. Each way out must
// put back the state that describes the enclosing nodes.
void LayoutWalk::visit(const VLNode& node, const CGRect* frame) {
    if (!node.visible())
        return;
    CGRect own;
    CGRect inner;
    const std::size_t outerFrameDrawn = frameDrawn;
    const WKLWindow* const outerFrameWindow = frameWindow;
    // Windows and menu items both become the frame of the text inside them, provided they are
    // drawn and have a size.
    if ((dynamic_cast<const WKLWindow*>(&node) || dynamic_cast<const VLMenuItemSprite*>(&node)) &&
        opaque(node)) {
        own = ownBox(node);
        if (own.size.width > 0 && own.size.height > 0) {
            inner = own;
            // Read before `addWindow` raises the counter, so a window's frame carries the same
            // number as the window's own record.
            frameDrawn = drawn;
            // Cleared for a button inside a window: its text is framed by the button and is not
            // held against the window's corner pieces.
            frameWindow = nullptr;
            if (const auto* window = dynamic_cast<const WKLWindow*>(&node)) {
                addWindow(node, own);
                addRule(*window);
                // Text is framed by the box inside the border, while the window's own record and
                // its button test keep the full box.
                inner = insideBorder(*window, own);
                frameWindow = window;
            }
            // Points into this call's own variable, which lives until the children below have been
            // visited. `add` copies the box, so no record keeps the pointer.
            frame = &inner;
        }
        // A plain button or arrow must stay on the screen; the strips' cards scroll past its edges.
        if (typeid(node) == typeid(VLMenuItemSprite) && own.size.width > 0)
            addButton(static_cast<const VLMenuItemSprite&>(node), own, outerFrameWindow);
        // A window that renders its text into its picture keeps the label out of its children.
        if (const auto* window = dynamic_cast<const WKLWindow*>(&node))
            if (const VLLabelBMFont* text = window->labelText(); text && !text->parent() && text->visible()) {
                // `add` records nothing for a blank text or one without visible letters. Comparing
                // the size keeps the details below from being written onto some earlier record.
                const std::size_t before = out.size();
                // The label has no parent, so its points reach the screen through the window.
                const LabelSpace space = labelSpace(*text, window);
                add(*text, text->string(), frame,
                    [text, &space](CGRect& box) { return letterBox(*text, box, space); });
                if (out.size() > before) {
                    out.back().corners = cornersOf(*window);
                    out.back().ink = letterInk(*text, space);
                    out.back().glyphPixels = glyphPixels(*text, space);
                }
            }
    }
    // An on-screen button shows its look as a picture, which must stand whole on the screen.
    if (const auto* base = dynamic_cast<const TouchButtonSkinnedBase*>(&node); base && opaque(node))
        if (const VLSprite* look = base->defaultSprite(); look && look->visible())
            addMark(node, "button", ownBox(*look)).sprite = true;
    // The sharing kit's activity box stands over whatever is under it, as a window does, and its spinner
    // belongs to it.
    if (const auto* activity = dynamic_cast<const SHRActivityIndicator*>(&node)) {
        own = ownBox(node);
        if (opaque(node) && own.size.width > 0 && own.size.height > 0) {
            // As with a window, the number is taken before the box is recorded. No `WKLWindow`
            // stands behind this frame, so text in it gets no frame corners.
            frameDrawn = drawn;
            frameWindow = nullptr;
            addWindow(node, own);
            inner = own;
            frame = &inner;
        }
        addSpinner(*activity);
    }
    // Labels end the walk down: their letters are theirs.
    const auto restore = [this, outerFrameDrawn, outerFrameWindow] {
        // Puts back only what has changed by the time a label returns early. `clip` and the
        // counters change after the last of those returns and are put back at the end of the walk.
        frameDrawn = outerFrameDrawn;
        frameWindow = outerFrameWindow;
    };
    if (!opaque(node) &&
        (dynamic_cast<const VLLabelBMFont*>(&node) || dynamic_cast<const VLLabelTTF*>(&node)))
        return restore();
    if (const auto* label = dynamic_cast<const VLLabelBMFont*>(&node)) {
        const std::size_t before = out.size();
        const LabelSpace space = labelSpace(*label);
        add(node, label->string(), frame,
            [label, &space](CGRect& box) { return letterBox(*label, box, space); });
        // Without a record there is nothing to fill in below.
        if (out.size() == before)
            return restore();
        // A label met in the tree is the only kind that also gets its ink line by line.
        out.back().lines = lineInks(*label, space);
        out.back().ink = letterInk(*label, space);
        out.back().glyphPixels = glyphPixels(*label, space);
        // The text a window lays out itself keeps off its corners; any other keeps off its frame's pieces.
        if (const auto* window = dynamic_cast<const WKLWindow*>(node.parent());
            window && window->labelText() == label)
            out.back().corners = cornersOf(*window);
        else if (frameWindow)
            out.back().frameCorners = frameCornersOf(*frameWindow);
        return restore();
    }
    if (const auto* label = dynamic_cast<const VLLabelTTF*>(&node)) {
        // This kind of label has no letter nodes to measure, so its box is its whole content; the
        // ink is found by drawing the text again in `ttfInk`.
        const std::size_t before = out.size();
        add(node, label->string(), frame, [&node](CGRect& box) {
            box = ownBox(node);
            return box.size.width > 0;
        });
        if (out.size() > before) {
            out.back().ink = ttfInk(*label);
            out.back().glyphPixels = ttfGlyphPixels(*label);
            if (frameWindow)
                out.back().frameCorners = frameCornersOf(*frameWindow);
        }
        return restore();
    }
    // What a window or a table draws of itself (its frame's pieces, its rendered rows) is no picture beside
    // their texts, nor is the race's world under the HUD.
    const auto* parentWindow = dynamic_cast<const WKLWindow*>(node.parent());
    // The batch is compared by address, so other children of a window still count as pictures.
    const bool art = dynamic_cast<const WKLGrid*>(&node) || (parentWindow && parentWindow->batch() == &node);
    const bool world = dynamic_cast<const GameLayer*>(&node) != nullptr;
    // The end screen the race holds over its world is a screen: its icons and chest are pictures, the
    // coins the chest spills are its animation.
    const auto* endRace = dynamic_cast<const EndRaceLayer*>(&node);
    const bool endScreen = endRace != nullptr;
    // Noted before the children are visited, so that the picture test finds the coins when the
    // walk reaches them.
    if (endRace)
        for (const RefPtr<VLSprite>& coin : endRace->chestCoins())
            effects.push_back(coin.get());
    // A plain node of pieces only is one picture of them.
    const bool pieces =
        typeid(node) == typeid(VLNode) && node.children().size() > 1 &&
        std::all_of(node.children().begin(), node.children().end(), [](const RefPtr<VLNode>& child) {
            const VLNode& piece = *child;
            return typeid(piece) == typeid(VLSprite);
        });
    // `arts` and `worlds` count the enclosing nodes, and this node is not among them yet, hence
    // the separate tests of `art` and `world`. Windows are left out as pictures because they have
    // a record of their own.
    if (!art && !world && arts == 0 && worlds == 0 && opaque(node)) {
        if (pieces)
            addPieces(node);
        else if (const auto* sprite = dynamic_cast<const VLSprite*>(&node);
                 sprite && !dynamic_cast<const WKLWindow*>(&node) &&
                 std::find(effects.begin(), effects.end(), &node) == effects.end())
            addPicture(*sprite);
    }
    // A window's button shows its pressed or locked look as a copy of the window's picture, text and all:
    // the text is read on the copy, where the copy stands.
    if (const WKLWindow* window = faceCopied(node); window && opaque(node)) {
        // Not null here: `faceCopied` returns a window only when it has a visible text.
        const VLLabelBMFont* text = window->labelText();
        // The text is framed by the copy's own box, with the window's border taken off.
        const CGRect face = insideBorder(*window, ownBox(node));
        const std::size_t before = out.size();
        // Where the window draws its text, over which the copy stands.
        const LabelSpace space = labelSpace(*text, text->parent() ? nullptr : window);
        add(*text, text->string(), &face,
            [text, &space](CGRect& box) { return letterBox(*text, box, space); });
        if (out.size() > before) {
            // `add` noted the window's label as the node; the record is handed to the copy, which
            // is what shows the text.
            out.back().node = &node;
            out.back().corners = cornersOf(*window);
            out.back().ink = letterInk(*text, space);
            out.back().glyphPixels = glyphPixels(*text, space);
        }
    }
    // Clips nest: a clipping node inside another narrows the area to what both let through, and
    // the outer area returns after the children.
    const std::optional<CGRect> outerClip = clip;
    if (dynamic_cast<const VLClippingNode*>(&node))
        if (const CGRect box = ownBox(node); box.size.width > 0 && box.size.height > 0)
            clip = clip ? layoutIntersection(*clip, box) : box;
    if (const auto* grid = dynamic_cast<const WKLGrid*>(&node); grid && opaque(node)) {
        // The cells come before their texts, so their numbers in the drawing order are lower.
        addTableCells(*grid);
        addCells(*grid);
    }
    // In drawing order: the frames the walk steps through are not drawn, and a node's children are
    // sorted by their z only when it is.
    std::vector<const VLNode*> ordered;
    ordered.reserve(node.children().size());
    for (const RefPtr<VLNode>& child : node.children())
        ordered.push_back(child.get());
    // Equal z falls back on the order of arrival, and a stable sort leaves children equal in both
    // as the node lists them.
    std::stable_sort(ordered.begin(), ordered.end(), [](const VLNode* a, const VLNode* b) {
        return a->zOrder() != b->zOrder() ? a->zOrder() < b->zOrder()
                                          : a->orderOfArrival() < b->orderOfArrival();
    });
    const bool strip = dynamic_cast<const ScrollingMenu*>(&node) != nullptr;
    // Counted rather than flagged, so leaving an inner strip does not end an outer one. Raised
    // only now, after the node's own record, so it applies to what is inside.
    strips += strip ? 1 : 0;
    // The condition is (art || pieces). A node recorded as one picture of its pieces must not have
    // those pieces recorded again one by one.
    arts += art || pieces ? 1 : 0;
    worlds += world ? 1 : 0;
    // The end screen stands inside the race's world, whose count would keep its pictures out. With
    // a count of 1 from the world, the children are visited at 0 and the 1 comes back afterwards.
    const int outerWorlds = worlds;
    if (endScreen)
        worlds = 0;
    for (const VLNode* child : ordered)
        visit(*child, frame);
    // Must come before the subtraction below, which takes off this node's own share of the count.
    worlds = outerWorlds;
    strips -= strip ? 1 : 0;
    arts -= art || pieces ? 1 : 0;
    worlds -= world ? 1 : 0;
    clip = outerClip;
    restore();
}

// Finds the window whose picture `node` repeats: the node must be the selected or disabled image
// of a menu item, a plain sprite, and of the same box as the window that is the item's normal
// image. Null in other cases, also when the window has no visible text to read.
const WKLWindow* LayoutWalk::faceCopied(const VLNode& node) {
    const auto* item = dynamic_cast<const VLMenuItemSprite*>(node.parent());
    if (!item || (&node != item->selectedImage() && &node != item->disabledImage()) ||
        typeid(node) != typeid(VLSprite))
        return nullptr;
    const auto* window = dynamic_cast<const WKLWindow*>(item->normalImage());
    const VLLabelBMFont* text = window ? window->labelText() : nullptr;
    // The copy is made of the window's picture as the window stands: over it, as large.
    if (!text || !text->visible() || !layoutInside(ownBox(node), ownBox(*window)) ||
        !layoutInside(ownBox(*window), ownBox(node)))
        return nullptr;
    return window;
}

// Looks up the file a texture came from, by the texture's address. The table is turned round from
// the cache's keys when it is still empty. A texture that is not in it gives an empty string,
// which callers take as having no sheet.
std::string LayoutWalk::textureFile(const VLTexture2D* texture) {
    if (textureFiles.empty()) {
        const VLTextureCache* cache = VLTextureCache::sharedTextureCache();
        for (const std::string& key : cache->allKeys())
            if (const VLTexture2D* cached = cache->textureForKey(key))
                textureFiles.emplace(cached, key);
    }
    const auto found = textureFiles.find(texture);
    return found == textureFiles.end() ? std::string() : found->second;
}

// Ink box of a sprite on the screen, with three outcomes to keep apart: none when it cannot be
// told, a box of zero width when the sheet was read and nothing shows, and otherwise the box
// itself.
std::optional<CGRect> LayoutWalk::spriteInk(const VLSprite& sprite) {
    const VLTexture2D* texture = sprite.texture();
    const std::string file = texture ? textureFile(texture) : std::string();
    const platform::PngImage* sheet =
        file.empty() ? nullptr : sheetImage(VLFileUtils::sharedFileUtils()->fullPathForFilename(file));
    if (!sheet)
        return std::nullopt;
    if (const std::optional<CGRect> own = inkOf(sprite, *sheet))
        return worldBox(sprite, *own);
    // A sheet that is the texture's and holds no ink there: nothing shows.
    if (!sprite.textureRectRotated() && texture->pixelsWide() == static_cast<unsigned>(sheet->width) &&
        texture->pixelsHigh() == static_cast<unsigned>(sheet->height))
        return CGRect{};
    return std::nullopt;
}

// Records a sprite as a picture unless it has no texture, size or ink, or lies wholly outside the
// clip. Ink that cannot be told does not drop it: the record is then made without an ink box.
void LayoutWalk::addPicture(const VLSprite& sprite) {
    CGRect box = ownBox(sprite);
    if (!sprite.texture() || box.size.width <= 0 || box.size.height <= 0)
        return;
    std::optional<CGRect> ink = spriteInk(sprite);
    if (ink && ink->size.width <= 0)
        return;
    if (clip) {
        if (!box.intersectsRect(*clip))
            return;
        box = layoutIntersection(box, *clip);
        // Cut to the same area as the box, so ink hidden by the clip is not reported as showing.
        if (ink)
            ink = layoutIntersection(*ink, *clip);
    }
    LabLayoutCheck::Label& picture = addMark(sprite, "picture", box);
    picture.picture = true;
    picture.ink = ink;
    const std::string file = textureFile(sprite.texture());
    // Only the file's own name goes into the text: "a/b/c.png" is reported as "of c.png", and a
    // name without a slash is used whole.
    const std::size_t slash = file.find_last_of('/');
    picture.text = "of " + (slash == std::string::npos ? file : file.substr(slash + 1));
}

// Records a node of plain sprites as one picture, with the joined box and ink of the pieces that
// are drawn. Every child must be a `VLSprite`, as `visit` has tested, because the cast below does
// not check it.
void LayoutWalk::addPieces(const VLNode& node) {
    bool any = false;
    CGRect box;
    CGRect ink;
    const VLSprite* first = nullptr;
    for (const RefPtr<VLNode>& child : node.children()) {
        const auto* piece = static_cast<const VLSprite*>(child.get());
        const CGRect own = ownBox(*piece);
        if (!piece->visible() || !opaque(*piece) || own.size.width <= 0 || own.size.height <= 0)
            continue;
        // A piece whose ink cannot be told counts with its whole box; one known to be empty widens
        // `box` but not `ink`. This local `drawn` hides the counter of the same name.
        const CGRect drawn = spriteInk(*piece).value_or(own);
        box = any ? layoutUnion(box, own) : own;
        if (drawn.size.width > 0)
            ink = ink.size.width > 0 ? layoutUnion(ink, drawn) : drawn;
        // The first piece that is drawn lends the picture its file name.
        first = first ? first : piece;
        any = true;
    }
    // Pieces without any ink between them show nothing, so no picture is recorded.
    if (!any || ink.size.width <= 0)
        return;
    if (clip) {
        if (!box.intersectsRect(*clip))
            return;
        box = layoutIntersection(box, *clip);
        ink = layoutIntersection(ink, *clip);
    }
    LabLayoutCheck::Label& picture = addMark(node, "picture", box);
    picture.picture = true;
    picture.ink = ink;
    const std::string file = textureFile(first->texture());
    const std::size_t slash = file.find_last_of('/');
    picture.text = "of pieces of " + (slash == std::string::npos ? file : file.substr(slash + 1));
}

// Finds the ink of a label by drawing its text again into a mask and scanning that. A shadow or
// stroke would add ink that this drawing does not make, so such labels give none, as does a font
// that cannot be had or a text that leaves no ink.
std::optional<CGRect> LayoutWalk::ttfInk(const VLLabelTTF& label) {
    const VLTexture2D* texture = label.texture();
    if (!texture || label.shadowEnabled() || label.strokeEnabled())
        return std::nullopt;
    // The label draws its text in pixels, at its size times the screen's scale.
    const float scale = vlContentScaleFactor();
    RefPtr<VLFont> font(VLFont::fontWithName(label.fontName(), label.fontSize() * scale));
    if (!font)
        return std::nullopt;
    const CGSize dimensions = label.dimensions();
    // Both dimensions must be set for the label to count as a box; otherwise the text is drawn at
    // its natural size, centred and from the top.
    const bool boxed = dimensions.width > 0 && dimensions.height > 0;
    const CGSize pixels =
        boxed ? CGSize{dimensions.width * scale, dimensions.height * scale}
              : font->sizeWithFont(label.string(), {FLT_MAX, FLT_MAX}, kVLLineBreakModeWordWrap);
    // Rounded up so that a part of a pixel keeps its row or column: a width of 40.2 needs 41.
    VLFont::Mask mask(static_cast<int>(std::ceil(pixels.width)), static_cast<int>(std::ceil(pixels.height)));
    CGRect rect{{0, 0}, pixels};
    const int lineBreak = boxed ? label.lineBreakMode() : kVLLineBreakModeWordWrap;
    const VLVerticalTextAlignment down = boxed ? label.verticalAlignment() : kVLVerticalTextAlignmentTop;
    if (down == kVLVerticalTextAlignmentCenter || down == kVLVerticalTextAlignmentBottom) {
        // The height left over by the text, which moves the drawing down: 60 of text in 100 leaves
        // 40, so centred text starts at 20 and bottom-aligned text at 40.
        const float room = pixels.height - font->sizeWithFont(label.string(), pixels, lineBreak).height;
        rect.origin.y += down == kVLVerticalTextAlignmentCenter ? room / 2 : room;
    }
    font->drawInRect(label.string(), rect, lineBreak,
                     boxed ? label.horizontalAlignment() : kVLTextAlignmentCenter, mask);
    const std::optional<PixelBox> ink =
        inkedPixels(mask.width, mask.height, [&mask](int x, int y) { return mask.at(x, y) > 0; });
    if (!ink)
        return std::nullopt;
    // The mask's rows run from the top, the label's points from the bottom of its content.
    const float height = label.contentSize().height;
    // The mask is in pixels, hence the division by the scale. In a label 50 points high at scale
    // 2, rows 10 to 29 start at 50 - 30 / 2 = 35 and are 10 high.
    return worldBox(label, {{ink->left / scale, height - (ink->bottom + 1) / scale},
                            {(ink->right - ink->left + 1) / scale, (ink->bottom - ink->top + 1) / scale}});
}

// The counterpart of `glyphPixels` for this kind of label: draws a single H in the label's font
// and measures its ink. Gives 0 when the font, the label's height or the ink is missing.
float LayoutWalk::ttfGlyphPixels(const VLLabelTTF& label) {
    const float scale = vlContentScaleFactor();
    RefPtr<VLFont> font(VLFont::fontWithName(label.fontName(), label.fontSize() * scale));
    if (!font || label.contentSize().height <= 0)
        return 0;
    const CGSize size = font->sizeWithFont("H", {FLT_MAX, FLT_MAX}, kVLLineBreakModeWordWrap);
    VLFont::Mask mask(static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)));
    font->drawInRect("H", {{0, 0}, size}, kVLLineBreakModeWordWrap, kVLTextAlignmentLeft, mask);
    const std::optional<PixelBox> ink =
        inkedPixels(mask.width, mask.height, [&mask](int x, int y) { return mask.at(x, y) > 0; });
    if (!ink)
        return 0;
    // As the label is scaled on the screen.
    const float shown =
        worldBox(label, {{0, 0}, label.contentSize()}).size.height / label.contentSize().height;
    // The mask is already in screen pixels, so only the label's scaling is applied: an H of 24
    // pixels in a label shown at half its height counts as 12.
    return static_cast<float>(ink->bottom - ink->top + 1) * shown;
}

// Adds a record with the next number in the drawing order and returns it for the caller to set its
// kind. Callers finish with the reference before anything else is added to `out`.
LabLayoutCheck::Label& LayoutWalk::addMark(const VLNode& node, const char* name, const CGRect& box) {
    LabLayoutCheck::Label& mark = out.emplace_back();
    mark.text = name;
    mark.box = box;
    mark.node = &node;
    mark.drawn = drawn++;
    return mark;
}

void LayoutWalk::addButton(const VLMenuItemSprite& item, const CGRect& box, const WKLWindow* window) {
    LabLayoutCheck::Label& button = addMark(item, "button", box);
    button.sprite = true;
    // Buttons hung under a window's edge, as a question's answers are, stand beside its frame, not in it.
    const CGPoint centre{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
    // The centre decides: a button that only overlaps the window's edge, with its centre outside,
    // keeps its box alone and gets no frame data.
    if (!window || !ownBox(*window).containsPoint(centre))
        return;
    button.frameCorners = frameCornersOf(*window);
    button.frameTitle = window->text();
    button.framed = true;
    button.frame = ownBox(*window);
    // Ink is set only when some is known to show; otherwise the record stays without it.
    if (const auto* look = dynamic_cast<const VLSprite*>(item.normalImage()))
        if (const std::optional<CGRect> ink = spriteInk(*look); ink && ink->size.width > 0)
            button.ink = ink;
}

void LayoutWalk::addWindow(const VLNode& node, const CGRect& box) {
    // Noted with the number that `addMark` is about to use, so this must come first. `add` goes
    // through this list for labels that have no frame.
    allWindows.emplace_back(box, drawn);
    addMark(node, "window", box).window = true;
}

void LayoutWalk::addRule(const WKLWindow& window) {
    // Only a window with the header style has the line looked up; others record no rule.
    const VLSprite* line = (window.windowStyle() & WKLWindow::kStyleHeader) != 0
                               ? window.piece(WKLWindow::Piece::Line)
                               : nullptr;
    if (!line || !line->visible())
        return;
    const CGRect box = worldBox(window, line->boundingBox());
    if (box.size.width > 0 && box.size.height > 0)
        addMark(window, "rule", box).rule = true;
}

void LayoutWalk::addSpinner(const SHRActivityIndicator& box) {
    const VLNode* spinner = box.spinner();
    // A spinner that is not hung under the box at the moment is not shown by it.
    if (!spinner || spinner->parent() != &box || !spinner->visible())
        return;
    // Its dots: where they stand and the most that is drawn of any of them.
    bool any = false;
    CGPoint low{1e9f, 1e9f};
    CGPoint high{-1e9f, -1e9f};
    std::uint8_t most = 0;
    for (const RefPtr<VLNode>& dot : spinner->children()) {
        const auto* rgba = dynamic_cast<const VLRGBAProtocol*>(dot.get());
        // Dots without an opacity are passed over, since nothing could be read for the strongest
        // of them.
        if (!dot->visible() || !rgba)
            continue;
        const CGRect world = ownBox(*dot);
        low = {std::min(low.x, world.minX()), std::min(low.y, world.minY())};
        high = {std::max(high.x, world.maxX()), std::max(high.y, world.maxY())};
        most = std::max(most, rgba->displayedOpacity());
        any = true;
    }
    if (!any)
        return;
    LabLayoutCheck::Label& mark = addMark(*spinner, "spinner", {low, {high.x - low.x, high.y - low.y}});
    mark.spinner = true;
    // Brought from 0 to 255 down to 0 to 1, so 51 becomes 0.2. The box's own opacity is recorded
    // beside it in the same range, so the two can be compared.
    mark.shown = static_cast<float>(most) / 255;
    mark.boxShown = static_cast<float>(box.displayedOpacity()) / 255;
}

// The full boxes of the corner pieces, for text the window lays out itself. `frameCornersOf` gives
// the finer, inked shape used for everything else. Empty without a border.
std::vector<CGRect> LayoutWalk::cornersOf(const WKLWindow& window) {
    std::vector<CGRect> corners;
    if (!window.hasBorder())
        return corners;
    for (const auto piece : {WKLWindow::Piece::BottomLeft, WKLWindow::Piece::BottomRight,
                             WKLWindow::Piece::TopLeft, WKLWindow::Piece::TopRight})
        if (const VLSprite* corner = window.piece(piece))
            corners.push_back(worldBox(window, corner->boundingBox()));
    return corners;
}

// The inked rectangles of the visible corner pieces on the screen, so that something may stand in
// the empty part of a corner without touching it.
std::vector<CGRect> LayoutWalk::frameCornersOf(const WKLWindow& window) {
    std::vector<CGRect> inked;
    if (!window.hasBorder())
        return inked;
    for (const auto which : {WKLWindow::Piece::BottomLeft, WKLWindow::Piece::BottomRight,
                             WKLWindow::Piece::TopLeft, WKLWindow::Piece::TopRight}) {
        const VLSprite* piece = window.piece(which);
        if (!piece || !piece->visible())
            continue;
        const VLTexture2D* texture = piece->texture();
        const std::string file = texture ? textureFile(texture) : std::string();
        const platform::PngImage* sheet =
            file.empty() ? nullptr : sheetImage(VLFileUtils::sharedFileUtils()->fullPathForFilename(file));
        // When the sheet cannot be read the whole piece stands as one rectangle. A sheet that was
        // read but holds no ink there gives an empty list, and the piece then adds nothing.
        const std::vector<CGRect> own = (sheet ? inkRectsOf(*piece, *sheet) : std::nullopt)
                                            .value_or(std::vector<CGRect>{{{0, 0}, piece->contentSize()}});
        // The pieces stand in the window's batch, which a window that renders its frame into its picture
        // keeps out of the tree: its space is then the window's.
        const VLNode* batch = piece->parent();
        const bool inTree = batch && batch->parent() == &window;
        for (const CGRect& rect : own) {
            const CGRect inBatch = worldBox(*piece, rect);
            // Out of the tree, the conversion through the piece's parents ends at the batch, so
            // one more step through the window is needed to reach the screen.
            inked.push_back(inTree ? inBatch : worldBox(window, inBatch));
        }
    }
    return inked;
}

CGRect LayoutWalk::cellRoom(const WKLGrid& grid, int column, float left, float top, float width,
                            float height) {
    // The lines a cell draws along its top and, after the first column, its left side, as thick as the
    // table draws them.
    const VLSpriteFrame* piece =
        VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(WKLGrid::kCellFrame);
    // Without the frame in the cache the lines count as having no thickness.
    const CGSize line = piece ? CGSize{piece->originalSize().width * WKLGrid::kLineScale,
                                       piece->originalSize().height * WKLGrid::kLineScale}
                              : CGSize{0, 0};
    const float inset = column > 0 ? line.width : 0;
    return worldBox(grid, {{left + inset, top - height}, {width - inset, height - line.height}});
}

bool LayoutWalk::underFrame(const VLNode& node, const WKLWindow& window) {
    // A window draws its frame (its picture, or the batch of its pieces) in its children's place of z 0:
    // after those of a lower z.
    const VLNode* child = &node;
    // Climbs to the window's direct child, whose z decides the order against the frame. A node
    // that is not under the window ends at the root and gives false.
    while (child->parent() && child->parent() != &window)
        child = child->parent();
    return child->parent() == &window && child->zOrder() < 0;
}

// Records the free room of each cell that lies wholly in the clip, with or without text, as it
// stands in the grid.
void LayoutWalk::addTableCells(const WKLGrid& grid) {
    // The corner pieces of the window the table stands in, which no cell may show. A table drawn over the
    // frame covers what it reaches of them, as the mode menus' tables do.
    const std::vector<CGRect> corners =
        frameWindow && underFrame(grid, *frameWindow) ? frameCornersOf(*frameWindow) : std::vector<CGRect>{};
    const std::vector<RefPtr<VLNode>>& nodes = grid.labels();
    // Rows are counted from the top while y grows upwards, so the walk starts at the full height
    // and goes down by each row's height.
    float top = grid.totalHeight();
    for (int row = 0; row < grid.nbRow(); ++row) {
        const float height = grid.cellHeight(row);
        float left = 0;
        for (int column = 0; column < grid.nbColumn(); ++column) {
            const float width = grid.cellWidth(column);
            const CGRect room = cellRoom(grid, column, left, top, width, height);
            // A cell that is cut by the clip is skipped rather than trimmed. `left` still moves on
            // below, so the next cell keeps its place.
            if (!clip || layoutInside(room, *clip)) {
                LabLayoutCheck::Label& cell = addMark(grid, "table cell", room);
                cell.table = true;
                if (!corners.empty()) {
                    cell.frameCorners = corners;
                    cell.frameTitle = frameWindow->text();
                    cell.framed = true;
                    cell.frame = ownBox(*frameWindow);
                }
                // Named by its text, or where it stands.
                const auto index = static_cast<std::size_t>(row * grid.nbColumn() + column);
                if (const auto* text = index < nodes.size()
                                           ? dynamic_cast<const VLLabelBMFont*>(nodes[index].get())
                                           : nullptr;
                    text && !blank(text->string()))
                    cell.text.append(" ").append(text->string());
                else
                    cell.text.append(" at row ")
                        .append(std::to_string(row + 1))
                        .append(", column ")
                        .append(std::to_string(column + 1));
            }
            left += width;
        }
        top -= height;
    }
}

// Records the text of the cells, measured where the grid's picture shows it rather than where the
// label node stands.
void LayoutWalk::addCells(const WKLGrid& grid) {
    const int columns = grid.nbColumn();
    const std::vector<RefPtr<VLNode>>& cells = grid.labels();
    float top = grid.totalHeight();
    for (int row = 0; row < grid.nbRow() && columns > 0; ++row) {
        const float height = grid.cellHeight(row);
        float left = 0;
        for (int column = 0; column < columns; ++column) {
            const float width = grid.cellWidth(column);
            const auto index = static_cast<std::size_t>(row * columns + column);
            const auto* label =
                index < cells.size() ? dynamic_cast<const VLLabelBMFont*>(cells[index].get()) : nullptr;
            const CGRect cell = worldBox(grid, {{left, top - height}, {width, height}});
            if (label && label->visible() && (!clip || layoutInside(cell, *clip))) {
                // The label stands at its cell's centre in the picture of its rows.
                const CGPoint centre{left + width / 2 - label->position().x,
                                     top - height / 2 - label->position().y};
                const LabelSpace space = [label, &grid, centre](const CGRect& local) {
                    const CGRect own = worldBox(*label, local);
                    return worldBox(grid, {{own.origin.x + centre.x, own.origin.y + centre.y}, own.size});
                };
                const std::size_t before = out.size();
                // The whole cell serves as the frame; the room between its lines goes into `cell`
                // separately.
                add(*label, label->string(), &cell,
                    [label, &space](CGRect& box) { return letterBox(*label, box, space); });
                if (out.size() > before) {
                    out.back().ink = letterInk(*label, space);
                    out.back().glyphPixels = glyphPixels(*label, space);
                    out.back().cell = cellRoom(grid, column, left, top, width, height);
                }
            }
            left += width;
        }
        top -= height;
    }
}

// Records a text with its box and frame. `measure` fills the box and returns false when nothing is
// visible; then, as for a blank text, nothing is recorded and `drawn` does not move, which is why
// callers compare the size of `out`.
void LayoutWalk::add(const VLNode& node, const std::string& text, const CGRect* frame,
                     const std::function<bool(CGRect&)>& measure) {
    LabLayoutCheck::Label label;
    if (blank(text) || !measure(label.box))
        return;
    label.text = text;
    label.node = &node;
    label.drawn = drawn++;
    // Set for text anywhere inside a scrolling menu, however deep.
    label.scrolls = strips > 0;
    const CGPoint centre{label.box.origin.x + label.box.size.width / 2,
                         label.box.origin.y + label.box.size.height / 2};
    if (frame) {
        // The frame is copied, since the pointer leads to a variable of the caller.
        label.framed = true;
        label.frame = *frame;
        label.frameDrawn = frameDrawn;
    } else {
        // The last window drawn under the label's centre.
        for (auto window = allWindows.rbegin(); window != allWindows.rend(); ++window)
            if (window->first.containsPoint(centre)) {
                label.framed = true;
                label.frame = window->first;
                label.frameDrawn = window->second;
                break;
            }
    }
    // A label with neither a given frame nor a window under its centre is recorded unframed.
    out.push_back(std::move(label));
}

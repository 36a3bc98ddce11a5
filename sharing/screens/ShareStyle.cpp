/*
 * Supplies the boxes, labels, sprites and colours of the share screens. Boxes are put together
 * from nine frames of a sprite sheet that is loaded on first need, and become flat coloured layers
 * when a frame is missing, so the screens work without the art. What the factories return is
 * autoreleased or comes straight from an engine factory, so a caller keeps it by adding it to a
 * parent or holding a reference. Sprites and labels can come back null, which callers have to
 * check.
 */
#include "sharing/screens/ShareStyle.h"

#include "engine/core/files/VLFileUtils.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLLayerColor.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// The prefix names the nine frames, as in "panel_0.png" to "panel_8.png"; the colour serves when
// they are not all there.
struct BoxLook {
    const char* prefix;
    vlColor4B fallback;
};

BoxLook look(ShareStyle::Box kind) {
    switch (kind) {
    case ShareStyle::Box::Panel:
        return {"panel", {250, 248, 236, 255}};
    case ShareStyle::Box::Button:
        return {"button", {226, 234, 244, 255}};
    case ShareStyle::Box::CancelButton:
        return {"cancel", {64, 60, 84, 255}};
    case ShareStyle::Box::Bar:
        return {"bar", {38, 66, 118, 255}};
    case ShareStyle::Box::BarButton:
        return {"barbutton", {56, 92, 150, 255}};
    case ShareStyle::Box::Focus:
        return {"focus", {246, 196, 70, 90}};
    case ShareStyle::Box::TintBar:
        // White, so that multiplying by a tint gives the tint itself.
        return {"tintbar", {255, 255, 255, 255}};
    case ShareStyle::Box::TintBarButton:
        return {"tintbarbutton", {200, 200, 200, 255}};
    }
    return {"panel", {250, 248, 236, 255}};
}

VLSpriteFrame* frameNamed(const std::string& name) {
    if (!ShareStyle::loadSheet())
        return nullptr;
    return VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
}

} // namespace

std::optional<vlColor4B> ShareStyle::colorFromString(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    std::array<std::uint8_t, 4> parts{0, 0, 0, 255};
    // One pass for each pair of digits: three for "#RRGGBB", where alpha keeps its 255, and four
    // with alpha. "#3366CC80" gives 51, 102, 204, 128.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(text.data() + 1 + i * 2, text.data() + 3 + i * 2, value, 16);
        // Parsing stops quietly at the first character that is no hex digit, so "1G" would read as
        // 1; comparing the end rejects it.
        if (error != std::errc() || end != text.data() + 3 + i * 2)
            return std::nullopt;
        parts[i] = static_cast<std::uint8_t>(value);
    }
    return vlColor4B{parts[0], parts[1], parts[2], parts[3]};
}

bool ShareStyle::loadSheet() {
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    // This one frame stands for the whole sheet: once it is cached, later calls return here.
    if (frames->spriteFrameByName("panel_0.png"))
        return true;
    // Pixel art keeps its hard edges when scaled.
    if (VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(kSheetImage))
        texture->setAliasTexParameters();
    // A sheet without the probe frame counts as not loaded. Failure is not remembered, so the next
    // call tries again.
    return frames->addSpriteFramesWithFile(kSheet) && frames->spriteFrameByName("panel_0.png");
}

VLSprite* ShareStyle::sprite(const std::string& frame) {
    VLSpriteFrame* found = frameNamed(frame);
    VLSprite* made = found ? VLSprite::spriteWithSpriteFrame(found) : nullptr;
    if (made)
        made->setScale(artScale());
    return made;
}

float ShareStyle::artScale() {
    // The density of the sheet's image as it was found for this device: the "hd" files are twice the
    // phone's, whichever device took them (the tablet takes the retina phone's at one pixel a point).
    const std::string found = VLFileUtils::sharedFileUtils()->fullPathForFilename(kSheetImage);
    const float artDensity = found.ends_with("hd.png") ? 2.0f : 1.0f;
    // With art of density 2, a content scale of 2 gives 1 and a content scale of 1 gives 0.5. The
    // cap keeps art of density 1 from being enlarged on a denser screen.
    return std::min(1.0f, VLDirector::sharedDirector()->contentScaleFactor() / artDensity);
}

float ShareStyle::fittedFontSize(const std::string& text, float fontSize, bool bold, float width,
                                 float minimum) {
    if (text.empty() || width <= 0)
        return fontSize;
    float size = fontSize;
    // Measured on one line; a shrink in proportion usually fits at once, the steps catch hinting.
    for (int attempt = 0; attempt < 8 && size > minimum; ++attempt) {
        VLLabelTTF* measure = VLLabelTTF::labelWithString(text, bold ? kBoldFont : kFont, size);
        const float measured = measure ? measure->contentSize().width : 0;
        if (measured <= width)
            break;
        // Goes down by at least half a point and rounds down to a half: at size 14, text 125 wide
        // in a room of 100 gives 11.2, so 11 is tried next.
        size = std::max(minimum, std::floor(std::min(size - 0.5f, size * width / measured) * 2) / 2);
    }
    return size;
}

void ShareStyle::moveFocus(RefPtr<VLNode>& focus, VLNode* parent, const CGRect& rect, int z) {
    if (focus)
        focus->removeFromParent();
    // A box is built for one size, so the frame is made anew for each rect. It reaches 3 points
    // beyond it on every side: 260 by 30 becomes 266 by 36. The rect must be in the parent's
    // space.
    focus = box(Box::Focus, CGSize{rect.size.width + 6, rect.size.height + 6});
    if (focus) {
        focus->setPosition(CGPoint{rect.origin.x - 3, rect.origin.y - 3});
        parent->addChild(focus.get(), z);
    }
}

VLNode* ShareStyle::box(Box kind, CGSize size, std::optional<vlColor4B> tint) {
    const BoxLook boxLook = look(kind);
    const std::string prefix = boxLook.prefix;
    // Pieces 0..8 row by row from the top left; corners keep their size, edges and centre stretch.
    std::array<VLSpriteFrame*, 9> pieces{};
    for (std::size_t i = 0; i < pieces.size(); ++i)
        pieces[i] = frameNamed(prefix + "_" + std::to_string(i) + ".png");
    // One missing piece is enough to fall back, so a box is not drawn with holes.
    const bool complete = std::all_of(pieces.begin(), pieces.end(), [](VLSpriteFrame* f) { return f; });
    if (!complete) {
        vlColor4B colour = boxLook.fallback;
        if (tint)
            colour = {static_cast<std::uint8_t>(colour.r * tint->r / 255),
                      static_cast<std::uint8_t>(colour.g * tint->g / 255),
                      static_cast<std::uint8_t>(colour.b * tint->b / 255), tint->a};
        return VLLayerColor::layerWithColor(colour, size.width, size.height);
    }

    auto* node = newAutoreleased<VLNode>();
    node->setContentSize(size);
    const float scale = artScale();
    const CGSize corner{pieces[0]->originalSize().width * scale, pieces[0]->originalSize().height * scale};
    // Corners shrink in a box too small for two of them: with corners 8 wide, a box 10 wide gets 5
    // on either side and no middle. At 100 wide the columns are 8, 84 and 8.
    const float cw = std::min(corner.width, size.width / 2);
    const float ch = std::min(corner.height, size.height / 2);
    const std::array<float, 3> xs = {0, cw, size.width - cw};
    const std::array<float, 3> ws = {cw, std::max(0.0f, size.width - 2 * cw), cw};
    // Rows from the top: the sheet's first row is the box's upper edge.
    const std::array<float, 3> ys = {size.height - ch, ch, 0};
    const std::array<float, 3> hs = {ch, std::max(0.0f, size.height - 2 * ch), ch};
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column) {
            VLSpriteFrame* piece = pieces[row * 3 + column];
            // A column or row squeezed to nothing gets no sprite.
            if (ws[column] <= 0 || hs[row] <= 0)
                continue;
            VLSprite* sprite = VLSprite::spriteWithSpriteFrame(piece);
            if (!sprite)
                continue;
            const CGSize own = piece->originalSize();
            sprite->setAnchorPoint(CGPoint{0, 0});
            sprite->setPosition(CGPoint{xs[column], ys[row]});
            // The scale is taken from the piece's own size, so it already includes artScale and
            // must not be multiplied by it again.
            sprite->setScaleX(ws[column] / own.width);
            sprite->setScaleY(hs[row] / own.height);
            if (tint) {
                // Set on every piece, because the node holding them has no colour of its own here.
                sprite->setColor(vlColor3B{tint->r, tint->g, tint->b});
                sprite->setOpacity(tint->a);
            }
            node->addChild(sprite);
        }
    return node;
}

VLLabelTTF* ShareStyle::label(const std::string& text, float fontSize, bool bold, vlColor3B color) {
    VLLabelTTF* made = VLLabelTTF::labelWithString(text, bold ? kBoldFont : kFont, fontSize);
    if (made) {
        // Anchored at the middle of its left edge, so callers give the line's centre height as y.
        made->setAnchorPoint(CGPoint{0, 0.5f});
        made->setColor(color);
    }
    return made;
}

VLLabelTTF* ShareStyle::label(const std::string& text, float fontSize, bool bold, vlColor3B color,
                              CGSize size, VLTextAlignment alignment, VLVerticalTextAlignment vertical) {
    VLLabelTTF* made =
        VLLabelTTF::labelWithString(text, bold ? kBoldFont : kFont, fontSize, size, alignment, vertical);
    if (made) {
        // Anchored at the lower left corner, so a button's rect origin can serve directly as the
        // label's position.
        made->setAnchorPoint(CGPoint{0, 0});
        made->setColor(color);
    }
    return made;
}

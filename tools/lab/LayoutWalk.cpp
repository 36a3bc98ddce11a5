#include "tools/lab/LayoutWalk.h"

#include "engine/core/files/VLFileUtils.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/scene/VLNode.h"
#include "engine/core/scene/VLRGBAProtocol.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLBMFontConfiguration.h"
#include "engine/nodes/VLClippingNode.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/PngImage.h"
#include "sharing/screens/SHRActivityIndicator.h"
#include "tools/labrules/LayoutRules.h"
#include "ui/controls/TouchButtonSkinnedBase.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLWindow.h"
#include "ui/widgets/menus/ScrollingMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <typeinfo>

// A node's rectangle of its own space, in screen points.
CGRect LayoutWalk::worldBox(const VLNode& node, const CGRect& local) {
    const CGPoint corners[] = {local.origin,
                               {local.maxX(), local.minY()},
                               {local.minX(), local.maxY()},
                               {local.maxX(), local.maxY()}};
    CGPoint low{1e9f, 1e9f};
    CGPoint high{-1e9f, -1e9f};
    for (const CGPoint corner : corners) {
        const CGPoint world = node.convertToWorldSpace(corner);
        low = {std::min(low.x, world.x), std::min(low.y, world.y)};
        high = {std::max(high.x, world.x), std::max(high.y, world.y)};
    }
    return {low, {high.x - low.x, high.y - low.y}};
}

CGRect LayoutWalk::ownBox(const VLNode& node) {
    return worldBox(node, {{0, 0}, node.contentSize()});
}

// Drawn with some opacity. A clear colour layer still draws its children: what a parent's opacity takes
// from them is in their own displayed opacity.
bool LayoutWalk::opaque(const VLNode& node) {
    if (const auto* rgba = dynamic_cast<const VLRGBAProtocol*>(&node))
        return rgba->displayedOpacity() > 0;
    return true;
}

bool LayoutWalk::blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' '; });
}

// The letters' box of a bitmap-font label: its line height leaves room above and below that no letter
// takes, and labels stacked line under line share that room by design.
// A label a window renders into its own picture has no parent: its place is in the window's space.
bool LayoutWalk::letterBox(const VLLabelBMFont& label, CGRect& box, const VLNode* renderedBy) {
    bool any = false;
    CGPoint low{1e9f, 1e9f};
    CGPoint high{-1e9f, -1e9f};
    for (const RefPtr<VLNode>& letter : label.children()) {
        if (!letter->visible() || letter->contentSize().width <= 0)
            continue;
        const CGRect local = letter->boundingBox();
        CGRect world = worldBox(label, local);
        if (renderedBy)
            world = worldBox(*renderedBy, world);
        low = {std::min(low.x, world.minX()), std::min(low.y, world.minY())};
        high = {std::max(high.x, world.maxX()), std::max(high.y, world.maxY())};
        any = true;
    }
    box = {low, {high.x - low.x, high.y - low.y}};
    return any;
}

std::optional<CGRect> LayoutWalk::letterInk(const VLLabelBMFont& label, const VLNode* renderedBy) {
    const VLBMFontConfiguration* font = label.configuration();
    const platform::PngImage* sheet =
        font ? sheetImage(VLFileUtils::sharedFileUtils()->fullPathForFilename(font->atlasName())) : nullptr;
    if (!sheet)
        return std::nullopt;
    bool any = false;
    CGPoint low{1e9f, 1e9f};
    CGPoint high{-1e9f, -1e9f};
    for (const RefPtr<VLNode>& child : label.children()) {
        const auto* letter = dynamic_cast<const VLSprite*>(child.get());
        if (!letter || !letter->visible() || letter->contentSize().width <= 0 ||
            letter->contentSize().height <= 0)
            continue;
        const std::optional<CGRect> ink = inkOf(*letter, *sheet);
        if (!ink)
            continue;
        // From the letter's points to the label's, as its box stands there.
        const CGRect cell = letter->boundingBox();
        const float sx = cell.size.width / letter->contentSize().width;
        const float sy = cell.size.height / letter->contentSize().height;
        CGRect world =
            worldBox(label, {{cell.origin.x + ink->origin.x * sx, cell.origin.y + ink->origin.y * sy},
                             {ink->size.width * sx, ink->size.height * sy}});
        if (renderedBy)
            world = worldBox(*renderedBy, world);
        low = {std::min(low.x, world.minX()), std::min(low.y, world.minY())};
        high = {std::max(high.x, world.maxX()), std::max(high.y, world.maxY())};
        any = true;
    }
    if (!any)
        return std::nullopt;
    return CGRect{low, {high.x - low.x, high.y - low.y}};
}

std::optional<CGRect> LayoutWalk::inkOf(const VLSprite& sprite, const platform::PngImage& sheet) {
    const VLTexture2D* texture = sprite.texture();
    // A sheet that is not the one the texture holds would read another frame's texels.
    if (sprite.textureRectRotated() || !texture ||
        texture->pixelsWide() != static_cast<unsigned>(sheet.width) ||
        texture->pixelsHigh() != static_cast<unsigned>(sheet.height))
        return std::nullopt;
    const float scale = vlContentScaleFactor();
    const CGRect rect = sprite.textureRect();
    const int x0 = static_cast<int>(std::lround(rect.origin.x * scale));
    const int y0 = static_cast<int>(std::lround(rect.origin.y * scale));
    const int width = static_cast<int>(std::lround(rect.size.width * scale));
    const int height = static_cast<int>(std::lround(rect.size.height * scale));
    if (x0 < 0 || y0 < 0 || width <= 0 || height <= 0 || x0 + width > sheet.width ||
        y0 + height > sheet.height)
        return std::nullopt;
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (sheet.pixel(x0 + x, y0 + y)[3] > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return std::nullopt;
    // The sheet's rows run from the top, the sprite's points from the bottom.
    return CGRect{{left / scale, (height - 1 - bottom) / scale},
                  {(right - left + 1) / scale, (bottom - top + 1) / scale}};
}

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
    const VLSprite* side = window.hasBorder() ? window.piece(WKLWindow::Piece::Left) : nullptr;
    if (!side)
        return box;
    const CGSize piece = side->boundingBox().size;
    // The side's art is half its line and half the window's own edge.
    const CGSize border = worldBox(window, {{0, 0}, {piece.width / 2, piece.height / 2}}).size;
    const float across = std::min(border.width, box.size.width / 4);
    const float down = std::min(border.width, box.size.height / 4);
    return {{box.origin.x + across, box.origin.y + down},
            {box.size.width - 2 * across, box.size.height - 2 * down}};
}

CGRect LayoutWalk::layoutIntersection(const CGRect& a, const CGRect& b) {
    const float left = std::max(a.minX(), b.minX());
    const float bottom = std::max(a.minY(), b.minY());
    const float right = std::min(a.maxX(), b.maxX());
    const float top = std::min(a.maxY(), b.maxY());
    return {{left, bottom}, {std::max(0.0f, right - left), std::max(0.0f, top - bottom)}};
}

bool LayoutWalk::layoutInside(const CGRect& inner, const CGRect& outer) {
    constexpr float slack = LayoutRules::kSlack;
    return inner.minX() >= outer.minX() - slack && inner.maxX() <= outer.maxX() + slack &&
           inner.minY() >= outer.minY() - slack && inner.maxY() <= outer.maxY() + slack;
}

void LayoutWalk::visit(const VLNode& node, const CGRect* frame) {
    if (!node.visible())
        return;
    CGRect own;
    CGRect inner;
    if ((dynamic_cast<const WKLWindow*>(&node) || dynamic_cast<const VLMenuItemSprite*>(&node)) &&
        opaque(node)) {
        own = ownBox(node);
        if (own.size.width > 0 && own.size.height > 0) {
            inner = own;
            if (const auto* window = dynamic_cast<const WKLWindow*>(&node)) {
                addWindow(node, own);
                addRule(*window);
                inner = insideBorder(*window, own);
            }
            frame = &inner;
        }
        // A plain button or arrow must stay on the screen; the strips' cards scroll past its edges.
        if (typeid(node) == typeid(VLMenuItemSprite) && own.size.width > 0)
            addMark(node, "button", own).sprite = true;
        // A window that renders its text into its picture keeps the label out of its children.
        if (const auto* window = dynamic_cast<const WKLWindow*>(&node))
            if (const VLLabelBMFont* text = window->labelText(); text && !text->parent() && text->visible()) {
                const std::size_t before = out.size();
                add(*text, text->string(), frame,
                    [text, window](CGRect& box) { return letterBox(*text, box, window); });
                if (out.size() > before) {
                    out.back().corners = cornersOf(*window);
                    out.back().ink = letterInk(*text, window);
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
            addWindow(node, own);
            inner = own;
            frame = &inner;
        }
        addSpinner(*activity);
    }
    if (!opaque(node) &&
        (dynamic_cast<const VLLabelBMFont*>(&node) || dynamic_cast<const VLLabelTTF*>(&node)))
        return;
    if (const auto* label = dynamic_cast<const VLLabelBMFont*>(&node)) {
        const std::size_t before = out.size();
        add(node, label->string(), frame, [label](CGRect& box) { return letterBox(*label, box); });
        if (out.size() == before)
            return;
        out.back().ink = letterInk(*label);
        // The text a window lays out itself keeps off its corners.
        if (const auto* window = dynamic_cast<const WKLWindow*>(node.parent());
            window && window->labelText() == label)
            out.back().corners = cornersOf(*window);
        return;
    }
    if (const auto* label = dynamic_cast<const VLLabelTTF*>(&node)) {
        add(node, label->string(), frame, [&node](CGRect& box) {
            box = ownBox(node);
            return box.size.width > 0;
        });
        return;
    }
    const std::optional<CGRect> outerClip = clip;
    if (dynamic_cast<const VLClippingNode*>(&node))
        if (const CGRect box = ownBox(node); box.size.width > 0 && box.size.height > 0)
            clip = clip ? layoutIntersection(*clip, box) : box;
    if (const auto* grid = dynamic_cast<const WKLGrid*>(&node); grid && opaque(node))
        addCells(*grid);
    // In drawing order: the frames the walk steps through are not drawn, and a node's children are
    // sorted by their z only when it is.
    std::vector<const VLNode*> ordered;
    ordered.reserve(node.children().size());
    for (const RefPtr<VLNode>& child : node.children())
        ordered.push_back(child.get());
    std::stable_sort(ordered.begin(), ordered.end(), [](const VLNode* a, const VLNode* b) {
        return a->zOrder() != b->zOrder() ? a->zOrder() < b->zOrder()
                                          : a->orderOfArrival() < b->orderOfArrival();
    });
    const bool strip = dynamic_cast<const ScrollingMenu*>(&node) != nullptr;
    strips += strip ? 1 : 0;
    for (const VLNode* child : ordered)
        visit(*child, frame);
    strips -= strip ? 1 : 0;
    clip = outerClip;
}

LabLayoutCheck::Label& LayoutWalk::addMark(const VLNode& node, const char* name, const CGRect& box) {
    LabLayoutCheck::Label& mark = out.emplace_back();
    mark.text = name;
    mark.box = box;
    mark.node = &node;
    mark.drawn = drawn++;
    return mark;
}

void LayoutWalk::addWindow(const VLNode& node, const CGRect& box) {
    windows.push_back(box);
    allWindows.emplace_back(box, drawn);
    addMark(node, "window", box).window = true;
}

void LayoutWalk::addRule(const WKLWindow& window) {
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
    if (!spinner || spinner->parent() != &box || !spinner->visible())
        return;
    // Its dots: where they stand and the most that is drawn of any of them.
    bool any = false;
    CGPoint low{1e9f, 1e9f};
    CGPoint high{-1e9f, -1e9f};
    std::uint8_t most = 0;
    for (const RefPtr<VLNode>& dot : spinner->children()) {
        const auto* rgba = dynamic_cast<const VLRGBAProtocol*>(dot.get());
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
    mark.shown = static_cast<float>(most) / 255;
    mark.boxShown = static_cast<float>(box.displayedOpacity()) / 255;
}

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
                add(*label, label->string(), &cell, [label, &grid, centre](CGRect& box) {
                    if (!letterBox(*label, box))
                        return false;
                    box = worldBox(grid, {{box.origin.x + centre.x, box.origin.y + centre.y}, box.size});
                    return true;
                });
            }
            left += width;
        }
        top -= height;
    }
}

void LayoutWalk::add(const VLNode& node, const std::string& text, const CGRect* frame,
                     const std::function<bool(CGRect&)>& measure) {
    LabLayoutCheck::Label label;
    if (blank(text) || !measure(label.box))
        return;
    label.text = text;
    label.node = &node;
    label.drawn = drawn++;
    label.scrolls = strips > 0;
    const CGPoint centre{label.box.origin.x + label.box.size.width / 2,
                         label.box.origin.y + label.box.size.height / 2};
    if (frame) {
        label.framed = true;
        label.frame = *frame;
    } else {
        // The last window drawn under the label's centre.
        for (auto window = windows.rbegin(); window != windows.rend(); ++window)
            if (window->containsPoint(centre)) {
                label.framed = true;
                label.frame = *window;
                break;
            }
    }
    out.push_back(std::move(label));
}

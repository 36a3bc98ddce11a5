#include "tools/lab/LayoutWalk.h"

#include "engine/core/scene/VLNode.h"
#include "engine/core/scene/VLRGBAProtocol.h"
#include "engine/nodes/VLClippingNode.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "tools/labrules/LayoutRules.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLWindow.h"
#include "ui/widgets/menus/ScrollingMenu.h"

#include <algorithm>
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
                windows.push_back(own);
                allWindows.emplace_back(own, drawn);
                LabLayoutCheck::Label box;
                box.text = "window";
                box.box = own;
                box.node = &node;
                box.window = true;
                box.drawn = drawn++;
                out.push_back(std::move(box));
                inner = insideBorder(*window, own);
            }
            frame = &inner;
        }
        // A plain button or arrow must stay on the screen; the strips' cards scroll past its edges.
        if (typeid(node) == typeid(VLMenuItemSprite) && own.size.width > 0) {
            LabLayoutCheck::Label button;
            button.text = "button";
            button.box = own;
            button.node = &node;
            button.sprite = true;
            button.drawn = drawn++;
            out.push_back(std::move(button));
        }
        // A window that renders its text into its picture keeps the label out of its children.
        if (const auto* window = dynamic_cast<const WKLWindow*>(&node))
            if (const VLLabelBMFont* text = window->labelText(); text && !text->parent() && text->visible()) {
                const std::size_t before = out.size();
                add(*text, text->string(), frame,
                    [text, window](CGRect& box) { return letterBox(*text, box, window); });
                if (out.size() > before)
                    out.back().corners = cornersOf(*window);
            }
    }
    if (!opaque(node) &&
        (dynamic_cast<const VLLabelBMFont*>(&node) || dynamic_cast<const VLLabelTTF*>(&node)))
        return;
    if (const auto* label = dynamic_cast<const VLLabelBMFont*>(&node)) {
        const std::size_t before = out.size();
        add(node, label->string(), frame, [label](CGRect& box) { return letterBox(*label, box); });
        // The text a window lays out itself keeps off its corners.
        if (const auto* window = dynamic_cast<const WKLWindow*>(node.parent());
            window && window->labelText() == label && out.size() > before)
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

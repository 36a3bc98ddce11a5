#pragma once

#include "engine/core/base/VLTypes.h"
#include "tools/lab/LabLayoutCheck.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class VLLabelBMFont;
class VLNode;
class WKLGrid;
class WKLWindow;

// The layout check's reading of a scene: every label's letters, button and window in screen points, in
// drawing order, each with the frame it must keep to.
struct LayoutWalk {
    std::vector<LabLayoutCheck::Label>& out;
    // The windows drawn so far, for a label laid over one without being its child, each with its place in
    // the drawing order.
    std::vector<CGRect> windows;
    std::vector<std::pair<CGRect, std::size_t>>& allWindows;
    std::size_t drawn = 0;
    // How many scrolling strips the walk is inside.
    int strips = 0;
    // What the clipping nodes around the node walked let show, in screen points; none outside them.
    std::optional<CGRect> clip;

    void visit(const VLNode& node, const CGRect* frame);
    // The corner pieces of a framed window, in screen points; none without a border.
    static std::vector<CGRect> cornersOf(const WKLWindow& window);
    // A table draws its cells' labels into its pictures: each is read in its cell, which is its frame. Rows
    // the table's clipper cuts are not read; they scroll into view whole.
    void addCells(const WKLGrid& grid);
    void add(const VLNode& node, const std::string& text, const CGRect* frame,
             const std::function<bool(CGRect&)>& measure);

    // A node's rectangle of its own space, in screen points.
    static CGRect worldBox(const VLNode& node, const CGRect& local);
    static CGRect ownBox(const VLNode& node);
    // Drawn with some opacity. A clear colour layer still draws its children: what a parent's opacity takes
    // from them is in their own displayed opacity.
    static bool opaque(const VLNode& node);
    static bool blank(const std::string& text);
    // The letters' box of a bitmap-font label: its line height leaves room above and below that no letter
    // takes, and labels stacked line under line share that room by design.
    // A label a window renders into its own picture has no parent: its place is in the window's space.
    static bool letterBox(const VLLabelBMFont& label, CGRect& box, const VLNode* renderedBy = nullptr);
    // A window's box less its border: text that touches the border reads as running over it.
    static CGRect insideBorder(const WKLWindow& window, const CGRect& box);
    static CGRect layoutIntersection(const CGRect& a, const CGRect& b);
    static bool layoutInside(const CGRect& inner, const CGRect& outer);
};

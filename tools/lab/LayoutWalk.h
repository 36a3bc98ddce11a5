#pragma once

#include "engine/core/base/VLTypes.h"
#include "tools/lab/LabLayoutCheck.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class PngImage;
}
class SHRActivityIndicator;
class VLSprite;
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
    // A mark that is no text (a window, a button, a rule, a spinner), in drawing order; the caller says
    // which.
    LabLayoutCheck::Label& addMark(const VLNode& node, const char* name, const CGRect& box);
    // A window's box, which frames what is drawn in it and hides what it covers.
    void addWindow(const VLNode& node, const CGRect& box);
    // The line under a window's header; none without a header.
    void addRule(const WKLWindow& window);
    // The activity box's spinner, with how much of it and of the box is drawn.
    void addSpinner(const SHRActivityIndicator& box);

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
    // What of those letters is inked, from the font's sheet: a line the letters' room reaches over without
    // touching a letter is clear of them. None when the sheet cannot be read.
    static std::optional<CGRect> letterInk(const VLLabelBMFont& label, const VLNode* renderedBy = nullptr);
    // The inked texels of a sprite's frame in `sheet`, the image its texture was made from, in the sprite's
    // own points; none for a frame without ink or one the image does not hold.
    static std::optional<CGRect> inkOf(const VLSprite& sprite, const platform::PngImage& sheet);
    // The image of a sheet, read once; null when it cannot be read.
    static const platform::PngImage* sheetImage(const std::string& path);
    // A window's box less its border: text that touches the border reads as running over it.
    static CGRect insideBorder(const WKLWindow& window, const CGRect& box);
    static CGRect layoutIntersection(const CGRect& a, const CGRect& b);
    static bool layoutInside(const CGRect& inner, const CGRect& outer);
};

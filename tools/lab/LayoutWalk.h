#pragma once

#include "engine/core/base/VLTypes.h"
#include "tools/lab/LabLayoutCheck.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class PngImage;
}
class SHRActivityIndicator;
class VLBMFontConfiguration;
class VLSprite;
class VLTexture2D;
class VLLabelBMFont;
class VLLabelTTF;
class VLMenuItemSprite;
class VLNode;
class WKLGrid;
class WKLWindow;

// The layout check's reading of a scene: every label's letters, button and window in screen points, in
// drawing order, each with the frame it must keep to.
struct LayoutWalk {
    std::vector<LabLayoutCheck::Label>& out;
    // The windows drawn so far, for a label laid over one without being its child, each with its place in
    // the drawing order.
    std::vector<std::pair<CGRect, std::size_t>>& allWindows;
    std::size_t drawn = 0;
    // How many scrolling strips the walk is inside.
    int strips = 0;
    // What the clipping nodes around the node walked let show, in screen points; none outside them.
    std::optional<CGRect> clip{};
    // How many race worlds the walk is inside: the course, the boats and their effects are no pictures
    // the texts are laid out against.
    int worlds = 0;
    // How many windows' frames and tables' rendered rows the walk is inside.
    int arts = 0;
    // The place in the drawing order of the frame the node walked stands in: what was drawn before it lies
    // under it.
    std::size_t frameDrawn = 0;
    // The framed window the node walked stands in; none in a button or outside every window.
    const WKLWindow* frameWindow = nullptr;
    // Pictures that fly across the screen as an animation, no part of its layout: the end screen's chest
    // coins.
    std::vector<const VLNode*> effects{};
    // The textures' files, read from the texture cache once a walk.
    std::map<const VLTexture2D*, std::string> textureFiles{};

    void visit(const VLNode& node, const CGRect* frame);
    // The corner pieces of a framed window, in screen points; none without a border.
    static std::vector<CGRect> cornersOf(const WKLWindow& window);
    // What of the corner pieces of a framed window's frame is inked, as rectangles in screen points (each
    // piece whole where its sheet cannot be read); none without a border.
    std::vector<CGRect> frameCornersOf(const WKLWindow& window);
    // A table draws its cells' labels into its pictures: each is read in its cell, which is its frame. Rows
    // the table's clipper cuts are not read; they scroll into view whole.
    void addCells(const WKLGrid& grid);
    // A table's cells as marks, each the room inside its lines: what is laid over the table keeps a line of
    // text to a cell, and a cell shows none of the frame's corners of a window it is drawn under.
    void addTableCells(const WKLGrid& grid);
    // Drawn before the frame of `window`, which it stands in: under the frame's pieces.
    static bool underFrame(const VLNode& node, const WKLWindow& window);
    // The room inside the lines of the cell of the column whose top-left corner is (left, top) in the
    // table's points, in screen points.
    static CGRect cellRoom(const WKLGrid& grid, int column, float left, float top, float width, float height);
    void add(const VLNode& node, const std::string& text, const CGRect* frame,
             const std::function<bool(CGRect&)>& measure);
    // A mark that is no text (a window, a button, a rule, a spinner), in drawing order; the caller says
    // which.
    LabLayoutCheck::Label& addMark(const VLNode& node, const char* name, const CGRect& box);
    // A plain button or arrow, which stays on the screen; standing in `window`, it keeps clear of the
    // window's corner pieces.
    void addButton(const VLMenuItemSprite& item, const CGRect& box, const WKLWindow* window);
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
    // A rectangle of a label's own space, in screen points, as the label is drawn.
    using LabelSpace = std::function<CGRect(const CGRect&)>;
    // The label's space as it stands in the tree, or, for a label a window renders into its own picture
    // and that has no parent, in that window's space.
    static LabelSpace labelSpace(const VLLabelBMFont& label, const VLNode* renderedBy = nullptr);
    static bool letterBox(const VLLabelBMFont& label, CGRect& box, const LabelSpace& space);
    // What of those letters is inked, from the font's sheet: a line the letters' room reaches over without
    // touching a letter is clear of them. None when the sheet cannot be read.
    static std::optional<CGRect> letterInk(const VLLabelBMFont& label, const LabelSpace& space);
    // The same line by line, from the top: each line's inked box, an empty one for a line without ink.
    static std::vector<CGRect> lineInks(const VLLabelBMFont& label, const LabelSpace& space);
    // How tall the font's capitals are drawn, in device pixels: the inked rows of its "H" (or of its first
    // digit or letter) at the scale the label's letters take on the screen. 0 when the sheet cannot be read.
    static float glyphPixels(const VLLabelBMFont& label, const LabelSpace& space);
    // The inked rows of a font's capital, in texels of its sheet; 0 when the sheet cannot be read.
    static int capitalTexels(const VLBMFontConfiguration& font);
    // The window whose picture `node` shows as its button's pressed or locked look, text and all; null for
    // any other node.
    static const WKLWindow* faceCopied(const VLNode& node);
    // A picture that is no text and no window (an icon, a gauge, an arrow's or a button's picture), with
    // the inked part of it where the sheet of its texture can be read.
    void addPicture(const VLSprite& sprite);
    // The same of a picture built of pieces: the pieces of a plain node that holds nothing else, as the
    // share screens' nine-piece boxes are.
    void addPieces(const VLNode& node);
    // The inked box of a sprite in screen points, from the sheet of its texture; none when the sheet cannot
    // be read, and an empty box when it shows nothing.
    std::optional<CGRect> spriteInk(const VLSprite& sprite);
    // What of a system-font label's text is inked, in screen points, drawn again as the label drew it; none
    // for a label with an outline or a shadow.
    static std::optional<CGRect> ttfInk(const VLLabelTTF& label);
    // How tall a system-font label's capitals are drawn, in device pixels.
    static float ttfGlyphPixels(const VLLabelTTF& label);
    // The file of the texture a sprite shows, as the texture cache keeps it; empty for a texture of none.
    std::string textureFile(const VLTexture2D* texture);
    // The inked texels of a sprite's frame in `sheet`, the image its texture was made from, in the sprite's
    // own points; none for a frame without ink or one the image does not hold.
    static std::optional<CGRect> inkOf(const VLSprite& sprite, const platform::PngImage& sheet);
    // The same texels as rectangles, in the sprite's own points: the runs of inked texels of each row, each
    // joined with the same run of the rows under it. Nothing when the image does not hold the frame.
    static std::optional<std::vector<CGRect>> inkRectsOf(const VLSprite& sprite,
                                                         const platform::PngImage& sheet);
    // The image of a sheet, read once; null when it cannot be read.
    static const platform::PngImage* sheetImage(const std::string& path);
    // A window's box less its border: text that touches the border reads as running over it.
    static CGRect insideBorder(const WKLWindow& window, const CGRect& box);
    static CGRect layoutIntersection(const CGRect& a, const CGRect& b);
    static CGRect layoutUnion(const CGRect& a, const CGRect& b);
    static bool layoutInside(const CGRect& inner, const CGRect& outer);
};

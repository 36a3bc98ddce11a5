#include "tools/labrules/LayoutRules.h"

#include "engine/core/scene/VLNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string_view>

namespace {

constexpr LayoutRules::Exception kLayoutRuleExceptions[] = {
    {"credits", "", "leaves the screen", "the credits scroll up through the screen's top edge"},
    {"title", "button", "leaves the screen",
     "the social panel's tab stands against the screen's left edge, out of which the panel slides"},
    {"", "SHARE SCREENS: ", "crosses",
     "the lab gallery's own caption over the kit's bar, no text of the game"},
    {"", "SHARE SCREENS: ", "touches",
     "the lab gallery's own caption over the kit's bar, no text of the game"},
    {"share alert", "", "crosses", "the alert stands over the activity box it answers and covers it"},
    {"profile upload question", "--", "crosses \"Yes\"",
     "the question's Yes button hangs below its window over the box's empty progress, which it covers"},
    {"profile download question", "--", "crosses \"Yes\"",
     "the question's Yes button hangs below its window over the box's empty progress, which it covers"},
};

bool layoutWhollyOff(const CGRect& box, CGSize screen) {
    return box.maxX() <= 0 || box.maxY() <= 0 || box.minX() >= screen.width || box.minY() >= screen.height;
}

bool layoutWithin(const CGRect& inner, const CGRect& outer) {
    constexpr float slack = LayoutRules::kSlack;
    return inner.minX() >= outer.minX() - slack && inner.maxX() <= outer.maxX() + slack &&
           inner.minY() >= outer.minY() - slack && inner.maxY() <= outer.maxY() + slack;
}

// Boxes that meet or overlap: less than the slack between them, side by side or one over the other.
bool layoutTouching(const CGRect& a, const CGRect& b) {
    const float width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const float height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > -LayoutRules::kSlack && height > -LayoutRules::kSlack;
}

bool layoutCrossing(const CGRect& a, const CGRect& b) {
    const float width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const float height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > LayoutRules::kSlack && height > LayoutRules::kSlack;
}

// Letters over a line a point thin: any height they share with it counts.
bool layoutOverRule(const CGRect& text, const CGRect& rule) {
    const float width = std::min(text.maxX(), rule.maxX()) - std::max(text.minX(), rule.minX());
    const float height = std::min(text.maxY(), rule.maxY()) - std::max(text.minY(), rule.minY());
    return width > LayoutRules::kSlack && height > 0;
}

// The room between two boxes: the larger of the gaps across and down, negative when they overlap.
float layoutGap(const CGRect& a, const CGRect& b) {
    const float across = std::max(a.minX() - b.maxX(), b.minX() - a.maxX());
    const float down = std::max(a.minY() - b.maxY(), b.minY() - a.maxY());
    return std::max(across, down);
}

// A hundredth of a pixel for the rounding of boxes measured from scaled texels.
constexpr float kPixelRounding = 0.01f;

bool layoutInkTouching(const CGRect& a, const CGRect& b, float pixelsPerPoint) {
    return layoutGap(a, b) * pixelsPerPoint <= LayoutRules::kTouchPixels + kPixelRounding;
}

// The ink of a text inside the room of its cell, with more than the touching distance to its lines.
bool layoutClearInside(const CGRect& ink, const CGRect& room, float pixelsPerPoint) {
    const float clear = (LayoutRules::kTouchPixels + kPixelRounding) / pixelsPerPoint;
    return ink.minX() > room.minX() + clear && ink.maxX() < room.maxX() - clear &&
           ink.minY() > room.minY() + clear && ink.maxY() < room.maxY() - clear;
}

CGRect layoutOverlap(const CGRect& a, const CGRect& b) {
    const float left = std::max(a.minX(), b.minX());
    const float bottom = std::max(a.minY(), b.minY());
    return {{left, bottom},
            {std::max(0.0f, std::min(a.maxX(), b.maxX()) - left),
             std::max(0.0f, std::min(a.maxY(), b.maxY()) - bottom)}};
}

// Covered, within the label's frame, by a table, a window or a picture drawn over the frame before the label.
bool layoutHidden(const CGRect& part, const LayoutRules::Label& label,
                  const std::vector<const LayoutRules::Label*>& onScreen) {
    return std::any_of(onScreen.begin(), onScreen.end(), [&](const LayoutRules::Label* over) {
        return (over->table || over->window || over->picture) && over->drawn > label.frameDrawn &&
               over->drawn < label.drawn &&
               layoutWithin(part, over->picture ? over->ink.value_or(over->box) : over->box);
    });
}

bool layoutDescends(const VLNode* node, const VLNode* ancestor) {
    for (const VLNode* up = node; up && ancestor; up = up->parent())
        if (up == ancestor)
            return true;
    return false;
}

std::string layoutPixels(float pixels) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", pixels);
    return text;
}

// Whole on the screen, but nearer one of its edges than a picture may stand.
bool layoutAgainstEdge(const CGRect& box, CGSize screen) {
    constexpr float clearance = LayoutRules::kEdgeClearance;
    return box.minX() < clearance || box.minY() < clearance || box.maxX() > screen.width - clearance ||
           box.maxY() > screen.height - clearance;
}

// A corner piece of the window a label stands in, for a report: `the bottom-left corner piece of its window
// "Racers" (x,y wxh)`; which corner, where the label knows its window's box, and the window by its text.
std::string layoutCornerPiece(const LayoutRules::Label& label, const CGRect& piece) {
    std::string which = "a corner piece";
    if (label.framed) {
        const bool right = piece.minX() + piece.maxX() > label.frame.minX() + label.frame.maxX();
        const bool top = piece.minY() + piece.maxY() > label.frame.minY() + label.frame.maxY();
        which =
            std::string("the ") + (top ? "top" : "bottom") + (right ? "-right" : "-left") + " corner piece";
    }
    const std::string window = label.frameTitle.empty() ? "" : " \"" + label.frameTitle + "\"";
    return which + " of its window" + window + " " + LayoutRules::describe(piece);
}

// Each line of a label laid over a table (drawn before it) stands in one of its cells, clear of the lines
// around it: a line that reaches into a cell without being clear inside it stands on a line of the table.
// Once a line, by the line's own text.
void tableLineProblems(const LayoutRules::Label& label,
                       const std::vector<const LayoutRules::Label*>& onScreen, float pixels,
                       std::vector<std::string>& lines) {
    std::vector<std::string> texts;
    for (std::size_t start = 0;;) {
        const std::size_t end = label.text.find('\n', start);
        texts.push_back(label.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (std::size_t line = 0; line < label.lines.size(); ++line) {
        const CGRect& ink = label.lines[line];
        if (ink.size.width <= 0)
            continue;
        for (const LayoutRules::Label* cell : onScreen) {
            if (!cell->table || cell->drawn > label.drawn || !layoutCrossing(ink, cell->box) ||
                layoutClearInside(ink, cell->box, pixels))
                continue;
            const std::string text = line < texts.size() ? texts[line] : label.text;
            const std::string of =
                texts.size() > 1 ? " (line " + std::to_string(line + 1) + " of \"" + texts.front() + "...\")"
                                 : "";
            lines.push_back("\"" + text + "\" " + LayoutRules::describe(ink) + of +
                            " stands on the lines of the table under it " + LayoutRules::describe(cell->box));
            break;
        }
    }
}

} // namespace

std::string LayoutRules::describe(const CGRect& box) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f,%.0f %.0fx%.0f)", box.origin.x, box.origin.y, box.size.width,
                  box.size.height);
    return text;
}

float LayoutRules::legiblePixels(const Screen& screen) {
    return kLegiblePhonePixels * screen.pixelsPerInch / kPhonePixelsPerInch;
}

std::vector<std::string> LayoutRules::problems(const std::vector<Label>& labels, const Screen& shape) {
    std::vector<std::string> lines;
    const CGSize screenSize = shape.size;
    const float pixels = shape.pixelsPerPoint;
    const float legible = legiblePixels(shape);
    const CGRect screen{{0, 0}, screenSize};
    std::vector<const Label*> onScreen;
    for (const Label& label : labels)
        if (!layoutWhollyOff(label.box, screenSize))
            onScreen.push_back(&label);
    for (std::size_t i = 0; i < onScreen.size(); ++i) {
        const Label& label = *onScreen[i];
        const std::string name = "\"" + label.text + "\" " + describe(label.box);
        // A cell drawn under its window's frame that holds a bracket or rivet of a corner piece: the piece
        // shows in the row.
        if (label.table)
            for (const CGRect& piece : label.frameCorners)
                if (layoutCrossing(label.box, piece)) {
                    lines.push_back(name + " holds " + layoutCornerPiece(label, piece));
                    break;
                }
        if (label.window || label.rule || label.picture || label.table)
            continue;
        if (label.spinner) {
            if (label.shown > label.boxShown + kSpinnerSlack)
                lines.push_back(name + " turns without its box");
            continue;
        }
        if (!layoutWithin(label.box, screen)) {
            if (!label.scrolls)
                lines.push_back(name + " leaves the screen");
        } else if (label.sprite && !label.scrolls && layoutAgainstEdge(label.box, screenSize)) {
            lines.push_back(name + " is cut by the screen's edge");
        } else if (!label.sprite && label.framed && !layoutWithin(label.box, label.frame)) {
            lines.push_back(name + " leaves its frame " + describe(label.frame));
        } else {
            for (const CGRect& corner : label.corners)
                if (layoutTouching(label.box, corner)) {
                    lines.push_back(name + " touches its frame's corner " + describe(corner));
                    break;
                }
        }
        if (label.sprite) {
            // A button in a window stands clear of its frame's corner pieces: nearer, its rim runs into the
            // bracket or over the rivet.
            for (const CGRect& piece : label.frameCorners)
                if (layoutInkTouching(label.ink.value_or(label.box), piece, pixels)) {
                    lines.push_back(name + " touches " + layoutCornerPiece(label, piece));
                    break;
                }
            continue;
        }
        // What touches is ink: a text whose ink the walk could not read is measured by its size only.
        const CGRect ink = label.ink.value_or(label.box);
        const bool inked = label.ink.has_value();
        // Inside its frame's line, yet on a corner's bracket where the window shows it: the window's own
        // text is held to its corners more strictly above.
        if (label.corners.empty())
            for (const CGRect& piece : label.frameCorners)
                if (layoutCrossing(ink, piece) && !layoutHidden(layoutOverlap(ink, piece), label, onScreen)) {
                    lines.push_back(name + " lies on its window's corner piece " + describe(piece));
                    break;
                }
        if (label.glyphPixels > 0 && label.glyphPixels < legible - kPixelRounding)
            lines.push_back(name + " has capitals " + layoutPixels(label.glyphPixels) +
                            " pixels tall, under the " + layoutPixels(legible) + " that read");
        if (inked && label.cell && !layoutClearInside(ink, *label.cell, pixels))
            lines.push_back(name + " touches its cell's lines " + describe(*label.cell));
        if (!label.cell)
            tableLineProblems(label, onScreen, pixels, lines);
        if (!label.framed)
            for (const Label* window : onScreen) {
                if (!window->window)
                    continue;
                if (layoutCrossing(label.box, window->box))
                    lines.push_back(name + " crosses the edge of a window " + describe(window->box));
                else if (inked && layoutInkTouching(ink, window->box, pixels))
                    lines.push_back(name + " touches the edge of a window " + describe(window->box));
            }
        for (const Label* rule : onScreen)
            if (rule->rule && layoutOverRule(label.ink.value_or(label.box), rule->box))
                lines.push_back(name + " crosses the rule of a window " + describe(rule->box));
        for (const Label* picture : onScreen) {
            if (!inked || !picture->picture || layoutDescends(label.node, picture->node))
                continue;
            // Under the window or button the text stands in, not beside the text.
            if (label.framed && picture->drawn < label.frameDrawn)
                continue;
            // Standing on it, as a label on its button's face: the picture is its ground. Of a text that
            // scrolls past the screen's edge, the part on the screen.
            if (layoutWithin(layoutOverlap(ink, screen), picture->box))
                continue;
            if (layoutInkTouching(ink, picture->ink.value_or(picture->box), pixels))
                lines.push_back(name + " touches the picture " + picture->text + " " +
                                describe(picture->ink.value_or(picture->box)));
        }
        for (std::size_t j = i + 1; j < onScreen.size(); ++j) {
            const Label& other = *onScreen[j];
            if (other.sprite || other.window || other.rule || other.spinner || other.picture || other.table)
                continue;
            // A shadow: the same text under itself, a point or two aside.
            if (other.text == label.text && std::abs(other.box.origin.x - label.box.origin.x) < 3 &&
                std::abs(other.box.origin.y - label.box.origin.y) < 3)
                continue;
            if (layoutCrossing(label.box, other.box))
                lines.push_back(name + " crosses \"" + other.text + "\" " + describe(other.box));
            else if (inked && other.ink && layoutInkTouching(ink, *other.ink, pixels))
                lines.push_back(name + " touches \"" + other.text + "\" " + describe(other.box));
        }
    }
    return lines;
}

bool LayoutRules::excepted(std::span<const Exception> exceptions, const std::string& screen,
                           const std::string& line) {
    const std::size_t quote = line.find('"', 1);
    const std::string text = line.substr(1, quote == std::string::npos ? 0 : quote - 1);
    return std::any_of(exceptions.begin(), exceptions.end(), [&](const Exception& rule) {
        // A screen seen in one of its states, "title (Arcade locked)", is that screen.
        const std::string_view name = rule.screen;
        const bool onScreen = name.empty() || screen == name ||
                              (screen.starts_with(name) && screen.substr(name.size()).starts_with(" ("));
        return text.starts_with(rule.text) && onScreen && line.find(rule.problem) != std::string::npos;
    });
}

std::span<const LayoutRules::Exception> LayoutRules::exceptions() {
    return kLayoutRuleExceptions;
}

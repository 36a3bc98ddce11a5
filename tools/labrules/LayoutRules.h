#pragma once

#include "engine/core/base/VLGeometry.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

class VLNode;

// The layout check's rules, apart from the walk that finds the labels: what counts as a label leaving its
// frame or the screen, or crossing another, and which of these the game does on purpose.
class LayoutRules {
public:
    // A label as the check sees it: its text and its letters' box in screen points.
    struct Label {
        std::string text;
        CGRect box;
        // The inside of the window or framed button it sits on, in screen points; none on the bare screen.
        bool framed = false;
        CGRect frame;
        const VLNode* node = nullptr;
        // Its place in the drawing order of the windows and labels.
        std::size_t drawn = 0;
        // A button or arrow, not text: only its leaving the screen counts.
        bool sprite = false;
        // On a strip that scrolls past the screen's edges: its leaving the screen does not count.
        bool scrolls = false;
        // The corners of the framed window whose own text it is, in screen points: the text must not touch
        // them.
        std::vector<CGRect> corners;
        // A window's box, not text: a label that stands in no window and reaches over its edge counts.
        bool window = false;
    };

    // Text the game draws over a frame's edge or another label on purpose; each with its reason.
    struct Exception {
        const char* screen;  // "" for every screen
        const char* text;    // the label's text or its beginning; "" for every label of the screen
        const char* problem; // the words of the report it excuses: "leaves the screen", "crosses", ...
        const char* reason;
    };

    // Points two boxes may share, and a label may stand past its frame, before it counts: the fonts'
    // outlines touch at the edges of their glyph boxes.
    static constexpr float kSlack = 0.5f;

    // The problems of the labels on a screen of `screenSize`, one line each: "\"TEXT\" (box) PROBLEM".
    static std::vector<std::string> problems(const std::vector<Label>& labels, CGSize screenSize);
    // Whether `exceptions` excuse the problem `line` of problems() on `screen`.
    static bool excepted(std::span<const Exception> exceptions, const std::string& screen,
                         const std::string& line);
    // The game's own exceptions.
    static std::span<const Exception> exceptions();
    static std::string describe(const CGRect& box);
};

#pragma once

#include "engine/core/base/VLGeometry.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

class VLNode;

// The layout check's rules, apart from the walk that finds the labels: what counts as a label leaving its
// frame or the screen, crossing or touching another, a picture or a window's rule, too small to read, a
// picture cut by the screen's edge, a button touching its window's corner piece, a table cell showing one,
// or a spinner turning without its box, and which of these the game does on purpose.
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
        // The place in the drawing order of the window or button it stands in: a picture drawn before it
        // lies under that frame, not beside the text.
        std::size_t frameDrawn = 0;
        // A button or arrow, not text: only its leaving the screen counts.
        bool sprite = false;
        // On a strip that scrolls past the screen's edges: its leaving the screen does not count.
        bool scrolls = false;
        // The corners of the framed window whose own text it is, in screen points: the text must not touch
        // them.
        std::vector<CGRect> corners;
        // What of the corner pieces of the frame of the window it stands in is inked (each bracket's two arms
        // and its rivet, as rectangles), in screen points: no text lies on them where they show, no button in
        // the window comes within a device pixel of them and no table cell holds them. The frame's sides need
        // no more: their line is outside the frame the text keeps to.
        std::vector<CGRect> frameCorners;
        // The text of that window, which names it where a report does. A button or a table cell that keeps
        // clear of the corners has the window's box as its frame.
        std::string frameTitle;
        // What of the letters' box is inked, where the walk could read it: a thin line that crosses only
        // the room above or below the letters is clear of them.
        std::optional<CGRect> ink;
        // A window's box, not text: a label that stands in no window and reaches over its edge counts.
        bool window = false;
        // The line under a window's header, not text: no label may cross it.
        bool rule = false;
        // An activity spinner, not text: it belongs to its box and may show no more than the box does. How
        // much of each is drawn, from 0 (nothing) to 1 (all).
        bool spinner = false;
        float shown = 1;
        float boxShown = 1;
        // A picture, not text: an icon, a gauge, an arrow's or a button's picture. Text keeps clear of it
        // unless it stands on it, as a button's own label on its face.
        bool picture = false;
        // How tall its capital letters are drawn, in device pixels; 0 where the walk could not tell.
        float glyphPixels = 0;
        // The room inside the lines of the table cell it stands in, in screen points: its ink keeps clear of
        // them. None outside a table.
        std::optional<CGRect> cell;
        // The ink of each of its lines, from the top (an empty box for a line without ink): a label laid
        // over a table keeps each of its lines inside one of the table's cells.
        std::vector<CGRect> lines;
        // A table's cell, not text: the room inside its lines.
        bool table = false;
    };

    // What the screen is: its size in points, how many device pixels a point takes and how many an inch.
    struct Screen {
        CGSize size;
        float pixelsPerPoint = 1;
        float pixelsPerInch = kPhonePixelsPerInch;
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
    // Points a picture keeps from the screen's edge: nearer, its outline meets the edge and reads as cut.
    static constexpr float kEdgeClearance = 1;
    // How much more of a spinner than of its box may show before it counts: a step of the fade.
    static constexpr float kSpinnerSlack = 0.02f;
    // The inks of two texts, or of a text and a picture, with this many device pixels or fewer between them
    // touch: the letters' dark rims run into each other, or onto the picture, and read as one.
    static constexpr float kTouchPixels = 1;
    // The phone's screen: 163 pixels an inch.
    static constexpr float kPhonePixelsPerInch = 163;
    // The smallest height of capital letters that reads, in pixels of the phone's screen (0.9 mm). The
    // smallest texts that read well are on the phone: the race's last-lap time and the share screens' login
    // address, capitals 6.3 pixels tall with their outline. Smaller, the pixel fonts' 7-pixel capitals lose
    // strokes ("This Class" reads "Ihis Llass" at 5.5).
    static constexpr float kLegiblePhonePixels = 6;

    // The smallest height of capital letters that reads on `screen`, in its device pixels: as tall on the
    // screen as the phone's, for letters read at the same distance.
    static float legiblePixels(const Screen& screen);
    // The problems of the labels on `screen`, one line each: "\"TEXT\" (box) PROBLEM".
    static std::vector<std::string> problems(const std::vector<Label>& labels, const Screen& screen);
    static std::vector<std::string> problems(const std::vector<Label>& labels, CGSize screenSize) {
        return problems(labels, Screen{screenSize});
    }
    // Whether `exceptions` excuse the problem `line` of problems() on `screen`; an exception of a screen
    // holds for it in each of its states ("title (Arcade locked)").
    static bool excepted(std::span<const Exception> exceptions, const std::string& screen,
                         const std::string& line);
    // The game's own exceptions.
    static std::span<const Exception> exceptions();
    static std::string describe(const CGRect& box);
};

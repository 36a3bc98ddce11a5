/*
 * Feeds hand-built labels to LayoutRules::problems and compares the report, word for word, with
 * the one expected. Small builders stack on each other: text() sets words and box, and the others
 * add a frame, corner pieces, ink or a kind such as button, table cell or rule. The first test
 * works in points, the second in the pixels of three devices, and the last checks which reports an
 * exception excuses. The origin is at the bottom left with y growing upwards, so a box's top is
 * its y plus its height.
 */
#include "tools/labrules/LayoutRules.h"

#include "engine/core/scene/VLNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Label = LayoutRules::Label;

constexpr CGSize kRulesScreen{480, 320};

Label text(const std::string& words, CGRect box) {
    Label label;
    label.text = words;
    label.box = box;
    return label;
}

// A framed label is also checked against its frame, with a little slack: with the frame's left
// edge at 100, a box starting at 99.6 passes and one starting at 99 is reported.
Label framedText(const std::string& words, CGRect box, CGRect frame) {
    Label label = text(words, box);
    label.framed = true;
    label.frame = frame;
    return label;
}

// A window's own text, its frame's corners 16 points square.
Label windowText(const std::string& words, CGRect box, CGRect window) {
    Label label = framedText(words, box, window);
    const float side = 16;
    // These are whole squares, unlike the inked pieces onFrame() adds. In the window from x 100 to
    // 300 they leave 116 to 284 free: a text filling exactly that width touches them, and one from
    // 117 to 283 is clear.
    label.corners = {{window.origin, {side, side}},
                     {{window.maxX() - side, window.minY()}, {side, side}},
                     {{window.minX(), window.maxY() - side}, {side, side}},
                     {{window.maxX() - side, window.maxY() - side}, {side, side}}};
    return label;
}

// A label in a window whose corner pieces are inked as a bracket 16 points across: its two arms 8 points
// thick along the window's edges and its rivet, 2 points square, 10 points in.
Label onFrame(Label label) {
    // The pieces are placed from the label's frame, so the frame has to be set before this call.
    const CGRect& w = label.frame;
    const float corner = 16, arm = 8;
    for (const bool right : {false, true})
        for (const bool top : {false, true}) {
            const float x = right ? w.maxX() - corner : w.minX();
            const float y = top ? w.maxY() - corner : w.minY();
            // For the window (100,100 200x60) the top-right corner starts at (284,144), which puts
            // this arm at (284,152 16x8) and the upright one at (292,144 8x16).
            label.frameCorners.push_back({{x, top ? w.maxY() - arm : y}, {corner, arm}});
            label.frameCorners.push_back({{right ? w.maxX() - arm : x, y}, {arm, corner}});
            // Seen from the right or the top, 12 is the 10 points inwards plus the rivet's own 2:
            // with a right edge at 300 the rivet spans 288 to 290.
            label.frameCorners.push_back(
                {{right ? w.maxX() - 12 : w.minX() + 10, top ? w.maxY() - 12 : w.minY() + 10}, {2, 2}});
        }
    return label;
}

// A sprite may lie over a label without a report, but the screen's edge is stricter for it: on a
// screen 480 wide a button ending at 480 is cut, and one ending at 477 passes.
Label button(CGRect box) {
    Label label = text("button", box);
    label.sprite = true;
    return label;
}

// A button standing in a window whose corner pieces are inked as onFrame() draws them.
Label buttonInWindow(CGRect box, CGRect window) {
    Label label = button(box);
    label.framed = true;
    label.frame = window;
    label.frameTitle = "Get More";
    return onFrame(label);
}

// A table's cell, the room inside its lines, drawn under the frame of its window (inked as onFrame()
// draws it).
Label cellUnderFrame(const std::string& words, CGRect room, CGRect window) {
    // The room matters to the point: a cell at (108,108) only shares edges with the arms, which
    // end at 108, but holds the rivet at (110,110). Raised to y 117, it clears the upright arm,
    // which ends at 116.
    Label cell = framedText("table cell " + words, room, window);
    cell.table = true;
    cell.frameTitle = "Racers";
    return onFrame(cell);
}

Label windowBox(CGRect box) {
    Label label = text("window", box);
    label.window = true;
    return label;
}

// The line under a window's header, a point thin.
Label rule(CGRect box) {
    Label label = text("rule", box);
    label.rule = true;
    return label;
}

Label inked(Label label, CGRect ink) {
    // Ink is where the letters really are, and it decides over the box. A box from y 228 to 250
    // lies across a rule at 229, yet passes because its ink starts at 232.
    label.ink = ink;
    return label;
}

// The two values are how far the spinner and the box behind it are shown. Equal values pass, such
// as 0.5 and 0.5; a spinner at 1 over a box at 0.3 is reported.
Label spinner(float shown, float boxShown) {
    Label label = text("spinner", {{222, 142}, {37, 37}});
    label.spinner = true;
    label.shown = shown;
    label.boxShown = boxShown;
    return label;
}

// The one problem `report` names, or none for "".
void expectOnly(const std::vector<std::string>& lines, const char* report) {
    // A failed ASSERT_EQ leaves only this helper, so the caller's loop goes on with its next case.
    // It also keeps front() from being reached on an empty list.
    if (*report) {
        ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines.front());
        EXPECT_EQ(lines.front(), report);
    } else {
        // The message is evaluated only when the expectation fails, which is when there is a first
        // line to show.
        EXPECT_TRUE(lines.empty()) << lines.front();
    }
}

TEST(LayoutRulesTest, EachRuleReportsItsOwnProblemAndNothingElse) {
    // Most corner cases use this window, whose bottom-left arms end at 108 and whose rivet spans
    // 110 to 112 both ways. Ink from (109,109) is past the arms but covers the rivet; ink from
    // (105,113) overlaps the upright arm; ink from (112.6,108.6) misses all three by 0.6 of a
    // point.
    const CGRect window{{100, 100}, {200, 60}};
    struct Case {
        const char* what;
        std::vector<Label> labels;
        const char* report; // "" for none
    };
    // Cases come in near pairs, so a changed limit shows on one side or the other. "1200" ends at
    // x 50: "More" starting at 45 crosses it, and starting at 50 it doesn't. A part's name whose
    // top is at 170 crosses the rule at 167 to 168, and one whose top is at 166 stays under it.
    const std::vector<Case> cases{
        {"inside its frame", {framedText("Start", {{110, 110}, {80, 20}}, window)}, ""},
        {"a point past its frame",
         {framedText("Large Treasure", {{99, 110}, {80, 20}}, window)},
         "\"Large Treasure\" (99,110 80x20) leaves its frame (100,100 200x60)"},
        {"within the slack of its frame", {framedText("Edge", {{99.6f, 110}, {80, 20}}, window)}, ""},
        {"over the top edge",
         {text("VICTORY!", {{200, 310}, {80, 20}})},
         "\"VICTORY!\" (200,310 80x20) leaves the screen"},
        {"wholly off, slid away", {text("Career", {{500, 100}, {80, 20}})}, ""},
        {"crossing another",
         {text("1200", {{10, 10}, {40, 20}}), text("More", {{45, 10}, {40, 20}})},
         "\"1200\" (10,10 40x20) crosses \"More\" (45,10 40x20)"},
        {"side by side", {text("1200", {{10, 10}, {40, 20}}), text("More", {{50, 10}, {40, 20}})}, ""},
        {"its own shadow", {text("Racers", {{10, 10}, {40, 20}}), text("Racers", {{11, 9}, {40, 20}})}, ""},
        {"an arrow half off the screen",
         {button({{470, 100}, {20, 30}})},
         "\"button\" (470,100 20x30) leaves the screen"},
        {"an arrow over a label, as drawn by design",
         {button({{10, 10}, {20, 30}}), text("Hunter", {{15, 15}, {40, 20}})},
         ""},
        {"a card's text scrolled half off the screen",
         {[] {
             // The card starts 8 points left of the screen, which is reported for an ordinary
             // text; the scrolls flag is what excuses it.
             Label card = text("Tomahawk", {{-8, 240}, {97, 19}});
             card.scrolls = true;
             return card;
         }()},
         ""},
        {"a window's text against its corners",
         {windowText("Licenses", {{116, 110}, {168, 20}}, window)},
         "\"Licenses\" (116,110 168x20) touches its frame's corner (100,100 16x16)"},
        {"a window's text a point clear of its corners",
         {windowText("Licenses", {{117, 110}, {166, 20}}, window)},
         ""},
        {"a window's text over its corners' rows, far from them",
         {windowText("Race", {{170, 105}, {60, 50}}, window)},
         ""},
        {"a label on its window's corner rivet",
         {onFrame(inked(framedText("Armor", {{108, 108}, {30, 10}}, window), {{109, 109}, {28, 8}}))},
         "\"Armor\" (108,108 30x10) lies on its window's corner piece (110,110 2x2)"},
        {"a label on its window's corner arm",
         {onFrame(inked(framedText("Armor", {{104, 112}, {30, 10}}, window), {{105, 113}, {28, 8}}))},
         "\"Armor\" (104,112 30x10) lies on its window's corner piece (100,100 8x16)"},
        {"a label in the corner's square, clear of its arms and rivet",
         {onFrame(inked(framedText("Armor", {{112, 108}, {30, 10}}, window), {{112.6f, 108.6f}, {25, 8}}))},
         ""},
        {"a label clear of its window's corners",
         {onFrame(framedText("Armor", {{120, 104}, {30, 10}}, window))},
         ""},
        {"a label on a corner that a table drawn over the window covers",
         {[] {
              // The cell covers 104 to 204 by 104 to 124, and so the whole rivet at (110,110).
              Label table = text("table cell", {{104, 104}, {100, 20}});
              table.table = true;
              table.drawn = 1;
              return table;
          }(),
          [&window] {
              Label label =
                  onFrame(inked(framedText("Armor", {{108, 108}, {30, 10}}, window), {{109, 109}, {28, 8}}));
              // Drawn after the table, which is drawn after the window: the label lies on the
              // table and not on the corner piece hidden under it. The same ink without a table is
              // reported.
              label.drawn = 2;
              return label;
          }()},
         ""},
        {"a button in its window over its top-right corner piece",
         {buttonInWindow({{266, 130}, {24, 24}}, window)},
         "\"button\" (266,130 24x24) touches the top-right corner piece of its window \"Get More\" "
         "(284,152 16x8)"},
        {"a button two points clear of the corner piece",
         {buttonInWindow({{258, 130}, {24, 24}}, window)},
         ""},
        {"a table's bottom cell holding its window's corner rivet",
         {cellUnderFrame("#5", {{108, 108}, {35, 24}}, window)},
         "\"table cell #5\" (108,108 35x24) holds the bottom-left corner piece of its window \"Racers\" "
         "(110,110 2x2)"},
        {"a table's bottom cell above the corner pieces",
         {cellUnderFrame("#5", {{108, 117}, {35, 24}}, window)},
         ""},
        {"a label of no window over a window's corner",
         {windowBox(window), text("All-time: 10.05 s", {{280, 150}, {78, 9}})},
         "\"All-time: 10.05 s\" (280,150 78x9) crosses the edge of a window (100,100 200x60)"},
        {"a label in its window",
         {windowBox(window), framedText("Racers", {{150, 130}, {60, 20}}, window)},
         ""},
        {"a label beside a window", {windowBox(window), text("10.1 s", {{301, 150}, {30, 9}})}, ""},
        {"an arrow against the screen's right edge",
         {button({{460, 108}, {20, 30}})},
         "\"button\" (460,108 20x30) is cut by the screen's edge"},
        {"an arrow against the bottom edge",
         {button({{292, 0}, {36, 36}})},
         "\"button\" (292,0 36x36) is cut by the screen's edge"},
        {"an arrow three points inside the edge", {button({{457, 108}, {20, 30}})}, ""},
        {"a part's name over its window's rule",
         {rule({{252, 167}, {216, 1}}), text("V6 Engine", {{301, 148}, {118, 22}})},
         "\"V6 Engine\" (301,148 118x22) crosses the rule of a window (252,167 216x1)"},
        {"letters whose ink stops above the rule, their line's room under it",
         {rule({{43, 229}, {234, 1}}),
          inked(text("Driftwood", {{97, 228}, {116, 22}}), {{97, 232}, {116, 17}})},
         ""},
        {"inked letters over the rule",
         {rule({{13, 147}, {224, 1}}),
          inked(text("A typical race", {{20, 136}, {210, 12}}), {{20, 137}, {210, 11}})},
         "\"A typical race\" (20,136 210x12) crosses the rule of a window (13,147 224x1)"},
        {"a name a point under the rule",
         {rule({{252, 167}, {216, 1}}), text("V6 Engine", {{301, 144}, {118, 22}})},
         ""},
        {"a spinner turning on after its box faded",
         {spinner(1, 0.3f)},
         "\"spinner\" (222,142 37x37) turns without its box"},
        {"a spinner fading with its box", {spinner(0.5f, 0.5f)}, ""},
    };
    for (const Case& c : cases) {
        // Names the case in any failure, since the checks in expectOnly() would otherwise all
        // point to the same lines.
        SCOPED_TRACE(c.what);
        expectOnly(LayoutRules::problems(c.labels, kRulesScreen), c.report);
    }
}

// The box is the ink itself, so distances can be read straight off the numbers. With glyphPixels
// left at 0 the label isn't reported as too small, which keeps the touching cases to one report.
Label inkedText(const std::string& words, CGRect ink, float glyphPixels = 0) {
    Label label = inked(text(words, ink), ink);
    label.glyphPixels = glyphPixels;
    return label;
}

// The names start with "of" because the report puts them after "the picture", as in "touches the
// picture of hud.png".
Label picture(const char* name, CGRect box, std::size_t drawn = 0) {
    Label label = text(name, box);
    label.picture = true;
    label.drawn = drawn;
    return label;
}

// The rules that count in the device's pixels: a text too small for the screen's pixels to draw it legibly,
// and texts whose inks come within a pixel of each other, of a picture, of a window they stand beside or of
// their table cell's lines.
TEST(LayoutRulesTest, SmallAndTouchingTextsAreCountedInTheDevicesPixels) {
    const LayoutRules::Screen phone{{480, 320}};
    // Two pixels to the point and twice the phone's density: the least legible height doubles from
    // 6.0 pixels to 12.0, while the gap that counts as touching stays one pixel, here half a
    // point.
    const LayoutRules::Screen retina{{480, 320}, 2, 2 * LayoutRules::kPhonePixelsPerInch};
    const LayoutRules::Screen tablet{{1024, 768}, 1, 132};
    const CGRect window{{100, 100}, {200, 60}};
    // A label standing in a window drawn after the picture, which lies under the window.
    Label inWindow = framedText("Download", {{120, 120}, {80, 20}}, window);
    inWindow.ink = CGRect{{120, 120}, {80, 20}};
    // The window's place in the drawing order decides whether a picture counts. One drawn 2nd is
    // hidden under the window though it overlaps the label by 5 points; one drawn 7th lies over it
    // and is reported for meeting the label's right edge at x 200.
    inWindow.frameDrawn = 5;
    // A label on a picture's own node, as a button's text on its face.
    RefPtr<VLNode> face = RefPtr<VLNode>::make();
    RefPtr<VLNode> onFace = RefPtr<VLNode>::make();
    face->addChild(onFace.get());
    Label faceText = inkedText("Ok", {{10, 10}, {20, 12}});
    faceText.node = onFace.get();
    Label faceMark = picture("of window.png", {{30, 10}, {40, 12}});
    // The mark starts at x 30, just where the text's ink ends, which would be touching. It is
    // excused because its node is the parent of the text's node.
    faceMark.node = face.get();
    // A locked button: its text read on the greyed copy of its face, which is the text's ground, and the
    // padlock on the copy beside the text, which is not.
    RefPtr<VLNode> lockedFace = RefPtr<VLNode>::make();
    RefPtr<VLNode> padlock = RefPtr<VLNode>::make();
    lockedFace->addChild(padlock.get());
    const CGRect button{{344, 78}, {132, 45}};
    Label lockedCopy = picture("of ", button, 1);
    lockedCopy.node = lockedFace.get();
    Label lockedText = framedText("Arcade", {{366, 87}, {88, 24}}, {{348, 82}, {124, 37}});
    lockedText.ink = CGRect{{366, 91}, {88, 20}};
    // The text shares its node with the greyed copy, so that picture is its ground. The padlock's
    // node is a child of it, not a parent, and gets no such excuse.
    lockedText.node = lockedFace.get();
    lockedText.drawn = 2;
    // The padlock is 20 points wide and the text's ink starts at x 366. From 352 it reaches 372
    // and overlaps; from 344 it ends at 364, two pixels clear; from 345 it ends at 365, one pixel
    // away, which still counts as touching.
    const auto padlockAt = [&padlock](float left) {
        Label lock = picture("of menu.png", {{left, 80}, {20, 24}}, 3);
        lock.ink = lock.box;
        lock.node = padlock.get();
        return lock;
    };
    // Two rows of a table's left column, the room inside each one's lines, drawn before the texts over it.
    const auto tableCell = [](CGRect room) {
        Label cell = text("table cell", room);
        cell.table = true;
        return cell;
    };
    const Label upperRow = tableCell({{51, 190}, {90, 19}});
    // This room ends at y 189 and the upper one starts at 190, so the line between the rows is the
    // one point left between them.
    const Label lowerRow = tableCell({{51, 170}, {90, 19}});
    // A label over it, a line of ink each, drawn after it.
    const auto overTable = [](const std::string& words, std::vector<CGRect> lines) {
        // Needs at least one line. The loop grows this box to hold them all: lines at (58,193
        // 79x12) and (58,173 60x12) give (58,173 79x32). That whole box spans the line between the
        // rows, so the rule has to look at each line by itself.
        CGRect all = lines.front();
        for (const CGRect& line : lines)
            all = {{std::min(all.minX(), line.minX()), std::min(all.minY(), line.minY())},
                   {std::max(all.maxX(), line.maxX()) - std::min(all.minX(), line.minX()),
                    std::max(all.maxY(), line.maxY()) - std::min(all.minY(), line.minY())}};
        Label label = inkedText(words, all);
        label.lines = std::move(lines);
        label.drawn = 5;
        return label;
    };
    // A table's text and the room inside its cell's lines.
    const auto inCell = [](CGRect ink) {
        // The cell's room reaches from x 349 to 430 and from y 147 to 171. Ink with its top at 170
        // or its left side at 350 is one pixel from a line and is reported; ink from (360,150), 62
        // by 16, stays at least three away.
        Label label = framedText("00.00s", ink, {{348, 147}, {82, 25}});
        label.ink = ink;
        label.cell = CGRect{{349, 147}, {81, 24}};
        return label;
    };
    struct Case {
        const char* what;
        LayoutRules::Screen screen;
        std::vector<Label> labels;
        const char* report; // "" for none
    };
    // One pixel apart is touching and two are clear. On the phone a time ending at x 162 touches
    // the next at 163 but not at 164; on the retina phone 163 is already two pixels off and 162.5
    // is one. The report prints whole points, so 162.5 reads as 162.
    const std::vector<Case> cases{
        {"a training title's capitals at 5.5 pixels of the phone",
         phone,
         {inkedText("This Class", {{135, 132}, {43, 6}}, 5.5f)},
         "\"This Class\" (135,132 43x6) has capitals 5.5 pixels tall, under the 6.0 that read"},
        {"the last lap's 6.3 on the phone",
         phone,
         {inkedText("Last Lap: 10.05 s", {{380, 260}, {90, 7}}, 6.3f)},
         ""},
        {"the same title on a retina phone, twice the pixels on the same inch",
         retina,
         {inkedText("This Class", {{135, 132}, {43, 6}}, 11.4f)},
         "\"This Class\" (135,132 43x6) has capitals 11.4 pixels tall, under the 12.0 that read"},
        {"the share screens' small print on the tablet's larger pixels",
         tablet,
         {inkedText("Nothing is sent", {{20, 570}, {239, 14}}, 7.7f)},
         ""},
        {"a time a pixel from the next",
         phone,
         {inkedText("15.00 s", {{123, 301}, {39, 9}}), inkedText("14.00 s", {{163, 301}, {39, 9}})},
         "\"15.00 s\" (123,301 39x9) touches \"14.00 s\" (163,301 39x9)"},
        {"a time two pixels from the next",
         phone,
         {inkedText("15.00 s", {{123, 301}, {39, 9}}), inkedText("14.00 s", {{164, 301}, {39, 9}})},
         ""},
        {"a point apart on a retina phone: two pixels",
         retina,
         {inkedText("15.00 s", {{123, 301}, {39, 9}}), inkedText("14.00 s", {{163, 301}, {39, 9}})},
         ""},
        {"half a point apart on a retina phone: one pixel",
         retina,
         {inkedText("15.00 s", {{123, 301}, {39, 9}}), inkedText("14.00 s", {{162.5f, 301}, {39, 9}})},
         "\"15.00 s\" (123,301 39x9) touches \"14.00 s\" (162,301 39x9)"},
        {"a time against its trophy",
         tablet,
         {inkedText("15.00 s", {{275, 730}, {86, 19}}), picture("of hud.png", {{362, 728}, {26, 30}})},
         "\"15.00 s\" (275,730 86x19) touches the picture of hud.png (362,728 26x30)"},
        {"a time two pixels clear of its trophy",
         tablet,
         {inkedText("15.00 s", {{275, 730}, {86, 19}}), picture("of hud.png", {{363, 728}, {26, 30}})},
         ""},
        {"a label standing on a picture",
         phone,
         {inkedText("250", {{70, 294}, {42, 18}}), picture("of menu.png", {{0, 280}, {200, 40}})},
         ""},
        {"a label on its own button's face, beside the face's picture", phone, {faceText, faceMark}, ""},
        {"a padlock on a locked button's face, its shackle against the face's text",
         phone,
         {lockedCopy, lockedText, padlockAt(352)},
         "\"Arcade\" (366,87 88x24) touches the picture of menu.png (352,80 20x24)"},
        {"the padlock two points left of the text", phone, {lockedCopy, lockedText, padlockAt(344)}, ""},
        {"the same on the tablet's pixels, a pixel left of the text",
         tablet,
         {lockedCopy, lockedText, padlockAt(345)},
         "\"Arcade\" (366,87 88x24) touches the picture of menu.png (345,80 20x24)"},
        {"a picture under the window the label stands in",
         phone,
         {picture("of hud.png", {{195, 110}, {50, 70}}, 2), inWindow},
         ""},
        {"the same picture drawn over the window",
         phone,
         {picture("of hud.png", {{200, 110}, {50, 70}}, 7), inWindow},
         "\"Download\" (120,120 80x20) touches the picture of hud.png (200,110 50x70)"},
        {"a label of no window a pixel under a button's window",
         phone,
         {windowBox({{198, 35}, {85, 48}}), inkedText("Touch to Start", {{160, 18}, {160, 16}})},
         "\"Touch to Start\" (160,18 160x16) touches the edge of a window (198,35 85x48)"},
        {"a table's text a pixel under its cell's top line",
         phone,
         {inCell({{356, 152}, {66, 18}})},
         "\"00.00s\" (356,152 66x18) touches its cell's lines (349,147 81x24)"},
        {"a table's text clear of its cell's lines", phone, {inCell({{360, 150}, {62, 16}})}, ""},
        {"a table's text a pixel from its cell's side",
         phone,
         {inCell({{350, 150}, {62, 16}})},
         "\"00.00s\" (350,150 62x16) touches its cell's lines (349,147 81x24)"},
        {"two lines over a table, each in its row",
         phone,
         {upperRow, lowerRow,
          overTable("top speed:\naccel.:", {{{58, 193}, {79, 12}}, {{58, 173}, {60, 12}}})},
         ""},
        {"two lines over a table, the second on the line between the rows",
         phone,
         {upperRow, lowerRow,
          overTable("top speed:\naccel.:", {{{58, 193}, {79, 12}}, {{58, 182}, {60, 12}}})},
         "\"accel.:\" (58,182 60x12) (line 2 of \"top speed:...\") stands on the lines of the table under it "
         "(51,190 90x19)"},
        {"a line of one a pixel over its row's bottom line",
         phone,
         {lowerRow, overTable("braking:", {{{58, 171}, {60, 12}}})},
         "\"braking:\" (58,171 60x12) stands on the lines of the table under it (51,170 90x19)"},
        {"a table drawn over the text, which it covers",
         phone,
         {[&] {
              // The text is drawn 5th, so a cell drawn 9th hides it; the same ink over a cell
              // drawn earlier is reported.
              Label over = lowerRow;
              over.drawn = 9;
              return over;
          }(),
          overTable("braking:", {{{58, 171}, {60, 12}}})},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectOnly(LayoutRules::problems(c.labels, c.screen), c.report);
    }
}

TEST(LayoutRulesTest, AnExceptionExcusesOnlyItsScreenTextAndProblem) {
    // The fields are the screen, the text, the problem and the reason. An empty screen or text
    // matches any, so the first rule covers whatever leaves the credits screen and the second a
    // crossing on any screen.
    const LayoutRules::Exception rules[] = {
        {"credits", "", "leaves the screen", "scrolls"},
        {"", "SHARE", "crosses", "the gallery's caption"},
    };
    const std::string off = "\"Thanks\" (0,330 40x20) leaves the screen";
    EXPECT_TRUE(LayoutRules::excepted(rules, "credits", off));
    EXPECT_FALSE(LayoutRules::excepted(rules, "options", off)) << "another screen";
    // A state in brackets after the name still belongs to the screen, while further words make it
    // a different one, as "credits list" shows.
    EXPECT_TRUE(LayoutRules::excepted(rules, "credits (end)", off)) << "the screen in one of its states";
    EXPECT_FALSE(LayoutRules::excepted(rules, "credits list", off)) << "another screen of a longer name";
    EXPECT_FALSE(LayoutRules::excepted(rules, "credits", "\"Thanks\" (0,0 40x20) crosses \"Back\" (0,0 9x9)"))
        << "another problem";
    // The rule's text needs to be only a part of the label's: "SHARE" matches "SHARE SCREENS:
    // menu".
    EXPECT_TRUE(LayoutRules::excepted(rules, "share menu",
                                      "\"SHARE SCREENS: menu\" (0,0 9x9) crosses \"x\" (0,0 9x9)"));
    EXPECT_FALSE(
        LayoutRules::excepted(rules, "share menu", "\"Cancel\" (0,0 9x9) crosses \"SHARE\" (0,0 9x9)"))
        << "the text is the label reported, not the one it crosses";
    for (const LayoutRules::Exception& rule : LayoutRules::exceptions())
        EXPECT_GT(std::string(rule.reason).size(), 10u) << rule.text << ": every exception gives its reason";
}

} // namespace

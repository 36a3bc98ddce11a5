#include "tools/labrules/LayoutRules.h"

#include <gtest/gtest.h>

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
    label.corners = {{window.origin, {side, side}},
                     {{window.maxX() - side, window.minY()}, {side, side}},
                     {{window.minX(), window.maxY() - side}, {side, side}},
                     {{window.maxX() - side, window.maxY() - side}, {side, side}}};
    return label;
}

Label button(CGRect box) {
    Label label = text("button", box);
    label.sprite = true;
    return label;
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
    label.ink = ink;
    return label;
}

Label spinner(float shown, float boxShown) {
    Label label = text("spinner", {{222, 142}, {37, 37}});
    label.spinner = true;
    label.shown = shown;
    label.boxShown = boxShown;
    return label;
}

TEST(LayoutRulesTest, EachRuleReportsItsOwnProblemAndNothingElse) {
    const CGRect window{{100, 100}, {200, 60}};
    struct Case {
        const char* what;
        std::vector<Label> labels;
        const char* report; // "" for none
    };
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
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = LayoutRules::problems(c.labels, kRulesScreen);
        if (*c.report) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines.front(), c.report);
        } else {
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
    }
}

TEST(LayoutRulesTest, AnExceptionExcusesOnlyItsScreenTextAndProblem) {
    const LayoutRules::Exception rules[] = {
        {"credits", "", "leaves the screen", "scrolls"},
        {"", "SHARE", "crosses", "the gallery's caption"},
    };
    const std::string off = "\"Thanks\" (0,330 40x20) leaves the screen";
    EXPECT_TRUE(LayoutRules::excepted(rules, "credits", off));
    EXPECT_FALSE(LayoutRules::excepted(rules, "options", off)) << "another screen";
    EXPECT_FALSE(LayoutRules::excepted(rules, "credits", "\"Thanks\" (0,0 40x20) crosses \"Back\" (0,0 9x9)"))
        << "another problem";
    EXPECT_TRUE(LayoutRules::excepted(rules, "share menu",
                                      "\"SHARE SCREENS: menu\" (0,0 9x9) crosses \"x\" (0,0 9x9)"));
    EXPECT_FALSE(
        LayoutRules::excepted(rules, "share menu", "\"Cancel\" (0,0 9x9) crosses \"SHARE\" (0,0 9x9)"))
        << "the text is the label reported, not the one it crosses";
    for (const LayoutRules::Exception& rule : LayoutRules::exceptions())
        EXPECT_GT(std::string(rule.reason).size(), 10u) << rule.text << ": every exception gives its reason";
}

} // namespace

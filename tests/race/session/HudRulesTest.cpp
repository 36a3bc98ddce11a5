// The HUD's rules apart from its nodes: gauge frames, the boost icons' states, the label cadence, the lap
// and place texts, the layout per mode and device, the mini-map's mapping and colours, the begin window's
// scroll range and the conversation table.
#include "race/session/BeginRaceLayer.h"
#include "race/session/HudLayer.h"
#include "race/session/HudLayout.h"
#include "race/session/MiniMapLayer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The frames are floor(8 speed / top) and ceil(6 fill), kept inside the 9 and 7 frames there are: a boosted
// speed above the top, a fill out of range or not a number, and a boat with no top speed show an end frame.
TEST(HudRulesTest, GaugeFramesStayInsideTheirArrays) {
    const struct {
        float speed, top;
        int frame;
    } speeds[] = {
        {0, 20, 0},    {2.4f, 20, 0}, {2.5f, 20, 1}, {10, 20, 4},   {19.9f, 20, 7},
        {20, 20, 8},   {35, 20, 8},   {-3, 20, 0},   {5, 0, 0},     {5, -1, 0},
        {kNaN, 20, 0}, {5, kNaN, 0},  {kInf, 20, 0}, {1e30f, 1, 8},
    };
    for (const auto& c : speeds)
        EXPECT_EQ(HudLayer::speedGaugeIndex(c.speed, c.top), c.frame) << c.speed << " of " << c.top;
    const struct {
        float fill;
        int frame;
    } fills[] = {{0, 0},    {0.01f, 1}, {0.5f, 3}, {0.51f, 4}, {1, 6},
                 {1.5f, 6}, {-0.2f, 0}, {kNaN, 0}, {kInf, 0},  {-kInf, 0}};
    for (const auto& c : fills)
        EXPECT_EQ(HudLayer::ammoGaugeIndex(c.fill), c.frame) << c.fill;
}

// Idle -> shown when a boost starts, shown -> ending (with a blink as long as the boost has left, less
// 0.1 s) once under 2 s, ending -> idle when it is over; one step per tick, so a boost shorter than 2 s goes
// 1 -> 2 on the tick after it showed.
TEST(HudRulesTest, BoostIconSteps) {
    using A = HudLayer::IconAction;
    const struct {
        int state;
        float timer;
        int next;
        A action;
        float blink;
    } cases[] = {
        {0, 0, 0, A::None, 0},        {0, 5, 1, A::Show, 0},      {0, 1.5f, 1, A::Show, 0},
        {1, 5, 1, A::None, 0},        {1, 2.0f, 1, A::None, 0},   {1, 1.5f, 2, A::Blink, 1.4f},
        {1, 1.9f, 2, A::Blink, 1.8f}, {1, 0.05f, 2, A::Blink, 0}, {2, 0.5f, 2, A::None, 0},
        {2, 0, 0, A::Hide, 0},        {2, -0.1f, 0, A::Hide, 0},
    };
    for (const auto& c : cases) {
        const HudLayer::IconStep step = HudLayer::stepMiniIcon(c.state, c.timer);
        EXPECT_EQ(step.next, c.next) << c.state << " at " << c.timer;
        EXPECT_EQ(step.action, c.action) << c.state << " at " << c.timer;
        EXPECT_NEAR(step.blinkTime, c.blink, 1e-6) << c.state << " at " << c.timer;
    }
    // A boost of 1.5 s: shown on the first tick, blinking from the next, hidden once it is over.
    int state = 0;
    std::vector<A> actions;
    for (const float timer : {1.5f, 1.4f, 1.3f, 0.0f}) {
        const HudLayer::IconStep step = HudLayer::stepMiniIcon(state, timer);
        state = step.next;
        actions.push_back(step.action);
    }
    EXPECT_EQ(actions, (std::vector<A>{A::Show, A::Blink, A::None, A::Hide}));
}

// 10 Hz, and 60 Hz in a licence test; the time is written on counter values 1, 3 and 5 of 0..6, on a
// forced refresh, and on every tick of a career event.
TEST(HudRulesTest, LabelCadencePerMode) {
    EXPECT_FLOAT_EQ(HudLayer::tickIntervalFor(1), 1.0f / 60);
    for (const int mode : {0, 2, 3, 4, 5, 6, 7})
        EXPECT_FLOAT_EQ(HudLayer::tickIntervalFor(mode), 0.1f) << mode;
    for (const int mode : {0, 1, 3, 4, 5, 6, 7})
        for (int counter = 0; counter <= HudLayer::kLabelCycle; ++counter) {
            const bool odd = counter == 1 || counter == 3 || counter == 5;
            EXPECT_EQ(HudLayer::refreshesTimeLabel(mode, counter, false), odd) << mode << " " << counter;
            EXPECT_TRUE(HudLayer::refreshesTimeLabel(mode, counter, true)) << mode << " " << counter;
        }
    for (int counter = 0; counter <= HudLayer::kLabelCycle; ++counter)
        EXPECT_TRUE(HudLayer::refreshesTimeLabel(2, counter, false)) << counter;
}

// The all-time best comes before the race's best, which comes before the lap number.
TEST(HudRulesTest, LapMessagePrecedenceAndTexts) {
    EXPECT_EQ(HudLayer::lapMessageFor(true, true, 2), "All Time Best Lap!");
    EXPECT_EQ(HudLayer::lapMessageFor(true, false, 2), "All Time Best Lap!");
    EXPECT_EQ(HudLayer::lapMessageFor(false, true, 2), "Best Lap!");
    EXPECT_EQ(HudLayer::lapMessageFor(false, false, 2), "Lap 2 ");
    EXPECT_EQ(HudLayer::lapLabelFor(3, 3), "Lap 3/3 ");
    EXPECT_EQ(HudLayer::lapLabelFor(4, 0), "Lap 4 ");
    EXPECT_EQ(HudLayer::lapLabelFor(4, -1), "Lap 4 ");

    const struct {
        int place;
        const char* text;
        int trophy;
    } places[] = {{1, "You win!", 3},
                  {2, "You finished second", 2},
                  {3, "You finished third", 1},
                  {4, "You finished in position 4", 0},
                  {21, "You finished in position 21", 0},
                  {0, "You finished in position 0", 0}};
    for (const auto& c : places) {
        EXPECT_EQ(HudLayer::placeTextFor(c.place), c.text);
        EXPECT_EQ(HudLayer::trophyForPlace(c.place), c.trophy) << c.place;
    }
    EXPECT_FLOAT_EQ(HudLayer::speedLabelValue(10, false), 30);
    EXPECT_FLOAT_EQ(HudLayer::speedLabelValue(20, true), 30);
}

// A tablet doubles the distances from the screen's edges but not the mini-map's shares of the screen; a
// label's scale is the same on both (the tablet's font draws it twice as large). The lap label is missing in
// modes 0, 1 and 7, the best times outside 2-5, the mini-map in modes 0 and 7.
TEST(HudRulesTest, LayoutPerModeAndDevice) {
    const CGSize phoneSize{568, 320};
    const CGSize tabletSize{1024, 768};
    for (int mode = 0; mode <= 7; ++mode) {
        const HudLayout phone = HudLayout::forMode(mode, phoneSize, false);
        const HudLayout tablet = HudLayout::forMode(mode, tabletSize, true);
        EXPECT_EQ(phone.lap.present, mode >= 2 && mode <= 6) << mode;
        EXPECT_EQ(phone.bestTime.present, mode >= 2 && mode <= 5) << mode;
        EXPECT_EQ(phone.lastLap.present, phone.bestTime.present) << mode;
        EXPECT_EQ(phone.hasMiniMap, mode != 0 && mode != 7) << mode;
        EXPECT_EQ(tablet.hasMiniMap, phone.hasMiniMap) << mode;
        EXPECT_TRUE(phone.timeToGoal.present && phone.speed.present && phone.powerUpNotice.present);

        // Distances from the left and bottom edges, and from the right and top ones.
        const auto fromEdges = [](CGPoint p, CGSize s) { return CGPoint{p.x, p.y - s.height}; };
        const auto fromRightTop = [](CGPoint p, CGSize s) { return CGPoint{p.x - s.width, p.y - s.height}; };
        const std::pair<CGPoint, CGPoint> leftTop[] = {
            {phone.pauseButton, tablet.pauseButton},
            {phone.speedGauge, tablet.speedGauge},
            {phone.ammoGauge, tablet.ammoGauge},
            {phone.ammoGaugeB, tablet.ammoGaugeB},
            {phone.speedMiniIcon, tablet.speedMiniIcon},
            {phone.damageMiniIcon, tablet.damageMiniIcon},
            {phone.speed.position, tablet.speed.position},
            {phone.powerUpNotice.position, tablet.powerUpNotice.position}};
        for (const auto& [p, t] : leftTop) {
            EXPECT_FLOAT_EQ(fromEdges(t, tabletSize).x, 2 * fromEdges(p, phoneSize).x) << mode;
            EXPECT_FLOAT_EQ(fromEdges(t, tabletSize).y, 2 * fromEdges(p, phoneSize).y) << mode;
        }
        const std::pair<CGPoint, CGPoint> rightTop[] = {
            {phone.timeToGoal.position, tablet.timeToGoal.position},
            {phone.lap.position, tablet.lap.position},
            {phone.bestTime.position, tablet.bestTime.position},
            {phone.bestAllTime.position, tablet.bestAllTime.position}};
        for (const auto& [p, t] : rightTop) {
            EXPECT_FLOAT_EQ(fromRightTop(t, tabletSize).x, 2 * fromRightTop(p, phoneSize).x) << mode;
            EXPECT_FLOAT_EQ(fromRightTop(t, tabletSize).y, 2 * fromRightTop(p, phoneSize).y) << mode;
        }
        EXPECT_FLOAT_EQ(tablet.gazButton.x, tabletSize.width - 2 * (phoneSize.width - phone.gazButton.x));
        EXPECT_FLOAT_EQ(tablet.gazButton.y, 2 * phone.gazButton.y);
        EXPECT_FLOAT_EQ(tablet.gunButton2.x, 2 * phone.gunButton2.x);
        // Shares of the screen, not distances.
        EXPECT_FLOAT_EQ(phone.miniMap.x / phoneSize.width, tablet.miniMap.x / tabletSize.width) << mode;
        EXPECT_FLOAT_EQ(phone.miniMap.y / phoneSize.height, tablet.miniMap.y / tabletSize.height) << mode;
        EXPECT_FLOAT_EQ(phone.miniMap.x / phoneSize.width, mode == 1 ? 0.295f : 0.38f) << mode;
        EXPECT_FLOAT_EQ(phone.lights.x, 0.24f * phoneSize.width);
        EXPECT_FLOAT_EQ(phone.lights.y, phoneSize.height) << "the lights wait above the top edge";
        for (const auto& [p, t] :
             {std::pair{phone.timeToGoal, tablet.timeToGoal}, std::pair{phone.lap, tablet.lap},
              std::pair{phone.speed, tablet.speed}, std::pair{phone.bestTime, tablet.bestTime}})
            EXPECT_FLOAT_EQ(p.scale, t.scale) << mode;
    }
    const HudLayout phone = HudLayout::forMode(2, {480, 320}, false);
    EXPECT_FLOAT_EQ(phone.timeToGoal.scale, 0.5f);
    EXPECT_FLOAT_EQ(phone.lap.scale, 0.45f);
    EXPECT_FLOAT_EQ(phone.bestTime.scale, 0.4f);
    EXPECT_FLOAT_EQ(phone.lastLap.scale, 0.35f);
    EXPECT_FLOAT_EQ(phone.speed.scale, 0.7f);
    EXPECT_EQ(phone.lap.position, (CGPoint{330, 305}));
    EXPECT_EQ(phone.gazButton, (CGPoint{410, 70}));
}

// A course x maps to fmod(x, length) / (length / width): 2.5 lengths is the middle of the bar. Gold, silver
// and bronze mark the first three places, white the others.
TEST(HudRulesTest, MiniMapMappingAndColours) {
    const struct {
        float x, length, width, at;
    } cases[] = {{2.5f * 4000, 4000, 140, 70},
                 {2.5f * 4000, 4000, 280, 140},
                 {0, 4000, 140, 0},
                 {3999, 4000, 140, 139.965f},
                 {4000, 4000, 140, 0},
                 {-400, 4000, 140, -14},
                 {500, 0, 140, 0},
                 {500, -10, 140, 0},
                 {kNaN, 4000, 140, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(MiniMapLayer::relativePosOnLine(c.x, c.length, c.width), c.at, 1e-3)
            << c.x << " " << c.length;
    const auto same = [](vlColor3B a, vlColor3B b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    EXPECT_TRUE(same(MiniMapLayer::colorForPosition(1), {255, 215, 0}));
    EXPECT_TRUE(same(MiniMapLayer::colorForPosition(2), {192, 192, 192}));
    EXPECT_TRUE(same(MiniMapLayer::colorForPosition(3), {205, 127, 50}));
    for (const int other : {0, 4, 21})
        EXPECT_TRUE(same(MiniMapLayer::colorForPosition(other), {255, 255, 255})) << other;
}

// The grid scrolls between 0 and the clipper's height less its own, plus a line; a grid that fits (at
// most 150 points, 300 on a tablet) cannot scroll.
TEST(HudRulesTest, BeginWindowScrollRange) {
    EXPECT_FLOAT_EQ(BeginRaceLayer::scrollFloor(149, 250, 1), -100);
    EXPECT_FLOAT_EQ(BeginRaceLayer::scrollFloor(149, 150, 1), 0);
    EXPECT_FLOAT_EQ(BeginRaceLayer::scrollFloor(74, 75, 1), 0);
    EXPECT_FLOAT_EQ(BeginRaceLayer::scrollFloor(298, 300, 2), 0);
    EXPECT_FLOAT_EQ(BeginRaceLayer::scrollFloor(298, 500, 2), -200);
}

// Which conversation each launcher starts.
TEST(HudRulesTest, ConversationTable) {
    const std::pair<int, int> licences[] = {{0, 4},   {2, 5},  {3, 6},  {11, 40}, {17, 41},
                                            {18, 42}, {1, -1}, {4, -1}, {21, -1}, {-1, -1}};
    for (const auto& [licence, convo] : licences)
        EXPECT_EQ(HudLayer::convoForLicense(licence), convo) << licence;
    const struct {
        int category, won, lost;
    } champions[] = {{0, 29, 28}, {1, 33, 39}, {2, 38, 34}, {3, 51, 52}, {-1, 29, 28}, {7, 29, 28}};
    for (const auto& c : champions) {
        EXPECT_EQ(HudLayer::convoForChampion(c.category, true), c.won) << c.category;
        EXPECT_EQ(HudLayer::convoForChampion(c.category, false), c.lost) << c.category;
    }
}

} // namespace

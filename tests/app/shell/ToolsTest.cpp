/*
 * Checks the Tools helpers: the two time formats, random draws, today's date, the version number
 * and the switching of menus in a node tree. The random test seeds the shared generator itself, so
 * its draws do not depend on what ran before. The menu test builds a small tree and reads each
 * node's touch setting after every pass.
 */
#include "app/shell/Tools.h"

#include "engine/nodes/SceneTestSupport.h"
#include "engine/nodes/VLLayer.h"
#include "engine/nodes/VLMenu.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// From one hour on the seconds are dropped, so 3661 gives "1 h 1 m". Hours do not roll over into
// days: 90000 is 25 times 3600.
TEST(ToolsTest, FormatTime) {
    const std::pair<int, const char*> cases[] = {
        {0, "0 s"},          {59, "59 s"},      {60, "1 m 0 s"},   {61, "1 m 1 s"},
        {3599, "59 m 59 s"}, {3600, "1 h 0 m"}, {3661, "1 h 1 m"}, {90000, "25 h 0 m"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Tools::formatTime(seconds), text) << seconds;
}

// 3725 is one hour, two minutes and five seconds, and only "2:05.00s" remains. When no minutes are
// left their part goes too, so 3600 reads like zero.
TEST(ToolsTest, FormatPreciseTimeDropsWholeHours) {
    const std::pair<float, const char*> cases[] = {
        {75.5f, "1:15.50s"}, {9.25f, "09.25s"},    {0.f, "00.00s"},    {59.994f, "59.99s"},
        {60.f, "1:00.00s"},  {3725.f, "2:05.00s"}, {3600.f, "00.00s"}, {3599.5f, "59:59.50s"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Tools::formatPreciseTime(seconds), text) << seconds;
    // Only the absence of an exception is required for NaN, not any particular text.
    EXPECT_NO_THROW(Tools::formatPreciseTime(std::numeric_limits<float>::quiet_NaN()));
}

TEST(ToolsTest, RandomRanges) {
    platform::Random::srand(42);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(Tools::randWithRange(7, 7), 7);
        const int draw = Tools::randWithRange(3, 5);
        EXPECT_TRUE(draw == 3 || draw == 4) << "the upper bound only for the very largest draws";
        const float f = Tools::frandWithRange(0.15f, 0.35f);
        EXPECT_GE(f, 0.15f);
        EXPECT_LE(f, 0.35f);
    }
    EXPECT_EQ(Tools::randWithRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::min()),
              std::numeric_limits<int>::min());

    // The same seed gives the same draws.
    platform::Random::srand(9);
    // Drawn into an array first, so that reseeding with 9 can be checked against the same three
    // values in order.
    const int first[] = {Tools::randWithRange(0, 51), Tools::randWithRange(0, 51),
                         Tools::randWithRange(0, 51)};
    platform::Random::srand(9);
    for (int expected : first)
        EXPECT_EQ(Tools::randWithRange(0, 51), expected);
}

TEST(ToolsTest, TodayInBothForms) {
    // Checks the shape only: two digits each for day, month and year.
    EXPECT_TRUE(std::regex_match(Tools::getCurrentDay(), std::regex("[0-3][0-9][01][0-9][0-9]{2}")));
    EXPECT_TRUE(
        std::regex_match(Tools::getCurrentDayWithDash(), std::regex("[0-3][0-9]/[01][0-9]/[0-9]{2}")));
}

TEST(ToolsTest, VersionComesFromTheBundle) {
    EXPECT_EQ(Tools::getVersionNumber(), WAKELOOP_VERSION);
}

class ToolsMenuTest : public SceneTest {};

TEST_F(ToolsMenuTest, MenuStatusReachesMenusUnderNestedLayersButNotTheirItems) {
    VLLayer* root = VLLayer::node();
    VLLayer* inner = VLLayer::node();
    VLNode* deeper = VLNode::node();
    VLMenu* top = VLMenu::node();
    VLMenu* nested = VLMenu::node();
    VLMenu* insideMenu = VLMenu::node(); // a menu's children are its items; nothing looks further
    root->addChild(top);
    root->addChild(inner);
    inner->addChild(deeper);
    deeper->addChild(nested);
    top->addChild(insideMenu);
    // Switched on by hand, so that the pass with false would show if it went into a menu's
    // children.
    insideMenu->setTouchEnabled(true);

    Tools::MenuStatus(false, root);
    EXPECT_FALSE(top->isTouchEnabled());
    EXPECT_FALSE(nested->isTouchEnabled());
    EXPECT_TRUE(insideMenu->isTouchEnabled());
    EXPECT_FALSE(inner->isTouchEnabled()) << "layers that are not menus keep their setting";

    Tools::MenuStatus(true, root);
    EXPECT_TRUE(top->isTouchEnabled());
    EXPECT_TRUE(nested->isTouchEnabled());
    // After a pass with true, a layer that is still off proves that the walk went through it
    // without setting it.
    EXPECT_FALSE(inner->isTouchEnabled());

    VLNode* plain = VLNode::node();
    Tools::MenuStatus(false, plain); // no menus: nothing to change, nothing to fail
    Tools::MenuStatus(false, nullptr);
    EXPECT_TRUE(plain->children().empty());
}

} // namespace

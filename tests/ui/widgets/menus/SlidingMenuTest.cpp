/*
 * Drives a sliding menu by touch and by direct selection, and checks which item becomes current,
 * shown and opaque. make() builds a menu with items 100 apart under root; at() also selects a
 * start item and refreshes, because a new menu shows nothing until a selection. The tests then
 * swipe or call the menu, let it settle where the result is animated, and read the outcome.
 */
#include "ui/widgets/menus/SlidingMenu.h"

#include "ui/widgets/menus/MenuTest.h"

namespace {

// Items are anchored at their lower left: the one at the origin spans 200..280 across, 140..180 up.
constexpr CGPoint kSlideOrigin{200, 140};
// Centre of the item at the origin: halfway between 200 and 280 across, and between 140 and 180
// up.
constexpr CGPoint kOnCurrent{240, 160};

class SlidingMenuTest : public MenuTest {
protected:
    SlidingMenu* make(int count) {
        SlidingMenu* menu = SlidingMenu::menuWithArray(items(count), kSlideOrigin, 100);
        EXPECT_NE(menu, nullptr);
        root->addChild(menu);
        return menu;
    }
    SlidingMenu* at(int count, int index) {
        SlidingMenu* menu = make(count);
        menu->manualySelectItem(itemAt(*menu, index));
        menu->QVRefreshSelection();
        return menu;
    }
};

TEST_F(SlidingMenuTest, ADragSnapsToTheItemsItPassedAndStopsAtTheLast) {
    struct Case {
        int count;
        int start;
        float delta;
        int end;
    };
    // Dragging left raises the index. 140 is 1.4 spacings and lands one item on, 160 is 1.6 and
    // lands two on; a drag past either end stays on the end item.
    const Case cases[] = {
        {5, 0, -140, 1}, // trunc(190) / 100 = 1.9, truncated
        {5, 0, -160, 2}, {5, 0, -10, 0},  {5, 0, 160, 0},
        {5, 3, 160, 1},  {3, 2, -300, 2}, // one past the last would leave the shown window on a missing item
        {1, 0, -160, 0},
    };
    for (const Case& c : cases) {
        SlidingMenu* menu = at(c.count, c.start);
        swipe(kOnCurrent, c.delta);
        EXPECT_EQ(menu->currentItemPos(), c.end) << c.count << " items from " << c.start << " by " << c.delta;
        settle();
        // Holds only after settling, as the index is final at release but the menu still slides to
        // its place.
        EXPECT_EQ(menu->position(), menu->GetPositionOfCurrentItem());
        menu->QVRefreshSelection();
        EXPECT_EQ(menu->currentMenuItemSelected(), itemAt(*menu, c.end));
        EXPECT_TRUE(visibleItems(*menu).contains(c.end));
        // The next case puts its menu at the same place, so this one must be gone before the next
        // swipe.
        menu->removeFromParent();
    }
    SlidingMenu* menu = at(3, 2);
    menu->moveToItemRight();
    EXPECT_EQ(menu->currentItemPos(), 2);
}

TEST_F(SlidingMenuTest, ThreeItemsShowAndAnEndMakesUpTheOtherSide) {
    struct Case {
        int count, index;
        std::set<int> shown;
    };
    const Case cases[] = {
        {5, 0, {0, 1, 2}}, {5, 2, {1, 2, 3}}, {5, 4, {2, 3, 4}}, {2, 1, {0, 1}}, {1, 0, {0}},
    };
    for (const Case& c : cases) {
        SlidingMenu* menu = make(c.count);
        EXPECT_TRUE(visibleItems(*menu).empty()) << "hidden until a selection";
        menu->manualySelectItem(itemAt(*menu, c.index));
        menu->QVRefreshSelection();
        EXPECT_EQ(visibleItems(*menu), c.shown) << c.count << " items at " << c.index;
        EXPECT_EQ(activated.back(), c.index);
        menu->removeFromParent();
    }
}

TEST_F(SlidingMenuTest, ItemsFadeByTheirDistanceFromTheSelection) {
    SlidingMenu* menu = at(5, 0);
    // A value that is neither 255 nor a step of the fade, so the check below passes only if the
    // menu sets it.
    itemAt(*menu, 0)->setOpacity(10);
    menu->applyOpacityFromCurrentSelected();
    EXPECT_EQ(itemAt(*menu, 0)->opacity(), 255) << "the selection at once";
    settle();
    // Each step away costs 85: 255 - 2 * 85 = 85 at distance two, and nothing is left from
    // distance three on.
    const int expected[] = {255, 170, 85, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(itemAt(*menu, i)->opacity(), expected[i]) << i;
}

TEST_F(SlidingMenuTest, ASecondFingerLeavesTheFirstOnesDragAlone) {
    SlidingMenu* menu = at(5, 0);
    touch(VLTouchType::Began, kOnCurrent, 1);
    touch(VLTouchType::Began, {kOnCurrent.x + 100, kOnCurrent.y}, 2);
    // Finger 1 moves 160 while finger 2 is still down, and must land two items on as a lone finger
    // would.
    touch(VLTouchType::Moved, {kOnCurrent.x - 160, kOnCurrent.y}, 1);
    touch(VLTouchType::Ended, {kOnCurrent.x - 160, kOnCurrent.y}, 1);
    EXPECT_EQ(menu->currentItemPos(), 2);
    touch(VLTouchType::Ended, {kOnCurrent.x + 100, kOnCurrent.y}, 2);
    // Touches off the row and on no item are refused while the menu keeps to itself.
    touch(VLTouchType::Began, {240, 300});
    EXPECT_EQ(menu->state(), 0);
    touch(VLTouchType::Ended, {240, 300});
    EXPECT_EQ(menu->GetSwipeDeadZone(), 10);
    EXPECT_EQ(director()->touchDispatcher()->findHandler(menu)->priority(), -126);
}

} // namespace

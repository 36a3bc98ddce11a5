/*
 * Checks a strip that follows the finger, comes to rest on an item and can select, fade, shrink or
 * hide items by their distance. A drag moves the strip and a lift turns the distance into whole
 * steps, bounded by the ends; the strip then glides to its place, so tests read the index at once
 * but positions and effects after `settle`. Other tests change the list of items and check that
 * places, tags and selection stay in step. `selecting` starts from a chosen item with an empty
 * activation list, so a test counts just what it causes.
 */
#include "ui/widgets/menus/ScrollingMenu.h"

#include "ui/widgets/menus/MenuTest.h"

#include <cmath>
#include <limits>

namespace {

// The menu's origin: the current item stands centred on the screen.
constexpr CGPoint kScrollOrigin{240, 160};

class ScrollingMenuTest : public MenuTest {
protected:
    // `padding` is the distance from one item's centre to the next, not the gap between them: at
    // 100, items 80 wide leave 20 free. `showing` is how many items may be visible at once.
    ScrollingMenu* make(int count, float padding = 100, int showing = 5, int rows = 1) {
        auto* menu = newAutoreleased<ScrollingMenu>();
        const std::vector<VLMenuItem*> made = items(count);
        EXPECT_TRUE(menu->initWithArray(made, kScrollOrigin, padding, showing, rows));
        root->addChild(menu);
        return menu;
    }
    // A menu whose item at the origin becomes the selection, at item `start`.
    ScrollingMenu* selecting(int count, int start) {
        // Auto-selection is switched on first, so that moving to `start` also makes that item the
        // selection. Activations caused by this are then thrown away.
        ScrollingMenu* menu = make(count);
        menu->setIsAutoSelectingAtOrigin(true);
        menu->manualySelectIdx(start, false);
        activated.clear();
        return menu;
    }
    static int selectedIndex(const ScrollingMenu* menu) {
        return menu->indexOf(menu->currentMenuItemSelected());
    }
};

TEST_F(ScrollingMenuTest, ASwipeMovesByTheItemsTheFingerPassedBeyondTheDeadZone) {
    struct Case {
        int count;
        int start;
        float delta;
        int end;
    };
    // The steps are trunc((|delta| + 50) / 100), half a pitch being added to round. -140 gives
    // trunc(1.9) = 1, so 2 becomes 3; -300 gives 3 steps, but from 2 the strip stops at the last
    // index, 4. A drag to the left leads to higher indices.
    const Case cases[] = {
        {5, 2, -160, 4}, // trunc(210 / 100) = 2 on
        {5, 2, 40, 2},   // past the dead zone, but trunc(90 / 100) = 0
        {5, 2, 9, 2},    // inside the dead zone
        {5, 2, -140, 3}, {5, 2, 160, 0},  {5, 2, -300, 4},
        {5, 2, 300, 0},  {1, 0, -160, 0}, // one item never moves
    };
    for (const Case& c : cases) {
        ScrollingMenu* menu = make(c.count);
        menu->manualySelectIdx(c.start, false);
        swipe(kScrollOrigin, c.delta);
        EXPECT_EQ(menu->currentItemPos(), c.end) << c.count << " items from " << c.start << " by " << c.delta;
        // The touch is over at the lift, although the strip may still be gliding to its item.
        EXPECT_EQ(menu->state(), 0);
        EXPECT_FALSE(menu->isMoving());
        settle();
        EXPECT_EQ(menu->position(), menu->GetPositionOfCurrentItem()) << "settled on the item";
        menu->removeFromParent();
    }
}

TEST_F(ScrollingMenuTest, AShortSwipeAnimatesBackToTheCurrentItem) {
    ScrollingMenu* menu = make(5);
    touch(VLTouchType::Began, kScrollOrigin);
    // Nine points lie inside the dead zone: the strip shows the movement but the lift counts no
    // step.
    touch(VLTouchType::Moved, {kScrollOrigin.x + 9, kScrollOrigin.y});
    EXPECT_EQ(menu->position().x, kScrollOrigin.x + 9) << "the strip follows the finger";
    touch(VLTouchType::Ended, {kScrollOrigin.x + 9, kScrollOrigin.y});
    for (int frame = 0; frame < 3; ++frame)
        director()->stepFrame(0.1f);
    // Three frames catch the strip strictly between the two ends, which rules out both a jump back
    // and no movement at all.
    EXPECT_GT(menu->position().x, kScrollOrigin.x);
    EXPECT_LT(menu->position().x, kScrollOrigin.x + 9) << "on its way back";
    settle();
    EXPECT_EQ(menu->position(), kScrollOrigin);
}

// The step rule alone, where a strip gives it no finger: a pitch of 0 would divide by zero.
TEST_F(ScrollingMenuTest, TheStepRuleHasNoStepsWithoutAPitch) {
    struct Case {
        float delta, pitch;
        int steps;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 150 sits on the boundary: (150 + 50) / 100 is exactly 2. Zero, negative and NaN inputs give
    // no steps, and a huge distance is capped at 1000000000, since converting a float beyond int's
    // range is undefined.
    const Case cases[] = {
        {-160, 100, 2},  {40, 100, 0},  {-140, 100, 1}, {150, 100, 2},           {-160, 0, 0},
        {-160, -100, 0}, {nan, 100, 0}, {-160, nan, 0}, {-1e30f, 1, 1000000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwipeMenuLayer::stepsFor(c.delta, c.pitch), c.steps) << c.delta << " at " << c.pitch;

    // The same rule reached through a real strip: with all items on one spot, a long swipe leaves
    // the index alone.
    ScrollingMenu* menu = make(5, 0);
    swipe(kScrollOrigin, -160);
    EXPECT_EQ(menu->currentItemPos(), 0);
    settle();
}

TEST_F(ScrollingMenuTest, TheVisibleWindowIsNotMadeUpOnTheOtherSideOfACut) {
    struct Case {
        int count, showing, selected;
        std::set<int> shown;
    };
    // Showing 5 reaches two items to each side. At index 0 the two on the left do not exist and
    // the right is not extended to make up for them, leaving 0, 1, 2. An even 4 takes two before
    // and one after in the middle of the strip, and keeps two items at either end.
    const Case cases[] = {
        {6, 4, 5, {4, 5}},    {6, 4, 0, {0, 1}},    {6, 4, 3, {1, 2, 3, 4}}, {6, 5, 2, {0, 1, 2, 3, 4}},
        {6, 5, 0, {0, 1, 2}}, {6, 5, 5, {3, 4, 5}}, {6, 1, 3, {3}},          {2, 5, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        ScrollingMenu* menu = make(c.count, 100, c.showing);
        menu->applyVisibilityFrom(itemAt(*menu, c.selected));
        EXPECT_EQ(visibleItems(*menu), c.shown)
            << c.count << " items, " << c.showing << " showing, at " << c.selected;
        menu->removeFromParent();
    }
}

TEST_F(ScrollingMenuTest, ItemsFadeAndShrinkByTheirDistanceFromTheSelection) {
    ScrollingMenu* menu = selecting(5, 0);
    menu->setHasAlpha(true);
    menu->setHasScaleDown(true);
    menu->applyEffectFromCurrentSelected(0);
    // Each step away takes 85 off the opacity and 0.33 off the scale. The effect ends at three
    // steps, so item 4 looks like item 3; the scale stops at 0.01 and does not reach 0.
    const struct {
        int index;
        int opacity;
        float scale;
    } expected[] = {{0, 255, 1}, {1, 170, 0.67f}, {2, 85, 0.34f}, {3, 0, 0.01f}, {4, 0, 0.01f}};
    for (const auto& e : expected) {
        EXPECT_EQ(itemAt(*menu, e.index)->opacity(), e.opacity) << e.index;
        EXPECT_NEAR(itemAt(*menu, e.index)->scale(), e.scale, 1e-5) << e.index;
    }

    // Over time, as actions: the selection moves to item 2 and the effects follow.
    menu->manualySelectIdx(2, false);
    // A duration above 0 turns the effects into tagged actions on the items, where 0 above set the
    // values at once.
    menu->applyEffectFromCurrentSelected(0.3f);
    EXPECT_EQ(itemAt(*menu, 0)->getActionByTag(SwipeMenuLayer::kOpacityActionTag) != nullptr, true);
    EXPECT_EQ(itemAt(*menu, 0)->getActionByTag(SwipeMenuLayer::kScaleActionTag) != nullptr, true);
    settle();
    // Items 0 and 4 are both two steps from item 2, so they share the 85 and 0.34 that item 2 had
    // before.
    EXPECT_EQ(itemAt(*menu, 0)->opacity(), 85);
    EXPECT_NEAR(itemAt(*menu, 4)->scale(), 0.34f, 1e-5);
    EXPECT_EQ(itemAt(*menu, 2)->opacity(), 255);
    EXPECT_NEAR(itemAt(*menu, 2)->scale(), 1, 1e-5);

    // Without the flags only the selection is touched.
    menu->setHasAlpha(false);
    menu->setHasScaleDown(false);
    menu->manualySelectIdx(0, false);
    menu->applyEffectFromCurrentSelected(0);
    // With the fade on, item 2 would now drop to 85, being two steps from the new selection.
    EXPECT_EQ(itemAt(*menu, 2)->opacity(), 255);
}

TEST_F(ScrollingMenuTest, ItemsShrinkByTheirDistanceFromTheScreensCentre) {
    for (const bool tablet : {false, true}) {
        // The setting is made before the strip is built and measured, so each round sees one
        // screen kind throughout.
        settings()->setIsOnIpad(tablet);
        ScrollingMenu* menu = selecting(3, 0);
        menu->applyEffectFromCurrentPosition();
        // Item 1 stands 100 points right of a centre 240 (tablet 480); the menu stands at 240.
        EXPECT_NEAR(itemAt(*menu, 0)->scale(), tablet ? 1 - 240.0f / 2000 : 1, 1e-5) << tablet;
        // The shrink is the distance over 1000, or 2000 on a tablet. Item 1 stands at 340: 100
        // from the centre 240 gives 0.9, and 140 from the centre 480 gives 0.93.
        EXPECT_NEAR(itemAt(*menu, 1)->scale(), tablet ? 1 - 140.0f / 2000 : 1 - 100.0f / 1000, 1e-5)
            << tablet;
        menu->removeFromParent();
    }
}

TEST_F(ScrollingMenuTest, StepsStopAtBothEndsAndBadIndicesAreIgnored) {
    ScrollingMenu* menu = selecting(4, 3);
    menu->moveToItemRight(false);
    EXPECT_EQ(menu->currentItemPos(), 3) << "the last item stays";
    menu->manualySelectIdx(0, false);
    menu->moveToItemLeft(true);
    EXPECT_EQ(menu->currentItemPos(), 0);
    // Just before the first, just past the last, and far out; each must leave the index and the
    // count as they were.
    for (const int bad : {-1, 4, 1000}) {
        menu->manualySelectIdx(bad, false);
        menu->moveToPos(bad);
        menu->removeItemAt(bad);
    }
    EXPECT_EQ(menu->currentItemPos(), 0);
    EXPECT_EQ(menu->itemCount(), 4);
    // An item already in the strip is not added again; one of another strip is no child to move to.
    menu->addFrontItem(itemAt(*menu, 2));
    menu->addBackItem(itemAt(*menu, 1));
    EXPECT_EQ(menu->itemCount(), 4);
    // Created but never added to a strip, so moving to it, selecting it and removing it must all
    // be refused.
    VLMenuItem* stranger = items(1).front();
    menu->moveToItem(stranger);
    menu->manualySelectItem(stranger);
    menu->removeItem(stranger);
    EXPECT_EQ(menu->currentItemPos(), 0);
    EXPECT_EQ(menu->itemCount(), 4);
}

TEST_F(ScrollingMenuTest, ItemsAddedAtTheFrontAndBackTakeTheirTagsAndPlaces) {
    ScrollingMenu* menu = make(2);
    std::vector<VLMenuItem*> extra = items(2);
    menu->addFrontItem(extra[0]);
    menu->addBackItem(extra[1]);
    ASSERT_EQ(menu->itemCount(), 4);
    EXPECT_EQ(itemAt(*menu, 0), extra[0]);
    EXPECT_EQ(extra[0]->tag(), 0);
    EXPECT_EQ(itemAt(*menu, 3), extra[1]) << "the new item goes last";
    // The new item takes the tag of the old last one, which moves up by one. Children 2 and 3
    // therefore carry the tags 3 and 2: a tag is not an index into the strip.
    EXPECT_EQ(extra[1]->tag(), 2);
    EXPECT_EQ(itemAt(*menu, 2)->tag(), 3) << "the old last item's tag moved up";
    // Places go by index, not by tag: 3 * 100.
    EXPECT_EQ(itemAt(*menu, 3)->position().x, 300);
}

TEST_F(ScrollingMenuTest, RemovingTheSelectionChoosesAnotherItem) {
    struct Case {
        bool byIndex;
        int removed;
        int chosen; // index in the remaining items, of the item that was at this index before
        int wasAt;
    };
    // Removing item 1 lets the old item 2 slide into index 1, and both calls choose it. They
    // differ at the end of the strip: after removing item 3, `removeItem` falls back to index 2,
    // while `removeItemAt` starts over at 0.
    const Case cases[] = {
        {false, 1, 1, 2},
        {false, 3, 2, 2}, // removeItem: the item now at its index, else the last
        {true, 1, 1, 2},
        {true, 3, 0, 0}, // removeItemAt: the next, else the first
    };
    for (const Case& c : cases) {
        ScrollingMenu* menu = selecting(4, c.removed);
        // Both pointers are taken before the removal, because the indices behind it shift down by
        // one.
        VLMenuItem* expected = itemAt(*menu, c.wasAt);
        VLMenuItem* removed = itemAt(*menu, c.removed);
        if (c.byIndex)
            menu->removeItemAt(c.removed);
        else
            menu->removeItem(removed);
        EXPECT_EQ(menu->itemCount(), 3);
        EXPECT_EQ(removed->parent(), nullptr);
        EXPECT_EQ(menu->currentMenuItemSelected(), expected) << c.byIndex << " removing " << c.removed;
        EXPECT_EQ(menu->currentItemPos(), c.chosen);
        menu->removeFromParent();
    }

    ScrollingMenu* menu = selecting(2, 0);
    // Each call removes the current selection: the first leaves one item to take over, the second
    // leaves none.
    menu->removeItemAt(0);
    menu->removeItem(itemAt(*menu, 0));
    EXPECT_EQ(menu->itemCount(), 0);
    EXPECT_EQ(menu->currentMenuItemSelected(), nullptr) << "an empty menu has no selection";
}

TEST_F(ScrollingMenuTest, AMenuWithoutItemsHasNoSizeAndNoSelection) {
    ScrollingMenu* menu = make(0);
    EXPECT_EQ(menu->itemSize(), (CGSize{0, 0}));
    EXPECT_EQ(menu->boundRect().size.height, 0);
    // With auto-selection on, every call below looks for an item to select or measure; an empty
    // strip must answer with index 0 and no selection.
    menu->setIsAutoSelectingAtOrigin(true);
    menu->moveToItemRight(false);
    menu->moveToItemLeft(false);
    menu->QVRefreshSelection();
    menu->QVForceRefreshVisibility();
    menu->applyEffectFromCurrentSelected(0);
    swipe(kScrollOrigin, -160);
    EXPECT_EQ(menu->currentItemPos(), 0);
    EXPECT_EQ(menu->currentMenuItemSelected(), nullptr);
}

TEST_F(ScrollingMenuTest, SeveralRowsFillAColumnFirst) {
    ScrollingMenu* menu = make(5, 100, 5, 2);
    // With two rows, item i stands in column i / 2 and row i % 2: item 3 is at {100, 100}, and
    // item 4 opens a third column.
    const CGPoint expected[] = {{0, 0}, {0, 100}, {100, 0}, {100, 100}, {200, 0}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(itemAt(*menu, i)->position(), expected[i]) << i;
    // Five items in two rows need three columns, which is why the width counts 3 and not 5.
    EXPECT_EQ(menu->boundRect(), (CGRect{{0, -40}, {3 * (80 + 100) + 100, 80}}));
    EXPECT_EQ(menu->itemSize(), (CGSize{80, 40}));
    menu->moveToItemRight(false);
    // Item 1 is in the same column as item 0, yet one step still shifts the strip by a full pitch
    // of 100.
    EXPECT_EQ(menu->position().x, kScrollOrigin.x - 100) << "the position still counts items";
}

TEST_F(ScrollingMenuTest, TheItemAtTheOriginIsSelectedWhileTheStripMoves) {
    ScrollingMenu* menu = selecting(5, 0);
    EXPECT_EQ(selectedIndex(menu), 0);
    touch(VLTouchType::Began, kScrollOrigin);
    // One pitch to the left brings item 1 exactly onto the origin, and the selection changes while
    // the finger is still down.
    touch(VLTouchType::Moved, {kScrollOrigin.x - 100, kScrollOrigin.y});
    EXPECT_EQ(selectedIndex(menu), 1) << "item 1 passes the origin under the finger";
    EXPECT_EQ(activated, std::vector<int>{1});
    // Five showing around item 1 would run from -1 to 3; the part before 0 is cut.
    EXPECT_EQ(visibleItems(*menu), (std::set<int>{0, 1, 2, 3}));
    touch(VLTouchType::Ended, {kScrollOrigin.x - 100, kScrollOrigin.y});
    settle();
    EXPECT_EQ(menu->currentItemPos(), 1);
    EXPECT_EQ(activated, std::vector<int>{1}) << "settling on the same item activates nothing more";
}

TEST_F(ScrollingMenuTest, TouchesAreTakenOnTheStripOnlyAndNotWhileHidden) {
    ScrollingMenu* menu = make(5);
    VLTouchHandler* handler = director()->touchDispatcher()->findHandler(menu);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->priority(), -126);

    // 140 points above the row, where neither the strip nor an item lies.
    touch(VLTouchType::Began, {240, 300});
    EXPECT_EQ(menu->state(), 0) << "off the strip and on no item";
    touch(VLTouchType::Ended, {240, 300});
    // Lifts the limit to the strip's own area, so the very same point now starts a drag.
    menu->setSwipeOnlyOnMenu(false);
    touch(VLTouchType::Began, {240, 300});
    EXPECT_EQ(menu->state(), 1);
    touch(VLTouchType::Ended, {240, 300});

    menu->setVisible(false);
    touch(VLTouchType::Began, kScrollOrigin);
    EXPECT_EQ(menu->state(), 0) << "a hidden menu refuses touches";
    touch(VLTouchType::Ended, kScrollOrigin);

    // Hidden in the middle of a drag, it is ready for the next finger once shown again.
    menu->setVisible(true);
    touch(VLTouchType::Began, kScrollOrigin);
    touch(VLTouchType::Moved, {kScrollOrigin.x - 50, kScrollOrigin.y});
    // Hiding comes between the move and the lift, so the drag ends on a menu that refuses touches.
    // If its state stayed behind, the next finger could not start anew.
    menu->setVisible(false);
    touch(VLTouchType::Ended, {kScrollOrigin.x - 50, kScrollOrigin.y});
    menu->setVisible(true);
    touch(VLTouchType::Began, kScrollOrigin);
    EXPECT_EQ(menu->state(), 1);
    // A cancelled touch must reset the state just as a lift does.
    touch(VLTouchType::Cancelled, kScrollOrigin);
    EXPECT_EQ(menu->state(), 0);
}

TEST_F(ScrollingMenuTest, ATouchCanSelectAnItemOrMakeItReadyForDragging) {
    ScrollingMenu* menu = make(5);
    menu->setIsSelectableOnClick(true);
    menu->setHasDragNDrop(true);
    // One pitch right of the origin is the centre of item 1, as the strip rests on item 0.
    const CGPoint onItem1{kScrollOrigin.x + 100, kScrollOrigin.y};
    touch(VLTouchType::Began, onItem1);
    // Checked before the lift: selection, activation and readiness for dragging all happen when
    // the finger goes down.
    EXPECT_EQ(selectedIndex(menu), 1);
    EXPECT_TRUE(itemAt(*menu, 1)->isSelected());
    EXPECT_EQ(activated, std::vector<int>{1});
    EXPECT_EQ(menu->itemRdyForDrag(), itemAt(*menu, 1));
    touch(VLTouchType::Ended, onItem1);
    // Item 0 ends 40 points right of the origin and item 1 begins at 60, so 50 falls in the gap.
    // The item made ready by the earlier touch must be forgotten here.
    touch(VLTouchType::Began, {kScrollOrigin.x + 50, kScrollOrigin.y});
    EXPECT_EQ(menu->itemRdyForDrag(), nullptr) << "a touch between items makes none ready";
    touch(VLTouchType::Ended, {kScrollOrigin.x + 50, kScrollOrigin.y});
}

TEST_F(ScrollingMenuTest, OpacityGoesToEveryItemAndColourNowhere) {
    ScrollingMenu* menu = make(3);
    menu->setOpacity(100);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(itemAt(*menu, i)->opacity(), 100);
    menu->setColor({255, 0, 0});
    // The menu remembers the colour it was given, while its items stay white; opacity, in
    // contrast, is passed on.
    EXPECT_EQ(menu->color(), (vlColor3B{255, 0, 0}));
    EXPECT_EQ(itemAt(*menu, 0)->color(), (vlColor3B{255, 255, 255}));
    // What the owner stores is kept apart from what the menu uses.
    menu->properties().fAnimSpeed = 3;
    menu->properties().padding = {7, 7};
    // Both getters still answer with the menu's working values, the pitch of 100 being the one
    // `make` passed in.
    EXPECT_EQ(menu->animSpeed(), 1);
    EXPECT_EQ(menu->padding(), 100);
}

} // namespace

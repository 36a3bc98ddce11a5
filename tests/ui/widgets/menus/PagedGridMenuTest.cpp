/*
 * Checks a menu that lays its items out in one row and turns it page by page: how many pages a row
 * counts, how far drags and steps carry it, and how items fade. `make` puts a menu on `root`, the
 * swipes and the activation list come from the shared fixture, and `settle` must run before
 * positions or opacities are read, since both are reached by animation.
 */
#include "ui/widgets/menus/PagedGridMenu.h"

#include "ui/widgets/menus/MenuTest.h"

namespace {

// Items keep their centre anchor: the one at the origin is centred there.
constexpr CGPoint kOrigin{240, 160};

class PagedGridMenuTest : public MenuTest {
protected:
    // The items are 100 points apart, so a row of n measures n * 100 points against the window's
    // 480.
    PagedGridMenu* make(int count, int cols = 1, int rows = 1) {
        PagedGridMenu* menu = PagedGridMenu::menuWithArray(items(count), cols, rows, kOrigin, {100, 0});
        EXPECT_NE(menu, nullptr);
        root->addChild(menu);
        return menu;
    }
};

TEST_F(PagedGridMenuTest, ARowAsWideAsTheWindowCountsItsItemsLessOneAsPages) {
    struct Case {
        int count, cols, rows;
        int pages;
        float boundWidth;
    };
    const Case cases[] = {
        {5, 1, 1, 4, 500}, // 500 >= 480
        {4, 1, 1, 1, 400}, // 400 < 480
        {5, 2, 2, 4, 500}, // columns and rows change nothing
        {5, 7, 3, 4, 500}, {0, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        PagedGridMenu* menu = make(c.count, c.cols, c.rows);
        EXPECT_EQ(menu->iPageCount(), c.pages) << c.count << " items, " << c.cols << " x " << c.rows;
        // The row starts 20 below the origin, half the height of a 40-point item, because items
        // are centred on their positions.
        EXPECT_EQ(menu->boundRect(), (CGRect{{0, -20}, {c.boundWidth, 80}}));
        EXPECT_EQ(menu->contentSize(), (CGSize{c.boundWidth, 70}));
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(itemAt(*menu, i)->position(), (CGPoint{100.0f * static_cast<float>(i), 0})) << i;
        EXPECT_EQ(menu->fPageLenght(), 0);
        menu->removeFromParent();
    }
}

TEST_F(PagedGridMenuTest, DragsTurnPagesOnlyWhenThereAreTwoOrMore) {
    struct Case {
        int count, start;
        float delta;
        int end;
    };
    // The page count is also the last index a drag can reach: with 4 pages, -300 from page 3 would
    // pass 4 and stops there, and 300 from page 1 stops at 0. Dragging left goes to higher pages.
    const Case cases[] = {
        {5, 0, -160, 2}, {5, 3, -300, 4}, {5, 1, 300, 0},
        {5, 2, -5, 2},   {4, 0, -160, 0}, // one page: drags never turn it
    };
    for (const Case& c : cases) {
        PagedGridMenu* menu = make(c.count);
        menu->manualySelectItem(itemAt(*menu, c.start));
        // Far below the row: the paged menu takes touches off its bounds.
        swipe({240, 20}, c.delta);
        EXPECT_EQ(menu->iCurrentPage(), c.end) << c.count << " items from " << c.start << " by " << c.delta;
        settle();
        // Compared after settling, as the page index changes at the lift while the row still
        // travels.
        EXPECT_EQ(menu->position(), menu->GetPositionOfCurrentPage());
        menu->removeFromParent();
    }
    // Four items make one page, so drags do nothing, yet the explicit steps may go up to index 1;
    // the second step is the one that is stopped.
    PagedGridMenu* menu = make(4);
    menu->moveToPageRight();
    menu->moveToPageRight();
    EXPECT_EQ(menu->iCurrentPage(), 1) << "bounded by the page count";
    // The same point below the row was accepted by the swipes above; with this setting the touch
    // is refused and the state stays 0.
    menu->SetSwipingOnMenuOnly(true);
    touch(VLTouchType::Began, {240, 20});
    EXPECT_EQ(menu->state(), 0);
    touch(VLTouchType::Ended, {240, 20});
}

TEST_F(PagedGridMenuTest, EveryItemStaysShownAndFadesByItsDistance) {
    PagedGridMenu* menu = make(5);
    menu->manualySelectItem(itemAt(*menu, 1));
    menu->QVRefreshSelection();
    EXPECT_EQ(menu->currentMenuItemSelected(), itemAt(*menu, 1));
    EXPECT_EQ(activated, std::vector<int>{1});
    settle();
    // Each item of distance from the selected item 1 takes 85 off 255, so item 4, three away,
    // reaches 0 and still counts as visible.
    const int expected[] = {170, 255, 170, 85, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(itemAt(*menu, i)->opacity(), expected[i]) << i;
        EXPECT_TRUE(itemAt(*menu, i)->visible());
    }
    menu->QVunselectAll();
    EXPECT_EQ(menu->currentMenuItemSelected(), nullptr);
    EXPECT_FALSE(itemAt(*menu, 1)->isSelected());
}

} // namespace

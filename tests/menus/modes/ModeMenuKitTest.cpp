/*
 * Checks the arrows and slides that mode menus are built from, on real nodes and timed actions. An
 * arrow is placed from its window's centre and size, and answers a pad grid only once it has faded
 * in. A slide moves a node between a hidden and a shown place. The nodes hang under _host while
 * wait() lets time pass, so that their actions run.
 */
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MainMenuTestSupport.h"
#include "menus/modes/MenuArrow.h"
#include "menus/modes/MenuSlide.h"
#include "ui/widgets/Navig2DMenuContainer.h"

#include <gtest/gtest.h>

#include <array>

using ModeMenuKitTest = MainMenuTest;

TEST_F(ModeMenuKitTest, AnArrowAnswersNeitherTouchNorPadUntilFadedIn) {
    int presses = 0;
    RefPtr<VLMenuItemSprite> left(MenuArrow::arrow(true, {200, 100}, {100, 40}, 1, [&] { ++presses; }));
    RefPtr<VLMenuItemSprite> right(MenuArrow::arrow(false, {200, 100}, {100, 40}, 1, [&] { ++presses; }));
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->position().x, 153);
    EXPECT_EQ(right->position().x, 250);
    // Each half of the window and 25 (left) or 30 (right) points beyond it.
    EXPECT_EQ(left->activeArea().origin.x, -30);
    // The window spans x 150 to 250, so its half is 50: 50 + 25 = 75 here and 50 + 30 = 80 for the
    // right arrow.
    EXPECT_EQ(left->activeArea().size.width, 75);
    EXPECT_EQ(right->activeArea().origin.x, -50);
    EXPECT_EQ(right->activeArea().size.width, 80);
    EXPECT_EQ(left->activeArea().size.height, 40);
    EXPECT_TRUE(dynamic_cast<VLSprite*>(left->normalImage())->flipX());
    EXPECT_FALSE(dynamic_cast<VLSprite*>(right->normalImage())->flipX());
    EXPECT_EQ(dynamic_cast<VLSprite*>(left->selectedImage())->opacity(), MenuArrow::kSelectedOpacity);

    RefPtr<Navig2DMenuContainer> grid = RefPtr<Navig2DMenuContainer>::make();
    grid->initWithSize({2, 1}, true);
    const std::array<VLNode*, 2> items{left.get(), right.get()};
    grid->populateContainer(items);
    grid->activate();
    EXPECT_EQ(presses, 0) << "a faded-out arrow is skipped";
    // Only the left arrow, the grid's first item, is put in the scene and faded in; the wait
    // outlasts the 0.2 s fade.
    _host->addChild(left.get());
    MenuArrow::fadeIn(left.get(), 0.2f);
    wait(0.3f);
    grid->activate();
    EXPECT_EQ(presses, 1);
    // The press handler holds a reference to the local count, so the arrow must not stay in the
    // scene after the test.
    left->removeFromParentAndCleanup(true);
}

TEST_F(ModeMenuKitTest, ASlideReplacesTheSlideUnderWayAndLeavesOtherActions) {
    RefPtr<VLSprite> node = RefPtr<VLSprite>::make();
    ASSERT_TRUE(node->init());
    _host->addChild(node.get());
    MenuSlide slide;
    // The first point is the hidden place and the second the shown one; adding the element already
    // moves it to the first.
    slide.add({node, {-100, 0}, {50, 0}, 0.4f, 0.2f, 0, 0.1f});
    EXPECT_EQ(node->position(), (CGPoint{-100, 0})) << "an element starts hidden";
    node->runAction(VLRepeatForever::actionWithAction(VLFadeIn::actionWithDuration(0.5f)));
    slide.show();
    wait(0.2f);
    slide.hide();
    wait(0.1f);
    EXPECT_LT(node->position().x, 50) << "the hide took the show's place";
    wait(0.3f);
    EXPECT_EQ(node->position(), (CGPoint{-100, 0}));
    // Stopping every action on hide would leave 0 here, and a slide left behind would make it 2.
    EXPECT_EQ(node->numberOfRunningActions(), 1u) << "the pulse goes on";
    node->removeFromParentAndCleanup(true);
}

// An arrow against the screen's edge reads as cut: it stands whole, as far inside the screen as an arrow
// stands inside its window (3 points, 6 on the tablet), its touch area where it was.
TEST_F(ModeMenuKitTest, AnArrowAtTheScreensEdgeStandsThreePointsInsideAndKeepsItsTouchArea) {
    const float screen = director()->winSize().width;
    for (const float factor : {1.0f, 2.0f}) {
        SCOPED_TRACE(factor);
        const float margin = 3 * factor;
        // Windows whose outer edges are the screen's: their outer arrows would stand half past it.
        const CGSize window{100 * factor, 40};
        RefPtr<VLMenuItemSprite> right(
            MenuArrow::arrow(false, {screen - window.width / 2, 100}, window, factor, {}));
        RefPtr<VLMenuItemSprite> left(MenuArrow::arrow(true, {window.width / 2, 100}, window, factor, {}));
        ASSERT_TRUE(right && left);
        // With factor 1 the right arrow's centre moves to screen - 3 - width / 2, so its area's
        // origin must become width / 2 + 3 - 50 for the area still to start 50 points from the
        // edge.
        const float width = right->contentSize().width;
        EXPECT_FLOAT_EQ(right->position().x + width / 2, screen - margin);
        EXPECT_FLOAT_EQ(right->position().x + right->activeArea().origin.x, screen - window.width / 2)
            << "from the window's middle";
        EXPECT_FLOAT_EQ(right->activeArea().size.width, window.width / 2 + 30 * factor);
        EXPECT_FLOAT_EQ(left->position().x - width / 2, margin);
        EXPECT_FLOAT_EQ(left->position().x + left->activeArea().origin.x, margin - 30 * factor);
    }
}

/*
 * Checks a menu grid that keyboard-like moves walk through: x counts columns, y counts rows
 * downwards, and one cell is current. The fixture makes menu buttons on the test scene and a grid
 * that refers to them, without adding the grid itself to the scene. A move changes the current
 * cell, its colouring variant also shifts the highlight, and activating presses the item in that
 * cell, which writes its name to a list the tests read. Items that cannot be pressed, empty cells
 * and odd sizes must leave that list and the position as they were.
 */
#include "ui/widgets/Navig2DMenuContainer.h"

#include "PrivateHome.h"
#include "engine/core/time/VLActionInterval.h"
#include "engine/nodes/VLSprite.h"
#include "ui/widgets/UiTest.h"

#include <cmath>
#include <limits>

namespace {

using Piece = WKLWindow::Piece;

class Navig2DMenuContainerTest : public UiTest {
protected:
    // A button whose image is a live window; activating it notes its name.
    VLMenuItemSprite* button(const std::string& name) {
        WKLWindow* image = window({60, 30}, name, false, 4, WKLWindow::kStyleLive);
        // The callback keeps its own copy of the name but refers to the fixture, so the item must
        // not be activated after the test has ended.
        VLMenuItemSprite* item = VLMenuItemSprite::itemWithNormalSprite(
            image, nullptr, [this, name](VLMenuItem*) { pressed.push_back(name); });
        root->addChild(item);
        return item;
    }

    // The size is set before the items are handed over, because the width decides where one row
    // ends and the next begins.
    static RefPtr<Navig2DMenuContainer> grid(CGSize size, bool loop, std::vector<VLNode*> items) {
        auto container = RefPtr<Navig2DMenuContainer>::make();
        container->initWithSize(size, loop);
        container->populateContainer(items);
        return container;
    }

    // Takes items made by button() only: the first cast is unchecked, while the second gives null
    // when the image is not a window.
    static WKLWindow* imageOf(VLNode* item) {
        return dynamic_cast<WKLWindow*>(static_cast<VLMenuItemSprite*>(item)->normalImage());
    }

    std::vector<std::string> pressed;
};

TEST_F(Navig2DMenuContainerTest, MovesStopOrWrapAtTheEdges) {
    struct Case {
        CGSize size;
        bool loop;
        Navig2DMenuContainer::Position start;
        // A pointer to the move under test, so that one table covers all four directions.
        void (Navig2DMenuContainer::*move)();
        Navig2DMenuContainer::Position end;
    };
    using N = Navig2DMenuContainer;
    // In the looping 2 x 3 grid, moving up from row 0 lands on row 2 and moving down from row 2
    // lands on row 0. A looping grid of one row wraps onto itself, and a 0 x 0 grid stays at 0, 0.
    const Case cases[] = {
        {{3, 1}, false, {0, 0}, &N::moveLeft, {0, 0}},  {{3, 1}, true, {0, 0}, &N::moveLeft, {2, 0}},
        {{3, 1}, false, {2, 0}, &N::moveRight, {2, 0}}, {{3, 1}, true, {2, 0}, &N::moveRight, {0, 0}},
        {{3, 1}, true, {1, 0}, &N::moveUp, {1, 0}},     {{3, 1}, false, {1, 0}, &N::moveRight, {2, 0}},
        {{2, 3}, false, {1, 0}, &N::moveUp, {1, 0}},    {{2, 3}, true, {1, 0}, &N::moveUp, {1, 2}},
        {{2, 3}, true, {0, 2}, &N::moveDown, {0, 0}},   {{2, 3}, false, {0, 1}, &N::moveDown, {0, 2}},
        {{0, 0}, true, {0, 0}, &N::moveLeft, {0, 0}},
    };
    for (const Case& c : cases) {
        // The grid is left without items, so the moves depend on its size alone and may stop on
        // empty cells.
        RefPtr<Navig2DMenuContainer> g = grid(c.size, c.loop, {});
        g->setPosition({static_cast<float>(c.start.x), static_cast<float>(c.start.y)});
        (g.get()->*c.move)();
        EXPECT_EQ(g->currentPosition().x, c.end.x)
            << c.size.width << "x" << c.size.height << " loop " << c.loop;
        EXPECT_EQ(g->currentPosition().y, c.end.y)
            << c.size.width << "x" << c.size.height << " loop " << c.loop;
    }
}

TEST_F(Navig2DMenuContainerTest, SetPositionTakesOnlyCellsInsideTheGrid) {
    RefPtr<Navig2DMenuContainer> g = grid({3, 2}, false, {});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Fractions are cut off, not rounded: 2.7 gives column 2 and 1.2 gives row 1. Neither is 0, so
    // a refused position that reset the grid would show below.
    g->setPosition({2.7f, 1.2f});
    EXPECT_EQ(g->currentPosition().x, 2);
    EXPECT_EQ(g->currentPosition().y, 1);
    // 3 and 2 are the first column and row past the end. -0.5 would become 0 if it were cut before
    // the range check, and NaN fails every comparison, so a check that looks only for values too
    // small or too large would let it in.
    for (CGPoint outside : {CGPoint{3, 0}, CGPoint{0, 2}, CGPoint{-0.5f, 0}, CGPoint{nan, 0}}) {
        g->setPosition(outside);
        EXPECT_EQ(g->currentPosition().x, 2);
        EXPECT_EQ(g->currentPosition().y, 1);
    }
    EXPECT_EQ(grid({0, 0}, true, {})->ptrAtCurrentPos(), nullptr);
    // A negative width becomes 0 and an infinite height is capped. With no columns there is still
    // no cell to read.
    RefPtr<Navig2DMenuContainer> unbounded = grid({-3, std::numeric_limits<float>::infinity()}, true, {});
    EXPECT_EQ(unbounded->matrixSize(), (CGSize{0, Navig2DMenuContainer::kMaxCells}));
    EXPECT_EQ(unbounded->ptrAtCurrentPos(), nullptr);
}

// Row by row from the top; labels and plain sprites leave their cells empty; the rest scale is the last
// stored item's.
TEST_F(Navig2DMenuContainerTest, OnlyImageItemsAndWindowsTakeCells) {
    VLMenuItemSprite* a = button("a");
    VLMenuItemSprite* b = button("b");
    b->setScale(0.75f);
    VLLabelBMFont* label = VLLabelBMFont::labelWithString("x", WKLWindow::kFont);
    WKLWindow* panel = window({40, 40}, "", false, 4, 0);
    VLSprite* plain = VLSprite::spriteWithFile("sliders.png");
    ASSERT_TRUE(label && plain);
    // A skipped item still uses up its cell: b is at index 3, so it lands in column 3 % 2 = 1 and
    // row 3 / 2 = 1. The plain sprite comes after b but is not stored, so the scale stays b's
    // 0.75.
    RefPtr<Navig2DMenuContainer> g = grid({2, 3}, false, {a, label, panel, b, plain});
    EXPECT_EQ(g->itemAt(0, 0), a);
    EXPECT_EQ(g->itemAt(1, 0), nullptr);
    EXPECT_EQ(g->itemAt(0, 1), panel);
    EXPECT_EQ(g->itemAt(1, 1), b);
    EXPECT_EQ(g->itemAt(0, 2), nullptr);
    EXPECT_EQ(g->itemAt(1, 2), nullptr);
    EXPECT_FLOAT_EQ(g->originScale(), 0.75f);
}

TEST_F(Navig2DMenuContainerTest, TheHighlightFollowsTheCurrentItemAndAnEmptyCellDoesNothing) {
    VLMenuItemSprite* a = button("a");
    VLMenuItemSprite* b = button("b");
    VLLabelBMFont* label = VLLabelBMFont::labelWithString("x", WKLWindow::kFont);
    RefPtr<Navig2DMenuContainer> g = grid({3, 1}, false, {a, b, label});
    // The first highlight is asked for directly; after that the colouring moves restore the old
    // item's corners and light the new one's.
    g->colorCurrentSelection();
    EXPECT_EQ(imageOf(a)->piece(Piece::TopLeft)->color(), (vlColor3B{255, 255, 255}));
    VLAction* pulse = a->getActionByTag(Navig2DMenuContainer::kPulseTag);
    ASSERT_NE(pulse, nullptr);
    EXPECT_FLOAT_EQ(static_cast<VLActionInterval*>(pulse)->duration(), 0.3f);

    g->moveRightAndColor();
    EXPECT_EQ(imageOf(a)->piece(Piece::TopLeft)->color(), WKLWindow::kDefaultCornerColor);
    EXPECT_EQ(imageOf(b)->piece(Piece::TopLeft)->color(), (vlColor3B{255, 255, 255}));
    EXPECT_NE(b->getActionByTag(Navig2DMenuContainer::kPulseTag), nullptr);

    g->moveRightAndColor(); // onto the label's empty cell
    EXPECT_EQ(g->ptrAtCurrentPos(), nullptr);
    EXPECT_EQ(imageOf(b)->piece(Piece::TopLeft)->color(), WKLWindow::kDefaultCornerColor);
    g->activate();
    EXPECT_TRUE(pressed.empty());
    // Back from column 2 to b in column 1. The list then holds b alone, so activating the empty
    // cell left nothing behind to run later.
    g->moveLeftAndColor();
    g->activate();
    EXPECT_EQ(pressed, std::vector<std::string>{"b"});
}

// Buttons stay inert until they fade in: an image at displayed opacity 0 is not pressed.
TEST_F(Navig2DMenuContainerTest, AFullyTransparentButtonIsNotActivated) {
    VLMenuItemSprite* a = button("a");
    RefPtr<Navig2DMenuContainer> g = grid({1, 1}, false, {a});
    a->setOpacity(0);
    g->activate();
    EXPECT_TRUE(pressed.empty());
    // The same button in the same cell now answers, so it was the opacity of 0 that held it back.
    a->setOpacity(1);
    g->activate();
    EXPECT_EQ(pressed, std::vector<std::string>{"a"});
}

// A button slid off the screen is out of a click's reach, and so of a key's; any part of it on the screen
// (480 x 320) is not.
TEST_F(Navig2DMenuContainerTest, AButtonWhollyOffTheScreenIsNotActivated) {
    VLMenuItemSprite* a = button("a");
    RefPtr<Navig2DMenuContainer> g = grid({1, 1}, false, {a});
    // With half sizes of 30 and 15, a centre at y -15 puts the top edge exactly at 0, which counts
    // as off the screen, while -14 leaves a strip 1 high. In the same way x 510 puts the left edge
    // at 480 and 509 leaves a strip 1 wide.
    struct Case {
        CGPoint at;
        bool pressed;
    };
    // The button is 60 x 30 from its anchor (0.5, 0.5).
    const Case cases[] = {{{240, -15}, false}, {{240, -14}, true}, {{-30, 160}, false}, {{-29, 160}, true},
                          {{510, 160}, false}, {{509, 160}, true}, {{240, 335}, false}, {{240, 334}, true}};
    for (const Case& c : cases) {
        // Names pile up across activations, so the list is emptied to make its size count this
        // case alone.
        pressed.clear();
        a->setPosition(c.at);
        g->activate();
        EXPECT_EQ(pressed.size(), c.pressed ? 1u : 0u) << c.at.x << "," << c.at.y;
    }
}

} // namespace

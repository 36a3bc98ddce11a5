/*
 * Sends touches through the running stage to a menu with two items and checks which item is
 * activated, which is highlighted and which touches the menu leaves alone. Items write their name
 * into a shared journal and a layer underneath writes "below", so one list tells who got a touch;
 * take() hands it over and empties it between steps. The menu claims a finger when it goes down on
 * an item, follows it until it is lifted or cancelled, and then waits for the next. The layout
 * tests build menus of their own that never run and compare positions alone.
 */
#include "engine/nodes/VLMenu.h"
#include "SceneTestSupport.h"
#include "engine/nodes/VLLayer.h"
#include "engine/nodes/VLMenuItem.h"

namespace {

// A layer below the menu that notes the touches left to it.
class Below : public VLLayer {
public:
    // The journal belongs to the fixture and is not owned here.
    explicit Below(std::vector<std::string>* journal) : _journal(journal) {}
    // Notes the start of a touch alone, so a tap that the menu leaves gives a single "below".
    void vlTouchesBegan(const VLTouchSet&, VLEvent*) override { _journal->push_back("below"); }

private:
    std::vector<std::string>* _journal;
};

class VLMenuTest : public SceneTest {
protected:
    // Two items of 80 x 40 on a running menu: A centred at (140, 160) on screen, B at (340, 160).
    void SetUp() override {
        SceneTest::SetUp();
        VLScene* root = scene("root");
        auto* below = newAutoreleased<Below>(&journal);
        ASSERT_TRUE(below->init());
        below->setTouchEnabled(true);
        root->addChild(below);
        // Positions count from the menu's origin at the window's centre (240, 160), so -100 lands
        // at x = 140 and 100 at x = 340.
        a = item("A", {-100, 0});
        b = item("B", {100, 0});
        menu = VLMenu::menuWithItems({a, b});
        root->addChild(menu);
        director()->runWithScene(root);
        director()->stepFrame(0.1f);
        // Throws away whatever the start has noted, so each test begins with an empty journal.
        take();
    }

    VLMenuItem* item(const std::string& name, CGPoint position) {
        // The block holds its own copy of the name, since the parameter is gone when the item is
        // activated.
        VLMenuItem* i = VLMenuItem::itemWithBlock([this, name](VLMenuItem*) { journal.push_back(name); });
        i->setContentSize({80, 40});
        i->setPosition(position);
        return i;
    }

    static VLMenuItem* plainItem(float width, float height) {
        VLMenuItem* i = VLMenuItem::itemWithBlock(nullptr);
        i->setContentSize({width, height});
        return i;
    }

    // A covers x from 100 to 180 and B from 300 to 380, both with y from 140 to 180; the third
    // point lies outside both.
    static constexpr CGPoint onA{140, 160}, onB{340, 160}, nowhere{240, 300};

    VLMenuItem* a = nullptr;
    VLMenuItem* b = nullptr;
    VLMenu* menu = nullptr;
};

TEST_F(VLMenuTest, AnItemIsActivatedOnlyWhenTheFingerIsLiftedOverIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<VLTouchType, CGPoint>> touches;
        std::vector<std::string> journal;
    };
    // The highlighted item changes when the finger moves, not when it is lifted. A finger that
    // moved off A and is lifted over it with no move in between therefore activates nothing.
    const Case cases[] = {
        {"tap on A", {{VLTouchType::Began, onA}, {VLTouchType::Ended, onA}}, {"A"}},
        {"drag from A to B",
         {{VLTouchType::Began, onA}, {VLTouchType::Moved, onB}, {VLTouchType::Ended, onB}},
         {"B"}},
        {"drag off the items",
         {{VLTouchType::Began, onA}, {VLTouchType::Moved, nowhere}, {VLTouchType::Ended, nowhere}},
         {}},
        {"drag off and back",
         {{VLTouchType::Began, onA},
          {VLTouchType::Moved, nowhere},
          {VLTouchType::Moved, onA},
          {VLTouchType::Ended, onA}},
         {"A"}},
        {"lifted over A after leaving it, with no move back",
         {{VLTouchType::Began, onA}, {VLTouchType::Moved, nowhere}, {VLTouchType::Ended, onA}},
         {}},
        {"cancelled on A", {{VLTouchType::Began, onA}, {VLTouchType::Cancelled, onA}}, {}},
        {"empty spot: left to the layer below",
         {{VLTouchType::Began, nowhere}, {VLTouchType::Ended, nowhere}},
         {"below"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [phase, point] : c.touches)
            touch(phase, point);
        EXPECT_EQ(take(), c.journal);
        // Each case has to end with the menu waiting and no highlight, also because the next case
        // uses the same menu.
        EXPECT_EQ(menu->state(), VLMenu::kVLMenuStateWaiting);
        EXPECT_FALSE(a->isSelected());
        EXPECT_FALSE(b->isSelected());
    }
}

TEST_F(VLMenuTest, WhileTrackingTheItemUnderTheFingerIsSelectedAndOtherTouchesAreRefused) {
    touch(VLTouchType::Began, onA);
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(menu->selectedItem(), a);
    // The last argument is the number of the finger; the refused touch goes on to the layer below.
    touch(VLTouchType::Began, onB, 1);
    EXPECT_FALSE(b->isSelected()) << "a second finger is refused while tracking";
    EXPECT_EQ(take(), (std::vector<std::string>{"below"}));
    touch(VLTouchType::Moved, onB);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    touch(VLTouchType::Moved, nowhere);
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(menu->selectedItem(), nullptr);
    // Moves back onto A so that an item is highlighted when the menu leaves.
    touch(VLTouchType::Moved, onA);
    // Leaving the stage ends the tracking and unhighlights.
    menu->removeFromParent();
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->state(), VLMenu::kVLMenuStateWaiting);
}

TEST_F(VLMenuTest, AnItemRemovedWhileTrackedIsForgottenNotTouched) {
    touch(VLTouchType::Began, onA);
    a->removeFromParent(); // freed with the frame's pool
    // Frees the item now rather than at the end of the frame, so a pointer still kept by the menu
    // would be stale in the calls below. From here on the fixture's own pointer to it must not be
    // used either.
    _pool.drain();
    EXPECT_EQ(menu->selectedItem(), nullptr);
    // Losing its item does not end the tracking: the same finger can still go on to B.
    touch(VLTouchType::Moved, onB);
    touch(VLTouchType::Ended, onB);
    EXPECT_EQ(take(), (std::vector<std::string>{"B"}));
}

TEST_F(VLMenuTest, HiddenDisabledOrTransparentItemsAndHiddenParentsAreNotHit) {
    struct Case {
        const char* name;
        // The second function takes back the first, since the cases share one menu; the second tap
        // proves that A reacts again.
        std::function<void()> make, undo;
    };
    const Case cases[] = {
        {"invisible item", [&] { a->setVisible(false); }, [&] { a->setVisible(true); }},
        {"disabled item", [&] { a->setIsEnabled(false); }, [&] { a->setIsEnabled(true); }},
        {"item of opacity 0", [&] { a->setOpacity(0); }, [&] { a->setOpacity(255); }},
        {"hidden parent", [&] { menu->parent()->setVisible(false); },
         [&] { menu->parent()->setVisible(true); }},
        {"disabled menu", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        touch(VLTouchType::Began, onA);
        touch(VLTouchType::Ended, onA);
        EXPECT_EQ(take(), (std::vector<std::string>{"below"})) << "the touch is not claimed";
        c.undo();
        touch(VLTouchType::Began, onA);
        touch(VLTouchType::Ended, onA);
        EXPECT_EQ(take(), (std::vector<std::string>{"A"}));
    }
}

TEST_F(VLMenuTest, TheHitAreaIsTheActiveAreaWhichFollowsTheContentSize) {
    // The area is in the item's own coordinates. The lower left corner of A is at (100, 140), so
    // on screen it now covers x from 100 to 110 and y from 140 to 150, without the centre.
    a->setActiveArea({{0, 0}, {10, 10}});
    EXPECT_EQ(menu->itemForTouch(RefPtr<VLTouch>::make(0, CGPoint{140, 320 - 160}).get()), nullptr);
    // A touch made by hand counts y from the top of the window, which is 320 high, hence 320 -
    // 145.
    EXPECT_EQ(menu->itemForTouch(RefPtr<VLTouch>::make(0, CGPoint{105, 320 - 145}).get()), a);
    // A new content size replaces the area set by hand.
    a->setContentSize({100, 40});
    EXPECT_EQ(a->activeArea(), (CGRect{{0, 0}, {100, 40}}));
}

TEST_F(VLMenuTest, TheFourLayoutsPlaceTheItems) {
    struct Case {
        const char* name;
        std::vector<CGSize> sizes;
        std::function<void(VLMenu*)> layout;
        std::vector<CGPoint> positions;
    };
    // Items are stacked around the origin. Vertically, 3 x 40 + 2 x 5 = 130, so the first centre
    // is at 65 - 20 = 45. Horizontally, 100 + 10 + 50 = 160 starts at -80, so the centres are at
    // -80 + 50 = -30 and -80 + 110 + 25 = 55.
    const Case cases[] = {
        {"vertical, padding 5",
         {{80, 40}, {80, 40}, {80, 40}},
         [](VLMenu* m) { m->alignItemsVerticallyWithPadding(5); },
         {{0, 45}, {0, 0}, {0, -45}}},
        {"vertical, scaled item",
         {{80, 40}, {80, 20}},
         [](VLMenu* m) {
             // The scaled height counts: 20 x 2 = 40. With the default padding of 5 both items
             // take 85, so the first centre is at 42.5 - 20 = 22.5.
             m->children()[1]->setScaleY(2);
             m->alignItemsVertically();
         },
         {{0, 22.5f}, {0, -22.5f}}},
        {"horizontal, padding 10",
         {{100, 20}, {50, 20}},
         [](VLMenu* m) { m->alignItemsHorizontallyWithPadding(10); },
         {{-30, 0}, {55, 0}}},
        {"in columns 2 + 1",
         {{80, 40}, {80, 40}, {80, 40}},
         [](VLMenu* m) {
             // A row of n items splits the window's width into n + 1 parts: 480 / 3 = 160 gives
             // 160 - 240 = -80 and 320 - 240 = 80, and a lone item lands at 0. The rows are 40 + 5
             // = 45 apart.
             m->alignItemsInColumns({2, 1});
         },
         {{-80, 22}, {80, 22}, {0, -23}}},
        {"in rows 2 + 1",
         {{80, 40}, {80, 40}, {80, 40}},
         [](VLMenu* m) {
             // The numbers count the items of each column. Within a column the centres are 40 + 10
             // = 50 apart, the next column lies 80 + 5 = 85 further right, and its lone item is at
             // half its own height.
             m->alignItemsInRows({2, 1});
         },
         {{-45, 42.5f}, {-45, -7.5f}, {40, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLMenu* m = VLMenu::node();
        for (CGSize size : c.sizes)
            m->addChild(plainItem(size.width, size.height));
        c.layout(m);
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            EXPECT_FLOAT_EQ(m->children()[i]->position().x, c.positions[i].x) << "item " << i;
            EXPECT_FLOAT_EQ(m->children()[i]->position().y, c.positions[i].y) << "item " << i;
        }
    }
}

TEST_F(VLMenuTest, GridCountsThatDoNotMatchTheItemsPlaceWhatTheyCan) {
    VLMenu* m = VLMenu::node();
    for (int i = 0; i < 3; ++i)
        m->addChild(plainItem(80, 40));
    // A position that none of the layouts here produces, so an item still there was not placed.
    const CGPoint untouched{-7, -7};
    for (const RefPtr<VLNode>& child : m->children())
        child->setPosition(untouched);
    // The row of 0 is passed over, and the three items take the first of the five slots.
    m->alignItemsInColumns({0, 5});
    // One row of five slots: 480 / 6 apart.
    EXPECT_FLOAT_EQ(m->children()[2]->position().x, 3 * 80.0f - 240);
    for (const RefPtr<VLNode>& child : m->children())
        child->setPosition(untouched);
    // There is room for one item, so the others keep their place.
    m->alignItemsInRows({1});
    EXPECT_NE(m->children()[0]->position(), untouched);
    EXPECT_EQ(m->children()[1]->position(), untouched);
    // An empty list must simply pass.
    m->alignItemsInColumnsWithArray({});
    m->alignItemsInRows({2, 2});
    EXPECT_EQ(m->children()[2]->position().x, 40.0f) << "a last column with fewer items";
}

TEST_F(VLMenuTest, AMenuIsCentredOnTheWindowAndTakesSingleTouchesAtPriorityMinus128) {
    EXPECT_EQ(menu->position(), (CGPoint{240, 160}));
    EXPECT_EQ(a->zOrder(), 0);
    EXPECT_EQ(b->zOrder(), 1);
    VLTouchHandler* handler = director()->touchDispatcher()->findHandler(menu);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->priority(), -128);
    EXPECT_NE(dynamic_cast<VLTargetedTouchHandler*>(handler), nullptr);
    // The menu is running, so the dispatcher has to take over the new priority at once. The
    // handler is looked up again, as the earlier pointer may no longer be the current one.
    menu->setHandlerPriority(-200);
    EXPECT_EQ(director()->touchDispatcher()->findHandler(menu)->priority(), -200);
}

} // namespace

/*
 * Exercises the equipment slots and the two slot menus that light them and settle drags between
 * them. The fixture's slot() builds a 40 x 40 slot from an item id and a category, where -1 stands
 * for no item and for any category. The tap test sends touches through a menu, while the drop
 * tests hand DragAndDropInfos straight to the menus' handleDragNDropEnd and then check what source
 * and target hold. The last two tests follow a slot's colours and icon as item, category and lit
 * state change.
 */
#include "ui/widgets/UiTest.h"

#include "career/Equipment.h"
#include "career/EquipmentItem.h"
#include "engine/nodes/VLDrawNode.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "ui/widgets/DragAndDropInfos.h"
#include "ui/widgets/WKLSlot.h"
#include "ui/widgets/WKLSlotMenu.h"
#include "ui/widgets/menus/WKLScrollingSlotMenu.h"

#include <cmath>

namespace {

constexpr int kBrake = 0, kEngine = 4000, kBrake2 = 1, kActiveShield = 16000;
constexpr vlColor4F kWhite{1, 1, 1, 1};
constexpr vlColor4F kYellow{1, 1, 0, 1};

class WKLSlotTest : public UiTest {
protected:
    // The category is set after the init, so a case can pair an item with a category it does not
    // belong to, such as a brake in category 2. A failed init is recorded with EXPECT_TRUE,
    // because ASSERT_TRUE cannot be used in a function that returns a value.
    static WKLSlot* slot(int equipmentId, int category, bool owned = true) {
        auto* s = newAutoreleased<WKLSlot>();
        EquipmentItem* item = equipmentId >= 0 ? EquipmentItem::equipmentItemWithId(equipmentId) : nullptr;
        EXPECT_TRUE(s->initWithEquipmentItem(item, {40, 40}, {0, 0}, kYellow, kWhite, owned, nullptr));
        s->setSlotEquipmentCategory(category);
        return s;
    }
    // Id 0 is a real item, the brake, so emptiness has to be read from the pointer and reported as
    // -1.
    static int idIn(const WKLSlot* s) { return s->equipment() ? s->equipment()->equipId() : -1; }
    static bool shows(const WKLSlot* s, const std::string& frame) {
        return s->slotImage() && s->slotImage()->isFrameDisplayed(
                                     VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame));
    }
};

TEST_F(WKLSlotTest, ATapLightsOneSlotAndPutsTheOthersOut) {
    auto* menu = newAutoreleased<WKLSlotMenu>();
    ASSERT_TRUE(menu->init());
    menu->setPosition({0, 0});
    WKLSlot* a = slot(kBrake, 0);
    WKLSlot* b = slot(kEngine, 1);
    // With the anchor at the lower left, a covers x 50 to 90 and b 150 to 190. The taps at 70 and
    // 170 hit their middles, and 120 falls in the gap between them.
    for (auto [s, x] : {std::pair{a, 50.0f}, std::pair{b, 150.0f}}) {
        s->setAnchorPoint({0, 0});
        s->setPosition({x, 50});
        menu->addChild(s);
    }
    root->addChild(menu);
    auto tap = [&](CGPoint point) {
        touch(VLTouchType::Began, point);
        touch(VLTouchType::Ended, point);
    };
    tap({70, 70});
    EXPECT_TRUE(a->isActivated());
    tap({70, 70});
    EXPECT_FALSE(a->isActivated()) << "a second tap puts a lit slot out";
    // The tap before put a out; it is lit again here so that the tap on b has a lit slot to put
    // out.
    tap({70, 70});
    tap({170, 70});
    EXPECT_FALSE(a->isActivated());
    EXPECT_TRUE(b->isActivated());
    EXPECT_EQ(menu->GetItemWithinTouch({170, 70}), b);
    EXPECT_EQ(menu->GetItemWithinTouch({120, 70}), nullptr);
}

// A drop passes two gates: the target's category must admit the dragged brake and, if the target
// is occupied, the source's category must admit the item coming back. Category 0 takes brakes, 1
// engines, -1 anything. With an engine in a -1 target and a source of category 0, the first gate
// lets the brake in, the second refuses the engine, and both slots keep what they had.
TEST_F(WKLSlotTest, TheDropRule) {
    struct Case {
        const char* what;
        int sourceCategory;
        int targetItem; // -1 for an empty target
        int targetCategory;
        bool accepted;
        int sourceAfter;
        int targetAfter;
    };
    // The source holds a brake and the drag carries it.
    const Case cases[] = {
        {"empty engine slot", 0, -1, 1, false, kBrake, -1},
        {"empty slot of any category", 0, -1, -1, true, kBrake, kBrake},
        {"empty brake slot", 0, -1, 0, true, kBrake, kBrake},
        {"occupied brake slot: swap", 0, kBrake2, 0, true, kBrake2, kBrake},
        {"occupied brake slot, inventory source: swap", -1, kBrake2, 0, true, kBrake2, kBrake},
        {"occupied engine slot", 0, kEngine, 1, false, kBrake, kEngine},
        {"occupied any slot whose engine the brake slot refuses", 0, kEngine, -1, false, kBrake, kEngine},
        {"occupied any slot, inventory source: swap", -1, kEngine, -1, true, kEngine, kBrake},
        {"occupied brake slot whose brake the body slot refuses", 2, kBrake2, 0, false, kBrake, kBrake2},
    };
    // Flipped before each case, so the first, third and later odd rows go through the scrolling
    // menu and the others through WKLSlotMenu. A row put in between changes which menu checks the
    // rows after it.
    bool scrolling = false;
    for (const Case& c : cases) {
        WKLSlot* source = slot(kBrake, c.sourceCategory);
        WKLSlot* dragged = slot(kBrake, -1);
        WKLSlot* target = slot(c.targetItem, c.targetCategory);
        auto* infos = newAutoreleased<DragAndDropInfos>(dragged, source, dragged);
        // Both menus carry the same rule.
        scrolling = !scrolling;
        const bool accepted = scrolling ? WKLScrollingSlotMenu::handleDragNDropEnd(infos, target)
                                        : WKLSlotMenu::handleDragNDropEnd(infos, target);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        EXPECT_EQ(idIn(source), c.sourceAfter) << c.what;
        EXPECT_EQ(idIn(target), c.targetAfter) << c.what;
    }
}

TEST_F(WKLSlotTest, ADropOfNothingOrOntoNothingIsRefusedAndLosesNothing) {
    WKLSlot* source = slot(kBrake, 0);
    WKLSlot* target = slot(kBrake2, 0);
    WKLSlot* emptyCarrier = slot(-1, -1);
    auto* nothing = newAutoreleased<DragAndDropInfos>(emptyCarrier, source, emptyCarrier);
    EXPECT_FALSE(WKLSlotMenu::handleDragNDropEnd(nothing, target));
    EXPECT_FALSE(WKLSlotMenu::handleDragNDropEnd(nullptr, target));
    auto* brake = newAutoreleased<DragAndDropInfos>(nullptr, source, slot(kBrake, -1));
    EXPECT_FALSE(WKLSlotMenu::handleDragNDropEnd(brake, nullptr));
    // Without a source, the target's own item would have nowhere to go.
    auto* orphan = newAutoreleased<DragAndDropInfos>(nullptr, nullptr, slot(kBrake, -1));
    EXPECT_FALSE(WKLScrollingSlotMenu::handleDragNDropEnd(orphan, target));
    EXPECT_EQ(idIn(target), kBrake2);
    EXPECT_EQ(idIn(source), kBrake);
    // A refused drag gives the source its item back.
    source->setEquipment(nullptr);
    // The source was emptied first to stand for a drag in progress; the brake it gets back comes
    // from the carrier in the drag infos.
    WKLSlotMenu::resetDragNDrop(brake);
    EXPECT_EQ(idIn(source), kBrake);
}

TEST_F(WKLSlotTest, ColoursFollowTheSlotsStateAndItem) {
    struct Case {
        const char* what;
        int item;
        bool owned;
        int upgrades;
        vlColor4F inactiveFill;
    };
    const Case cases[] = {
        {"an item", kBrake, true, 0, WKLSlot::kEquipmentInactiveFill},
        {"an owned single-upgrade item not upgraded", kActiveShield, true, 0, WKLSlot::kNotUpgradedFill},
        {"the same, upgraded", kActiveShield, true, 1, WKLSlot::kEquipmentInactiveFill},
        {"the same, not owned", kActiveShield, false, 0, WKLSlot::kEquipmentInactiveFill},
    };
    for (const Case& c : cases) {
        auto* item = EquipmentItem::equipmentItemWithId(c.item);
        // Each row sets its own level before the slot is made, so the last row does not depend on
        // the 1 set by the row before it.
        item->setUpgradeTo(c.upgrades);
        auto* s = newAutoreleased<WKLSlot>();
        ASSERT_TRUE(s->initWithEquipmentItem(item, {40, 40}, {4, 0}, kYellow, kWhite, c.owned, nullptr));
        EXPECT_EQ(s->fillerInactiveColor(), c.inactiveFill) << c.what;
        EXPECT_EQ(s->fillerActiveColor(), WKLSlot::kEquipmentActiveFill) << c.what;
        EXPECT_EQ(s->contentSize().width, 44) << c.what;
        EXPECT_GT(s->drawNode()->bufferCount(), 0) << c.what;
    }

    // An empty slot that is not lit: outline and fill at alpha 0.2, in the drawing too.
    WKLSlot* empty = slot(-1, 1);
    EXPECT_FLOAT_EQ(empty->fillerInactiveColor().a, 0.2f);
    EXPECT_FLOAT_EQ(empty->borderInactiveColor().a, 0.2f);
    const auto vertices = empty->drawNode()->QVbuffer();
    ASSERT_FALSE(vertices.empty());
    // Vertex colours are bytes: 0.2 of 255 is 51, and the limit of 52 leaves one step for
    // rounding.
    for (const VLDrawNode::Vertex& v : vertices)
        EXPECT_LE(v.colors.a, 52);
    // Lit, it draws in its lit colours; given an item, the outline is whole again.
    empty->activating();
    EXPECT_EQ(empty->drawNode()->QVbuffer()[0].colors.a, 255);
    // The item arrives while the slot is lit, so deactivate has to use the inactive colours that
    // go with the new item, not the faded ones of the empty slot.
    empty->setEquipment(EquipmentItem::equipmentItemWithId(kEngine));
    empty->deactivate();
    EXPECT_FLOAT_EQ(empty->borderInactiveColor().a, 1);
    EXPECT_EQ(empty->fillerInactiveColor(), WKLSlot::kEquipmentInactiveFill);
}

TEST_F(WKLSlotTest, TheIconIsTheItemsOrElseTheCategorys) {
    WKLSlot* s = slot(kEngine, 1);
    auto* engine = s->equipment();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(shows(s, engine->icon()));
    EXPECT_EQ(s->slotImage()->color(), Equipment::colorForRarity(engine->rarity()));
    EXPECT_FLOAT_EQ(s->slotImage()->position().x, 20);
    s->setEquipment(nullptr);
    EXPECT_EQ(s->equipment(), nullptr);
    EXPECT_TRUE(shows(s, "engine.png"));
    s->setSlotEquipmentCategory(-1);
    EXPECT_TRUE(shows(s, "empty_slot.png"));
    s->setSlotEquipmentCategory(3);
    EXPECT_TRUE(shows(s, "gun.png"));
    // A name that is neither a frame nor a file leaves no icon rather than a broken one.
    s->createSlotImage("no-such-icon.png");
    EXPECT_EQ(s->slotImage(), nullptr);
    // The same item again changes nothing.
    auto* brake = EquipmentItem::equipmentItemWithId(kBrake);
    s->setEquipment(brake);
    VLSprite* icon = s->slotImage();
    // Comparing sprite pointers shows that the icon is kept, not built again as an equal one.
    s->setEquipment(brake);
    EXPECT_EQ(s->slotImage(), icon);
}

} // namespace

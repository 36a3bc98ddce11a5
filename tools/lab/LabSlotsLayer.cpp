/*
 * Builds a page with a boat's row of equipment slots above a strip of spare items, and carries
 * items between them by touch. init() fills both menus from the career data, or from a shop boat
 * and sample items when the player owns no boat. A press is remembered in _pressed, becomes a drag
 * in vlTouchMoved() once the finger has travelled far enough, and is settled by endDrag() on
 * release or cancellation. _drag is set while an item is in the air, and the item then sits in a
 * temporary carrier slot rather than in its source.
 */
#include "tools/lab/LabSlotsLayer.h"

#include "career/Equipment.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentSlots.h"
#include "career/GlobalDataManager.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "engine/core/input/VLTouch.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayerGradient.h"
#include "tools/lab/LabWidgets.h"
#include "ui/widgets/DragAndDropInfos.h"
#include "ui/widgets/WKLSlot.h"
#include "ui/widgets/WKLSlotMenu.h"
#include "ui/widgets/menus/WKLScrollingSlotMenu.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// Before the slot menu (-128) and the strip (-126), so that a drag is seen from its start.
constexpr int kDragTouchPriority = -129;
constexpr float kSlotSide = 40;
// Centre to centre, which leaves 16 points between neighbouring slots. Nine slots at this pitch
// would take 8 * 56 + 40 = 488 points, hence the closer pitch of the strip.
constexpr float kSlotPitch = 56;
// The strip's items stand closer, so that nine fit the phone's 480 points.
constexpr float kOwnedPitch = 50;
// Travel before a press on an item becomes a drag.
constexpr float kDragStart = 6;
// Empty places at the end of the strip, where any item can be put down.
constexpr int kEmptyOwnedSlots = 2;
constexpr vlColor4F kActiveBorder{1, 1, 0.4f, 1};
constexpr vlColor4F kInactiveBorder{1, 1, 1, 1};
// Indexed by equipment category, so the order must follow the category numbers. If
// Equipment::kCategoryCount grew without a new name here, the last entry would be a null pointer.
constexpr std::array<const char*, Equipment::kCategoryCount> kSlotCategoryNames{
    "BRAKE", "ENGINE", "BODY", "WEAPON", "ACTIVE", "PASSIVE"};
// What a player who owns no boat is shown as spare items: one of each category, the active system not yet
// upgraded.
constexpr std::array<int, 6> kSampleItems{1, 4001, 8001, 12003, 16000, 20001};

// Makes an autoreleased slot, or returns null when the slot cannot be initialised. A null item
// gives an empty slot, which the boat's row uses for a category without equipment and the strip
// for its free places. The strip and the drag carrier pass kAnyCategory.
WKLSlot* equipmentSlot(EquipmentItem* item, int category) {
    const CGSize size{lab::points(kSlotSide), lab::points(kSlotSide)};
    auto* slot = newAutoreleased<WKLSlot>();
    if (!slot->initWithEquipmentItem(item, size, {0, 0}, kActiveBorder, kInactiveBorder, true, nullptr))
        return nullptr;
    slot->setSlotEquipmentCategory(category);
    return slot;
}

// A null slot and an empty slot both read as "nothing", so endDrag() can describe any slot without
// checking it first.
std::string itemName(const WKLSlot* slot) {
    return slot && slot->equipment() ? std::string("\"").append(slot->equipment()->name()).append("\"")
                                     : std::string("nothing");
}

} // namespace

VLScene* LabSlotsLayer::scene() {
    return lab::sceneWith<LabSlotsLayer>();
}

bool LabSlotsLayer::init() {
    if (!VLLayer::init())
        return false;
    addChild(VLLayerGradient::layerWithColor({24, 32, 64, 255}, {70, 110, 150, 255}), -10);
    lab::report("slots", "page slots");
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    const float centreX = screen.width / 2;
    if (VLLabelBMFont* title =
            lab::label(this, {255, 236, 170}, {0.5f, 1}, {centreX, screen.height - lab::points(3)}, 20))
        title->setString("SLOTS   CLICK TO LIGHT, DRAG AN ITEM ONTO ANOTHER SLOT");

    // Held until init() returns, because the raw player and boat pointers are still read for the
    // last report.
    std::lock_guard lock(GlobalDataManager::careerLock());
    PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
    RozaStats* boat = nullptr;
    // The first class in the order C, B, A, S that has a current boat wins; the test on boat skips
    // the remaining classes.
    for (int rozaClass : {RozaStats::kClassC, RozaStats::kClassB, RozaStats::kClassA, RozaStats::kClassS})
        if (!boat && player)
            boat = player->currentRozaStatsFor(rozaClass);
    // Taken before the fallback, after which boat is set either way. It chooses the captions and
    // whether sample items are added to the strip.
    const bool owned = boat != nullptr;
    if (!boat)
        boat = RozaStats::createRozaStatsFromType(0);
    if (!boat)
        return false;

    // The boat's first item of each category, one slot each.
    std::vector<RefPtr<EquipmentItem>> spares;
    _boatSlots = newAutoreleased<WKLSlotMenu>();
    if (!_boatSlots->init())
        return false;
    _boatSlots->setPosition({0, 0});
    const float boatY = screen.height * 0.6f;
    // Centres the row: with six slots on a screen 480 points wide, the first centre is at 240 - 56
    // * 5 / 2 = 100 and the last at 380.
    const float firstX = centreX - lab::points(kSlotPitch) * (Equipment::kCategoryCount - 1) / 2;
    for (int category = 0; category < Equipment::kCategoryCount; ++category) {
        EquipmentSlots* list = boat->getEquipmentSlots(category);
        EquipmentItem* first = list ? list->getEquipmentAt(0) : nullptr;
        // Item 0 is the one shown in the boat's row, so the spares start at 1. The test on list
        // covers a category for which the boat has no slots.
        for (int i = 1; list && i < list->nbOfSlot(); ++i)
            spares.emplace_back(list->getEquipmentAt(i));
        WKLSlot* slot = equipmentSlot(first, category);
        if (!slot)
            return false;
        const float x = firstX + lab::points(kSlotPitch) * static_cast<float>(category);
        slot->setPosition({x, boatY});
        _boatSlots->addChild(slot);
        if (VLLabelBMFont* name =
                lab::label(this, {200, 220, 255}, {0.5f, 1}, {x, boatY - lab::points(26)}, 20)) {
            name->setString(kSlotCategoryNames[static_cast<std::size_t>(category)]);
            name->setScale(lab::kTextScale * 0.8f);
        }
    }
    addChild(_boatSlots.get());
    if (VLLabelBMFont* name =
            lab::label(this, {255, 236, 170}, {0.5f, 0}, {centreX, boatY + lab::points(28)}, 20))
        name->setString((owned ? "YOUR " : "SHOP ") + boat->rozaInfos().rozaName);

    // The items the player owns besides those shown: the rest of the boat's, or a sample set.
    if (!owned || spares.empty())
        for (int id : kSampleItems)
            spares.emplace_back(EquipmentItem::equipmentItemWithId(id));
    // Slots that could not be made are left out, so the strip's centring and length below go by
    // strip.size() and not by the number of spares.
    std::vector<VLMenuItem*> strip;
    for (const RefPtr<EquipmentItem>& item : spares)
        if (WKLSlot* slot = equipmentSlot(item.get(), WKLSlot::kAnyCategory))
            strip.push_back(slot);
    for (int i = 0; i < kEmptyOwnedSlots; ++i)
        if (WKLSlot* slot = equipmentSlot(nullptr, WKLSlot::kAnyCategory))
            strip.push_back(slot);
    _ownedSlots = newAutoreleased<WKLScrollingSlotMenu>();
    const float stripY = screen.height * 0.25f;
    // Six sample items and two empty places make eight slots: the first centre is at 240 - 50 * 7
    // / 2 = 65 on a screen 480 points wide, the last at 415.
    const float stripX = centreX - lab::points(kOwnedPitch) * static_cast<float>(strip.size() - 1) / 2;
    if (!_ownedSlots->initWithArray(strip, {stripX, stripY}, lab::points(kOwnedPitch),
                                    static_cast<int>(strip.size())))
        return false;
    _ownedSlots->setIsSelectableOnClick(true);
    _ownedSlots->setHasDragNDrop(true);
    addChild(_ownedSlots.get());
    if (VLLabelBMFont* caption =
            lab::label(this, {255, 236, 170}, {0.5f, 0}, {centreX, stripY + lab::points(28)}, 20))
        caption->setString("OWNED ITEMS");
    _status = lab::label(this, {140, 230, 255}, {0.5f, 0}, {centreX, lab::points(4)}, 20);
    lab::report("slots", std::string(owned ? "the player's boat " : "the shop's boat ") + "\"" +
                             boat->rozaInfos().rozaName + "\", " + std::to_string(strip.size()) +
                             " owned slots");
    // Done last, so that the early returns above leave touches off on a page that is only partly
    // built.
    setTouchEnabled(true);
    return true;
}

void LabSlotsLayer::show(const std::string& line) {
    lab::report("slots", line);
    if (_status) {
        std::string upper = line;
        // The cast to unsigned char is needed because std::toupper is undefined for negative
        // values, which a plain char can hold for bytes outside ASCII.
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        _status->setString(upper);
    }
}

// ---- Dragging

void LabSlotsLayer::registerWithTouchDispatcher() {
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, kDragTouchPriority, false);
}

// The boat's row is asked first and the strip only if no slot was found there. Whether the slot
// holds an item is not checked here: vlTouchBegan() does that for a press, while a drop may land
// on an empty slot.
WKLSlot* LabSlotsLayer::slotAt(CGPoint point) const {
    if (_boatSlots)
        if (auto* slot = dynamic_cast<WKLSlot*>(_boatSlots->GetItemWithinTouch(point)))
            return slot;
    if (_ownedSlots && _ownedSlots->visible())
        return dynamic_cast<WKLSlot*>(_ownedSlots->GetItemWithinTouch(point));
    return nullptr;
}

bool LabSlotsLayer::vlTouchBegan(VLTouch* touch, VLEvent*) {
    // A second finger must not replace the press point and source of a drag that is under way.
    if (_drag)
        return false;
    _pressPoint = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
    WKLSlot* slot = slotAt(_pressPoint);
    _pressed = slot && slot->equipment() ? slot : nullptr;
    return _pressed.get() != nullptr;
}

void LabSlotsLayer::vlTouchMoved(VLTouch* touch, VLEvent*) {
    const CGPoint point = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
    if (!_drag) {
        WKLSlot* source = _pressed.get();
        // Shorter travel stays a click: a move of 4 by 4 points is about 5.7 and does nothing, 5
        // by 4 is about 6.4 and starts the drag. The source is checked again because it is held
        // weakly and may have gone or been emptied since the press.
        if (!source || !source->equipment() ||
            std::hypot(point.x - _pressPoint.x, point.y - _pressPoint.y) < lab::points(kDragStart))
            return;
        // The item lifts out of its slot and follows the finger, carried by a slot of its own.
        WKLSlot* carrier = equipmentSlot(source->equipment(), WKLSlot::kAnyCategory);
        if (!carrier)
            return;
        carrier->setAnchorPoint({0.5f, 0.5f});
        carrier->setOpacity(200);
        addChild(carrier, 50);
        _drag = RefPtr<DragAndDropInfos>::make(carrier, source, carrier);
        // Emptied only after the carrier has been made from its item. Returning earlier, when no
        // carrier could be made, therefore leaves the source as it was.
        source->setEquipment(nullptr);
        // Otherwise the strip could scroll under the finger during the drag; endDrag() turns
        // swiping on again.
        if (_ownedSlots)
            _ownedSlots->setIsSwipingEnabled(false);
    }
    if (VLNode* node = _drag->draggedNode())
        node->setPosition(point);
}

void LabSlotsLayer::vlTouchEnded(VLTouch* touch, VLEvent*) {
    endDrag(VLDirector::sharedDirector()->convertToGL(touch->locationInView()), true);
}

void LabSlotsLayer::vlTouchCancelled(VLTouch* touch, VLEvent*) {
    endDrag(VLDirector::sharedDirector()->convertToGL(touch->locationInView()), false);
}

// Settles a drag, or just forgets the press when none had started. A cancelled touch has no target
// and so takes the same road as a drop outside the slots.
void LabSlotsLayer::endDrag(CGPoint point, bool dropped) {
    _pressed = nullptr;
    if (!_drag)
        return;
    // Moved into a local so that _drag is null again and the next press is accepted, while the
    // drag's data lives until this method returns.
    const RefPtr<DragAndDropInfos> drag = std::move(_drag);
    WKLSlot* target = dropped ? slotAt(point) : nullptr;
    // Read before the handlers below run, since they may change what the slots hold.
    const std::string what = itemName(drag->draggedSlot());
    // The target's parent tells the two menus apart. A null target goes to the strip's handler.
    const bool onBoat = target && target->parent() == _boatSlots.get();
    const bool accepted = onBoat ? WKLSlotMenu::handleDragNDropEnd(drag.get(), target)
                                 : WKLScrollingSlotMenu::handleDragNDropEnd(drag.get(), target);
    if (!accepted)
        WKLSlotMenu::resetDragNDrop(drag.get());
    // The carrier goes only now, because the drop handlers and the reset both work on the drag
    // that refers to it.
    if (VLNode* node = drag->draggedNode())
        node->removeFromParentAndCleanup(true);
    std::string onto = "no slot";
    if (target) {
        const int category = target->slotEquipmentCategory();
        onto = category >= 0 && category < Equipment::kCategoryCount
                   ? std::string(kSlotCategoryNames[static_cast<std::size_t>(category)]) + " slot"
                   : "an owned slot";
        // After an accepted drop the target's former item is looked for in the source slot, since
        // the two exchange items; after a refusal it is still in the target. An item accepted back
        // into its own slot gets no "holding" part.
        if (!accepted || drag->sourceSlot() != target)
            onto += " holding " + (accepted ? itemName(drag->sourceSlot()) : itemName(target));
    }
    show("drop " + what + " onto " + onto + (accepted ? ": accepted" : ": refused"));
    // The menus receive the same touch and may have lit a slot during the drag. A plain click
    // returned earlier, so the slot it lit stays lit.
    if (_boatSlots)
        _boatSlots->deactivateAll();
    if (_ownedSlots) {
        _ownedSlots->deactivateAll();
        _ownedSlots->setIsSwipingEnabled(true);
    }
}

/*
 * Holds references to the nodes of one drag and settles its end, either by giving the equipment
 * back to the source slot or by dropping it onto a target. A drop onto an empty target writes only
 * the target; an exchange writes the source as well. The dragged slot is read but never changed.
 */
#include "ui/widgets/DragAndDropInfos.h"

#include "career/EquipmentItem.h"
#include "engine/core/scene/VLNode.h"
#include "ui/widgets/WKLSlot.h"

DragAndDropInfos::DragAndDropInfos(VLNode* draggedNode, WKLSlot* sourceSlot, WKLSlot* draggedSlot)
    : mDraggedNode(draggedNode), mSourceSlot(sourceSlot), mDraggedSlot(draggedSlot) {}

DragAndDropInfos::~DragAndDropInfos() = default;

void DragAndDropInfos::setDraggedNode(VLNode* node) {
    mDraggedNode = node;
}

void DragAndDropInfos::setSourceSlot(WKLSlot* slot) {
    mSourceSlot = slot;
}

void DragAndDropInfos::setDraggedSlot(WKLSlot* slot) {
    mDraggedSlot = slot;
}

void DragAndDropInfos::reset() const {
    if (mSourceSlot && mDraggedSlot)
        mSourceSlot->setEquipment(mDraggedSlot->equipment());
}

bool DragAndDropInfos::dropOnto(WKLSlot* target) const {
    EquipmentItem* dragged = mDraggedSlot ? mDraggedSlot->equipment() : nullptr;
    if (!target || !dragged)
        return false;
    // Both items stay alive while they change places.
    const RefPtr<EquipmentItem> moving(dragged);
    const RefPtr<EquipmentItem> held(target->equipment());
    const int category = dragged->category();
    const int targetCategory = target->slotEquipmentCategory();
    const bool acceptsDragged = targetCategory == WKLSlot::kAnyCategory || targetCategory == category;
    if (!held) {
        if (!acceptsDragged)
            return false;
    } else {
        if (!acceptsDragged || !mSourceSlot)
            return false;
        // Every check comes before the first write, so a refusal leaves both slots as they were.
        // Equipment of category 2 from a category 2 slot cannot replace category 5 equipment, even
        // in a slot for any category, because the source could not take the 5.
        const int sourceCategory = mSourceSlot->slotEquipmentCategory();
        if (sourceCategory != WKLSlot::kAnyCategory && sourceCategory != held->category())
            return false;
        mSourceSlot->setEquipment(held.get());
    }
    target->setEquipment(moving.get());
    return true;
}

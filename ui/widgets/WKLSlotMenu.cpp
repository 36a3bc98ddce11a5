/*
 * Finds the menu item under a point and hands lighting to WKLSlot and drag and drop to
 * DragAndDropInfos, keeping no state of its own.
 */
#include "ui/widgets/WKLSlotMenu.h"

#include "engine/nodes/VLMenuItem.h"
#include "ui/widgets/DragAndDropInfos.h"
#include "ui/widgets/WKLSlot.h"

void WKLSlotMenu::deactivateAll() {
    WKLSlot::deactivateSlotsOf(*this);
}

VLMenuItem* WKLSlotMenu::GetItemWithinTouch(CGPoint point) const {
    for (const RefPtr<VLNode>& child : children()) {
        auto* item = dynamic_cast<VLMenuItem*>(child.get());
        if (!item)
            continue;
        // Tested in the item's own space; where areas overlap, the earlier child wins.
        const CGPoint local = item->convertToNodeSpace(point);
        const CGRect area{{0, 0}, item->activeArea().size};
        if (area.containsPoint(local))
            return item;
    }
    return nullptr;
}

void WKLSlotMenu::resetDragNDrop(const DragAndDropInfos* infos) {
    if (infos)
        infos->reset();
}

bool WKLSlotMenu::handleDragNDropEnd(const DragAndDropInfos* infos, WKLSlot* target) {
    // Without infos the drop counts as refused.
    return infos && infos->dropOnto(target);
}

/*
 * Passes slot deactivation to WKLSlot and the end of a drag to its DragAndDropInfos; without a
 * drag, a reset does nothing and a drop is refused.
 */
#include "ui/menus/WKLScrollingSlotMenu.h"

#include "ui/DragAndDropInfos.h"
#include "ui/WKLSlot.h"

void WKLScrollingSlotMenu::deactivateAll() {
    WKLSlot::deactivateSlotsOf(*this);
}

void WKLScrollingSlotMenu::resetDragNDrop(const DragAndDropInfos* infos) {
    if (infos)
        infos->reset();
}

bool WKLScrollingSlotMenu::handleDragNDropEnd(const DragAndDropInfos* infos, WKLSlot* target) {
    return infos && infos->dropOnto(target);
}

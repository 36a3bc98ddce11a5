/*
 * Hands slot clearing to WKLSlot and the end of a drag to the drag's own infos.
 */
#include "ui/widgets/menus/WKLScrollingSlotMenu.h"

#include "ui/widgets/DragAndDropInfos.h"
#include "ui/widgets/WKLSlot.h"

void WKLScrollingSlotMenu::deactivateAll() {
    WKLSlot::deactivateSlotsOf(*this);
}

void WKLScrollingSlotMenu::resetDragNDrop(const DragAndDropInfos* infos) {
    if (infos)
        infos->reset();
}

bool WKLScrollingSlotMenu::handleDragNDropEnd(const DragAndDropInfos* infos, WKLSlot* target) {
    // Null infos refuses the drop before dropOnto can run.
    return infos && infos->dropOnto(target);
}

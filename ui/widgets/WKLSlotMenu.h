#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/nodes/VLMenu.h"

class DragAndDropInfos;
class VLMenuItem;
class WKLSlot;

// A menu of equipment slots: one slot lit at a time, and equipment moved between slots by drag and drop
// under the rule of DragAndDropInfos::dropOnto.
class WKLSlotMenu : public VLMenu {
public:
    // Puts out every slot of the menu.
    void deactivateAll();
    // The first item whose active area (from its origin) holds the point, a point in world space; null
    // when none.
    VLMenuItem* GetItemWithinTouch(CGPoint point) const;
    // The drag's source slot gets its equipment back.
    static void resetDragNDrop(const DragAndDropInfos* infos);
    // Whether the drop onto `target` is accepted (and made).
    static bool handleDragNDropEnd(const DragAndDropInfos* infos, WKLSlot* target);
};

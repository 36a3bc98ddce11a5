#pragma once

#include "ui/widgets/menus/ScrollingMenu.h"

class DragAndDropInfos;
class WKLSlot;

// A scrolling strip of equipment slots (the shop's owned items): one slot lit at a time, and the drop rule
// of the slot menus.
class WKLScrollingSlotMenu : public ScrollingMenu {
public:
    // Puts out every slot of the strip.
    void deactivateAll();
    // The drag's source slot gets its equipment back.
    static void resetDragNDrop(const DragAndDropInfos* infos);
    // Whether the drop onto `target` is accepted (and made).
    static bool handleDragNDropEnd(const DragAndDropInfos* infos, WKLSlot* target);
};

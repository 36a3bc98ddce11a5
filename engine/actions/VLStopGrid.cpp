/*
 * Instant actions that do all their work in startWithTarget, on the grid of the target node. A
 * node without a grid, or with an inactive one, is left as it is.
 */
#include "engine/actions/VLStopGrid.h"

#include "engine/core/render/VLGridBase.h"
#include "engine/core/scene/VLNode.h"

VLStopGrid* VLStopGrid::action() {
    return newAutoreleased<VLStopGrid>();
}

RefPtr<VLAction> VLStopGrid::copy() const {
    return RefPtr<VLStopGrid>::make();
}

void VLStopGrid::startWithTarget(Ref* target) {
    VLActionInstant::startWithTarget(target);
    VLNode* node = targetNode();
    VLGridBase* grid = node ? node->grid() : nullptr;
    if (grid && grid->isActive())
        grid->setActive(false);
}

VLReuseGrid* VLReuseGrid::actionWithTimes(int times) {
    return newAutoreleased<VLReuseGrid>(times);
}

RefPtr<VLAction> VLReuseGrid::copy() const {
    return RefPtr<VLReuseGrid>::make(_times);
}

void VLReuseGrid::startWithTarget(Ref* target) {
    VLActionInstant::startWithTarget(target);
    VLNode* node = targetNode();
    VLGridBase* grid = node ? node->grid() : nullptr;
    // The times are added to what is left, so requests accumulate: 1 left and 2 more make 3.
    if (grid && grid->isActive())
        grid->setReuseGrid(grid->reuseGrid() + _times);
}

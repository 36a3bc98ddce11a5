#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

class VLNode;
class WKLSlot;

// One drag in a slot menu: the node that follows the finger, the slot the drag started from, and a slot
// carrying the equipment being dragged. The drop rule of both slot menus lives here, so that they share it.
class DragAndDropInfos : public Ref {
public:
    DragAndDropInfos() = default;
    DragAndDropInfos(VLNode* draggedNode, WKLSlot* sourceSlot, WKLSlot* draggedSlot);
    ~DragAndDropInfos() override;

    VLNode* draggedNode() const { return mDraggedNode.get(); }
    WKLSlot* sourceSlot() const { return mSourceSlot.get(); }
    WKLSlot* draggedSlot() const { return mDraggedSlot.get(); }
    void setDraggedNode(VLNode* node);
    void setSourceSlot(WKLSlot* slot);
    void setDraggedSlot(WKLSlot* slot);

    // The source slot gets back the dragged equipment.
    void reset() const;
    // Whether the dragged equipment may go onto `target`, exchanging it when so:
    //   - an empty target takes it when it accepts any category or the equipment's;
    //   - an occupied target of the equipment's category (or of any) takes it when the source slot accepts
    //     the target's equipment in return, and the source gets that;
    //   - anything else is refused and changes nothing.
    // A drop with nothing dragged, onto no slot, or that would leave the target's equipment nowhere (no
    // source slot) is refused.
    bool dropOnto(WKLSlot* target) const;

private:
    RefPtr<VLNode> mDraggedNode;
    RefPtr<WKLSlot> mSourceSlot;
    RefPtr<WKLSlot> mDraggedSlot;
};

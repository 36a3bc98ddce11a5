#pragma once

#include "platform/Ref.h"

class VLNode;

// What a node's visit needs of the grid that an effect lays over it: while the grid is active, the node
// and its children are drawn into the grid's texture between beforeDraw() and afterDraw(), which then
// draws that texture as a mesh. The grid classes themselves fill these in.
class VLGridBase : public Ref {
public:
    bool isActive() const { return _active; }
    virtual void setActive(bool active) { _active = active; }

    virtual void beforeDraw() {}
    virtual void afterDraw(VLNode* target) { (void)target; }

protected:
    VLGridBase() = default;

private:
    bool _active = false;
};

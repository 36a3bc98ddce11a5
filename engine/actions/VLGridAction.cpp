/*
 * Connects timed effects to the grid of their node. Starting an action either takes over a grid
 * marked for reuse or installs a new one from the virtual grid(); subclasses then read original
 * points and write moved ones through targetGrid(). The continuous and the tiled branch each
 * supply grid(), acceptsGrid() and a typed targetGrid(), and these must agree on the mesh class.
 * The grid is looked up on the node at each call and not kept in the action.
 */
#include "engine/actions/VLGridAction.h"

#include "engine/actions/VLReverseTime.h"
#include "engine/core/base/VLException.h"
#include "engine/core/render/VLGrid3D.h"
#include "engine/core/render/VLTiledGrid3D.h"
#include "engine/core/scene/VLNode.h"

VLGridAction* VLGridAction::actionWithDuration(float duration, CGSize gridSize) {
    return newAutoreleased<VLGridAction>(duration, gridSize);
}

void VLGridAction::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    VLNode* node = targetNode();
    if (!node)
        return;
    VLGridBase* targetGrid = node->grid();
    if (targetGrid && targetGrid->reuseGrid() > 0) {
        // The effects loop over their own gridSize(), so a grid of another size would be indexed
        // wrongly, and one of another mesh would make targetGrid() null.
        if (targetGrid->isActive() && targetGrid->gridSize() == _gridSize && acceptsGrid(targetGrid)) {
            targetGrid->reuse();
            return;
        }
        throw VLException("GridBase", "Cannot reuse grid");
    }
    // The new grid (a screen-sized texture and frame buffer) is made only now that it will be used.
    if (targetGrid && targetGrid->isActive())
        targetGrid->setActive(false);
    // May be null; the node is then left without a grid and the forwarding helpers do nothing.
    VLGridBase* newGrid = grid();
    node->setGrid(newGrid);
    if (newGrid)
        newGrid->setActive(true);
}

RefPtr<VLAction> VLGridAction::copy() const {
    return RefPtr<VLGridAction>::make(duration(), _gridSize);
}

// copy() is virtual, so the effect played backwards is of the subclass's own type. The cast relies
// on each override returning a finite-time action.
VLActionInterval* VLGridAction::reverse() const {
    RefPtr<VLAction> forward = copy();
    return VLReverseTime::actionWithAction(static_cast<VLFiniteTimeAction*>(forward.get()));
}

// A subclass must override this to be startable on a node whose grid is not marked for reuse.
VLGridBase* VLGridAction::grid() {
    throw VLException("GridBase", "Abstract class needs implementation");
}

// The base makes no mesh of its own, so it accepts none; a grid marked for reuse then makes
// startWithTarget throw.
bool VLGridAction::acceptsGrid(const VLGridBase*) const {
    return false;
}

// ---- Continuous mesh

RefPtr<VLAction> VLGrid3DAction::copy() const {
    return RefPtr<VLGrid3DAction>::make(duration(), gridSize());
}

VLGridBase* VLGrid3DAction::grid() {
    return VLGrid3D::gridWithSize(gridSize());
}

bool VLGrid3DAction::acceptsGrid(const VLGridBase* grid) const {
    return dynamic_cast<const VLGrid3D*>(grid) != nullptr;
}

// Null without a node, without a grid, or when the grid is of another class, so callers test the
// result before each use.
VLGrid3D* VLGrid3DAction::targetGrid() const {
    VLNode* node = targetNode();
    return node ? dynamic_cast<VLGrid3D*>(node->grid()) : nullptr;
}

vlVertex3F VLGrid3DAction::vertex(CGPoint position) const {
    VLGrid3D* g = targetGrid();
    return g ? g->vertex(position) : vlVertex3F{};
}

vlVertex3F VLGrid3DAction::originalVertex(CGPoint position) const {
    VLGrid3D* g = targetGrid();
    return g ? g->originalVertex(position) : vlVertex3F{};
}

void VLGrid3DAction::setVertex(CGPoint position, const vlVertex3F& vertex) {
    if (VLGrid3D* g = targetGrid())
        g->setVertex(position, vertex);
}

// ---- Tiled mesh

RefPtr<VLAction> VLTiledGrid3DAction::copy() const {
    return RefPtr<VLTiledGrid3DAction>::make(duration(), gridSize());
}

VLGridBase* VLTiledGrid3DAction::grid() {
    return VLTiledGrid3D::gridWithSize(gridSize());
}

bool VLTiledGrid3DAction::acceptsGrid(const VLGridBase* grid) const {
    return dynamic_cast<const VLTiledGrid3D*>(grid) != nullptr;
}

VLTiledGrid3D* VLTiledGrid3DAction::targetGrid() const {
    VLNode* node = targetNode();
    return node ? dynamic_cast<VLTiledGrid3D*>(node->grid()) : nullptr;
}

// Reads the quad as last set, whereas originalTile gives the undeformed one that effects should
// start from to avoid adding up their own changes.
vlQuad3 VLTiledGrid3DAction::tile(CGPoint position) const {
    VLTiledGrid3D* g = targetGrid();
    return g ? g->tile(position) : vlQuad3{};
}

vlQuad3 VLTiledGrid3DAction::originalTile(CGPoint position) const {
    VLTiledGrid3D* g = targetGrid();
    return g ? g->originalTile(position) : vlQuad3{};
}

void VLTiledGrid3DAction::setTile(CGPoint position, const vlQuad3& coords) {
    if (VLTiledGrid3D* g = targetGrid())
        g->setTile(position, coords);
}

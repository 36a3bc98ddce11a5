#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "engine/core/render/VLGrid3D.h"
#include "engine/core/render/VLTiledGrid3D.h"
#include "engine/core/time/VLActionInterval.h"

class VLGridBase;

// An effect that deforms its node's picture through a grid. On start it gives the node a fresh grid of its
// size, or, when the node's grid was marked for reuse, carries on from that grid's current mesh. It leaves
// the grid on when it ends: the node stays frozen in the last state until a VLStopGrid.
class VLGridAction : public VLActionInterval {
public:
    VLGridAction(float duration, CGSize gridSize) : VLActionInterval(duration), _gridSize(gridSize) {}
    [[nodiscard]] static VLGridAction* actionWithDuration(float duration, CGSize gridSize);
    // Older name: size first, duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLGridAction* actionWithSize(CGSize gridSize,
                                                                                            float duration) {
        return actionWithDuration(duration, gridSize);
    }

    CGSize gridSize() const { return _gridSize; }
    void setGridSize(CGSize size) { _gridSize = size; }

    // Throws VLException "GridBase" "Cannot reuse grid" when the node's grid is marked for reuse but is
    // off, of another size or of another mesh.
    void startWithTarget(Ref* target) override;
    RefPtr<VLAction> copy() const override;
    // The same effect played backwards.
    VLActionInterval* reverse() const override;

    // A new autoreleased grid for this action (null when it cannot be made); the base throws.
    virtual VLGridBase* grid();

protected:
    // Whether an existing grid is of the mesh this action would make.
    virtual bool acceptsGrid(const VLGridBase* grid) const;

private:
    CGSize _gridSize;
};

// Effects on the continuous mesh.
class VLGrid3DAction : public VLGridAction {
public:
    using VLGridAction::VLGridAction;

    RefPtr<VLAction> copy() const override;
    VLGridBase* grid() override;
    // Forwarded to the node's grid; without one the readers give (0, 0, 0) and the writer does nothing.
    vlVertex3F vertex(CGPoint position) const;
    vlVertex3F originalVertex(CGPoint position) const;
    void setVertex(CGPoint position, const vlVertex3F& vertex);

protected:
    bool acceptsGrid(const VLGridBase* grid) const override;
    // The node's grid when it is a continuous mesh.
    VLGrid3D* targetGrid() const;
    // Sets every point of the node's mesh, column by column, to its original vertex as `move(vertex, i, j)`
    // leaves it; `inset` rings of the border are left alone. Nothing without a grid.
    template <class Move>
    void moveVertices(Move move, int inset = 0) const {
        VLGrid3D* grid = targetGrid();
        if (!grid)
            return;
        const int w = int(gridSize().width), h = int(gridSize().height);
        for (int i = inset; i <= w - inset; ++i)
            for (int j = inset; j <= h - inset; ++j) {
                const CGPoint p{float(i), float(j)};
                vlVertex3F v = grid->originalVertex(p);
                move(v, i, j);
                grid->setVertex(p, v);
            }
    }
};

// Effects on the tiled mesh.
class VLTiledGrid3DAction : public VLGridAction {
public:
    using VLGridAction::VLGridAction;

    RefPtr<VLAction> copy() const override;
    VLGridBase* grid() override;
    // Forwarded to the node's grid; without one the readers give an all-zero quad.
    vlQuad3 tile(CGPoint position) const;
    vlQuad3 originalTile(CGPoint position) const;
    void setTile(CGPoint position, const vlQuad3& coords);

protected:
    bool acceptsGrid(const VLGridBase* grid) const override;
    VLTiledGrid3D* targetGrid() const;
    // Sets every tile of the node's mesh, column by column, to its original quad as `move(quad, i, j)` leaves
    // it. Nothing without a grid.
    template <class Move>
    void moveTiles(Move move) const {
        VLTiledGrid3D* grid = targetGrid();
        if (!grid)
            return;
        const int w = int(gridSize().width), h = int(gridSize().height);
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < h; ++j) {
                const CGPoint p{float(i), float(j)};
                vlQuad3 q = grid->originalTile(p);
                move(q, i, j);
                grid->setTile(p, q);
            }
    }
};

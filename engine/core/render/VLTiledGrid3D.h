#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/render/VLMeshGrid.h"

// The tiled mesh: every cell has four corners of its own (bottom-left, bottom-right, top-left, top-right),
// so the picture breaks into tiles that move apart. Tile (i, j) is tile number i x height + j; its texture
// coordinates are the four (s, t) pairs from element 4 x (i x height + j).
class VLTiledGrid3D : public VLMeshGrid<vlQuad3, VLMeshCorners::PerTile> {
public:
    [[nodiscard]] static VLTiledGrid3D* gridWithSize(CGSize size) { return make<VLTiledGrid3D>(size); }
    [[nodiscard]] static VLTiledGrid3D* gridWithSize(CGSize size, VLTexture2D* texture, bool flipped) {
        return make<VLTiledGrid3D>(size, texture, flipped);
    }

    // Tiles outside the grid read as all zero and are not written.
    vlQuad3 tile(CGPoint position) const { return elementAt(_vertices, position); }
    vlQuad3 originalTile(CGPoint position) const { return elementAt(_originalVertices, position); }
    void setTile(CGPoint position, const vlQuad3& coords) { setElementAt(position, coords); }

    void calculateVertexPoints() override;

protected:
    friend class VLGridBase;
    VLTiledGrid3D() = default;
    const char* className() const override { return "VLTiledGrid3D"; }
    bool acceptsSize(CGSize size) const override;
};

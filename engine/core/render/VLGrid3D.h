#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/render/VLMeshGrid.h"

// The continuous mesh: neighbouring cells share their corners, so the picture bends. Grid point (i, j) is
// element i x (height + 1) + j of every array.
class VLGrid3D : public VLMeshGrid<vlVertex3F, VLMeshCorners::Shared> {
public:
    [[nodiscard]] static VLGrid3D* gridWithSize(CGSize size) { return make<VLGrid3D>(size); }
    [[nodiscard]] static VLGrid3D* gridWithSize(CGSize size, VLTexture2D* texture, bool flipped) {
        return make<VLGrid3D>(size, texture, flipped);
    }

    // Points outside the grid read as (0, 0, 0) and are not written.
    vlVertex3F vertex(CGPoint position) const { return elementAt(_vertices, position); }
    vlVertex3F originalVertex(CGPoint position) const { return elementAt(_originalVertices, position); }
    void setVertex(CGPoint position, const vlVertex3F& vertex) { setElementAt(position, vertex); }

    void calculateVertexPoints() override;

protected:
    friend class VLGridBase;
    VLGrid3D() = default;
    const char* className() const override { return "VLGrid3D"; }
    bool acceptsSize(CGSize size) const override;
};

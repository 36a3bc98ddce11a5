#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/render/VLGridBase.h"

#include <GLES2/gl2.h>
#include <vector>

// The continuous mesh: neighbouring cells share their corners, so the picture bends. Grid point (i, j) is
// element i x (height + 1) + j of every array.
class VLGrid3D : public VLGridBase {
public:
    static VLGrid3D* gridWithSize(CGSize size) { return make<VLGrid3D>(size); }
    static VLGrid3D* gridWithSize(CGSize size, VLTexture2D* texture, bool flipped) {
        return make<VLGrid3D>(size, texture, flipped);
    }

    // Points outside the grid read as (0, 0, 0) and are not written.
    vlVertex3F vertex(CGPoint position) const;
    vlVertex3F originalVertex(CGPoint position) const;
    void setVertex(CGPoint position, const vlVertex3F& vertex);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    const std::vector<vlVertex3F>& vertices() const { return _vertices; }
    const std::vector<vlVertex3F>& originalVertices() const { return _originalVertices; }
    const std::vector<vlTex2F>& texCoordinates() const { return _texCoordinates; }
    const std::vector<GLushort>& indices() const { return _indices; }

protected:
    friend class VLGridBase;
    VLGrid3D() = default;
    const char* className() const override { return "VLGrid3D"; }
    bool acceptsSize(CGSize size) const override;

private:
    // The array index of a grid point; -1 outside the grid.
    long indexOf(CGPoint position) const;

    std::vector<vlVertex3F> _vertices;
    std::vector<vlVertex3F> _originalVertices;
    std::vector<vlTex2F> _texCoordinates;
    std::vector<GLushort> _indices;
};

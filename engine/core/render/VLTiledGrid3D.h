#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/render/VLGridBase.h"

#include <GLES2/gl2.h>
#include <vector>

// The tiled mesh: every cell has four corners of its own (bottom-left, bottom-right, top-left, top-right),
// so the picture breaks into tiles that move apart. Tile (i, j) is tile number i x height + j.
class VLTiledGrid3D : public VLGridBase {
public:
    static VLTiledGrid3D* gridWithSize(CGSize size) { return make<VLTiledGrid3D>(size); }
    static VLTiledGrid3D* gridWithSize(CGSize size, VLTexture2D* texture, bool flipped) {
        return make<VLTiledGrid3D>(size, texture, flipped);
    }

    // Tiles outside the grid read as all zero and are not written.
    vlQuad3 tile(CGPoint position) const;
    vlQuad3 originalTile(CGPoint position) const;
    void setTile(CGPoint position, const vlQuad3& coords);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    const std::vector<vlQuad3>& vertices() const { return _vertices; }
    const std::vector<vlQuad3>& originalVertices() const { return _originalVertices; }
    // Four (s, t) pairs a tile.
    const std::vector<vlTex2F>& texCoordinates() const { return _texCoordinates; }
    const std::vector<GLushort>& indices() const { return _indices; }

protected:
    friend class VLGridBase;
    VLTiledGrid3D() = default;
    const char* className() const override { return "VLTiledGrid3D"; }
    bool acceptsSize(CGSize size) const override;

private:
    long indexOf(CGPoint position) const;

    std::vector<vlQuad3> _vertices;
    std::vector<vlQuad3> _originalVertices;
    std::vector<vlTex2F> _texCoordinates;
    std::vector<GLushort> _indices;
};

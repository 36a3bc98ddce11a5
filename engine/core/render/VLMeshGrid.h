#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/render/VLGridBase.h"
#include "engine/core/textures/VLTexture2D.h"

#include <GLES2/gl2.h>
#include <cstddef>
#include <vector>

// Whether neighbouring cells of a mesh share their corners (one element a grid point, so the picture bends)
// or each cell has its own (one element a tile's four corners, so the picture breaks into tiles).
enum class VLMeshCorners { Shared, PerTile };

// What the continuous and the tiled mesh have in common: the moved and the original elements, the texture
// coordinates and the triangle indices, their drawing and reuse, and reading and writing one element by its
// grid position. The meshes lay the elements out in calculateVertexPoints().
template <class Element, VLMeshCorners Corners>
class VLMeshGrid : public VLGridBase {
public:
    void blit() override { drawMesh(_vertices.data(), _texCoordinates.data(), _indices); }
    void reuse() override {
        if (takeReuse())
            _originalVertices = _vertices;
    }
    // Each mesh lays its elements out itself. Pure here, so that a mesh which forgets to is an abstract class
    // the compiler refuses to make, instead of a grid that throws once it is used.
    void calculateVertexPoints() override = 0;

    const std::vector<Element>& vertices() const { return _vertices; }
    const std::vector<Element>& originalVertices() const { return _originalVertices; }
    const std::vector<vlTex2F>& texCoordinates() const { return _texCoordinates; }
    const std::vector<GLushort>& indices() const { return _indices; }

protected:
    VLMeshGrid() = default;

    // Positions outside the mesh read as all zero and are not written.
    Element elementAt(const std::vector<Element>& elements, CGPoint position) const {
        const long i = indexOf(position);
        return i < 0 ? Element{} : elements[std::size_t(i)];
    }
    void setElementAt(CGPoint position, const Element& element) {
        const long i = indexOf(position);
        if (i >= 0)
            _vertices[std::size_t(i)] = element;
    }

    // The texture coordinates of a point of the mesh (in pixels of the grid's texture), counted down from
    // the top of the image when the texture is flipped.
    vlTex2F texCoordinateOf(float x, float y) const {
        const VLTexture2D* tex = texture();
        const float ty = isTextureFlipped() ? tex->contentSizeInPixels().height - y : y;
        return {x / static_cast<float>(tex->pixelsWide()), ty / static_cast<float>(tex->pixelsHigh())};
    }

    std::vector<Element> _vertices;
    std::vector<Element> _originalVertices;
    std::vector<vlTex2F> _texCoordinates;
    std::vector<GLushort> _indices;

private:
    // The array index of a grid position, column by column; -1 outside the mesh. With shared corners a
    // column holds one point more than it has cells, the last on the far edge.
    long indexOf(CGPoint position) const {
        const CGSize size = gridSize();
        constexpr bool shared = Corners == VLMeshCorners::Shared;
        const bool beyond = shared ? position.x > size.width || position.y > size.height
                                   : position.x >= size.width || position.y >= size.height;
        if (position.x < 0 || position.y < 0 || beyond)
            return -1;
        return static_cast<long>(position.x * (size.height + (shared ? 1 : 0)) + position.y);
    }
};

/*
 * Builds the points, texture coordinates and triangle indices of a mesh whose neighbouring cells
 * share corners, after checking that 16-bit indices can number its points.
 */
#include "engine/core/render/VLGrid3D.h"

#include <algorithm>

// A 255 x 255 grid has 256 x 256 = 65536 points and just fits. The product is taken in doubles so
// that large sizes cannot overflow it.
bool VLGrid3D::acceptsSize(CGSize size) const {
    // Every point needs a 16-bit index.
    return VLGridBase::acceptsSize(size) && (double(size.width) + 1) * (double(size.height) + 1) <= 65536.0;
}

void VLGrid3D::calculateVertexPoints() {
    const int width = static_cast<int>(gridSize().width);
    const int height = static_cast<int>(gridSize().height);
    const std::size_t points = std::size_t(width + 1) * std::size_t(height + 1);
    _vertices.assign(points, {});
    _texCoordinates.assign(points, {});
    _indices.assign(std::size_t(width) * std::size_t(height) * 6, 0);
    const CGPoint s = step();
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            const float x1 = float(i) * s.x, x2 = x1 + s.x;
            const float y1 = float(j) * s.y, y2 = y1 + s.y;
            // With height 2 a column holds 3 points, so cell (1, 0) gets a = 3, b = 6, c = 7 and d
            // = 4.
            const GLushort a = GLushort(i * (height + 1) + j);
            const GLushort b = GLushort((i + 1) * (height + 1) + j);
            const GLushort c = GLushort((i + 1) * (height + 1) + j + 1);
            const GLushort d = GLushort(i * (height + 1) + j + 1);
            const GLushort cell[6] = {a, b, d, b, c, d};
            // Cells are stored row by row, although points are numbered column by column.
            std::copy(cell, cell + 6, _indices.begin() + std::ptrdiff_t(j * width + i) * 6);
            const GLushort corners[4] = {a, b, c, d};
            const vlVertex3F vertices[4] = {{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}};
            for (int k = 0; k < 4; ++k) {
                _vertices[corners[k]] = vertices[k];
                _texCoordinates[corners[k]] = texCoordinateOf(vertices[k].x, vertices[k].y);
            }
        }
    }
    _originalVertices = _vertices;
}

/*
 * Builds the mesh of a grid whose tiles share no corners. The size check keeps every corner within
 * reach of a 16-bit index; the build then lays out positions, texture coordinates and indices in
 * the same tile order, so that tile k owns corners 4k to 4k + 3.
 */
#include "engine/core/render/VLTiledGrid3D.h"

#include <algorithm>

// A grid of 128 x 128 tiles just fits: 65536 corners, the last with index 65535.
bool VLTiledGrid3D::acceptsSize(CGSize size) const {
    // Four 16-bit indexed corners a tile.
    return VLGridBase::acceptsSize(size) && double(size.width) * double(size.height) * 4 <= 65536.0;
}

void VLTiledGrid3D::calculateVertexPoints() {
    const int width = static_cast<int>(gridSize().width);
    const int height = static_cast<int>(gridSize().height);
    const std::size_t tiles = std::size_t(width) * std::size_t(height);
    _vertices.assign(tiles, {});
    _texCoordinates.assign(tiles * 4, {});
    _indices.assign(tiles * 6, 0);
    const CGPoint s = step();
    std::size_t k = 0;
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j, ++k) {
            const float x1 = float(i) * s.x, x2 = x1 + s.x;
            const float y1 = float(j) * s.y, y2 = y1 + s.y;
            _vertices[k] = {{x1, y1, 0}, {x2, y1, 0}, {x1, y2, 0}, {x2, y2, 0}};
            _texCoordinates[k * 4 + 0] = texCoordinateOf(x1, y1);
            _texCoordinates[k * 4 + 1] = texCoordinateOf(x2, y1);
            _texCoordinates[k * 4 + 2] = texCoordinateOf(x1, y2);
            _texCoordinates[k * 4 + 3] = texCoordinateOf(x2, y2);
        }
    }
    // Two triangles a tile, sharing the diagonal: tile 1 gets 4, 5, 6 and 5, 6, 7.
    for (std::size_t t = 0; t < tiles; ++t) {
        const GLushort base = GLushort(t * 4);
        const GLushort tileIndices[6] = {base,
                                         GLushort(base + 1),
                                         GLushort(base + 2),
                                         GLushort(base + 1),
                                         GLushort(base + 2),
                                         GLushort(base + 3)};
        std::copy(tileIndices, tileIndices + 6, _indices.begin() + std::ptrdiff_t(t * 6));
    }
    // The flat layout is kept apart so that originalTile can still return it once tiles have
    // moved.
    _originalVertices = _vertices;
}

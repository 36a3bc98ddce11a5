#include "engine/core/render/VLTiledGrid3D.h"

#include "engine/core/textures/VLTexture2D.h"

#include <algorithm>

bool VLTiledGrid3D::acceptsSize(CGSize size) const {
    // Four 16-bit indexed corners a tile.
    return VLGridBase::acceptsSize(size) && double(size.width) * double(size.height) * 4 <= 65536.0;
}

long VLTiledGrid3D::indexOf(CGPoint position) const {
    const CGSize size = gridSize();
    if (position.x < 0 || position.y < 0 || position.x >= size.width || position.y >= size.height)
        return -1;
    return static_cast<long>(position.x * size.height + position.y);
}

vlQuad3 VLTiledGrid3D::tile(CGPoint position) const {
    const long i = indexOf(position);
    return i < 0 ? vlQuad3{} : _vertices[std::size_t(i)];
}

vlQuad3 VLTiledGrid3D::originalTile(CGPoint position) const {
    const long i = indexOf(position);
    return i < 0 ? vlQuad3{} : _originalVertices[std::size_t(i)];
}

void VLTiledGrid3D::setTile(CGPoint position, const vlQuad3& coords) {
    const long i = indexOf(position);
    if (i >= 0)
        _vertices[std::size_t(i)] = coords;
}

void VLTiledGrid3D::calculateVertexPoints() {
    VLTexture2D* tex = texture();
    const float w = static_cast<float>(tex->pixelsWide());
    const float h = static_cast<float>(tex->pixelsHigh());
    const float imageH = tex->contentSizeInPixels().height;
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
            const float ty1 = isTextureFlipped() ? imageH - y1 : y1;
            const float ty2 = isTextureFlipped() ? imageH - y2 : y2;
            _texCoordinates[k * 4 + 0] = {x1 / w, ty1 / h};
            _texCoordinates[k * 4 + 1] = {x2 / w, ty1 / h};
            _texCoordinates[k * 4 + 2] = {x1 / w, ty2 / h};
            _texCoordinates[k * 4 + 3] = {x2 / w, ty2 / h};
        }
    }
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
    _originalVertices = _vertices;
}

void VLTiledGrid3D::blit() {
    drawMesh(_vertices.data(), _texCoordinates.data(), _indices);
}

void VLTiledGrid3D::reuse() {
    if (takeReuse())
        _originalVertices = _vertices;
}

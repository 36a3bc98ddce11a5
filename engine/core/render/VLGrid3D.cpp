#include "engine/core/render/VLGrid3D.h"

#include "engine/core/textures/VLTexture2D.h"

#include <algorithm>

bool VLGrid3D::acceptsSize(CGSize size) const {
    // Every point needs a 16-bit index.
    return VLGridBase::acceptsSize(size) && (double(size.width) + 1) * (double(size.height) + 1) <= 65536.0;
}

long VLGrid3D::indexOf(CGPoint position) const {
    const CGSize size = gridSize();
    if (position.x < 0 || position.y < 0 || position.x > size.width || position.y > size.height)
        return -1;
    return static_cast<long>(position.x * (size.height + 1) + position.y);
}

vlVertex3F VLGrid3D::vertex(CGPoint position) const {
    const long i = indexOf(position);
    return i < 0 ? vlVertex3F{} : _vertices[std::size_t(i)];
}

vlVertex3F VLGrid3D::originalVertex(CGPoint position) const {
    const long i = indexOf(position);
    return i < 0 ? vlVertex3F{} : _originalVertices[std::size_t(i)];
}

void VLGrid3D::setVertex(CGPoint position, const vlVertex3F& vertex) {
    const long i = indexOf(position);
    if (i >= 0)
        _vertices[std::size_t(i)] = vertex;
}

void VLGrid3D::calculateVertexPoints() {
    VLTexture2D* tex = texture();
    const float w = static_cast<float>(tex->pixelsWide());
    const float h = static_cast<float>(tex->pixelsHigh());
    const float imageH = tex->contentSizeInPixels().height;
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
            const GLushort a = GLushort(i * (height + 1) + j);
            const GLushort b = GLushort((i + 1) * (height + 1) + j);
            const GLushort c = GLushort((i + 1) * (height + 1) + j + 1);
            const GLushort d = GLushort(i * (height + 1) + j + 1);
            const GLushort cell[6] = {a, b, d, b, c, d};
            std::copy(cell, cell + 6, _indices.begin() + std::ptrdiff_t(j * width + i) * 6);
            const GLushort corners[4] = {a, b, c, d};
            const vlVertex3F vertices[4] = {{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}};
            for (int k = 0; k < 4; ++k) {
                _vertices[corners[k]] = vertices[k];
                const float vy = isTextureFlipped() ? imageH - vertices[k].y : vertices[k].y;
                _texCoordinates[corners[k]] = {vertices[k].x / w, vy / h};
            }
        }
    }
    _originalVertices = _vertices;
}

void VLGrid3D::blit() {
    drawMesh(_vertices.data(), _texCoordinates.data(), _indices);
}

void VLGrid3D::reuse() {
    if (takeReuse())
        _originalVertices = _vertices;
}

#include "engine/nodes/VLParticleSystemQuad.h"

#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/nodes/VLParticleBatchNode.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

using platform::Log;

namespace {

constexpr std::size_t kQuadBytes = sizeof(vlV3F_C4B_T2F_Quad);
constexpr float kDegreesToRadians = 0.01745329252f;

// Colour components drift past 0 and 1 in a particle's last frame; outside the byte range (or NaN) the
// conversion would be undefined, so they are held to it.
std::uint8_t colorByte(float component) {
    const float v = component * 255.0f;
    if (!(v > 0))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(v);
}

} // namespace

VLParticleSystemQuad* VLParticleSystemQuad::particleWithFile(const std::string& file) {
    auto* system = newAutoreleased<VLParticleSystemQuad>();
    return system->initWithFile(file) ? system : nullptr;
}

VLParticleSystemQuad* VLParticleSystemQuad::particleWithTotalParticles(unsigned count) {
    auto* system = newAutoreleased<VLParticleSystemQuad>();
    return system->initWithTotalParticles(count) ? system : nullptr;
}

VLParticleSystemQuad::VLParticleSystemQuad() = default;

// In a batch the buffers are already gone.
VLParticleSystemQuad::~VLParticleSystemQuad() = default;

bool VLParticleSystemQuad::initWithTotalParticles(unsigned count) {
    if (!VLParticleSystem::initWithTotalParticles(count))
        return false;
    if (!allocMemory()) {
        Log::error("VLParticleSystemQuad: cannot allocate quads for %u particles", count);
        return false;
    }
    initIndices();
    initVAO();
    setShaderProgram(VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColor));
    return true;
}

bool VLParticleSystemQuad::allocMemory() {
    try {
        std::vector<Quad> quads(_allocatedParticles, Quad{});
        std::vector<GLushort> indices(std::size_t(_allocatedParticles) * 6, 0);
        _quads.swap(quads);
        _indices.swap(indices);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void VLParticleSystemQuad::releaseMemory() {
    std::vector<Quad>().swap(_quads);
    std::vector<GLushort>().swap(_indices);
}

void VLParticleSystemQuad::initIndices() {
    VLQuadBuffers::fillIndices(_indices.data(), _indices.size() / 6);
}

void VLParticleSystemQuad::initVAO() {
    _buffers.setup(_quads.data(), _quads.size(), _indices.data(), _indices.size(),
                   "VLParticleSystemQuad::initVAO");
}

// ---- Texture

void VLParticleSystemQuad::initTexCoordsWithRect(CGRect rect) {
    if (!_texture || _texture->pixelsWide() == 0 || _texture->pixelsHigh() == 0)
        return;
    const float scale = vlContentScaleFactor();
    const float x = rect.origin.x * scale, y = rect.origin.y * scale;
    const float w = rect.size.width * scale, h = rect.size.height * scale;
    const float W = static_cast<float>(_texture->pixelsWide());
    const float H = static_cast<float>(_texture->pixelsHigh());
    const float left = (2 * x + 1) / (2 * W);
    const float right = left + (2 * w - 2) / (2 * W);
    const float low = (2 * y + 1) / (2 * H);
    const float high = low + (2 * h - 2) / (2 * H);

    Quad* quads = nullptr;
    std::size_t count = 0;
    if (_batchNode) {
        VLTextureAtlas* atlas = _batchNode->textureAtlas();
        if (!atlas || _atlasIndex >= atlas->capacity())
            return;
        quads = atlas->quads() + _atlasIndex;
        count = std::min<std::size_t>(_totalParticles, atlas->capacity() - _atlasIndex);
    } else {
        quads = _quads.data();
        count = _quads.size();
    }
    for (std::size_t i = 0; i < count; ++i) {
        quads[i].tl.texCoords = {left, low};
        quads[i].bl.texCoords = {left, high};
        quads[i].tr.texCoords = {right, low};
        quads[i].br.texCoords = {right, high};
    }
}

void VLParticleSystemQuad::setTexture(VLTexture2D* texture) {
    const CGSize size = texture ? texture->contentSize() : CGSize{};
    setTexture(texture, CGRect{{0, 0}, size});
}

void VLParticleSystemQuad::setTexture(VLTexture2D* texture, CGRect rect) {
    const GLuint current = _texture ? _texture->name() : 0;
    const GLuint given = texture ? texture->name() : 0;
    if (given != current || (!texture) != (!_texture))
        VLParticleSystem::setTexture(texture);
    _textureRect = rect;
    initTexCoordsWithRect(rect);
}

void VLParticleSystemQuad::setDisplayFrame(VLSpriteFrame* frame) {
    if (!frame)
        return;
    VLTexture2D* texture = frame->texture();
    if (!texture)
        return;
    if (!_texture || texture->name() != _texture->name())
        setTexture(texture);
}

// ---- The per-frame path

void VLParticleSystemQuad::updateQuadWithParticle(sVLParticle* p, CGPoint position) {
    Quad* quad;
    if (_batchNode) {
        VLTextureAtlas* atlas = _batchNode->textureAtlas();
        const unsigned index = _atlasIndex + p->atlasIndex;
        if (index >= atlas->capacity())
            return;
        quad = atlas->quads() + index;
    } else {
        if (_particleIdx >= _quads.size())
            return;
        quad = &_quads[_particleIdx];
    }

    vlColor4B color;
    if (_opacityModifyRGB)
        color = {colorByte(p->color.r * p->color.a), colorByte(p->color.g * p->color.a),
                 colorByte(p->color.b * p->color.a), colorByte(p->color.a)};
    else
        color = {colorByte(p->color.r), colorByte(p->color.g), colorByte(p->color.b), colorByte(p->color.a)};
    quad->bl.colors = quad->br.colors = quad->tl.colors = quad->tr.colors = color;

    const float h = p->size / 2;
    const float x = position.x, y = position.y;
    if (p->rotation != 0) {
        const float r = -p->rotation * kDegreesToRadians;
        const float cr = std::cos(r), sr = std::sin(r);
        auto corner = [&](float cx, float cy) {
            return vlVertex3F{cx * cr - cy * sr + x, cx * sr + cy * cr + y, 0};
        };
        quad->bl.vertices = corner(-h, -h);
        quad->br.vertices = corner(h, -h);
        quad->tr.vertices = corner(h, h);
        quad->tl.vertices = corner(-h, h);
    } else {
        quad->bl.vertices = {x - h, y - h, 0};
        quad->br.vertices = {x + h, y - h, 0};
        quad->tl.vertices = {x - h, y + h, 0};
        quad->tr.vertices = {x + h, y + h, 0};
    }
}

void VLParticleSystemQuad::postStep() {
    if (!_buffers.vertexBuffer() || _quads.empty())
        return;
    const std::size_t live = std::min<std::size_t>(_particleCount, _quads.size());
    _buffers.upload(_quads.data(), _quads.size(), 0, live, GL_STREAM_DRAW);
}

void VLParticleSystemQuad::draw() {
    VLGLProgram* program = shaderProgram();
    // In a batch the batch draws; a system whose texture could not be loaded draws nothing.
    if (_batchNode || !program || !_texture || _particleIdx == 0 || !_buffers.vertexBuffer())
        return;
    vlGLEnable(static_cast<unsigned>(glServerState()));
    program->use();
    program->setUniformsForBuiltins();
    vlGLBindTexture2D(_texture->name());
    vlGLBlendFunc(_blendFunc.src, _blendFunc.dst);
    const std::size_t count = std::min<std::size_t>(_particleIdx, _quads.size());
    _buffers.drawQuads(count, 0);
    VLDirector::addDrawCalls(1);
}

// ---- Size and batch

void VLParticleSystemQuad::setTotalParticles(unsigned count) {
    if (count == _totalParticles && count <= _allocatedParticles) {
        resetSystem();
        return;
    }
    if (count > kMaxParticles) {
        Log::warning("VLParticleSystemQuad: %u particles asked for, more than the %u one system can draw; "
                     "keeping %u",
                     count, kMaxParticles, _totalParticles);
        return;
    }
    if (_batchNode) {
        Log::warning("VLParticleSystemQuad: the pool cannot change size (%u to %u) while the system is in a "
                     "batch; remove it from the batch first",
                     _totalParticles, count);
        return;
    }
    if (count > _allocatedParticles) {
        const unsigned oldAllocated = _allocatedParticles;
        const unsigned oldTotal = _totalParticles;
        if (!reallocParticles(count)) {
            Log::error("VLParticleSystemQuad: cannot grow the pool to %u particles", count);
            return;
        }
        setAllocatedTotal(count);
        if (!allocMemory()) {
            // The larger pool is kept (as spare room); the size seen by everything else stays as it was.
            _allocatedParticles = oldAllocated;
            storeTotalParticles(oldTotal);
            _particles.resize(oldAllocated);
            Log::error("VLParticleSystemQuad: cannot grow the quads to %u particles", count);
            return;
        }
        _particleCount = 0;
        initIndices();
        initVAO();
        initTexCoordsWithRect(_textureRect);
    } else {
        storeTotalParticles(count);
    }
    resetSystem();
}

void VLParticleSystemQuad::setBatchNode(VLParticleBatchNode* batchNode) {
    if (_batchNode == batchNode)
        return;
    VLParticleBatchNode* old = _batchNode;
    VLParticleSystem::setBatchNode(batchNode);

    if (!batchNode) {
        if (!allocMemory()) {
            Log::error(
                "VLParticleSystemQuad: no memory for the quads of %u particles; the system is left empty",
                _allocatedParticles);
            makeEmpty();
            return;
        }
        initIndices();
        setTexture(old ? old->texture() : nullptr);
        initVAO();
    } else if (!old) {
        VLTextureAtlas* atlas = batchNode->textureAtlas();
        if (atlas && _atlasIndex < atlas->capacity()) {
            const std::size_t count = std::min<std::size_t>(
                {std::size_t(_totalParticles), _quads.size(), std::size_t(atlas->capacity() - _atlasIndex)});
            std::memcpy(atlas->quads() + _atlasIndex, _quads.data(), count * kQuadBytes);
        }
        releaseMemory();
        _buffers.deleteGLObjects();
    }
}

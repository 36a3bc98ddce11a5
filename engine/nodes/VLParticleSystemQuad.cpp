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
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using platform::Log;

namespace {

constexpr std::size_t kQuadBytes = sizeof(vlV3F_C4B_T2F_Quad);
constexpr float kDegreesToRadians = 0.01745329252f;

// Colour components drift past 0 and 1 in a particle's last frame; outside the byte range (or NaN) the
// conversion would be undefined, so they are held to it.
[[maybe_unused]] std::uint8_t colorByte(float component) {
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
        _quadsChanged = true;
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

namespace {

// The sines and cosines of n angles in degrees, each within a few units in the last place of a float,
// without a library call: every angle is brought into [-45, 45] degrees by whole quarter turns and two short
// polynomials do the rest. Spinning particles ask for one per particle per frame, in no predictable
// quadrant, so the quadrant is applied without branches and the loop runs several angles at once.
constexpr float kTurnsLimit = 1e7f;
constexpr std::uint32_t kTurnsLimitBits = std::bit_cast<std::uint32_t>(kTurnsLimit);
constexpr std::uint32_t kHalfBits = std::bit_cast<std::uint32_t>(0.5f);

void sinCosDegrees(const float* degrees, float* sines, float* cosines, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        // Bit operations stand in for comparisons so that the loop has no branch to keep it from running
        // several angles at once. Angles beyond what an int counts in quarter turns (or not numbers) count
        // as none here and are redone below.
        const std::uint32_t turns = std::bit_cast<std::uint32_t>(degrees[i] * (1.0f / 90.0f));
        const std::uint32_t counted = turns & (0u - std::uint32_t((turns & 0x7FFFFFFFu) < kTurnsLimitBits));
        const float half = std::bit_cast<float>((counted & 0x80000000u) | kHalfBits);
        const int quarter = static_cast<int>(std::bit_cast<float>(counted) + half);
        const float x = (degrees[i] - static_cast<float>(quarter) * 90.0f) * kDegreesToRadians;
        const float x2 = x * x;
        const float s = x + x * x2 * (-1.6666654611e-1f + x2 * (8.3321608736e-3f + x2 * -1.9515295891e-4f));
        const float c =
            1.0f - 0.5f * x2 +
            x2 * x2 * (4.166664568298827e-2f + x2 * (-1.388731625493765e-3f + x2 * 2.443315711809948e-5f));
        // Quarter turns 1 and 3 trade sine and cosine; the sine's sign flips in turns 2 and 3, the cosine's
        // in 1 and 2.
        const auto q = static_cast<std::uint32_t>(quarter);
        const std::uint32_t trade = 0u - (q & 1u);
        const std::uint32_t sb = std::bit_cast<std::uint32_t>(s), cb = std::bit_cast<std::uint32_t>(c);
        sines[i] = std::bit_cast<float>(((sb & ~trade) | (cb & trade)) ^ ((q & 2u) << 30));
        cosines[i] = std::bit_cast<float>(((cb & ~trade) | (sb & trade)) ^ (((q + 1u) & 2u) << 30));
    }
    for (unsigned i = 0; i < n; ++i)
        if (!(std::fabs(degrees[i] * (1.0f / 90.0f)) < kTurnsLimit)) [[unlikely]] {
            sines[i] = std::sin(degrees[i] * kDegreesToRadians);
            cosines[i] = std::cos(degrees[i] * kDegreesToRadians);
        }
}

// The particle's colour as bytes, premultiplied by its alpha or not; each component as colorByte gives it.
[[gnu::always_inline]] inline vlColor4B particleColor(const vlColor4F& k, bool premultiply) {
#if defined(__SSE2__)
    // The four components at once: (component x alpha) x 255, NaN and below 0 to 0, above 255 to 255, then
    // truncated, exactly as colorByte does one at a time.
    __m128 v = _mm_loadu_ps(&k.r);
    if (premultiply)
        v = _mm_mul_ps(v, _mm_setr_ps(k.a, k.a, k.a, 1.0f));
    v = _mm_mul_ps(v, _mm_set1_ps(255.0f));
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i words = _mm_cvttps_epi32(v);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, words), _mm_setzero_si128());
    const auto packed = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
    return {static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
            static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 24)};
#else
    return premultiply
               ? vlColor4B{colorByte(k.r * k.a), colorByte(k.g * k.a), colorByte(k.b * k.a), colorByte(k.a)}
               : vlColor4B{colorByte(k.r), colorByte(k.g), colorByte(k.b), colorByte(k.a)};
#endif
}

// One particle's quad: its colour on every corner and a square of its size about `at`, turned by its
// rotation (clockwise in degrees), whose sine and cosine of minus the rotation are given.
[[gnu::always_inline]] inline void writeParticleQuad(vlV3F_C4B_T2F_Quad& quad, const sVLParticle& p,
                                                     CGPoint at, bool premultiply, float sr, float cr) {
    const vlColor4B color = particleColor(p.color, premultiply);
    quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;

    const float h = p.size / 2;
    const float x = at.x, y = at.y;
    if (p.rotation != 0) {
        // The corners (+-h, +-h) turned: two products serve all four.
        const float hc = h * cr, hs = h * sr;
        quad.bl.vertices = {-hc + hs + x, -hs - hc + y, 0};
        quad.br.vertices = {hc + hs + x, hs - hc + y, 0};
        quad.tr.vertices = {hc - hs + x, hs + hc + y, 0};
        quad.tl.vertices = {-hc - hs + x, -hs + hc + y, 0};
    } else {
        quad.bl.vertices = {x - h, y - h, 0};
        quad.br.vertices = {x + h, y - h, 0};
        quad.tl.vertices = {x - h, y + h, 0};
        quad.tr.vertices = {x + h, y + h, 0};
    }
}

} // namespace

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
    float sr = 0, cr = 1;
    if (p->rotation != 0) {
        const float angle = -p->rotation;
        sinCosDegrees(&angle, &sr, &cr, 1);
    }
    writeParticleQuad(*quad, *p, position, _opacityModifyRGB, sr, cr);
}

void VLParticleSystemQuad::updateQuadsWithParticles(CGPoint reference, unsigned begin, unsigned end) {
    const sVLParticle* run = _particles.data() + begin;
    const unsigned n = std::min(end - begin, kParticleRun);
    const bool premultiply = _opacityModifyRGB;
    _particleIdx = end;
    // In a batch, each particle record owns a slot of the system's block of the batch's atlas, and the
    // system's position is added; alone, live particle k draws quad k.
    Quad* quads = nullptr;
    unsigned slots = 0, first = 0;
    CGPoint offset;
    if (_batchNode) {
        VLTextureAtlas* atlas = _batchNode->textureAtlas();
        if (!atlas)
            return;
        quads = atlas->quads();
        slots = atlas->capacity();
        first = _atlasIndex;
        offset = position();
    } else {
        quads = _quads.data();
        slots = static_cast<unsigned>(_quads.size());
    }
    // Everything the loop reads of the system in locals: the colour bytes it writes may alias any member.
    const bool batched = _batchNode != nullptr;
    const bool grouped = positionType() == kVLPositionTypeGrouped;
    // The run's turns in one loop of their own, then its quads.
    float angles[kParticleRun], sines[kParticleRun], cosines[kParticleRun];
    for (unsigned i = 0; i < n; ++i)
        angles[i] = -run[i].rotation;
    sinCosDegrees(angles, sines, cosines, n);
    for (unsigned i = 0; i < n; ++i) {
        const sVLParticle& p = run[i];
        const unsigned index = batched ? first + p.atlasIndex : begin + i;
        // As drawPosition places it.
        const CGPoint at = grouped ? p.pos : p.pos - (reference - p.startPos);
        if (index < slots)
            writeParticleQuad(quads[index], p, at + offset, premultiply, sines[i], cosines[i]);
    }
}

void VLParticleSystemQuad::postStep() {
    // Sent up when drawn: a system updated but not drawn (hidden, or off the drawn tree) costs no upload,
    // and one drawn twice uploads once.
    _quadsChanged = true;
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
    if (_quadsChanged) {
        _buffers.upload(_quads.data(), _quads.size(), 0, count, GL_STREAM_DRAW);
        _quadsChanged = false;
    }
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

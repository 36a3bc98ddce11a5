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
#include "platform/core/Log.h"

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
constexpr float kQuadDegreesToRadians = 0.01745329252f;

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

// The loops below run eight floats at once where the processor has AVX2, four otherwise; the program picks
// the build of each that fits when it starts. Not under ThreadSanitizer: the loader runs the choice before
// the sanitizer's runtime is up, and the instrumented choice then crashes the program.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define WKL_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define WKL_THREAD_SANITIZER 1
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(WKL_THREAD_SANITIZER)
#define WKL_AVX2_WHERE_PRESENT [[gnu::target_clones("avx2", "default")]]
#else
#define WKL_AVX2_WHERE_PRESENT
#endif

// The turns of a run's particles as their quads are written: the cosine and sine of minus each one's
// rotation side by side, and its sine and minus its cosine, each pair ready to be read into the low half of
// a vector.
struct Turns {
    float cosSin[2 * VLParticleSystem::kParticleRun];
    float sinMinusCos[2 * VLParticleSystem::kParticleRun];
};

// The turns of n angles in degrees, each sine and cosine within a few units in the last place of a float,
// without a library call: every angle is brought into [-45, 45] degrees by whole quarter turns and two short
// polynomials do the rest. Spinning particles ask for one per particle per frame, in no predictable
// quadrant, so the quadrant is applied without branches and the loop runs several angles at once.
constexpr float kTurnsLimit = 1e7f;
constexpr std::uint32_t kTurnsLimitBits = std::bit_cast<std::uint32_t>(kTurnsLimit);
constexpr std::uint32_t kHalfBits = std::bit_cast<std::uint32_t>(0.5f);

WKL_AVX2_WHERE_PRESENT void turnsOf(const float* rotations, Turns& turns, unsigned n) {
    std::uint32_t outside = 0;
    for (unsigned i = 0; i < n; ++i) {
        const float degrees = -rotations[i];
        // Bit operations stand in for comparisons so that the loop has no branch to keep it from running
        // several angles at once. Angles beyond what an int counts in quarter turns (or not numbers) count
        // as none here and are redone below.
        const std::uint32_t quarters = std::bit_cast<std::uint32_t>(degrees * (1.0f / 90.0f));
        const std::uint32_t inRange = 0u - std::uint32_t((quarters & 0x7FFFFFFFu) < kTurnsLimitBits);
        outside |= ~inRange;
        const std::uint32_t counted = quarters & inRange;
        const float half = std::bit_cast<float>((counted & 0x80000000u) | kHalfBits);
        const int quarter = static_cast<int>(std::bit_cast<float>(counted) + half);
        const float x = (degrees - static_cast<float>(quarter) * 90.0f) * kQuadDegreesToRadians;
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
        const std::uint32_t sine = ((sb & ~trade) | (cb & trade)) ^ ((q & 2u) << 30);
        const std::uint32_t cosine = ((cb & ~trade) | (sb & trade)) ^ (((q + 1u) & 2u) << 30);
        turns.cosSin[2 * i] = std::bit_cast<float>(cosine);
        turns.cosSin[2 * i + 1] = std::bit_cast<float>(sine);
        turns.sinMinusCos[2 * i] = std::bit_cast<float>(sine);
        turns.sinMinusCos[2 * i + 1] = std::bit_cast<float>(cosine ^ 0x80000000u);
    }
    if (outside) [[unlikely]]
        for (unsigned i = 0; i < n; ++i) {
            const float degrees = -rotations[i];
            if (!(std::fabs(degrees * (1.0f / 90.0f)) < kTurnsLimit)) {
                const float sine = std::sin(degrees * kQuadDegreesToRadians);
                const float cosine = std::cos(degrees * kQuadDegreesToRadians);
                turns.cosSin[2 * i] = cosine;
                turns.cosSin[2 * i + 1] = sine;
                turns.sinMinusCos[2 * i] = sine;
                turns.sinMinusCos[2 * i + 1] = -cosine;
            }
        }
}

#if defined(__SSE2__)

// Two floats from memory into the low half of a vector, the high half zero. The pair is aligned only as a
// float is, so its eight bytes are copied rather than read through a double (the same single load).
[[gnu::always_inline]] inline __m128 lowPair(const float* pair) {
    double both;
    std::memcpy(&both, pair, sizeof both);
    return _mm_castpd_ps(_mm_set_sd(both));
}

// One particle's quad: its colour on every corner and a square of its size about `at` (in the low half;
// the high half zero), turned when `cosSin` is given (its turn from Turns). The texture coordinates are
// left as they are.
//
// A corner's position, depth 0 and colour are 16 bytes in a row, so each corner is one vector, made
// without moving values across lanes but for the colour's bytes. The corners' offsets are sums of the
// turned half sides (h cos, h sin) and (h sin, -h cos): each sum takes the same two terms as the scalar
// form below, and is added to the position in the same order, so the corners come out the same to the bit.
[[gnu::always_inline]] inline void writeParticleQuad(vlV3F_C4B_T2F_Quad& quad, const sVLParticle& p,
                                                     __m128 at, bool premultiply, const float* cosSin,
                                                     const float* sinMinusCos) {
    // The colour: (component x alpha) x 255, NaN and below 0 to 0, above 255 to 255, then truncated, exactly
    // as colorByte does one at a time; its four bytes end up in the last lane, the others zero.
    __m128 k = _mm_loadu_ps(&p.color.r);
    if (premultiply)
        k = _mm_mul_ps(k, _mm_setr_ps(p.color.a, p.color.a, p.color.a, 1.0f));
    k = _mm_min_ps(_mm_max_ps(_mm_mul_ps(k, _mm_set1_ps(255.0f)), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i words = _mm_cvttps_epi32(k);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(words, words), _mm_setzero_si128());
    const __m128 color = _mm_castsi128_ps(_mm_slli_si128(packed, 12));

    const __m128 lowLanes = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0));
    const __m128 half = _mm_and_ps(_mm_mul_ps(_mm_set1_ps(p.size), _mm_set1_ps(0.5f)), lowLanes);
    __m128 bl, br, tr, tl;
    if (cosSin) {
        const __m128 a = _mm_mul_ps(half, lowPair(cosSin));      // (h cos, h sin)
        const __m128 b = _mm_mul_ps(half, lowPair(sinMinusCos)); // (h sin, -h cos)
        const __m128 minusB = _mm_xor_ps(b, _mm_castsi128_ps(_mm_setr_epi32(INT32_MIN, INT32_MIN, 0, 0)));
        bl = _mm_add_ps(_mm_sub_ps(b, a), at);
        br = _mm_add_ps(_mm_add_ps(b, a), at);
        tr = _mm_add_ps(_mm_sub_ps(a, b), at);
        tl = _mm_add_ps(_mm_sub_ps(minusB, a), at);
    } else {
        bl = _mm_sub_ps(at, half);
        br = _mm_add_ps(at, _mm_xor_ps(half, _mm_castsi128_ps(_mm_setr_epi32(0, INT32_MIN, 0, 0))));
        tr = _mm_add_ps(at, half);
        tl = _mm_add_ps(at, _mm_xor_ps(half, _mm_castsi128_ps(_mm_setr_epi32(INT32_MIN, 0, 0, 0))));
    }
    static_assert(offsetof(vlV3F_C4B_T2F, colors) == 3 * sizeof(float));
    _mm_storeu_ps(&quad.bl.vertices.x, _mm_or_ps(bl, color));
    _mm_storeu_ps(&quad.br.vertices.x, _mm_or_ps(br, color));
    _mm_storeu_ps(&quad.tr.vertices.x, _mm_or_ps(tr, color));
    _mm_storeu_ps(&quad.tl.vertices.x, _mm_or_ps(tl, color));
}

#else

[[gnu::always_inline]] inline void writeParticleQuad(vlV3F_C4B_T2F_Quad& quad, const sVLParticle& p,
                                                     CGPoint at, bool premultiply, const float* cosSin,
                                                     const float*) {
    const vlColor4F& k = p.color;
    const vlColor4B color =
        premultiply
            ? vlColor4B{colorByte(k.r * k.a), colorByte(k.g * k.a), colorByte(k.b * k.a), colorByte(k.a)}
            : vlColor4B{colorByte(k.r), colorByte(k.g), colorByte(k.b), colorByte(k.a)};
    quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;
    const float h = p.size / 2;
    const float x = at.x, y = at.y;
    if (cosSin) {
        // The corners (+-h, +-h) turned: two products serve all four.
        const float hc = h * cosSin[0], hs = h * cosSin[1];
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

#endif

// What writing a run of quads needs, in locals: the colour bytes it writes may alias any member.
struct RunOfQuads {
    const sVLParticle* particles = nullptr;
    unsigned count = 0;
    // Live particle k of the run draws quad quads[begin + k] when alone, quads[first + its atlasIndex] in a
    // batch; indices from `slots` on are skipped.
    unsigned begin = 0;
    vlV3F_C4B_T2F_Quad* quads = nullptr;
    unsigned slots = 0, first = 0;
    bool batched = false, grouped = false, premultiply = false;
    CGPoint reference, offset;
};

WKL_AVX2_WHERE_PRESENT void writeRun(const RunOfQuads& r) {
    // The run's turns in one loop of their own (none when no particle of the run turns), then its quads.
    const sVLParticle* run = r.particles;
    const unsigned n = r.count;
    float rotations[VLParticleSystem::kParticleRun];
    Turns turns;
    std::uint32_t turning = 0;
    for (unsigned i = 0; i < n; ++i) {
        rotations[i] = run[i].rotation;
        turning |= std::bit_cast<std::uint32_t>(rotations[i]) & 0x7FFFFFFFu;
    }
    if (turning)
        turnsOf(rotations, turns, n);
    // Everything the loop reads in locals: the quads it writes may alias any of it.
    vlV3F_C4B_T2F_Quad* const quads = r.quads;
    const unsigned begin = r.begin, slots = r.slots, first = r.first;
    const bool batched = r.batched, grouped = r.grouped, premultiply = r.premultiply;
#if defined(__SSE2__)
    const __m128 reference = lowPair(&r.reference.x), offset = lowPair(&r.offset.x);
#else
    const CGPoint reference = r.reference, offset = r.offset;
#endif
    for (unsigned i = 0; i < n; ++i) {
        const sVLParticle& p = run[i];
        const unsigned index = batched ? first + p.atlasIndex : begin + i;
        if (index >= slots)
            continue;
#if defined(__SSE2__)
        // As drawPosition places it.
        const __m128 pos = lowPair(&p.pos.x);
        const __m128 at = _mm_add_ps(
            grouped ? pos : _mm_sub_ps(pos, _mm_sub_ps(reference, lowPair(&p.startPos.x))), offset);
#else
        const CGPoint at = (grouped ? p.pos : p.pos - (reference - p.startPos)) + offset;
#endif
        const bool turned = p.rotation != 0;
        writeParticleQuad(quads[index], p, at, premultiply, turned ? &turns.cosSin[2 * i] : nullptr,
                          &turns.sinMinusCos[2 * i]);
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
    Turns turns;
    const bool turned = p->rotation != 0;
    if (turned)
        turnsOf(&p->rotation, turns, 1);
#if defined(__SSE2__)
    const __m128 at = lowPair(&position.x);
#else
    const CGPoint at = position;
#endif
    writeParticleQuad(*quad, *p, at, _opacityModifyRGB, turned ? turns.cosSin : nullptr, turns.sinMinusCos);
}

void VLParticleSystemQuad::updateQuadsWithParticles(CGPoint reference, unsigned begin, unsigned end) {
    const unsigned n = std::min(end - begin, kParticleRun);
    _particleIdx = end;
    // In a batch, each particle record owns a slot of the system's block of the batch's atlas, and the
    // system's position is added; alone, live particle k draws quad k.
    RunOfQuads run;
    run.particles = _particles.data() + begin;
    run.count = n;
    run.begin = begin;
    run.batched = _batchNode != nullptr;
    run.grouped = positionType() == kVLPositionTypeGrouped;
    run.premultiply = _opacityModifyRGB;
    run.reference = reference;
    if (_batchNode) {
        VLTextureAtlas* atlas = _batchNode->textureAtlas();
        if (!atlas)
            return;
        run.quads = atlas->quads();
        run.slots = atlas->capacity();
        run.first = _atlasIndex;
        run.offset = position();
    } else {
        run.quads = _quads.data();
        run.slots = static_cast<unsigned>(_quads.size());
    }
    writeRun(run);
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

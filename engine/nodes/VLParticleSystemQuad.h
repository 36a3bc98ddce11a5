#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/render/VLQuadBuffers.h"
#include "engine/nodes/VLParticleSystem.h"

#include <GLES2/gl2.h>
#include <vector>

class VLSpriteFrame;

// Draws every live particle as a textured, coloured, turned square. It keeps one quad per pool record,
// writes the quads of the live particles a run at a time as an update moves them (live particle k always
// writes quad k), uploads the live quads when next drawn and draws them with one indexed call. In a
// VLParticleBatchNode it writes its quads straight into the batch's atlas instead and owns no quads and no GL
// buffers.
class VLParticleSystemQuad : public VLParticleSystem {
public:
    using Quad = vlV3F_C4B_T2F_Quad;

    [[nodiscard]] static VLParticleSystemQuad* particleWithFile(const std::string& file);
    [[nodiscard]] static VLParticleSystemQuad* particleWithTotalParticles(unsigned count);

    VLParticleSystemQuad();
    ~VLParticleSystemQuad() override;

    [[nodiscard]] bool initWithTotalParticles(unsigned count) override;

    // Quads and indices for the pool; false (nothing kept) when they cannot be allocated.
    bool allocMemory();
    void initIndices();
    // The vertex array with its two buffers, made on the main thread (a caller elsewhere waits for it).
    void initVAO();
    // Texture coordinates of the rectangle (points) for every quad, inset by half a texel on each side.
    void initTexCoordsWithRect(CGRect rect);

    using VLParticleSystem::setTexture;
    // The whole texture.
    void setTexture(VLTexture2D* texture) override;
    void setTexture(VLTexture2D* texture, CGRect rect);
    // Takes the frame's texture (whole) when it is another one; the frame's rectangle is not used.
    void setDisplayFrame(VLSpriteFrame* frame);

    void updateQuadWithParticle(sVLParticle* particle, CGPoint position) override;
    // Writes a run's quads without a call per particle; a subclass drawing particles its own way overrides
    // both.
    void updateQuadsWithParticles(CGPoint reference, unsigned begin, unsigned end) override;
    void postStep() override;
    void draw() override;

    // Growing beyond the pool reallocates it and resets the system; shrinking keeps the allocation. Counts
    // over kMaxParticles, or any change while in a batch (whose atlas block has a fixed size), are refused
    // with a log line.
    void setTotalParticles(unsigned count) override;
    void setBatchNode(VLParticleBatchNode* batchNode) override;

    // Own quads and indices (empty while in a batch).
    const std::vector<Quad>& quads() const { return _quads; }
    const std::vector<GLushort>& indices() const { return _indices; }
    GLuint vertexArray() const { return _buffers.vertexArray(); }
    GLuint vertexBuffer() const { return _buffers.vertexBuffer(); }
    GLuint indexBuffer() const { return _buffers.indexBuffer(); }

private:
    void releaseMemory();

    std::vector<Quad> _quads;
    std::vector<GLushort> _indices;
    // Flat quads: positions go up as two components.
    VLQuadBuffers _buffers{2};
    // The rectangle of the texture the quads show, kept for quads added when the pool grows.
    CGRect _textureRect;
    // Quads written since the last upload.
    bool _quadsChanged = false;
};

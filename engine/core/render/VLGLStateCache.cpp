#include "engine/core/render/VLGLStateCache.h"

#include "engine/core/render/VLGLShim.h"
#include "engine/core/render/VLMatrixStack.h"

#include <array>

namespace {

constexpr GLuint unknown = static_cast<GLuint>(-1);

struct StateCache {
    GLuint program = unknown;
    GLenum blendSource = unknown;
    GLenum blendDestination = unknown;
    GLuint activeUnit = unknown;
    std::array<GLuint, kVLMaxActiveTexture> textures = filled();
    GLuint vao = 0;
    unsigned attributes = 0;

    static std::array<GLuint, kVLMaxActiveTexture> filled() {
        std::array<GLuint, kVLMaxActiveTexture> slots;
        slots.fill(unknown);
        return slots;
    }
};

// One cache per thread, which is one per GL context in this engine.
thread_local StateCache cache;

} // namespace

void vlGLInvalidateStateCache() {
    vmGLFreeAll();
    cache.attributes = 0;
    cache.program = unknown;
    cache.blendSource = unknown;
    cache.blendDestination = unknown;
    cache.activeUnit = unknown;
    cache.textures = StateCache::filled();
}

void vlGLDeleteProgram(GLuint program) {
    if (program == cache.program)
        cache.program = unknown;
    VLGLShim::deleteProgram(program);
}

void vlGLUseProgram(GLuint program) {
    if (program == cache.program)
        return;
    cache.program = program;
    VLGLShim::useProgram(program);
}

void vlGLSetBlending(GLenum source, GLenum destination) {
    if (source == GL_ONE && destination == GL_ZERO) {
        VLGLShim::disable(GL_BLEND);
    } else {
        VLGLShim::enable(GL_BLEND);
        VLGLShim::blendFunc(source, destination);
    }
}

void vlGLBlendFunc(GLenum source, GLenum destination) {
    if (source == cache.blendSource && destination == cache.blendDestination)
        return;
    cache.blendSource = source;
    cache.blendDestination = destination;
    vlGLSetBlending(source, destination);
}

void vlGLBindTextureN(GLuint unit, GLuint texture) {
    if (unit >= kVLMaxActiveTexture)
        return;
    // Callers go on to set parameters or upload pixels on the active unit, so it must be `unit` even when
    // the bind itself is skipped.
    if (cache.activeUnit != unit) {
        cache.activeUnit = unit;
        VLGLShim::activeTexture(GL_TEXTURE0 + unit);
    }
    if (cache.textures[unit] == texture)
        return;
    cache.textures[unit] = texture;
    VLGLShim::bindTexture(GL_TEXTURE_2D, texture);
}

void vlGLBindTexture2D(GLuint texture) {
    vlGLBindTextureN(0, texture);
}

void vlGLDeleteTexture(GLuint texture) {
    for (GLuint& slot : cache.textures)
        if (slot == texture)
            slot = unknown;
    VLGLShim::deleteTexture(texture);
}

void vlGLBindVAO(GLuint vao) {
    if (cache.vao == vao)
        return;
    cache.vao = vao;
    VLGLShim::bindVertexArray(vao);
}

void vlGLEnableVertexAttribs(unsigned flags) {
    vlGLBindVAO(0);
    static constexpr struct {
        unsigned flag;
        GLuint index;
    } attributes[] = {{kVLVertexAttribFlag_Position, kVLVertexAttrib_Position},
                      {kVLVertexAttribFlag_Color, kVLVertexAttrib_Color},
                      {kVLVertexAttribFlag_TexCoords, kVLVertexAttrib_TexCoords}};
    for (const auto& attribute : attributes) {
        const bool wanted = (flags & attribute.flag) != 0;
        if (wanted == ((cache.attributes & attribute.flag) != 0))
            continue;
        if (wanted) {
            cache.attributes |= attribute.flag;
            VLGLShim::enableVertexAttribArray(attribute.index);
        } else {
            cache.attributes &= ~attribute.flag;
            VLGLShim::disableVertexAttribArray(attribute.index);
        }
    }
}

void vlGLEnable(unsigned) {}

void vlNotifyProjectionChanged() {}

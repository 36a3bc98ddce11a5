/*
 * Keeps a per-thread copy of the GL state that was last set and forwards a change to `VLGLShim`
 * only when it differs from that copy. Entries that cannot be relied on hold a sentinel, which
 * makes the next request go through. Deleting an object resets the entries that name it, and
 * invalidation resets nearly everything. The viewport is the exception: it is sent to GL on every
 * call, and only its widening factor is remembered.
 */
#include "engine/core/render/VLGLStateCache.h"

#include "engine/core/render/VLGLShim.h"
#include "engine/core/render/VLMatrixStack.h"

#include <array>
#include <cstdint>

namespace {

// Zero cannot serve as the sentinel, because 0 is a valid request for programs and textures and
// GL_ZERO is a valid blend factor.
constexpr GLuint unknown = static_cast<GLuint>(-1);

struct StateCache {
    GLuint program = unknown;
    GLenum blendSource = unknown;
    GLenum blendDestination = unknown;
    GLuint activeUnit = unknown;
    std::array<GLuint, kVLMaxActiveTexture> textures = filled();
    // Unlike the fields above, these two start at real values: a new context has vertex array 0
    // bound and its attribute arrays disabled.
    GLuint vao = 0;
    unsigned attributes = 0;
    int widening = 1;
    // GL_MAX_VIEWPORT_DIMS, read at the first viewport after invalidation; zero until then.
    std::array<GLint, 2> maxViewport{};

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
    cache.widening = 1;
    cache.maxViewport = {};
}

// GL may hand a deleted name out again. If the cache kept it, a new program with that name would
// look current and `vlGLUseProgram` would skip it.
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
    // Checked before `unit` indexes the array; a unit out of range changes neither the active unit
    // nor a binding.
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
    // Enabled arrays are part of the bound vertex-array object, and `cache.attributes` describes
    // object 0, so that one must be bound before the comparison.
    vlGLBindVAO(0);
    static constexpr struct {
        unsigned flag;
        GLuint index;
    } attributes[] = {{kVLVertexAttribFlag_Position, kVLVertexAttrib_Position},
                      {kVLVertexAttribFlag_Color, kVLVertexAttrib_Color},
                      {kVLVertexAttribFlag_TexCoords, kVLVertexAttrib_TexCoords}};
    for (const auto& attribute : attributes) {
        const bool wanted = (flags & attribute.flag) != 0;
        // Only differing bits reach GL. With flags 5 (position, texture coordinates) and a cached
        // 3 (position, colour), position is skipped, colour disabled and texture coordinates
        // enabled, leaving 5.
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

void vlGLViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (cache.maxViewport[0] == 0)
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, cache.maxViewport.data());
    // Odd sides would put the widened viewport's corner between pixels.
    int widening = 1;
    // Takes the largest factor that fits both limits, with 64-bit products so that large sides
    // cannot overflow. Under a 4096 by 4096 limit, 480 by 320 gets 8 (3840 by 2560), and 1024 by
    // 768 gets 4. If none fits, the factor stays 1.
    if (width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0)
        for (const int k : {8, 4, 2})
            if (std::int64_t(width) * k <= cache.maxViewport[0] &&
                std::int64_t(height) * k <= cache.maxViewport[1]) {
                widening = k;
                break;
            }
    cache.widening = widening;
    // Moves the corner back by half of the added size, which keeps the centre in place. For x = 0,
    // width 480 and factor 8, left is -7 * 240 = -1680 and the right edge 2160, still centred on
    // 240.
    const GLint left = x - (widening - 1) * (width / 2);
    const GLint bottom = y - (widening - 1) * (height / 2);
    glViewport(left, bottom, width * widening, height * widening);
}

int vlGLViewportWidening() {
    return cache.widening;
}

#pragma once

#include <GLES2/gl2.h>

// The functions through which the whole engine changes GL state. Each remembers what it last set and skips
// the GL call when asked for the same again. Code that changes these states behind the cache's back calls
// `vlGLInvalidateStateCache`.
//
// The remembered state belongs to the calling thread: a thread with a GL context of its own (a texture
// loader) keeps its own cache, so its binds never make the drawing thread skip a bind it needs.

// The fixed vertex attribute indices every engine shader binds.
enum : GLuint {
    kVLVertexAttrib_Position = 0,
    kVLVertexAttrib_Color = 1,
    kVLVertexAttrib_TexCoords = 2,
};

// Flags for `vlGLEnableVertexAttribs`.
enum : unsigned {
    kVLVertexAttribFlag_None = 0,
    kVLVertexAttribFlag_Position = 1 << 0,
    kVLVertexAttribFlag_Color = 1 << 1,
    kVLVertexAttribFlag_TexCoords = 1 << 2,
    kVLVertexAttribFlag_PosColorTex =
        kVLVertexAttribFlag_Position | kVLVertexAttribFlag_Color | kVLVertexAttribFlag_TexCoords,
};

// Texture units the cache tracks.
inline constexpr int kVLMaxActiveTexture = 16;

// Frees the matrix stacks and forgets the program, the blend factors, the active unit, every bound
// texture and the attribute flags; the vertex-array binding is kept.
void vlGLInvalidateStateCache();
void vlGLDeleteProgram(GLuint program);
void vlGLUseProgram(GLuint program);
// Blending with (ONE, ZERO) is the same as no blending, so that pair turns GL blending off.
void vlGLBlendFunc(GLenum source, GLenum destination);
void vlGLSetBlending(GLenum source, GLenum destination);
// Leaves `unit` active with `texture` bound to it, also when the cache skips the bind.
void vlGLBindTextureN(GLuint unit, GLuint texture);
void vlGLBindTexture2D(GLuint texture);
// Forgets the texture on every unit that holds it (GL unbinds a deleted texture everywhere), then deletes it.
void vlGLDeleteTexture(GLuint texture);
void vlGLBindVAO(GLuint vao);
// Unbinds any vertex-array object, then enables exactly the attributes of `flags`.
void vlGLEnableVertexAttribs(unsigned flags);
// Kept for the drawing code that passes its server-state flags; GL server state needs no cache here.
void vlGLEnable(unsigned flags);
void vlNotifyProjectionChanged();
// Sets the viewport to the rectangle asked for, widened about its centre by a power of two (up to 8) where GL
// allows so wide a viewport and both sides are even, so that drawing that overlaps the rectangle's edges
// stays inside the viewport: Mesa's software renderer sends every draw with a vertex outside the viewport
// through its slow clipping stage, and its fast path for unrotated quads never sees them. Programs divide x
// and y of the projection by the widening (`vlGLViewportWidening`) when they take it, so every vertex lands
// on the same pixel as before, exactly: power-of-two scales round the same as unscaled values.
void vlGLViewport(GLint x, GLint y, GLsizei width, GLsizei height);
// The factor by which the viewport last set with `vlGLViewport` is wider than asked for; 1 after
// invalidation.
int vlGLViewportWidening();

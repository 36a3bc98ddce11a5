#pragma once

#include <GLES2/gl2.h>

#include <cstddef>

// The thin layer through which the engine's GL caches reach the driver. Every call that a cache exists to
// avoid goes through here and is counted, so that tests can prove a redundant state change never reached
// GL. The counters belong to the calling thread, like the caches themselves (one GL context per thread).
//
// It also holds the entry points that ES 2.0 does not guarantee (vertex-array objects, buffer mapping,
// framebuffer discard, fences). They are looked up at run time, once a context is current, and each is used
// only when the driver names its extension (fences: ES 3.0 or GL_APPLE_sync).
class VLGLShim {
public:
    enum class Call {
        UseProgram,
        DeleteProgram,
        BlendFunc,
        Enable,
        Disable,
        ActiveTexture,
        BindTexture,
        DeleteTexture,
        BindVertexArray,
        EnableVertexAttribArray,
        DisableVertexAttribArray,
        Uniform,
        DiscardFramebuffer,
        Count_
    };

    // Calls made on this thread since the last reset.
    static unsigned long count(Call call);
    static void resetCounts();

    static void useProgram(GLuint program);
    static void deleteProgram(GLuint program);
    static void blendFunc(GLenum source, GLenum destination);
    static void enable(GLenum capability);
    static void disable(GLenum capability);
    static void activeTexture(GLenum unit);
    static void bindTexture(GLenum target, GLuint texture);
    static void deleteTexture(GLuint texture);
    static void enableVertexAttribArray(GLuint index);
    static void disableVertexAttribArray(GLuint index);

    static void uniform1i(GLint location, GLint value);
    static void uniform1f(GLint location, GLfloat v0);
    static void uniform2f(GLint location, GLfloat v0, GLfloat v1);
    static void uniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2);
    static void uniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
    static void uniform2fv(GLint location, GLsizei count, const GLfloat* values);
    static void uniform3fv(GLint location, GLsizei count, const GLfloat* values);
    static void uniform4fv(GLint location, GLsizei count, const GLfloat* values);
    static void uniformMatrix4fv(GLint location, GLsizei count, const GLfloat* values);

    // Extensions. Each `has` reads the driver once (a context must be current on the first question).
    static bool hasVertexArrayObjects();
    static bool hasMapBuffer();
    static bool hasDiscardFramebuffer();
    static bool hasFenceSync();
    // Without the extension these do nothing (bind) or hand out 0 / null.
    static void genVertexArrays(GLsizei count, GLuint* arrays);
    static void deleteVertexArrays(GLsizei count, const GLuint* arrays);
    static void bindVertexArray(GLuint array);
    static void* mapBuffer(GLenum target, GLenum access);
    static GLboolean unmapBuffer(GLenum target);
    static void discardFramebuffer(GLenum target, GLsizei count, const GLenum* attachments);
    // A fence behind every command issued so far; null without fences.
    static GLsync fenceSync();
    // Waits up to `timeoutNanoseconds` for the fence, flushing first. The answer has ES 3.0's values:
    // condition satisfied or already signalled once it is passed, timeout expired, or wait failed (also
    // without fences).
    static GLenum clientWaitSync(GLsync fence, GLuint64 timeoutNanoseconds);
    static void deleteSync(GLsync fence);

    // Prints a pending GL error as "OpenGL error 0x%04X in %s %d"; the work goes on. True when there was one.
    static bool checkError(const char* operation, int line);

    // Whether the blank-separated extension list holds exactly `name` as one of its words.
    static bool extensionListContains(const char* list, const char* name);
};

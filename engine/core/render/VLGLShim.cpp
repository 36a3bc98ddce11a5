/*
 * Wraps GL calls so that the state-changing ones are counted per thread before they reach the
 * driver, and forwards optional entry points through one table of function pointers. The table is
 * filled by the first request that finds a current context and then serves the whole process.
 * Pointers that only work together are kept or dropped as a group, so testing one of them answers
 * for its group. Wrappers for absent functions fall back to zeros, null or a failure value, so
 * callers can run the same path with or without the extension.
 */
#include "engine/core/render/VLGLShim.h"

#include "platform/core/Log.h"
#include <GLES2/gl2ext.h>

#include <SDL.h>
#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

using Counts = std::array<unsigned long, static_cast<std::size_t>(VLGLShim::Call::Count_)>;

// Per thread, as the state caches are: a loader thread with its own context must not disturb the counts
// that the drawing thread's tests read.
thread_local Counts counts{};

// Counts the request, whether or not GL accepts it. `Count_` is the array's size and not a valid
// index.
void tally(VLGLShim::Call call) {
    ++counts[static_cast<std::size_t>(call)];
}

// Entry points of the optional extensions, resolved once per process (they are the same for every context
// of one driver).
struct Extensions {
    // A null pointer means the function is absent. The three vertex-array pointers are either all
    // set or all null, and so are the two mapping pointers and the three fence pointers.
    PFNGLGENVERTEXARRAYSOESPROC genVertexArrays = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArray = nullptr;
    PFNGLMAPBUFFEROESPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBuffer = nullptr;
    PFNGLDISCARDFRAMEBUFFEREXTPROC discardFramebuffer = nullptr;
    // ES 3.0's fences and GL_APPLE_sync's have one signature and one set of constants.
    PFNGLFENCESYNCAPPLEPROC fenceSync = nullptr;
    PFNGLCLIENTWAITSYNCAPPLEPROC clientWaitSync = nullptr;
    PFNGLDELETESYNCAPPLEPROC deleteSync = nullptr;
};

// The major version of an "OpenGL ES M.N ..." context; 2 for anything else.
int esMajorVersion() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    // Both numbers must parse: "OpenGL ES 3.2 ..." gives 3, while a null string or "OpenGL ES-CM
    // 1.1" stops the scan early and falls through to 2.
    if (version && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2)
        return major;
    return 2;
}

// The list is asked first because a non-null address from SDL does not prove that the current
// context supports the function.
template <class F>
F lookUp(const char* extensions, const char* extension, const char* function) {
    if (!VLGLShim::extensionListContains(extensions, extension))
        return nullptr;
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(function));
}

// Returns the shared table, filling it under the lock on the first call that can read the
// extension list. Later calls only take the lock and return the same table.
const Extensions& extensions() {
    static Extensions table;
    static bool loaded = false;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (!loaded) {
        // Without a current context there is no list yet: everything reads as absent until a later ask.
        const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (!list)
            return table;
        // Set only once a list was read, so a call made too early does not fix the table as empty.
        // The lock is held until the table is complete, so the flag may precede the lookups.
        loaded = true;
        table.genVertexArrays =
            lookUp<PFNGLGENVERTEXARRAYSOESPROC>(list, "GL_OES_vertex_array_object", "glGenVertexArraysOES");
        table.deleteVertexArrays = lookUp<PFNGLDELETEVERTEXARRAYSOESPROC>(list, "GL_OES_vertex_array_object",
                                                                          "glDeleteVertexArraysOES");
        table.bindVertexArray =
            lookUp<PFNGLBINDVERTEXARRAYOESPROC>(list, "GL_OES_vertex_array_object", "glBindVertexArrayOES");
        // One missing function clears the whole group; otherwise code could create vertex-array
        // objects that it cannot bind or delete.
        if (!table.genVertexArrays || !table.deleteVertexArrays || !table.bindVertexArray)
            table.genVertexArrays = nullptr, table.deleteVertexArrays = nullptr,
            table.bindVertexArray = nullptr;
        table.mapBuffer = lookUp<PFNGLMAPBUFFEROESPROC>(list, "GL_OES_mapbuffer", "glMapBufferOES");
        table.unmapBuffer = lookUp<PFNGLUNMAPBUFFEROESPROC>(list, "GL_OES_mapbuffer", "glUnmapBufferOES");
        // A buffer that can be mapped but not unmapped would be unusable for drawing, so half a
        // pair counts as none.
        if (!table.mapBuffer || !table.unmapBuffer)
            table.mapBuffer = nullptr, table.unmapBuffer = nullptr;
        table.discardFramebuffer = lookUp<PFNGLDISCARDFRAMEBUFFEREXTPROC>(list, "GL_EXT_discard_framebuffer",
                                                                          "glDiscardFramebufferEXT");
        // Fences are core in ES 3.0 and carry no suffix there, and such a context need not list
        // GL_APPLE_sync. They are therefore looked up directly, without the extension test.
        if (esMajorVersion() >= 3) {
            table.fenceSync = reinterpret_cast<PFNGLFENCESYNCAPPLEPROC>(SDL_GL_GetProcAddress("glFenceSync"));
            table.clientWaitSync =
                reinterpret_cast<PFNGLCLIENTWAITSYNCAPPLEPROC>(SDL_GL_GetProcAddress("glClientWaitSync"));
            table.deleteSync =
                reinterpret_cast<PFNGLDELETESYNCAPPLEPROC>(SDL_GL_GetProcAddress("glDeleteSync"));
        } else {
            table.fenceSync = lookUp<PFNGLFENCESYNCAPPLEPROC>(list, "GL_APPLE_sync", "glFenceSyncAPPLE");
            table.clientWaitSync =
                lookUp<PFNGLCLIENTWAITSYNCAPPLEPROC>(list, "GL_APPLE_sync", "glClientWaitSyncAPPLE");
            table.deleteSync = lookUp<PFNGLDELETESYNCAPPLEPROC>(list, "GL_APPLE_sync", "glDeleteSyncAPPLE");
        }
        // Applies to both branches above: a fence that cannot be waited on or deleted is treated
        // as no fence support.
        if (!table.fenceSync || !table.clientWaitSync || !table.deleteSync)
            table.fenceSync = nullptr, table.clientWaitSync = nullptr, table.deleteSync = nullptr;
    }
    return table;
}

} // namespace

unsigned long VLGLShim::count(Call call) {
    return counts[static_cast<std::size_t>(call)];
}

// Clears the calling thread's counters only; those of other threads keep running.
void VLGLShim::resetCounts() {
    counts.fill(0);
}

void VLGLShim::useProgram(GLuint program) {
    tally(Call::UseProgram);
    glUseProgram(program);
}

void VLGLShim::deleteProgram(GLuint program) {
    tally(Call::DeleteProgram);
    glDeleteProgram(program);
}

void VLGLShim::blendFunc(GLenum source, GLenum destination) {
    tally(Call::BlendFunc);
    glBlendFunc(source, destination);
}

void VLGLShim::enable(GLenum capability) {
    tally(Call::Enable);
    glEnable(capability);
}

void VLGLShim::disable(GLenum capability) {
    tally(Call::Disable);
    glDisable(capability);
}

void VLGLShim::activeTexture(GLenum unit) {
    tally(Call::ActiveTexture);
    glActiveTexture(unit);
}

void VLGLShim::bindTexture(GLenum target, GLuint texture) {
    tally(Call::BindTexture);
    glBindTexture(target, texture);
}

void VLGLShim::deleteTexture(GLuint texture) {
    tally(Call::DeleteTexture);
    glDeleteTextures(1, &texture);
}

void VLGLShim::enableVertexAttribArray(GLuint index) {
    tally(Call::EnableVertexAttribArray);
    glEnableVertexAttribArray(index);
}

void VLGLShim::disableVertexAttribArray(GLuint index) {
    tally(Call::DisableVertexAttribArray);
    glDisableVertexAttribArray(index);
}

// All uniform setters share the one `Uniform` counter, whatever their type. The array forms add
// one per call, not one per element.
void VLGLShim::uniform1i(GLint location, GLint value) {
    tally(Call::Uniform);
    glUniform1i(location, value);
}

void VLGLShim::uniform1f(GLint location, GLfloat v0) {
    tally(Call::Uniform);
    glUniform1f(location, v0);
}

void VLGLShim::uniform2f(GLint location, GLfloat v0, GLfloat v1) {
    tally(Call::Uniform);
    glUniform2f(location, v0, v1);
}

void VLGLShim::uniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) {
    tally(Call::Uniform);
    glUniform3f(location, v0, v1, v2);
}

void VLGLShim::uniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) {
    tally(Call::Uniform);
    glUniform4f(location, v0, v1, v2, v3);
}

void VLGLShim::uniform2fv(GLint location, GLsizei count, const GLfloat* values) {
    tally(Call::Uniform);
    glUniform2fv(location, count, values);
}

void VLGLShim::uniform3fv(GLint location, GLsizei count, const GLfloat* values) {
    tally(Call::Uniform);
    glUniform3fv(location, count, values);
}

// `count` is in vectors, not floats: a count of 2 reads 8 floats from `values`.
void VLGLShim::uniform4fv(GLint location, GLsizei count, const GLfloat* values) {
    tally(Call::Uniform);
    glUniform4fv(location, count, values);
}

// ES 2.0 accepts only GL_FALSE for the transpose argument, so the matrices must already be in
// column-major order.
void VLGLShim::uniformMatrix4fv(GLint location, GLsizei count, const GLfloat* values) {
    tally(Call::Uniform);
    glUniformMatrix4fv(location, count, GL_FALSE, values);
}

// Testing one pointer is enough, since the table never holds an incomplete group.
bool VLGLShim::hasVertexArrayObjects() {
    return extensions().bindVertexArray != nullptr;
}

bool VLGLShim::hasMapBuffer() {
    return extensions().mapBuffer != nullptr;
}

bool VLGLShim::hasDiscardFramebuffer() {
    return extensions().discardFramebuffer != nullptr;
}

bool VLGLShim::hasFenceSync() {
    return extensions().fenceSync != nullptr;
}

// Without the extension the array is filled with 0, the name of GL's default vertex-array state,
// so the caller never reads uninitialised names. `count` must not be negative, as it is converted
// to an unsigned size.
void VLGLShim::genVertexArrays(GLsizei count, GLuint* arrays) {
    if (extensions().genVertexArrays)
        extensions().genVertexArrays(count, arrays);
    else
        std::memset(arrays, 0, sizeof(GLuint) * static_cast<std::size_t>(count));
}

void VLGLShim::deleteVertexArrays(GLsizei count, const GLuint* arrays) {
    if (extensions().deleteVertexArrays)
        extensions().deleteVertexArrays(count, arrays);
}

// Counted even without the extension, unlike `discardFramebuffer`, which counts only calls that
// reach the driver.
void VLGLShim::bindVertexArray(GLuint array) {
    tally(Call::BindVertexArray);
    if (extensions().bindVertexArray)
        extensions().bindVertexArray(array);
}

void* VLGLShim::mapBuffer(GLenum target, GLenum access) {
    return extensions().mapBuffer ? extensions().mapBuffer(target, access) : nullptr;
}

// GL_FALSE is also what GL answers when the buffer's contents were lost while mapped, so one check
// by the caller covers both cases.
GLboolean VLGLShim::unmapBuffer(GLenum target) {
    return extensions().unmapBuffer ? extensions().unmapBuffer(target) : GL_FALSE;
}

void VLGLShim::discardFramebuffer(GLenum target, GLsizei count, const GLenum* attachments) {
    if (!extensions().discardFramebuffer)
        return;
    tally(Call::DiscardFramebuffer);
    extensions().discardFramebuffer(target, count, attachments);
}

// The condition and the zero flags are the only arguments GL accepts here.
GLsync VLGLShim::fenceSync() {
    return extensions().fenceSync ? extensions().fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE_APPLE, 0) : nullptr;
}

// A null fence, as `fenceSync` gives without support, is answered as a failed wait and never
// passed to the driver.
GLenum VLGLShim::clientWaitSync(GLsync fence, GLuint64 timeoutNanoseconds) {
    if (!fence || !extensions().clientWaitSync)
        return GL_WAIT_FAILED_APPLE;
    // The flush bit submits the fence along with the commands before it; an unsubmitted fence
    // might never signal, and the wait would use up its whole timeout.
    return extensions().clientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT_APPLE, timeoutNanoseconds);
}

void VLGLShim::deleteSync(GLsync fence) {
    if (fence && extensions().deleteSync)
        extensions().deleteSync(fence);
}

// Compares whole words, because extension names can be prefixes of others: "GL_EXT_a" is not found
// in "GL_EXT_ab", but is found in "GL_EXT_ab GL_EXT_a". A null list, null name or empty name gives
// false.
bool VLGLShim::extensionListContains(const char* list, const char* name) {
    if (!list || !name || !*name)
        return false;
    const std::size_t length = std::strlen(name);
    for (const char* word = list; *word;) {
        while (*word == ' ')
            ++word;
        const char* end = word;
        while (*end && *end != ' ')
            ++end;
        // The length test comes first and rejects longer words that merely begin with `name`.
        // Trailing blanks yield a word of length 0, which cannot match since `name` is not empty,
        // and the loop then ends.
        if (static_cast<std::size_t>(end - word) == length && std::strncmp(word, name, length) == 0)
            return true;
        word = end;
    }
    return false;
}

// `glGetError` also clears the flag it returns, so an error is reported once and blamed on the
// first check after it. GL_INVALID_ENUM, for example, prints as 0x0500.
bool VLGLShim::checkError(const char* operation, int line) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return false;
    platform::Log::error("OpenGL error 0x%04X in %s %d", error, operation, line);
    return true;
}

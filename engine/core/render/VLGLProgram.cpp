/*
 * Builds a GL program from two shader sources, links it and feeds its uniforms. The expected order
 * is init, then `addAttribute`, `link`, `updateUniforms`, and for each draw `use` followed by the
 * uniform setters. Sources are wrapped with a common header that declares the built-in uniforms,
 * and `updateUniforms` finds out which of them the program really uses, so that
 * `setUniformsForBuiltins` computes only those. The setters remember the last bytes sent to each
 * location and skip the GL call when nothing has changed.
 */
#include "engine/core/render/VLGLProgram.h"

#include "engine/core/files/VLFileUtils.h"
#include "engine/core/render/VLGLShim.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLMatrix.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/scene/VLDirector.h"
#include "platform/core/Log.h"
#include "platform/core/RefPtr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

using platform::Log;

namespace {

// Declared in both shaders whether used or not. A uniform the linked program does not use has
// location -1, and `updateUniforms` relies on that to tell which ones matter.
constexpr const char* uniformHeader = "uniform mat4 VL_PMatrix;\n"
                                      "uniform mat4 VL_MVMatrix;\n"
                                      "uniform mat4 VL_MVPMatrix;\n"
                                      "uniform vec4 VL_Time;\n"
                                      "uniform vec4 VL_SinTime;\n"
                                      "uniform vec4 VL_CosTime;\n"
                                      "uniform vec4 VL_Random01;\n"
                                      "//VL INCLUDES END\n\n";

// Accepts blanks before and after the '#', so "  # extension ..." counts too. Only the start of
// the word is compared; at the end of a short line `compare` takes what is there and simply does
// not match.
bool isDirectiveToHoist(const std::string& line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] != '#')
        return false;
    const std::size_t word = line.find_first_not_of(" \t", start + 1);
    if (word == std::string::npos)
        return false;
    return line.compare(word, 9, "extension") == 0 || line.compare(word, 7, "version") == 0;
}

using LogLengthGetter = void (*)(GLuint, GLenum, GLint*);
using LogGetter = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// Serves shaders and programs alike through the matching pair of GL getters. The reported length
// includes the terminating zero but `written` does not, so the final resize trims it off.
std::string logForOpenGLObject(GLuint object, LogLengthGetter lengthOf, LogGetter logOf) {
    if (object == 0)
        return {};
    GLint length = 0;
    lengthOf(object, GL_INFO_LOG_LENGTH, &length);
    if (length < 1)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    logOf(object, length, &written, text.data());
    text.resize(static_cast<std::size_t>(written));
    return text;
}

// No value means the file was not found or could not be opened; an empty file gives an empty
// string, which still counts as a source.
std::optional<std::string> readText(const std::string& name) {
    const std::string path = VLFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions(name);
    if (path.empty())
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Seconds of animation drawn so far: the director's frames times its interval.
float frameTime() {
    // Counted in frames, not read from a clock: 120 frames at an interval of 1/60 make 2 seconds,
    // however long they took to draw.
    const VLDirector* director = VLDirector::sharedDirector();
    return static_cast<float>(director->totalFrames() * director->animationInterval());
}

} // namespace

VLGLProgram* VLGLProgram::programWithVertexShaderByteArray(const char* vertexSource,
                                                           const char* fragmentSource) {
    RefPtr<VLGLProgram> made = RefPtr<VLGLProgram>::make();
    if (!made->initWithVertexShaderByteArray(vertexSource, fragmentSource))
        return nullptr;
    // `made` gives up its reference on return. The extra retain, balanced by the autorelease,
    // keeps the program alive for the caller, who must retain it to hold on to it.
    made->retain();
    made->autorelease();
    return made.get();
}

VLGLProgram* VLGLProgram::programWithVertexShaderFilename(const std::string& vertexFile,
                                                          const std::string& fragmentFile) {
    RefPtr<VLGLProgram> made = RefPtr<VLGLProgram>::make();
    if (!made->initWithVertexShaderFilename(vertexFile, fragmentFile))
        return nullptr;
    made->retain();
    made->autorelease();
    return made.get();
}

VLGLProgram::VLGLProgram() {
    // -1 is GL's "no such uniform", which the setters ignore, so the object is harmless to set
    // before `updateUniforms` has run.
    _uniforms.fill(-1);
}

VLGLProgram::~VLGLProgram() {
    // The shader ids are non-zero here only if `link` was never reached, as it deletes and zeroes
    // them.
    if (_vertShader)
        glDeleteShader(_vertShader);
    if (_fragShader)
        glDeleteShader(_fragShader);
    if (_program)
        vlGLDeleteProgram(_program);
}

// A null source leaves out that stage. On failure, what has been created so far stays in the
// members for the destructor to delete.
bool VLGLProgram::initWithVertexShaderByteArray(const char* vertexSource, const char* fragmentSource) {
    _program = glCreateProgram();
    if (_program == 0) {
        Log::error("VLGLProgram: no GL program could be created (is a GL context current?)");
        return false;
    }
    if (vertexSource && !compileShader(&_vertShader, GL_VERTEX_SHADER, vertexSource))
        return false;
    if (fragmentSource && !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fragmentSource))
        return false;
    if (_vertShader)
        glAttachShader(_program, _vertShader);
    if (_fragShader)
        glAttachShader(_program, _fragShader);
    // A new program starts with GL's own uniform values, so remembered ones would wrongly suppress
    // the first uploads.
    _hashForUniforms.clear();
    return true;
}

bool VLGLProgram::initWithVertexShaderFilename(const std::string& vertexFile,
                                               const std::string& fragmentFile) {
    const std::optional<std::string> vertex = readText(vertexFile);
    const std::optional<std::string> fragment = readText(fragmentFile);
    // One missing file is tolerated and passed on as a null source; only the lack of both is an
    // error here.
    if (!vertex && !fragment) {
        Log::error("VLGLProgram: neither '%s' nor '%s' can be read", vertexFile.c_str(),
                   fragmentFile.c_str());
        return false;
    }
    return initWithVertexShaderByteArray(vertex ? vertex->c_str() : nullptr,
                                         fragment ? fragment->c_str() : nullptr);
}

// GLSL ES wants #version first and #extension ahead of other code, so those lines move above the
// inserted precision and uniforms. The rest keeps its order after them. The move goes line by line
// and ignores surrounding conditionals: an #extension inside an #ifdef ends up outside it.
std::string VLGLProgram::assembleSource(GLenum type, const char* source) {
    std::string hoisted;
    std::string body;
    std::istringstream lines(source ? source : "");
    for (std::string line; std::getline(lines, line);) {
        std::string& target = isDirectiveToHoist(line) ? hoisted : body;
        target += line;
        target += '\n';
    }
    // Fragment shaders in ES 2.0 have no default float precision, so one has to be given; a
    // precision statement in the body still overrides it from there on.
    return hoisted + (type == GL_VERTEX_SHADER ? "precision highp float;\n" : "precision mediump float;\n") +
           uniformHeader + body;
}

bool VLGLProgram::compileShader(GLuint* shader, GLenum type, const char* source) {
    const std::string text = assembleSource(type, source);
    const char* sources[] = {text.c_str()};
    *shader = glCreateShader(type);
    glShaderSource(*shader, 1, sources, nullptr);
    glCompileShader(*shader);
    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return true;
    const std::string log = logForOpenGLObject(*shader, glGetShaderiv, glGetShaderInfoLog);
    // The assembled text is logged because the line numbers in the driver's message refer to it,
    // not to the source passed in.
    Log::error("VLGLProgram: the %s shader does not compile: %s\n%s",
               type == GL_VERTEX_SHADER ? "vertex" : "fragment", log.c_str(), text.c_str());
    // Zeroing the id keeps the destructor from deleting the shader a second time.
    glDeleteShader(*shader);
    *shader = 0;
    return false;
}

// GL applies a binding at the next link, so this has to come before `link`.
void VLGLProgram::addAttribute(const char* name, GLuint index) {
    glBindAttribLocation(_program, index, name);
}

bool VLGLProgram::link() {
    glLinkProgram(_program);
    // A shader that is still attached is only marked for deletion and goes away with the program,
    // so the ids can be dropped even when the link fails. The shader logs are empty from here on.
    if (_vertShader)
        glDeleteShader(_vertShader);
    if (_fragShader)
        glDeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    GLint status = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE)
        return true;
    Log::error("VLGLProgram: program %u does not link: %s", _program, programLog().c_str());
    return false;
}

// Call it after a successful link, as locations are fixed only then. The order of `names` must
// match the values of the kVLUniform constants, because each location is stored under its index
// and looked up by constant.
void VLGLProgram::updateUniforms() {
    static constexpr const char* names[kVLUniform_MAX] = {
        kVLUniformPMatrix_s, kVLUniformMVMatrix_s, kVLUniformMVPMatrix_s, kVLUniformTime_s,
        kVLUniformSinTime_s, kVLUniformCosTime_s,  kVLUniformRandom01_s,  kVLUniformSampler_s};
    for (int i = 0; i < kVLUniform_MAX; ++i)
        _uniforms[static_cast<std::size_t>(i)] = glGetUniformLocation(_program, names[i]);
    _usesMVP = uniform(kVLUniformMVPMatrix) != -1;
    // The separate matrices are sent only when the program uses both of them; one alone does not
    // set the flag.
    _usesMV = uniform(kVLUniformMVMatrix) != -1 && uniform(kVLUniformPMatrix) != -1;
    _usesTime =
        uniform(kVLUniformTime) != -1 || uniform(kVLUniformSinTime) != -1 || uniform(kVLUniformCosTime) != -1;
    _usesRandom = uniform(kVLUniformRandom01) != -1;
    // The sampler is written to the current program, so this one must be in use first; 0 is the
    // texture unit it reads from.
    use();
    setUniformLocationWithI1(uniform(kVLUniformSampler), 0);
}

void VLGLProgram::use() {
    vlGLUseProgram(_program);
}

GLint VLGLProgram::uniformLocationForName(const char* name) const {
    if (!name || _program == 0)
        return -1;
    return glGetUniformLocation(_program, name);
}

// Returns true when the value must be sent to GL, and records it as sent. Sending 1.0 twice to a
// location uploads once. The record is per program, so this program must be in use when a setter
// runs, or the upload goes elsewhere while the value counts as known. A value set by a direct GL
// call is not noticed either.
bool VLGLProgram::updateUniformLocation(GLint location, const void* data, std::size_t size) {
    if (location < 0)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    auto [entry, added] = _hashForUniforms.try_emplace(location);
    std::vector<unsigned char>& stored = entry->second;
    // The comparison is bytewise, so 0.0 and -0.0 count as different, which costs at most a spare
    // upload. A new entry is always sent.
    if (!added && stored.size() == size && std::memcmp(stored.data(), bytes, size) == 0)
        return false;
    // Same-sized values are copied over in place, so a uniform set every frame allocates only once.
    stored.assign(bytes, bytes + size);
    return true;
}

void VLGLProgram::setUniformLocationWithI1(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1)))
        VLGLShim::uniform1i(location, i1);
}

void VLGLProgram::setUniformLocationWithF1(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1)))
        VLGLShim::uniform1f(location, f1);
}

void VLGLProgram::setUniformLocationWithF1(GLint location, GLfloat f1, GLfloat f2) {
    const GLfloat values[] = {f1, f2};
    if (updateUniformLocation(location, values, sizeof(values)))
        VLGLShim::uniform2f(location, f1, f2);
}

void VLGLProgram::setUniformLocationWithF1(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    const GLfloat values[] = {f1, f2, f3};
    if (updateUniformLocation(location, values, sizeof(values)))
        VLGLShim::uniform3f(location, f1, f2, f3);
}

void VLGLProgram::setUniformLocationWithF1(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    const GLfloat values[] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, values, sizeof(values)))
        VLGLShim::uniform4f(location, f1, f2, f3, f4);
}

void VLGLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* values, GLsizei count) {
    // The count is checked first because a negative one would turn into a huge size when cast.
    if (count > 0 &&
        updateUniformLocation(location, values, sizeof(GLfloat) * 2 * static_cast<std::size_t>(count)))
        VLGLShim::uniform2fv(location, count, values);
}

void VLGLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* values, GLsizei count) {
    if (count > 0 &&
        updateUniformLocation(location, values, sizeof(GLfloat) * 3 * static_cast<std::size_t>(count)))
        VLGLShim::uniform3fv(location, count, values);
}

void VLGLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* values, GLsizei count) {
    if (count > 0 &&
        updateUniformLocation(location, values, sizeof(GLfloat) * 4 * static_cast<std::size_t>(count)))
        VLGLShim::uniform4fv(location, count, values);
}

void VLGLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, GLsizei count) {
    if (count > 0 &&
        updateUniformLocation(location, matrices, sizeof(GLfloat) * 16 * static_cast<std::size_t>(count)))
        VLGLShim::uniformMatrix4fv(location, count, matrices);
}

// Needs the program in use and its locations looked up. It works on local copies of the two
// matrices, so the widening correction below never reaches the matrix stacks.
void VLGLProgram::setUniformsForBuiltins() {
    vmMat4 projection, modelView;
    vmGLGetMatrix(VM_GL_PROJECTION, &projection);
    vmGLGetMatrix(VM_GL_MODELVIEW, &modelView);
    // The viewport is wider than the view by this power of two; x and y shrink by it to land on the same
    // pixels.
    if (const int widening = vlGLViewportWidening(); widening != 1) {
        const float shrink = 1.0f / float(widening);
        // Matrices are stored by columns, so elements 0 and 1 of each column feed x and y. With a
        // widening of 2, a clip x of 0.8 becomes 0.4, the same distance from the centre in a
        // viewport twice as wide. The z and w rows stay, which leaves depth and perspective alone.
        for (int column = 0; column < 4; ++column) {
            projection.mat[column * 4] *= shrink;
            projection.mat[column * 4 + 1] *= shrink;
        }
    }
    if (_usesMVP) {
        vmMat4 mvp;
        vmMat4Multiply(&mvp, &projection, &modelView);
        setUniformLocationWithMatrix4fv(uniform(kVLUniformMVPMatrix), mvp.mat, 1);
    }
    if (_usesMV) {
        setUniformLocationWithMatrix4fv(uniform(kVLUniformPMatrix), projection.mat, 1);
        setUniformLocationWithMatrix4fv(uniform(kVLUniformMVMatrix), modelView.mat, 1);
    }
    if (_usesTime) {
        const float t = frameTime();
        // At t = 8 the time vector is 0.8, 8, 16, 32, and the sines and cosines below are taken of
        // 1, 2, 4 and 8.
        setUniformLocationWithF1(uniform(kVLUniformTime), t / 10, t, t * 2, t * 4);
        setUniformLocationWithF1(uniform(kVLUniformSinTime), std::sin(t / 8), std::sin(t / 4),
                                 std::sin(t / 2), std::sin(t));
        setUniformLocationWithF1(uniform(kVLUniformCosTime), std::cos(t / 8), std::cos(t / 4),
                                 std::cos(t / 2), std::cos(t));
    }
    if (_usesRandom) {
        // random() yields 0 to 2^31 - 1, so dividing by 2^31 maps it to 0..1. The largest values
        // round up when cast to float, so exactly 1 can occur.
        constexpr float scale = 1.0f / 2147483648.0f;
        setUniformLocationWithF1(uniform(kVLUniformRandom01), static_cast<float>(random()) * scale,
                                 static_cast<float>(random()) * scale, static_cast<float>(random()) * scale,
                                 static_cast<float>(random()) * scale);
    }
}

// Empty when there is no shader object, which is the case after `link` and also after a failed
// compile, whose log has already been written out.
std::string VLGLProgram::vertexShaderLog() const {
    return logForOpenGLObject(_vertShader, glGetShaderiv, glGetShaderInfoLog);
}

std::string VLGLProgram::fragmentShaderLog() const {
    return logForOpenGLObject(_fragShader, glGetShaderiv, glGetShaderInfoLog);
}

std::string VLGLProgram::programLog() const {
    return logForOpenGLObject(_program, glGetProgramiv, glGetProgramInfoLog);
}

std::string VLGLProgram::description() const {
    char text[160];
    std::snprintf(text, sizeof text,
                  "<VLGLProgram = %p | Program = %u, VertexShader = %u, FragmentShader = %u>",
                  static_cast<const void*>(this), _program, _vertShader, _fragShader);
    return text;
}

#pragma once

#include "platform/core/Ref.h"

#include <GLES2/gl2.h>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

// The uniforms every engine shader can use without declaring them, in the order of `VLGLProgram::uniforms`.
enum {
    kVLUniformPMatrix,
    kVLUniformMVMatrix,
    kVLUniformMVPMatrix,
    kVLUniformTime,
    kVLUniformSinTime,
    kVLUniformCosTime,
    kVLUniformRandom01,
    kVLUniformSampler,
    kVLUniform_MAX,
};

inline constexpr const char* kVLUniformPMatrix_s = "VL_PMatrix";
inline constexpr const char* kVLUniformMVMatrix_s = "VL_MVMatrix";
inline constexpr const char* kVLUniformMVPMatrix_s = "VL_MVPMatrix";
inline constexpr const char* kVLUniformTime_s = "VL_Time";
inline constexpr const char* kVLUniformSinTime_s = "VL_SinTime";
inline constexpr const char* kVLUniformCosTime_s = "VL_CosTime";
inline constexpr const char* kVLUniformRandom01_s = "VL_Random01";
inline constexpr const char* kVLUniformSampler_s = "VL_Texture0";
inline constexpr const char* kVLUniformAlphaTestValue = "VL_AlphaValue";

inline constexpr const char* kVLAttributeNameColor = "a_color";
inline constexpr const char* kVLAttributeNamePosition = "a_position";
inline constexpr const char* kVLAttributeNameTexCoord = "a_texCoord";

// One linked GL ES program: compiled from a vertex and a fragment source behind the engine's uniform
// header, with its attributes bound to the engine's fixed indices. Uniform values are remembered per
// location so that a value already in GL is never sent again.
//
// Order of use: create from sources, `addAttribute` for each attribute, `link`, `updateUniforms`; then per
// draw `use` and `setUniformsForBuiltins`.
class VLGLProgram : public Ref {
public:
    // Autoreleased; null when a shader does not compile (the log says why).
    [[nodiscard]] static VLGLProgram* programWithVertexShaderByteArray(const char* vertexSource,
                                                                       const char* fragmentSource);
    // Files found as file-name resolution finds them, without device suffixes (the search paths and the
    // name lookup apply); null when neither is found or a shader does not compile.
    [[nodiscard]] static VLGLProgram* programWithVertexShaderFilename(const std::string& vertexFile,
                                                                      const std::string& fragmentFile);

    VLGLProgram();
    ~VLGLProgram() override;

    // Either source may be null (that stage is left out). False when a given source does not compile.
    [[nodiscard]] bool initWithVertexShaderByteArray(const char* vertexSource, const char* fragmentSource);
    [[nodiscard]] bool initWithVertexShaderFilename(const std::string& vertexFile,
                                                    const std::string& fragmentFile);

    void addAttribute(const char* name, GLuint index);
    // Links and drops the shaders; false (with the log written) when linking fails.
    bool link();
    void updateUniforms();
    void use();
    void setUniformsForBuiltins();
    [[deprecated("use setUniformsForBuiltins")]] void setUniformForModelViewProjectionMatrix() {
        setUniformsForBuiltins();
    }

    GLint uniformLocationForName(const char* name) const;

    void setUniformLocationWithI1(GLint location, GLint i1);
    void setUniformLocationWithF1(GLint location, GLfloat f1);
    void setUniformLocationWithF1(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWithF1(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWithF1(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith2fv(GLint location, const GLfloat* values, GLsizei count);
    void setUniformLocationWith3fv(GLint location, const GLfloat* values, GLsizei count);
    void setUniformLocationWith4fv(GLint location, const GLfloat* values, GLsizei count);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, GLsizei count);

    // Remembers `size` bytes for the location; whether they differ from the last ones (a negative location
    // never changes).
    bool updateUniformLocation(GLint location, const void* data, std::size_t size);

    std::string vertexShaderLog() const;
    std::string fragmentShaderLog() const;
    std::string programLog() const;
    std::string description() const override;

    GLuint program() const { return _program; }
    GLint uniform(int which) const { return _uniforms[static_cast<std::size_t>(which)]; }
    bool usesTime() const { return _usesTime; }
    bool usesMVP() const { return _usesMVP; }
    bool usesMV() const { return _usesMV; }
    bool usesRandom() const { return _usesRandom; }

    // The text GL compiles for a source: any #version or #extension lines first (GL ES compilers refuse
    // them after other statements), then the stage's precision line, the uniform header and the rest.
    static std::string assembleSource(GLenum type, const char* source);

private:
    bool compileShader(GLuint* shader, GLenum type, const char* source);

    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
    std::array<GLint, kVLUniform_MAX> _uniforms{};
    bool _usesTime = false;
    bool _usesMVP = false;
    bool _usesMV = false;
    bool _usesRandom = false;
    std::unordered_map<GLint, std::vector<unsigned char>> _hashForUniforms;
};

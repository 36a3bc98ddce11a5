#pragma once

#include "engine/core/render/VLGLProgram.h"
#include "platform/core/RefPtr.h"

#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>

inline constexpr const char* kVLShader_PositionTextureColor = "ShaderPositionTextureColor";
inline constexpr const char* kVLShader_PositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
inline constexpr const char* kVLShader_PositionColor = "ShaderPositionColor";
inline constexpr const char* kVLShader_PositionTexture = "ShaderPositionTexture";
inline constexpr const char* kVLShader_PositionTexture_uColor = "ShaderPositionTexture_uColor";
inline constexpr const char* kVLShader_PositionTextureA8Color = "ShaderPositionTextureA8Color";
inline constexpr const char* kVLShader_Position_uColor = "ShaderPosition_uColor";
inline constexpr const char* kVLShader_PositionLengthTexureColor = "ShaderPositionLengthTextureColor";

// The engine's programs by key: the eight built-in ones, each made on its first request (a GL context must
// be current then), and any a game adds. Building all eight costs a launch tens of milliseconds on a software
// driver, so the first screen builds only those it draws with; loadDefaultShaders builds the others before
// any later screen needs them.
class VLShaderCache : public Ref {
public:
    struct Attribute {
        const char* name;
        GLuint index;
    };

    static VLShaderCache* sharedShaderCache();
    static void purgeSharedShaderCache();
    static void purgeSharedTextureCache() { purgeSharedShaderCache(); }

    VLShaderCache();
    // Builds the built-in programs not asked for yet.
    void loadDefaultShaders();
    // The program of the key; a built-in one is built on its first request. Null for an unknown key.
    VLGLProgram* programForKey(const std::string& key) const;
    // A program under the key, or none when null; a built-in key so replaced or removed is never rebuilt.
    void addProgram(VLGLProgram* program, const std::string& key);

    // Builds one of the engine's own programs: compiled, its attributes bound, linked, its uniforms found.
    // The engine's sources always build, so one that does not is a programming error: the log shows the
    // driver's reason and the source, and the process stops, rather than run on with every node that draws
    // with it drawing nothing. Null only when no GL program can be made at all (no context is current).
    static RefPtr<VLGLProgram> buildEngineProgram(const char* key, const char* vertexSource,
                                                  const char* fragmentSource,
                                                  std::span<const Attribute> attributes);

private:
    // The built-in program at `index` of the built-in list, built once.
    void buildDefault(std::size_t index) const;

    mutable std::unordered_map<std::string, RefPtr<VLGLProgram>> _programs;
    // One bit per built-in program whose building was tried (or whose key a game took over).
    mutable unsigned _defaultsTried = 0;
};

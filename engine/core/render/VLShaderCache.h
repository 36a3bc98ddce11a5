#pragma once

#include "engine/core/render/VLGLProgram.h"
#include "platform/RefPtr.h"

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

// The engine's programs by key: the eight built-in ones, made when the cache is first asked for (a GL
// context must be current then), and any a game adds.
class VLShaderCache : public Ref {
public:
    static VLShaderCache* sharedShaderCache();
    static void purgeSharedShaderCache();
    static void purgeSharedTextureCache() { purgeSharedShaderCache(); }

    VLShaderCache();
    // Builds the built-in programs; one that fails to build is logged and left out, so that a driver
    // problem shows as a missing program instead of a dead process.
    void loadDefaultShaders();
    VLGLProgram* programForKey(const std::string& key) const;
    void addProgram(VLGLProgram* program, const std::string& key);

private:
    std::unordered_map<std::string, RefPtr<VLGLProgram>> _programs;
};

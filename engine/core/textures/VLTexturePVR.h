#pragma once

#include "platform/core/Ref.h"

#include <GLES2/gl2.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How one PVR pixel type uploads to GL, and which engine pixel format it is.
struct _vlPVRTextureZozazFormatInfo {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    std::uint32_t bpp;
    bool compressed;
    bool alpha;
    int zozazFormat; // the engine's pixel format (see VLTexture2D)
};

// One mipmap level: where its bytes start in the file data, and how many there are.
struct VLPVRMipmap {
    std::size_t offset = 0;
    std::uint32_t len = 0;
};

// A texture file in the PVR container, version 2 or 3, raw or wrapped in gzip or VLZ, made into a GL
// texture with all its mipmap levels. Compressed PVRTC data needs a GL that can take it as it is.
class VLTexturePVR : public Ref {
public:
    static constexpr std::size_t kMaxMipmaps = 16;

    [[nodiscard]] static VLTexturePVR* pvrTextureWithContentsOfFile(const std::string& path);
    [[nodiscard]] static VLTexturePVR* pvrTextureWithContentsOfURL(const std::string& url);

    VLTexturePVR() = default;
    ~VLTexturePVR() override;

    // readContentsOfFile, then uploadContents.
    [[nodiscard]] bool initWithContentsOfFile(const std::string& path);
    // The two halves, for loading off the GL thread. Reading (and inflating a ".gz" or ".vlz" file) touches
    // neither GL nor the configuration and may run on any thread; uploading lays out the levels and makes
    // the GL texture on the GL thread, and lets go of the file's bytes either way.
    [[nodiscard]] bool readContentsOfFile(const std::string& path);
    [[nodiscard]] bool uploadContents();
    // Only "file://" addresses (or plain paths) can be read.
    [[nodiscard]] bool initWithContentsOfURL(const std::string& url);

    // Parse the header and lay out the levels over `data`; no GL is touched.
    bool unpackPVRv2Data(const std::uint8_t* data, std::size_t length);
    bool unpackPVRv3Data(const std::uint8_t* data, std::size_t length);
    bool createGLTexture();

    const std::vector<VLPVRMipmap>& mipmaps() const { return _mipmaps; }
    unsigned numberOfMipmaps() const { return static_cast<unsigned>(_mipmaps.size()); }
    std::uint32_t width() const { return _width; }
    std::uint32_t height() const { return _height; }
    GLuint name() const { return _name; }
    bool hasAlpha() const { return _hasAlpha; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool forcePremultipliedAlpha() const { return _forcePremultipliedAlpha; }
    bool retainName() const { return _retainName; }
    void setRetainName(bool retain) { _retainName = retain; }
    int format() const { return _format; }
    const _vlPVRTextureZozazFormatInfo* zozazFormatInfo() const { return _formatInfo; }

private:
    bool layOutLevels(std::size_t dataStart, std::size_t dataEnd, std::uint32_t levelCount,
                      bool untilDataEnds);

    std::vector<std::uint8_t> _data; // the file's bytes, kept only while the texture is made
    std::vector<VLPVRMipmap> _mipmaps;
    std::uint32_t _width = 0;
    std::uint32_t _height = 0;
    GLuint _name = 0;
    bool _hasAlpha = false;
    bool _hasPremultipliedAlpha = false;
    bool _forcePremultipliedAlpha = false;
    bool _retainName = false;
    int _format = 0;
    const _vlPVRTextureZozazFormatInfo* _formatInfo = nullptr;
};

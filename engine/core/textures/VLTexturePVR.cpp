/*
 * Turns a PVR file into a GL texture in two halves. Reading fills `_data` with the file's bytes,
 * inflated where the extension asks for it. Uploading tries the version 2 parser, then the version
 * 3 one; the one that accepts the header picks a row of the shared format table, sets size and
 * alpha flags, and has `layOutLevels` record the mipmap levels as offsets into `_data`.
 * `createGLTexture` then uploads from those offsets, so `_data` must not change between parsing
 * and upload; it is emptied afterwards.
 */
#include "engine/core/textures/VLTexturePVR.h"

#include "engine/core/files/VLZipUtils.h"
#include "engine/core/render/VLConfiguration.h"
#include "engine/core/render/VLGLShim.h"
#include "engine/core/render/VLGLStateCache.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace {

// GL names of formats that ES 2.0 itself does not define.
constexpr GLenum kGL_BGRA = 0x80E1;
constexpr GLenum kGL_RGB_PVRTC_4BPP = 0x8C00;
constexpr GLenum kGL_RGB_PVRTC_2BPP = 0x8C01;
constexpr GLenum kGL_RGBA_PVRTC_4BPP = 0x8C02;
constexpr GLenum kGL_RGBA_PVRTC_2BPP = 0x8C03;
// Fills the format and type columns of the compressed rows, which glCompressedTexImage2D has no
// parameters for.
constexpr GLenum kNone = 0xFFFFFFFF;

// Engine pixel formats.
enum {
    kRGBA8888 = 0,
    kRGB888 = 1,
    kRGB565 = 2,
    kA8 = 3,
    kI8 = 4,
    kAI88 = 5,
    kRGBA4444 = 6,
    kRGB5A1 = 7,
    kPVRTC4 = 8,
    kPVRTC2 = 9
};

// Row numbers of `kFormats`: the order here must match the order of that table, or files would
// upload with another format's parameters.
enum FormatIndex {
    BGRA8888,
    RGBA8888,
    RGBA4444,
    RGBA5551,
    RGB565,
    RGB888,
    A8,
    I8,
    AI88,
    PVRTC2RGB,
    PVRTC2RGBA,
    PVRTC4RGB,
    PVRTC4RGBA
};

// Rows may share an engine format: BGRA8888 and RGBA8888 both become `kRGBA8888`, and differ only
// in the byte order GL is told to read.
constexpr std::array<_vlPVRTextureZozazFormatInfo, 13> kFormats = {{
    {GL_RGBA, kGL_BGRA, GL_UNSIGNED_BYTE, 32, false, true, kRGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true, kRGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true, kRGBA4444},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true, kRGB5A1},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false, kRGB565},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false, kRGB888},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false, kA8},
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false, kI8},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true, kAI88},
    {kGL_RGB_PVRTC_2BPP, kNone, kNone, 2, true, false, kPVRTC2},
    {kGL_RGBA_PVRTC_2BPP, kNone, kNone, 2, true, true, kPVRTC2},
    {kGL_RGB_PVRTC_4BPP, kNone, kNone, 4, true, false, kPVRTC4},
    {kGL_RGBA_PVRTC_4BPP, kNone, kNone, 4, true, true, kPVRTC4},
}};

struct V2Type {
    std::uint32_t pixelType;
    FormatIndex format;
};
// Version 2 PVRTC types map to the RGBA rows only; whether such a file has alpha is decided by the
// header's alpha mask, not by the row.
constexpr V2Type kV2Types[] = {{0x1A, BGRA8888}, {0x12, RGBA8888},   {0x10, RGBA4444},  {0x11, RGBA5551},
                               {0x13, RGB565},   {0x15, RGB888},     {0x1B, A8},        {0x16, I8},
                               {0x17, AI88},     {0x18, PVRTC2RGBA}, {0x19, PVRTC4RGBA}};

// Packs channel letters into the low 32 bits and their bit counts into the high 32, first channel
// lowest, to equal what `le64` reads from the header. "rgba" with 4, 4, 4, 4 gives
// 0x0404040461626772. Names shorter than four letters are filled with explicit zeros because the
// parameter takes exactly five chars, terminator included.
constexpr std::uint64_t channels(const char (&names)[5], std::array<std::uint8_t, 4> bits) {
    std::uint64_t code = 0;
    for (int i = 0; i < 4; ++i)
        code |= std::uint64_t(static_cast<std::uint8_t>(names[i])) << (8 * i);
    for (int i = 0; i < 4; ++i)
        code |= std::uint64_t(bits[i]) << (32 + 8 * i);
    return code;
}

struct V3Format {
    std::uint64_t code;
    FormatIndex format;
};
// The PVRTC codes are plain small numbers with a zero high half, so they cannot collide with the
// channel codes, whose bit counts make that half nonzero.
constexpr V3Format kV3Formats[] = {
    {channels("bgra", {8, 8, 8, 8}), BGRA8888},
    {channels("rgba", {8, 8, 8, 8}), RGBA8888},
    {channels("rgba", {4, 4, 4, 4}), RGBA4444},
    {channels("rgba", {5, 5, 5, 1}), RGBA5551},
    {channels("rgb\0", {5, 6, 5, 0}), RGB565},
    {channels("rgb\0", {8, 8, 8, 0}), RGB888},
    {channels("a\0\0\0", {8, 0, 0, 0}), A8},
    {channels("l\0\0\0", {8, 0, 0, 0}), I8},
    {channels("la\0\0", {8, 8, 0, 0}), AI88},
    {0, PVRTC2RGB},
    {1, PVRTC2RGBA},
    {2, PVRTC4RGB},
    {3, PVRTC4RGBA},
};

constexpr std::uint32_t kPVRv2Tag = 0x21525650; // "PVR!"
constexpr std::uint32_t kPVRv3Version = 0x03525650;
constexpr std::size_t kPVRHeaderSize = 52;

// Built byte by byte, so the result depends neither on the alignment of `p` nor on the byte order
// of the machine.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::uint64_t le64(const std::uint8_t* p) {
    return std::uint64_t(le32(p)) | (std::uint64_t(le32(p + 4)) << 32);
}

// `v & (v - 1)` clears the lowest set bit: 64 & 63 is 0, while 96 & 95 leaves 64. Zero would pass
// that test and is ruled out first.
bool isPowerOfTwoSide(std::uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

} // namespace

VLTexturePVR* VLTexturePVR::pvrTextureWithContentsOfFile(const std::string& path) {
    auto* texture = newAutoreleased<VLTexturePVR>();
    return texture->initWithContentsOfFile(path) ? texture : nullptr;
}

VLTexturePVR* VLTexturePVR::pvrTextureWithContentsOfURL(const std::string& url) {
    auto* texture = newAutoreleased<VLTexturePVR>();
    return texture->initWithContentsOfURL(url) ? texture : nullptr;
}

// Once `setRetainName(true)` is called the GL name outlives this object, and deleting it falls to
// whoever took it.
VLTexturePVR::~VLTexturePVR() {
    if (_name && !_retainName)
        vlGLDeleteTexture(_name);
}

bool VLTexturePVR::initWithContentsOfURL(const std::string& url) {
    const std::string scheme = "file://";
    if (url.rfind(scheme, 0) == 0)
        return initWithContentsOfFile(url.substr(scheme.size()));
    // Text with any other scheme is refused; without "://" it is taken as a plain path.
    if (url.find("://") != std::string::npos)
        return false;
    return initWithContentsOfFile(url);
}

bool VLTexturePVR::initWithContentsOfFile(const std::string& path) {
    return readContentsOfFile(path) && uploadContents();
}

// Only the extension test uses the lower-cased copy; the file is opened by the path as given,
// since file names can be case-sensitive.
bool VLTexturePVR::readContentsOfFile(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    long length;
    if (lower.ends_with(".vlz"))
        length = vlInflateVLZFile(path, _data);
    else if (lower.ends_with(".gz"))
        length = vlInflateGZipFile(path, _data);
    else
        length = vlLoadFileIntoMemory(path, _data);
    // A negative length means failure. An empty file counts as read here and is refused in
    // `uploadContents`, where both parsers want a full header.
    if (length < 0)
        _data = {};
    return length >= 0;
}

bool VLTexturePVR::uploadContents() {
    bool ok = unpackPVRv2Data(_data.data(), _data.size()) || unpackPVRv3Data(_data.data(), _data.size());
    if (ok)
        ok = createGLTexture();
    _data = {};
    return ok;
}

// Walks the levels from largest to smallest, either until the data ends (version 2, `levelCount`
// ignored) or for `levelCount` levels (version 3). An 8x8 RGBA4444 version 2 file with 170 data
// bytes gives lengths 128, 32, 8 and 2 at offsets 52, 180, 212 and 220.
bool VLTexturePVR::layOutLevels(std::size_t dataStart, std::size_t dataEnd, std::uint32_t levelCount,
                                bool untilDataEnds) {
    _mipmaps.clear();
    std::uint64_t width = _width, height = _height;
    std::size_t offset = dataStart;
    for (std::uint32_t level = 0; untilDataEnds ? offset < dataEnd : level < levelCount; ++level) {
        // A file with more levels than the table holds is refused whole rather than silently cut.
        if (_mipmaps.size() == kMaxMipmaps)
            return false;
        if (_formatInfo->format == kGL_BGRA && !VLConfiguration::sharedConfiguration()->supportsBGRA8888())
            return false;
        std::uint64_t blockSize = 1, widthBlocks = width, heightBlocks = height;
        // `blockSize` is in pixels: 4x4 at 4 bits or 8x4 at 2 bits, so a PVRTC block is 8 bytes
        // either way.
        if (_formatInfo->zozazFormat == kPVRTC4) {
            blockSize = 16, widthBlocks = width / 4, heightBlocks = height / 4;
        } else if (_formatInfo->zozazFormat == kPVRTC2) {
            blockSize = 32, widthBlocks = width / 8, heightBlocks = height / 4;
        }
        // PVRTC levels take at least 2x2 blocks. Without this a 2x2 level would divide down to
        // zero blocks and `offset` would stop advancing.
        if (_formatInfo->compressed) {
            widthBlocks = std::max<std::uint64_t>(widthBlocks, 2);
            heightBlocks = std::max<std::uint64_t>(heightBlocks, 2);
        }
        const std::uint64_t levelSize = widthBlocks * heightBlocks * (blockSize * _formatInfo->bpp / 8);
        // Levels that start past the data are a damaged file, not levels of zero bytes.
        if (offset >= dataEnd)
            return false;
        // A level may be cut short by the end of the data; `createGLTexture` deals with the
        // shortfall for uncompressed formats.
        const std::uint64_t available = dataEnd - offset;
        const std::uint32_t len =
            static_cast<std::uint32_t>(std::min<std::uint64_t>({available, levelSize, 0xFFFFFFFFu}));
        _mipmaps.push_back({offset, len});
        offset += len;
        // Sides halve down to 1 independently: 16x4, 8x2, 4x1, 2x1, 1x1. `createGLTexture` must
        // step the same way, or lengths and sizes would no longer match.
        width = std::max<std::uint64_t>(width / 2, 1);
        height = std::max<std::uint64_t>(height / 2, 1);
    }
    return true;
}

bool VLTexturePVR::unpackPVRv2Data(const std::uint8_t* data, std::size_t length) {
    if (length < kPVRHeaderSize || le32(data + 44) != kPVRv2Tag)
        return false;
    // Height comes before width in the header, here and in version 3.
    const std::uint32_t height = le32(data + 4), width = le32(data + 8);
    const std::uint32_t pixelType = le32(data + 16) & 0xFF;
    const std::uint32_t dataLength = le32(data + 20);
    const std::uint32_t alphaMask = le32(data + 40);
    // Without NPOT support both sides must be powers of two.
    if (!VLConfiguration::sharedConfiguration()->supportsNPOT() &&
        (!isPowerOfTwoSide(width) || !isPowerOfTwoSide(height)))
        return false;
    const V2Type* type = std::find_if(std::begin(kV2Types), std::end(kV2Types),
                                      [&](const V2Type& t) { return t.pixelType == pixelType; });
    if (type == std::end(kV2Types))
        return false;
    // The header's data length must fit in the file, or levels would be read from beyond it.
    if (dataLength > length - kPVRHeaderSize)
        return false;
    _formatInfo = &kFormats[type->format];
    _width = width;
    _height = height;
    _hasAlpha = alphaMask != 0;
    _format = _formatInfo->zozazFormat;
    _mipmaps.clear();
    if (dataLength == 0)
        return true;
    return layOutLevels(kPVRHeaderSize, kPVRHeaderSize + dataLength, 0, true);
}

bool VLTexturePVR::unpackPVRv3Data(const std::uint8_t* data, std::size_t length) {
    if (length < kPVRHeaderSize || le32(data) != kPVRv3Version)
        return false;
    const std::uint64_t code = le64(data + 8);
    const V3Format* format = std::find_if(std::begin(kV3Formats), std::end(kV3Formats),
                                          [&](const V3Format& f) { return f.code == code; });
    if (format == std::end(kV3Formats))
        return false;
    _formatInfo = &kFormats[format->format];
    _format = _formatInfo->zozazFormat;
    _hasAlpha = _formatInfo->alpha;
    _forcePremultipliedAlpha = true;
    // Only version 3 states whether colours are premultiplied; the version 2 parser leaves both
    // flags as they were.
    _hasPremultipliedAlpha = (le32(data + 4) & 2) != 0;
    _height = le32(data + 24);
    _width = le32(data + 28);
    const std::uint32_t levels = le32(data + 44);
    const std::uint32_t metadataLength = le32(data + 48);
    _mipmaps.clear();
    if (levels == 0)
        return true;
    if (metadataLength > length - kPVRHeaderSize)
        return false;
    // Metadata sits between header and levels: 15 bytes of it put the first level at offset 67.
    return layOutLevels(kPVRHeaderSize + metadataLength, length, levels, false);
}

bool VLTexturePVR::createGLTexture() {
    // A header without level data counts as success and leaves `_name` untouched.
    if (_mipmaps.empty())
        return true;
    // Sizes GL cannot take are refused here, before any level is padded out to them.
    const auto maxSize = static_cast<std::uint32_t>(VLConfiguration::sharedConfiguration()->maxTextureSize());
    if (_width == 0 || _height == 0 || _width > maxSize || _height > maxSize)
        return false;
    if (_name)
        vlGLDeleteTexture(_name);
    // Rows are tightly packed. At GL's default alignment of 4, a two-pixel RGB888 row of 6 bytes
    // would be read as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &_name);
    vlGLBindTexture2D(_name);
    // A mipmap filter on a single-level texture would leave it incomplete and unusable for
    // sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    _mipmaps.size() == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // ES 2.0 needs edge clamping for textures whose sides are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    VLGLShim::checkError("VLTexturePVR::createGLTexture", __LINE__);

    GLsizei width = static_cast<GLsizei>(_width), height = static_cast<GLsizei>(_height);
    for (std::size_t level = 0; level < _mipmaps.size(); ++level) {
        const VLPVRMipmap& mip = _mipmaps[level];
        const std::uint8_t* bytes = _data.data() + mip.offset;
        if (_formatInfo->compressed) {
            // Failing from here on leaves `_name` set, so the destructor still deletes the
            // half-made texture unless the name is retained.
            if (!VLConfiguration::sharedConfiguration()->supportsPVRTC())
                return false;
            glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), _formatInfo->internalFormat,
                                   width, height, 0, static_cast<GLsizei>(mip.len), bytes);
        } else {
            // GL reads width x height pixels whatever the file held: a short last level is padded, never
            // read past its end.
            const std::size_t needed = std::size_t(width) * std::size_t(height) * _formatInfo->bpp / 8;
            // Declared outside the `if` because `bytes` may point into it until glTexImage2D has
            // copied the pixels. A 2x2 RGBA4444 level holding 6 bytes gets 2 zero bytes added.
            std::vector<std::uint8_t> padded;
            if (mip.len < needed) {
                padded.assign(bytes, bytes + mip.len);
                padded.resize(needed, 0);
                bytes = padded.data();
            }
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level),
                         static_cast<GLint>(_formatInfo->internalFormat), width, height, 0,
                         _formatInfo->format, _formatInfo->type, bytes);
        }
        if (glGetError() != GL_NO_ERROR)
            return false;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return true;
}

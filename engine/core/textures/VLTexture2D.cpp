/*
 * Builds GL textures from raw pixels, decoded images, PVR data and text, and draws them as single
 * quads. Raw pixels, images and text all end in upload(), which creates the GL texture and resets
 * the fields that describe it, so the premultiplied and resolution flags have to be set after it
 * succeeds. PVR data takes another path: the texture object is created by the PVR loader and its
 * name is taken over here. Text is first drawn as coverage masks in CPU memory and then coloured.
 * The default alpha format, the PVR alpha setting and the test override are process-wide and read
 * at the moment of each load.
 */
#include "engine/core/textures/VLTexture2D.h"

#include "engine/core/base/VLPointMath.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/render/VLConfiguration.h"
#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLShim.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/text/VLFont.h"
#include "engine/core/text/VLFontDefinition.h"
#include "engine/core/textures/VLTexturePVR.h"
#include "platform/core/Log.h"
#include "platform/core/PngImage.h"

#include <GLES2/gl2ext.h>
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using platform::Log;

namespace {

// The two class-wide settings and the test override. Atomics, because images may be decoded on a
// loader thread while the main thread reads them.
std::atomic<int>& defaultAlphaFormat() {
    // A function-local static is built on first use, so static initialisers elsewhere can use the
    // setting whatever order they run in.
    static std::atomic<int> format{kVLTexture2DZozazFormat_RGBA8888};
    return format;
}

std::atomic<bool>& pvrPremultiplied() {
    // The fallback for PVR files only; initWithPVRContents ignores it when the file's own flag is
    // to be used.
    static std::atomic<bool> premultiplied{false};
    return premultiplied;
}

// -1 unset, 0 forced off, 1 forced on.
std::atomic<int>& npotOverride() {
    static std::atomic<int> override{-1};
    return override;
}

bool supportsNPOT() {
    // Loaded once into a local so that both comparisons see the same value even if another thread
    // stores in between.
    const int forced = npotOverride().load();
    return forced >= 0 ? forced == 1 : VLConfiguration::sharedConfiguration()->supportsNPOT();
}

// The pair that goes to glTexImage2D. The format also serves as the internal format, because
// OpenGL ES 2 requires the two to match.
struct GLUpload {
    GLenum format;
    GLenum type;
};

// GL's format and type for the formats that upload from plain pixels.
std::optional<GLUpload> uploadFor(int format) {
    // I8 and the PVRTC formats have no entry here; the empty result is what makes upload() throw.
    switch (format) {
    case kVLTexture2DZozazFormat_RGBA8888:
        return GLUpload{GL_RGBA, GL_UNSIGNED_BYTE};
    case kVLTexture2DZozazFormat_RGB888:
        return GLUpload{GL_RGB, GL_UNSIGNED_BYTE};
    case kVLTexture2DZozazFormat_RGB565:
        return GLUpload{GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case kVLTexture2DZozazFormat_A8:
        return GLUpload{GL_ALPHA, GL_UNSIGNED_BYTE};
    case kVLTexture2DZozazFormat_AI88:
        return GLUpload{GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
    case kVLTexture2DZozazFormat_RGBA4444:
        return GLUpload{GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
    case kVLTexture2DZozazFormat_RGB5A1:
        return GLUpload{GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
    default:
        return std::nullopt;
    }
}

// The formats an image can be converted to.
bool isImageFormat(int format) {
    // Keep this list in step with the switch in convertRGBA8888. AI88 can be uploaded but has no
    // conversion there, so accepting it here would lead to an empty pixel buffer.
    switch (format) {
    case kVLTexture2DZozazFormat_RGBA8888:
    case kVLTexture2DZozazFormat_RGB888:
    case kVLTexture2DZozazFormat_RGB565:
    case kVLTexture2DZozazFormat_A8:
    case kVLTexture2DZozazFormat_RGBA4444:
    case kVLTexture2DZozazFormat_RGB5A1:
        return true;
    default:
        return false;
    }
}

// Mesa's software renderer keeps pixels in blue-green-red-alpha order and draws unrotated quads on its fast
// path only from textures in that order; where GL takes pixels in that order, RGBA8888 textures are stored so
// (sampling gives the same colours either way).
bool uploadsBGRA(int format) {
    // Both initWithImage and upload ask this and must get the same answer: the first writes the
    // bytes in that order, and the second names the order to GL.
    return format == kVLTexture2DZozazFormat_RGBA8888 &&
           VLConfiguration::sharedConfiguration()->checkForGLExtension("GL_EXT_texture_format_BGRA8888");
}

bool isPowerOfTwo(unsigned v) {
    // Subtracting one and masking clears the lowest set bit, which leaves zero only when there was
    // a single bit: 8 & 7 is 0, but 6 & 5 is 4. Zero has no bit at all and is ruled out first.
    return v != 0 && (v & (v - 1)) == 0;
}

std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) {
    // Opaque and clear pixels, most of the pixel art, come out the same without the division.
    if (a == 255)
        return c;
    if (a == 0)
        return 0;
    // Adding 127 rounds to the nearest value instead of down: for c = 200 and a = 127 the exact
    // result is 99.6, and (25400 + 127) / 255 gives 100 where plain division would give 99.
    return static_cast<std::uint8_t>((unsigned(c) * a + 127) / 255);
}

void put16(std::vector<std::uint8_t>& out, std::size_t pixel, std::uint16_t value) {
    // memcpy stores the value in native byte order, as GL's packed 16-bit types expect, without
    // treating the byte buffer as 16-bit objects. `pixel` counts pixels, not bytes, and `out` must
    // already hold two bytes for each.
    std::memcpy(out.data() + pixel * 2, &value, 2);
}

} // namespace

VLTexture2D::VLTexture2D() = default;

VLTexture2D::~VLTexture2D() {
    // Zero means that no init got as far as a GL texture, so such an object makes no GL call when
    // it goes away.
    if (_name)
        vlGLDeleteTexture(_name);
}

void VLTexture2D::setSupportsNPOTForTesting(std::optional<bool> supported) {
    // The override holds for the whole process until this is called again with an empty optional,
    // which stores -1 and hands the question back to the configuration.
    npotOverride().store(supported ? (*supported ? 1 : 0) : -1);
}

bool VLTexture2D::deviceSupportsNPOT() {
    return supportsNPOT();
}

bool VLTexture2D::setDefaultAlphaZozazFormat(int format) {
    if (!isImageFormat(format)) {
        Log::error("VLTexture2D: %d (%s) cannot be the default alpha pixel format; keeping %s", format,
                   stringForFormat(format), stringForFormat(defaultAlphaFormat().load()));
        return false;
    }
    // Only later image loads see the change; existing textures keep the format they were uploaded
    // in.
    defaultAlphaFormat().store(format);
    return true;
}

int VLTexture2D::defaultAlphaZozazFormat() {
    return defaultAlphaFormat().load();
}

void VLTexture2D::PVRImagesHavePremultipliedAlpha(bool premultiplied) {
    pvrPremultiplied().store(premultiplied);
}

bool VLTexture2D::PVRImagesHavePremultipliedAlphaSetting() {
    return pvrPremultiplied().load();
}

const char* VLTexture2D::stringForFormat(int format) {
    static constexpr const char* names[] = {"RGBA8888", "RGB888",   "RGB565", "A8",     "I8",
                                            "AI88",     "RGBA4444", "RGB5A1", "PVRTC4", "PVRTC2"};
    // The enum values index this table and the one in bitsPerZozazForFormat, so a new format needs
    // an entry at the same place in both and a higher limit.
    return format >= 0 && format < 10 ? names[format] : "unknown";
}

int VLTexture2D::bitsPerZozazForFormat(int format) {
    static constexpr int bits[] = {32, 32, 16, 8, 8, 16, 16, 16, 4, 2};
    return format >= 0 && format < 10 ? bits[format] : -1;
}

std::string VLTexture2D::description() const {
    char line[256];
    // snprintf cuts a longer line to the buffer and still terminates it.
    std::snprintf(line, sizeof line,
                  "<VLTexture2D = %p | Name = %u | Dimensions = %ux%u | Zozaz format = %s | Coordinates = "
                  "(%.2f, %.2f)>",
                  static_cast<const void*>(this), _name, _width, _height, stringForFormat(), _maxS, _maxT);
    return line;
}

CGSize VLTexture2D::contentSize() const {
    return vlPixelsToPoints(_size);
}

void VLTexture2D::setShaderProgram(VLGLProgram* program) {
    // Null is accepted: drawQuad then skips the program setup. Each upload or PVR load puts the
    // default program back, so a custom one has to be set after the init.
    _shaderProgram = program;
}

bool VLTexture2D::initWithData(const void* data, int format, unsigned pixelsWide, unsigned pixelsHigh,
                               CGSize contentSize) {
    // Data from outside is red-first, so `false` lets upload() reorder it where needed. That
    // happens in a copy; the caller's buffer is not written to.
    return upload(data, format, pixelsWide, pixelsHigh, contentSize, false);
}

bool VLTexture2D::upload(const void* data, int format, unsigned pixelsWide, unsigned pixelsHigh,
                         CGSize contentSize, bool inUploadOrder) {
    // Looked up before anything is touched, so a refused format throws with the old texture and
    // all fields still in place.
    const std::optional<GLUpload> gl = uploadFor(format);
    if (!gl)
        throw std::logic_error("");
    // Rows of RGBA8888 are always whole words; other formats only line up when both sides are powers of two.
    const bool aligned =
        format == kVLTexture2DZozazFormat_RGBA8888 || (isPowerOfTwo(pixelsWide) && isPowerOfTwo(pixelsHigh));
    // The unpack alignment is GL context state that outlives this call, so it is set for each
    // upload. A 5-pixel-wide A8 picture has 5-byte rows; at alignment 4 GL would step 8 bytes a
    // row and shear it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, aligned ? 4 : 1);

    // The object may already hold a texture from an earlier init; it would leak once _name is
    // overwritten.
    if (_name)
        vlGLDeleteTexture(_name);
    glGenTextures(1, &_name);
    vlGLBindTexture2D(_name);
    // GL's initial minifying filter wants mipmaps. With only level 0 uploaded the texture would
    // count as incomplete and sample as black, so a plain filter has to be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping is also what OpenGL ES 2 demands of textures whose sides are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLenum glFormat = gl->format;
    // Declared outside the branch because `data` may point into it until glTexImage2D has read the
    // pixels.
    std::vector<std::uint8_t> swapped;
    if (uploadsBGRA(format)) {
        glFormat = GL_BGRA_EXT;
        // Null data merely reserves storage, so there is nothing to swap. Pixels already in upload
        // order come from initWithImage, and swapping those would exchange red and blue.
        if (data && !inUploadOrder) {
            const auto* rgba = static_cast<const std::uint8_t*>(data);
            swapped.assign(rgba, rgba + std::size_t(pixelsWide) * pixelsHigh * 4);
            for (std::size_t i = 0; i < swapped.size(); i += 4)
                std::swap(swapped[i], swapped[i + 2]);
            data = swapped.data();
        }
    }
    // The same constant is passed as internal format and as format, as OpenGL ES 2 requires, and
    // this holds for the blue-first order too.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), static_cast<GLsizei>(pixelsWide),
                 static_cast<GLsizei>(pixelsHigh), 0, glFormat, gl->type, data);
    VLGLShim::checkError("VLTexture2D::initWithData", __LINE__);

    _size = contentSize;
    _width = pixelsWide;
    _height = pixelsHigh;
    _format = format;
    // The share of the texture the picture covers: 100 pixels of content in a 128-pixel-wide
    // texture give 0.78125. A zero side gives 0 instead of a division by zero.
    _maxS = pixelsWide ? contentSize.width / static_cast<float>(pixelsWide) : 0;
    _maxT = pixelsHigh ? contentSize.height / static_cast<float>(pixelsHigh) : 0;
    // Raw data is taken as not premultiplied and without mipmaps. Callers that know better set the
    // flags after this returns; anything set before is lost here.
    _hasPremultipliedAlpha = false;
    _hasMipmaps = false;
    _resolutionType = kVLResolutionUnknown;
    _shaderProgram = VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTexture);
    return true;
}

std::vector<std::uint8_t> VLTexture2D::convertRGBA8888(std::span<const std::uint8_t> rgba, int format) {
    // Bytes beyond the last whole pixel are dropped: 10 bytes count as 2 pixels.
    const std::size_t pixels = rgba.size() / 4;
    std::vector<std::uint8_t> out;
    switch (format) {
    case kVLTexture2DZozazFormat_RGBA8888:
        out.assign(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(pixels * 4));
        break;
    case kVLTexture2DZozazFormat_RGB888:
        // Alpha is simply left out. As the colours are already multiplied by it, the result looks
        // like the picture laid over black.
        out.resize(pixels * 3);
        for (std::size_t i = 0; i < pixels; ++i)
            std::memcpy(&out[i * 3], &rgba[i * 4], 3);
        break;
    case kVLTexture2DZozazFormat_A8:
        out.resize(pixels);
        for (std::size_t i = 0; i < pixels; ++i)
            out[i] = rgba[i * 4 + 3];
        break;
    case kVLTexture2DZozazFormat_RGB565:
        out.resize(pixels * 2);
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* p = &rgba[i * 4];
            // The low bits are cut off, not rounded. For (255, 128, 8) the parts are 31, 32 and 1,
            // which pack to 0xFC01.
            put16(out, i, static_cast<std::uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3)));
        }
        break;
    case kVLTexture2DZozazFormat_RGBA4444:
        out.resize(pixels * 2);
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* p = &rgba[i * 4];
            // Keeps the upper four bits of each channel, red at the top: bytes 0x12, 0x34, 0x56,
            // 0x78 become 0x1357.
            put16(out, i,
                  static_cast<std::uint16_t>((p[0] >> 4) << 12 | (p[1] >> 4) << 8 | (p[2] >> 4) << 4 |
                                             (p[3] >> 4)));
        }
        break;
    case kVLTexture2DZozazFormat_RGB5A1:
        out.resize(pixels * 2);
        for (std::size_t i = 0; i < pixels; ++i) {
            // Opaque red (255, 0, 0, 255) becomes 0xF801, while the same pixel at alpha 127
            // becomes 0. Clearing the colour as well keeps the value valid as premultiplied, where
            // clear pixels have no colour.
            const std::uint8_t* p = &rgba[i * 4];
            // One bit of alpha: anything under half is gone, colour and all.
            const std::uint16_t value =
                p[3] < 128
                    ? 0
                    : static_cast<std::uint16_t>((p[0] >> 3) << 11 | (p[1] >> 3) << 6 | (p[2] >> 3) << 1 | 1);
            put16(out, i, value);
        }
        break;
    default:
        break;
    }
    return out;
}

bool VLTexture2D::initWithCGImage(const platform::PngImage* image, int resolutionType) {
    // Without a `usedUp` image the conversion always goes into a buffer of its own, so the
    // caller's picture stays intact.
    return initWithImage(image, nullptr, resolutionType);
}

bool VLTexture2D::initWithDecodedImage(platform::PngImage& image, int resolutionType) {
    // Passed twice: once to be read and once as leave to overwrite it. The pixels are consumed
    // only when initWithImage can work in place, so callers must not count on them being there, or
    // gone, afterwards.
    return initWithImage(&image, &image, resolutionType);
}

bool VLTexture2D::initWithImage(const platform::PngImage* image, platform::PngImage* usedUp,
                                int resolutionType) {
    // Four bytes a pixel are expected even when hasAlpha is false. The width is widened to size_t
    // first so that the product is not computed in int.
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->pixels.size() < static_cast<std::size_t>(image->width) * image->height * 4)
        return false;

    const bool hasAlpha = image->hasAlpha;
    const int defaultFormat = defaultAlphaFormat().load();
    // An opaque image gains nothing from alpha bits, so any default other than RGBA8888 gives it
    // RGB565: with RGBA4444 set, it gets more colour bits for the same 16.
    const int format =
        hasAlpha ? defaultFormat
                 : (defaultFormat == kVLTexture2DZozazFormat_RGBA8888 ? kVLTexture2DZozazFormat_RGBA8888
                                                                      : kVLTexture2DZozazFormat_RGB565);
    if (!isImageFormat(format))
        throw std::invalid_argument("Invalid pixel format");

    auto width = static_cast<unsigned>(image->width);
    auto height = static_cast<unsigned>(image->height);
    if (!supportsNPOT()) {
        // Only the texture grows. The picture's own size goes into contentSize further down, and
        // _maxS and _maxT then leave the padding out of the drawing.
        width = vlNextPOT(width);
        height = vlNextPOT(height);
    }
    // Newer systems want every row to be whole 32-bit words.
    if (VLConfiguration::sharedConfiguration()->OSVersion() >= 0x05000000) {
        const unsigned bits = static_cast<unsigned>(bitsPerZozazForFormat(format));
        // For RGB565 at 101 pixels a row is 202 bytes, 2 short of a whole word, so one pixel is
        // added. For A8 at 101 pixels, 3 bytes are missing and the width becomes 104.
        const unsigned rowBytes = bits * width / 8;
        if (rowBytes % 4 != 0)
            width += (4 - rowBytes % 4) / (bits / 8);
    }
    // Tested after the rounding and padding, since those are the sides GL will be given; a picture
    // that fits by itself can still fail here.
    const auto maxSize = static_cast<unsigned>(VLConfiguration::sharedConfiguration()->maxTextureSize());
    if (width > maxSize || height > maxSize)
        return false;

    // The picture in the top-left corner of a cleared texture: the first rows uploaded are the top of the
    // image, which the drawing code maps to t = 0. RGBA8888 is written straight in the order GL takes, so
    // that the upload copies nothing more; an image that is used up and needs no padding is rewritten where
    // it lies, saving a second picture-sized buffer (each 4 KiB of it a page fault, at start-up too).
    const bool bgra = uploadsBGRA(format);
    // Blue goes first only for RGBA8888. The other formats pass through convertRGBA8888, which
    // reads red at byte 0.
    const std::size_t red = bgra ? 2 : 0;
    const std::size_t blue = bgra ? 0 : 2;
    const std::size_t rowBytes = std::size_t(width) * 4;
    const std::size_t bytes = rowBytes * height;
    // In place works only while both sides are unchanged: padding would make the rows longer than
    // those in the image, and writing one row would run over the next before it is read.
    const bool inPlace = usedUp && format == kVLTexture2DZozazFormat_RGBA8888 &&
                         width == static_cast<unsigned>(image->width) &&
                         height == static_cast<unsigned>(image->height);
    std::unique_ptr<std::uint8_t[]> converted;
    std::uint8_t* rgba = nullptr;
    if (inPlace) {
        rgba = usedUp->pixels.data();
    } else {
        // The memory starts uninitialised to save a pass over it. The loop writes every picture
        // pixel and the two fills write the rest, so a change to either must leave no byte out.
        converted = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
        rgba = converted.get();
    }
    for (int y = 0; y < image->height; ++y) {
        const std::uint8_t* from = image->pixel(0, y);
        std::uint8_t* to = &rgba[std::size_t(y) * rowBytes];
        for (int x = 0; x < image->width; ++x, from += 4, to += 4) {
            // The fourth byte of an opaque image is ignored and replaced by 255, which also makes
            // premultiply return the colours unchanged.
            const std::uint8_t a = hasAlpha ? from[3] : 255;
            // Read whole before writing: `to` may be `from`.
            const std::uint8_t r = premultiply(from[0], a), g = premultiply(from[1], a),
                               b = premultiply(from[2], a);
            to[red] = r;
            to[1] = g;
            to[blue] = b;
            to[3] = a;
        }
        // `to` now stands just past the last picture pixel of the row. Clearing the remainder
        // gives linear filtering at the right edge transparent black to blend with instead of
        // leftover memory.
        if (!inPlace)
            std::fill(to, &rgba[std::size_t(y + 1) * rowBytes], std::uint8_t{0});
    }
    if (!inPlace)
        std::fill(&rgba[std::size_t(image->height) * rowBytes], &rgba[bytes], std::uint8_t{0});
    const CGSize contentSize{static_cast<float>(image->width), static_cast<float>(image->height)};
    if (format == kVLTexture2DZozazFormat_RGBA8888) {
        // Has to be upload() with `true`: initWithData would take the bytes for red-first and swap
        // them a second time. In the in-place case `rgba` points into the image, so its pixels can
        // be dropped only after this call.
        const bool uploaded = upload(rgba, format, width, height, contentSize, true);
        // Converted pixels must not be taken for the picture again.
        if (inPlace)
            usedUp->pixels = {};
        if (!uploaded)
            return false;
    } else {
        std::vector<std::uint8_t> pixels = convertRGBA8888({rgba, bytes}, format);
        if (!initWithData(pixels.data(), format, width, height, contentSize))
            return false;
        releaseData(pixels);
    }
    // Set after the upload, which cleared both. An opaque image leaves the premultiplied flag
    // false, although at alpha 255 its colours are the same either way.
    _hasPremultipliedAlpha = hasAlpha;
    _resolutionType = resolutionType;
    return true;
}

bool VLTexture2D::initWithPVRFile(const std::string& file) {
    int resolution = kVLResolutionUnknown;
    const std::string fullPath = VLFileUtils::sharedFileUtils()->fullPathForFilename(file, &resolution);
    if (fullPath.empty()) {
        Log::error("VLTexture2D: no PVR file '%s' in the bundle", file.c_str());
        return false;
    }
    // The loader object is released when this method returns; the GL texture outlives it because
    // initWithPVRContents takes the name over.
    RefPtr<VLTexturePVR> pvr = RefPtr<VLTexturePVR>::make();
    if (!pvr->readContentsOfFile(fullPath)) {
        Log::error("VLTexture2D: '%s' is not a PVR texture this GL can load", fullPath.c_str());
        return false;
    }
    return initWithPVRContents(pvr.get(), resolution, fullPath);
}

bool VLTexture2D::initWithPVRContents(VLTexturePVR* pvr, int resolution, const std::string& nameForLog) {
    // The order matters: the name is looked at only after the upload has succeeded. A failure
    // returns before any field changes, so an earlier texture stays usable.
    if (!pvr || !pvr->uploadContents() || pvr->name() == 0) {
        Log::error("VLTexture2D: '%s' is not a PVR texture this GL can load", nameForLog.c_str());
        return false;
    }
    // From here on this object deletes the GL name in its destructor, so the loader must not
    // delete it as well.
    pvr->setRetainName(true);
    if (_name)
        vlGLDeleteTexture(_name);
    _name = pvr->name();
    // The picture fills the whole texture, so there is no padding to leave out.
    _maxS = 1;
    _maxT = 1;
    _width = pvr->width();
    _height = pvr->height();
    _size = {static_cast<float>(_width), static_cast<float>(_height)};
    // The flag from the PVR object wins when it is marked as binding. Otherwise the class-wide
    // setting is read now, and changing it later does not affect this texture.
    _hasPremultipliedAlpha =
        pvr->forcePremultipliedAlpha() ? pvr->hasPremultipliedAlpha() : pvrPremultiplied().load();
    _format = pvr->format();
    // A count of one is the base level alone, which needs no mipmap filter.
    _hasMipmaps = pvr->numberOfMipmaps() > 1;
    _resolutionType = resolution;
    _shaderProgram = VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTexture);
    return true;
}

void VLTexture2D::drawAtPoint(CGPoint point) {
    // Multiplying back gives the picture's size in pixels without the padding: 128 * 0.78125 =
    // 100. It follows setMaxS and setMaxT too, so changing those changes the size drawn.
    const GLfloat w = static_cast<GLfloat>(_width) * _maxS, h = static_cast<GLfloat>(_height) * _maxT;
    const GLfloat vertices[8] = {point.x, point.y,     point.x + w, point.y,
                                 point.x, point.y + h, point.x + w, point.y + h};
    drawQuad(vertices);
}

void VLTexture2D::drawInRect(CGRect rect) {
    const CGPoint p = rect.origin;
    const CGSize s = rect.size;
    // The same corner order as in drawAtPoint, but the picture is stretched to the rectangle
    // whatever its own size.
    const GLfloat vertices[8] = {p.x,           p.y,           p.x + s.width, p.y, p.x, p.y + s.height,
                                 p.x + s.width, p.y + s.height};
    drawQuad(vertices);
}

void VLTexture2D::drawQuad(const GLfloat (&vertices)[8]) {
    // Matches the corner order of the callers: low y first, left before right, as the triangle
    // strip needs. The first two corners take t = _maxT, the bottom of the picture, because its
    // top row was uploaded first and lies at t = 0.
    const GLfloat coordinates[8] = {0, _maxT, _maxS, _maxT, 0, 0, _maxS, 0};
    vlGLEnableVertexAttribs(kVLVertexAttribFlag_Position | kVLVertexAttribFlag_TexCoords);
    // The program must be in use before its uniforms are set, since GL writes uniforms to the
    // current program.
    if (_shaderProgram) {
        _shaderProgram->use();
        _shaderProgram->setUniformsForBuiltins();
    }
    vlGLBindTexture2D(_name);
    // Client-side arrays: no buffer may be bound while they are read.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // GL keeps only the pointers and reads both arrays during glDrawArrays, so they must stay
    // alive until that call.
    glVertexAttribPointer(kVLVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kVLVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    VLDirector::addDrawCalls(1);
}

// The values live in the GL texture, not in this object, so a new upload goes back to linear and
// clamped. They are passed on unchecked: OpenGL ES 2 by itself allows neither repeat nor mipmap
// filters for sides that are not powers of two.
void VLTexture2D::setTexParameters(GLenum minFilter, GLenum magFilter, GLenum wrapS, GLenum wrapT) {
    vlGLBindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
}

void VLTexture2D::setAliasTexParameters() {
    vlGLBindTexture2D(_name);
    // A mipmap filter is chosen only when the levels exist; without them the texture would be
    // incomplete and draw black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void VLTexture2D::setAntiAliasTexParameters() {
    vlGLBindTexture2D(_name);
    // Blends four texels within the nearest mipmap level; it does not blend between levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Builds the levels but leaves the minifying filter alone. To sample from them, call
// setAliasTexParameters or setAntiAliasTexParameters afterwards, which pick their filter by
// _hasMipmaps.
void VLTexture2D::generateMipmap() {
    vlGLBindTexture2D(_name);
    glGenerateMipmap(GL_TEXTURE_2D);
    // A GL without mipmaps for this size refuses; the texture then keeps sampling its one level.
    _hasMipmaps = !VLGLShim::checkError("VLTexture2D::generateMipmap", __LINE__);
}

// ---- Text

namespace {

// A side of a text texture in pixels, or 0 when it cannot be one (not a number, below one, beyond GL).
unsigned textSide(float side, bool powerOfTwo) {
    // Written as a negation because each comparison with NaN is false, so NaN lands here too. The
    // upper bound comes before the cast, since converting a float too large for the integer type
    // is undefined.
    if (!(side >= 1) || side > 65536)
        return 0;
    // Fractions are cut off: a side of 100.7 becomes 100, and then 128 where a power of two is
    // asked for.
    const auto pixels = static_cast<std::uint32_t>(side);
    const std::uint32_t out = powerOfTwo ? vlNextPOT(pixels) : pixels;
    const GLint limit = VLConfiguration::sharedConfiguration()->maxTextureSize();
    // A limit of zero or less is taken as not known and does not restrict the side.
    return (limit > 0 && out > static_cast<std::uint32_t>(limit)) ? 0 : out;
}

// Text pictures are drawn in CPU memory first (coverage, outline, shadow): a cap on their area keeps a
// runaway text or box from claiming gigabytes before GL would refuse it.
constexpr std::uint64_t kMaxTextPixels = 4096ull * 4096ull;

bool fitsTextArea(unsigned width, unsigned height) {
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass. A side that
    // textSide refused arrives as 0 and fails here too.
    return width && height && static_cast<std::uint64_t>(width) * height <= kMaxTextPixels;
}

// White with the coverage as alpha.
std::vector<std::uint8_t> expandToAI88(const VLFont::Mask& grey) {
    std::vector<std::uint8_t> out(grey.pixels.size() * 2);
    for (std::size_t i = 0; i < grey.pixels.size(); ++i) {
        // The white is not scaled by the coverage, so these textures are not premultiplied and the
        // flag stays false after upload.
        out[i * 2] = 255;
        out[i * 2 + 1] = grey.pixels[i];
    }
    return out;
}

// Three box passes approximate the platform's Gaussian shadow blur.
VLFont::Mask blurred(const VLFont::Mask& in, float blur) {
    // Half the blur, rounded up: a blur of 5 gives radius 3 and a window of 7 pixels. A negative
    // blur counts as none.
    const int radius = static_cast<int>(std::ceil(std::max(0.0f, blur) / 2));
    if (radius == 0)
        return in;
    VLFont::Mask a = in;
    VLFont::Mask b(in.width, in.height);
    const int span = 2 * radius + 1;
    // Each pass averages along the rows from `a` into `b`, then along the columns from `b` back
    // into `a`, so no pass reads values it has already overwritten and the result always ends up
    // in `a`.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                int sum = 0;
                // Near the edges this asks for positions outside the mask, so at() has to accept
                // them. The sum is still divided by the full window, which keeps it within a byte.
                for (int k = -radius; k <= radius; ++k)
                    sum += a.at(x + k, y);
                b.pixels[static_cast<std::size_t>(y) * b.width + x] = static_cast<std::uint8_t>(sum / span);
            }
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += b.at(x, y + k);
                a.pixels[static_cast<std::size_t>(y) * a.width + x] = static_cast<std::uint8_t>(sum / span);
            }
    }
    return a;
}

} // namespace

bool VLTexture2D::initWithString(const std::string& string, CGSize dimensions, int hAlignment, int vAlignment,
                                 int lineBreakMode, VLFont* font) {
    if (!font)
        return false;
    // The texture grows to powers of two while `dimensions` stays the content size: a 300 x 50 box
    // gets a 512 x 64 texture with _maxS about 0.586 and _maxT 0.78125.
    const unsigned width = textSide(dimensions.width, true);
    const unsigned height = textSide(dimensions.height, true);
    if (!fitsTextArea(width, height)) {
        Log::warning("VLTexture2D: no texture for text in a box of %g x %g pixels", dimensions.width,
                     dimensions.height);
        return false;
    }
    VLFont::Mask grey(static_cast<int>(width), static_cast<int>(height));
    CGRect rect{{0, 0}, dimensions};
    if (vAlignment == kVLVerticalTextAlignmentCenter || vAlignment == kVLVerticalTextAlignmentBottom) {
        // Measured only when the text must move down. With a box 100 high and text 40 high, the
        // room is 60: centred text starts at 30, bottom-aligned text at 60.
        const CGSize measured = font->sizeWithFont(string, dimensions, lineBreakMode);
        const float room = dimensions.height - measured.height;
        rect.origin.y += vAlignment == kVLVerticalTextAlignmentCenter ? room / 2 : room;
    }
    font->drawInRect(string, rect, lineBreakMode, hAlignment, grey);
    const std::vector<std::uint8_t> pixels = expandToAI88(grey);
    return initWithData(pixels.data(), kVLTexture2DZozazFormat_AI88, width, height, dimensions);
}

bool VLTexture2D::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                 CGSize dimensions, int hAlignment, int vAlignment, int lineBreakMode) {
    VLFont* font = VLFont::fontWithName(fontName, fontSize);
    if (!font) {
        Log::warning("VLTexture2D: no font '%s' at size %g", fontName.c_str(), fontSize);
        return false;
    }
    return initWithString(string, dimensions, hAlignment, vAlignment, lineBreakMode, font);
}

bool VLTexture2D::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                 CGSize dimensions, int hAlignment, int vAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment,
                          kVLLineBreakModeWordWrap);
}

bool VLTexture2D::initWithString(const std::string& string, const std::string& fontName, float fontSize) {
    VLFont* font = VLFont::fontWithName(fontName, fontSize);
    if (!font) {
        Log::warning("VLTexture2D: no font '%s' at size %g", fontName.c_str(), fontSize);
        return false;
    }
    // An unbounded box measures the text at its natural size. That size then becomes the box of
    // the general form, which rounds the texture up to powers of two.
    CGSize size = font->sizeWithFont(string, {FLT_MAX, FLT_MAX}, kVLLineBreakModeWordWrap);
    // Even an empty text gets a texture, so that a label always has something to show.
    size.width = std::max(size.width, 1.0f);
    // textSide refuses anything below one pixel, so a smaller measured size would otherwise fail.
    size.height = std::max(size.height, 1.0f);
    return initWithString(string, size, kVLTextAlignmentCenter, kVLVerticalTextAlignmentTop,
                          kVLLineBreakModeWordWrap, font);
}

bool VLTexture2D::initWithString(const std::string& string, const VLFontDefinition* definition) {
    if (!definition)
        return false;
    VLFont* font = VLFont::fontWithName(definition->fontName(), static_cast<float>(definition->fontSize()));
    if (!font) {
        Log::warning("VLTexture2D: no font '%s' at size %d", definition->fontName().c_str(),
                     definition->fontSize());
        return false;
    }
    const int lineBreakMode = definition->lineBreakMode();
    CGSize content = definition->dimensions();
    float pixelWidth = 0;
    float pixelHeight = 0;
    // Both sides must be set for the box to count; with only one of them the texture is sized to
    // the text, just as with none.
    if (content.width > 0 && content.height > 0) {
        pixelWidth = static_cast<float>(textSide(content.width, true));
        pixelHeight = static_cast<float>(textSide(content.height, true));
    } else {
        content = font->sizeWithFont(string, {FLT_MAX, FLT_MAX}, lineBreakMode);
        content.width = std::max(content.width, 1.0f);
        content.height = std::max(content.height, 1.0f);
        pixelWidth = content.width;
        pixelHeight = content.height;
    }

    const vlFontStroke& stroke = definition->stroke();
    const vlFontShadow& shadow = definition->shadow();
    int marginX = 0;
    int marginY = 0;
    // Rounded up so that a fraction of a pixel still has room: a stroke of 1.5 reserves 2. A
    // negative size reserves nothing.
    if (stroke.m_strokeEnabled)
        marginX = marginY = static_cast<int>(std::ceil(std::max(0.0f, stroke.m_strokeSize)));
    if (shadow.m_shadowEnabled) {
        // The larger of the two margins is taken, not their sum: a stroke of 2 with a shadow
        // offset of -5 gives 5. The offset is cut to whole pixels, the same way as when the shadow
        // is drawn.
        marginX = std::max(marginX, std::abs(static_cast<int>(shadow.m_shadowOffset.width)));
        marginY = std::max(marginY, std::abs(static_cast<int>(shadow.m_shadowOffset.height)));
    }
    const unsigned width = textSide(pixelWidth + static_cast<float>(marginX), false);
    const unsigned height = textSide(pixelHeight + static_cast<float>(marginY), false);
    if (!fitsTextArea(width, height)) {
        Log::warning("VLTexture2D: no texture for text of %g x %g pixels", content.width, content.height);
        return false;
    }

    const int alignment = definition->alignment();
    const int vAlignment = definition->vertAlignment();
    // The shadow falls on the side the offset points to (x right, y up); the text keeps clear of it. An
    // outline alone reaches out on every side, so the text sits in the middle of its margin: at (0, margin)
    // the rim of a first letter such as "J" would run off the left edge, and that of "g" off the bottom.
    CGRect rect{
        {shadow.m_shadowEnabled && shadow.m_shadowOffset.width < 0 ? static_cast<float>(marginX) : 0.0f,
         shadow.m_shadowEnabled && shadow.m_shadowOffset.height < 0 ? 0.0f : static_cast<float>(marginY)},
        content};
    // With neither effect both margins are 0 and the text simply starts in the corner.
    if (!shadow.m_shadowEnabled)
        rect.origin = {static_cast<float>(marginX / 2), static_cast<float>(marginY / 2)};
    if (vAlignment == kVLVerticalTextAlignmentCenter || vAlignment == kVLVerticalTextAlignmentBottom) {
        const CGSize measured = font->sizeWithFont(string, content, lineBreakMode);
        const float room = content.height - measured.height;
        rect.origin.y += vAlignment == kVLVerticalTextAlignmentCenter ? room / 2 : room;
        // The box has moved down by the room above the text, so its height shrinks to the text's
        // own; otherwise it would reach past the content area.
        rect.size.height = measured.height;
    }

    VLFont::Mask fill(static_cast<int>(width), static_cast<int>(height));
    font->drawInRect(string, rect, lineBreakMode, alignment, fill);
    // Plain text needs no colours, so two bytes a pixel suffice. The fill colour of the definition
    // is not applied here: the texture is white and can be tinted when drawn.
    if (!stroke.m_strokeEnabled && !shadow.m_shadowEnabled) {
        const std::vector<std::uint8_t> pixels = expandToAI88(fill);
        return initWithData(pixels.data(), kVLTexture2DZozazFormat_AI88, width, height, content);
    }

    VLFont::Mask outline;
    // A stroke of size zero leaves the mask empty, and an empty mask is what makes the layering
    // below skip the outline.
    if (stroke.m_strokeEnabled && stroke.m_strokeSize > 0) {
        outline = VLFont::Mask(fill.width, fill.height);
        // Drawn with the same rectangle as the fill, so that the rim lines up with the glyphs.
        font->drawInRect(string, rect, lineBreakMode, alignment, outline, stroke.m_strokeSize);
    }
    VLFont::Mask shade;
    int shadeX = 0;
    int shadeY = 0;
    if (shadow.m_shadowEnabled) {
        shade = fill;
        // The shadow is cast by the outer shape, so each pixel takes the stronger of fill and
        // outline. Without an outline this loop does not run and the fill alone casts it.
        for (std::size_t i = 0; i < outline.pixels.size(); ++i)
            shade.pixels[i] = std::max(shade.pixels[i], outline.pixels[i]);
        shade = blurred(shade, shadow.m_shadowBlur);
        shadeX = static_cast<int>(shadow.m_shadowOffset.width);
        // The offset counts y upwards while mask rows count downwards, hence the sign: an offset
        // of (2, -3) puts the shadow 2 pixels to the right and 3 rows lower.
        shadeY = -static_cast<int>(shadow.m_shadowOffset.height);
    }
    // Premultiplied layers, bottom up: the platform's shadow (black at a third), the outline, the fill. The
    // outline goes under the fill so that a thick one rims the glyphs instead of eating into them. Drawing
    // the outline alone (a stroke-only text mode) would lose the fill colour: the text would take the
    // outline's colour, solid where its strokes are thin and hollow only where they are wide.
    const vlColor3B fillColor = definition->fontFillColor();
    const vlColor3B strokeColor = stroke.m_strokeColor;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < fill.height; ++y)
        for (int x = 0; x < fill.width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            // Lays a colour over what is there, with r, g and b already multiplied by alpha. White
            // at coverage 0.5 over an opaque black outline gives colour 0.5 and alpha 0.5 + 1 *
            // 0.5 = 1, so the glyph edge shows no gap.
            auto over = [&](vlColor3B c, float alpha) {
                r = c.r / 255.0f * alpha + r * (1 - alpha);
                g = c.g / 255.0f * alpha + g * (1 - alpha);
                b = c.b / 255.0f * alpha + b * (1 - alpha);
                a = alpha + a * (1 - alpha);
            };
            // Reading at the position minus the offset moves the shadow by the offset. Full
            // coverage gives an alpha of one third, stored as 85 when nothing lies over it.
            if (!shade.pixels.empty())
                over(vlBLACK, shade.at(x - shadeX, y - shadeY) / 255.0f / 3.0f);
            if (!outline.pixels.empty())
                over(strokeColor, outline.at(x, y) / 255.0f);
            over(fillColor, fill.at(x, y) / 255.0f);
            std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4];
            // Each layer mixes values between 0 and 1, so the results stay in that range and the
            // rounded numbers fit a byte.
            px[0] = static_cast<std::uint8_t>(std::lround(r * 255));
            px[1] = static_cast<std::uint8_t>(std::lround(g * 255));
            px[2] = static_cast<std::uint8_t>(std::lround(b * 255));
            px[3] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
    // Here the margins belong to the content: the size passed is the whole texture, so _maxS and
    // _maxT are 1 and the outline and shadow are drawn with the text.
    if (!initWithData(rgba.data(), kVLTexture2DZozazFormat_RGBA8888, width, height,
                      {static_cast<float>(width), static_cast<float>(height)}))
        return false;
    // After the upload, which clears the flag; without it the renderer would take the layers for
    // straight alpha and darken the soft edges.
    _hasPremultipliedAlpha = true;
    return true;
}

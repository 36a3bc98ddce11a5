#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <GLES2/gl2.h>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class VLTexturePVR;

class VLFont;
class VLFontDefinition;
class VLGLProgram;

namespace platform {
class PngImage;
}

// The engine's pixel formats; the numbers are stored in files and settings, so they never change.
enum VLTexture2DZozazFormat : int {
    kVLTexture2DZozazFormat_RGBA8888 = 0,
    kVLTexture2DZozazFormat_RGB888 = 1,
    kVLTexture2DZozazFormat_RGB565 = 2,
    kVLTexture2DZozazFormat_A8 = 3,
    kVLTexture2DZozazFormat_I8 = 4,
    kVLTexture2DZozazFormat_AI88 = 5,
    kVLTexture2DZozazFormat_RGBA4444 = 6,
    kVLTexture2DZozazFormat_RGB5A1 = 7,
    kVLTexture2DZozazFormat_PVRTC4 = 8,
    kVLTexture2DZozazFormat_PVRTC2 = 9,
    kVLTexture2DZozazFormat_Default = kVLTexture2DZozazFormat_RGBA8888,
};

// Which device density a file was found for (see VLFileUtils).
enum vlResolutionType : int {
    kVLResolutionUnknown = 0,
    kVLResolutioniPhone = 1,
    kVLResolutioniPhoneRetinaDisplay = 2,
    kVLResolutioniPhone5 = 3,
    kVLResolutioniPhone5RetinaDisplay = 4,
    kVLResolutioniPad = 5,
    kVLResolutioniPadRetinaDisplay = 6,
};

// One GL texture: its name, its size in pixels, the size of the picture inside it, its pixel format and
// the flags the renderers need. Made from raw pixels, from a decoded image, or from a PVR file; usually
// obtained through VLTextureCache and shared by reference count. Create, draw and release it on the thread
// whose GL context is current (the main thread).
//
// Text renders as white with the glyphs' coverage as alpha (AI88), or, with a stroke or a shadow, as
// premultiplied RGBA8888 in the definition's colours.
class VLTexture2D : public Ref {
public:
    VLTexture2D();
    ~VLTexture2D() override;

    // Uploads `pixelsWide` x `pixelsHigh` pixels of `format` (rows bottom to top in texture coordinates, i.e.
    // the first row is t = 0). Throws std::logic_error for a format GL cannot take (I8, the PVRTC formats,
    // anything unknown): that is a programming error, not bad data.
    [[nodiscard]] bool initWithData(const void* data, int format, unsigned pixelsWide, unsigned pixelsHigh,
                                    CGSize contentSize);
    // Converts a decoded image to the default alpha format (images with alpha) or to RGBA8888 / RGB565
    // (opaque images), premultiplying alpha; false for no image, an empty one or one larger than GL allows.
    [[nodiscard]] bool initWithCGImage(const platform::PngImage* image, int resolutionType);
    // The same for an image that is not needed afterwards: its pixels may be converted where they lie, and
    // are then let go.
    [[nodiscard]] bool initWithDecodedImage(platform::PngImage& image, int resolutionType);
    // Resolves the name for the running device and loads the PVR file; false (with a log line) when it
    // cannot be read or uploaded.
    [[nodiscard]] bool initWithPVRFile(const std::string& file);
    // The upload half: a PVR file already read (VLTexturePVR::readContentsOfFile, on any thread) becomes
    // this texture on the GL thread.
    [[nodiscard]] bool initWithPVRContents(VLTexturePVR* pvr, int resolutionType,
                                           const std::string& nameForLog);

    // Text into a texture. The box form draws into a texture of the next powers of two of `dimensions`,
    // aligned in the box; the name forms look the font up first and fail without one; the three-argument
    // form sizes the box to the text (at least one pixel each way), centred, from the top, word-wrapped. The
    // definition form adds the stroke and the shadow. False (with a log line) when the font is unknown or
    // the texture would be larger than GL allows.
    [[nodiscard]] bool initWithString(const std::string& string, const VLFontDefinition* definition);
    [[nodiscard]] bool initWithString(const std::string& string, CGSize dimensions, int hAlignment,
                                      int vAlignment, int lineBreakMode, VLFont* font);
    [[nodiscard]] bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                      CGSize dimensions, int hAlignment, int vAlignment, int lineBreakMode);
    [[nodiscard]] bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                      CGSize dimensions, int hAlignment, int vAlignment);
    [[nodiscard]] bool initWithString(const std::string& string, const std::string& fontName, float fontSize);

    // Older names: dimensions and alignment first, the font last, vertical alignment 0.
    [[nodiscard, deprecated("use the form with the font first")]] bool
    initWithString(const std::string& string, CGSize dimensions, int alignment, int lineBreakMode,
                   const std::string& fontName, float fontSize) {
        return initWithString(string, fontName, fontSize, dimensions, alignment, 0, lineBreakMode);
    }
    [[nodiscard, deprecated("use the form with the font first")]] bool
    initWithString(const std::string& string, CGSize dimensions, int alignment, const std::string& fontName,
                   float fontSize) {
        return initWithString(string, fontName, fontSize, dimensions, alignment, 0);
    }

    // Loaders hand pixel buffers on by value; these keep the names of the original release/keep steps.
    static void releaseData(std::vector<std::uint8_t>& data) { std::vector<std::uint8_t>().swap(data); }
    static const void* keepData(const void* data, std::size_t /*length*/) { return data; }

    // Immediate drawing of the whole picture, with the texture's own program; one draw call each.
    void drawAtPoint(CGPoint point);
    void drawInRect(CGRect rect);

    void setTexParameters(GLenum minFilter, GLenum magFilter, GLenum wrapS, GLenum wrapT);
    void setAliasTexParameters();
    void setAntiAliasTexParameters();
    void generateMipmap();

    // The picture's size in points (pixels over the content scale factor) and in pixels.
    CGSize contentSize() const;
    CGSize contentSizeInPixels() const { return _size; }

    static const char* stringForFormat(int format);
    const char* stringForFormat() const { return stringForFormat(_format); }
    // Bits a pixel takes in GL; RGB888 counts 32. -1 for an unknown format.
    static int bitsPerZozazForFormat(int format);
    int bitsPerZozazForFormat() const { return bitsPerZozazForFormat(_format); }
    std::string description() const override;

    // The format images with alpha are converted to. Only formats an image can be converted to are taken
    // (RGBA8888, RGB888, RGB565, A8, RGBA4444, RGB5A1); anything else is refused with a log line and the
    // setting stays as it was, so one bad setting cannot make every later image load fail.
    static bool setDefaultAlphaZozazFormat(int format);
    static int defaultAlphaZozazFormat();
    // Whether PVR files that do not say so themselves hold premultiplied alpha.
    static void PVRImagesHavePremultipliedAlpha(bool premultiplied);
    static bool PVRImagesHavePremultipliedAlphaSetting();

    // Converts premultiplied RGBA8 pixels to `format` the way uploads expect them (RGB888 three bytes a
    // pixel, the 16-bit formats native-endian, A8 the alpha bytes). Formats that images cannot take give
    // an empty buffer.
    static std::vector<std::uint8_t> convertRGBA8888(std::span<const std::uint8_t> rgba, int format);

    // Lets tests take the branches of GL implementations without non-power-of-two textures; the real
    // configuration is asked when unset.
    static void setSupportsNPOTForTesting(std::optional<bool> supported);
    // Whether textures may have sides that are not powers of two, honouring the override above.
    static bool deviceSupportsNPOT();

    GLuint name() const { return _name; }
    unsigned pixelsWide() const { return _width; }
    unsigned pixelsHigh() const { return _height; }
    int zozazFormat() const { return _format; }
    float maxS() const { return _maxS; }
    void setMaxS(float s) { _maxS = s; }
    float maxT() const { return _maxT; }
    void setMaxT(float t) { _maxT = t; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    int resolutionType() const { return _resolutionType; }
    void setResolutionType(int type) { _resolutionType = type; }
    VLGLProgram* shaderProgram() const { return _shaderProgram.get(); }
    void setShaderProgram(VLGLProgram* program);

private:
    // `usedUp`, when given, is `image` itself, free to be converted where it lies.
    bool initWithImage(const platform::PngImage* image, platform::PngImage* usedUp, int resolutionType);
    void drawQuad(const GLfloat (&vertices)[8]);
    // initWithData's upload; `inUploadOrder` says RGBA8888 data is in the byte order GL takes already.
    bool upload(const void* data, int format, unsigned pixelsWide, unsigned pixelsHigh, CGSize contentSize,
                bool inUploadOrder);

    GLuint _name = 0;
    CGSize _size;
    unsigned _width = 0;
    unsigned _height = 0;
    int _format = kVLTexture2DZozazFormat_RGBA8888;
    float _maxS = 0;
    float _maxT = 0;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    int _resolutionType = kVLResolutionUnknown;
    RefPtr<VLGLProgram> _shaderProgram;
};

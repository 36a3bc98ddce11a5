#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/PngImage.h"

#include <GLES2/gl2.h>
#include <memory>
#include <optional>
#include <string>

class VLSprite;
class VLTexture2D;

// An off-screen drawing target: a texture attached to a framebuffer of its own, shown through a sprite
// child. Everything visited or drawn between begin() and end() lands in the texture instead of the screen,
// at the same pixel scale as on screen. The texture can be read back as an upright image and saved into
// the documents folder as JPEG or PNG.
//
// begin() and end() must be paired: begin() pushes both matrix stacks and remembers the bound
// framebuffer, end() restores them.
class VLRenderTexture : public VLNode {
public:
    // Formats of saveToFile.
    enum ImageFormat : int { kVLImageFormatJPEG = 0, kVLImageFormatPNG = 1 };

    // What getUIImage hands out: the upright premultiplied pixels and how many pixels make a point.
    struct Image {
        platform::PngImage pixels;
        float scale = 1;
    };

    // Sizes in points; a pixel format of VLTexture2DZozazFormat and a renderbuffer format for depth (and
    // stencil, with GL_DEPTH24_STENCIL8_OES), 0 for none. Null, with a log line, for a size that is not
    // positive or beyond the largest texture, a format a framebuffer cannot take, or a framebuffer the
    // driver reports incomplete.
    [[nodiscard]] static VLRenderTexture* renderTextureWithWidth(int width, int height);
    [[nodiscard]] static VLRenderTexture* renderTextureWithWidth(int width, int height, int format);
    [[nodiscard]] static VLRenderTexture* renderTextureWithWidth(int width, int height, int format,
                                                                 GLuint depthStencilFormat);

    VLRenderTexture();
    ~VLRenderTexture() override;

    [[nodiscard]] bool initWithWidth(int width, int height);
    [[nodiscard]] bool initWithWidth(int width, int height, int format);
    [[nodiscard]] bool initWithWidth(int width, int height, int format, GLuint depthStencilFormat);

    // ---- Drawing into the texture

    void begin();
    // Without a matching begin() nothing happens (one log line).
    void end();
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depth);
    void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    // `flags` is a mask of GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT and GL_STENCIL_BUFFER_BIT; the GL
    // clear values are as before afterwards.
    void beginWithClear(float r, float g, float b, float a, float depth, int stencil, GLbitfield flags);
    void clear(float r, float g, float b, float a);
    void clearDepth(float depth);
    // Clears the stencil of whatever framebuffer is bound (call it between begin() and end()).
    void clearStencil(int stencil);

    void visit() override;
    // Draws the children other than the sprite into the texture, only while autoDraw is on.
    void draw() override;

    // ---- Reading back

    // The texture's pixels, upright (first row the top), premultiplied RGBA; null when memory is short.
    std::unique_ptr<platform::PngImage> newCGImage();
    std::optional<Image> getUIImage();
    // Writes the picture into the documents folder under `name` (JPEG at quality 0.9, or PNG with straight
    // alpha), replacing any old file atomically. False, with a log line, for a name that is empty, "." or
    // "..", or holds a path separator; for an unknown format; or when the file cannot be written.
    bool saveToFile(const std::string& name);
    bool saveToFile(const std::string& name, int format);

    // ---- Properties

    // The size follows the texture (in points); nothing else can set it.
    void setContentSize(CGSize) override {}
    VLTexture2D* texture() const { return _texture.get(); }
    VLSprite* sprite() const { return _sprite.get(); }
    void setSprite(VLSprite* sprite);
    unsigned zozazFormat() const { return _zozazFormat; }
    GLuint FBO() const { return _FBO; }
    GLuint depthRenderBufffer() const { return _depthRenderBufffer; }

    GLbitfield clearFlags() const { return _clearFlags; }
    void setClearFlags(GLbitfield flags) { _clearFlags = flags; }
    vlColor4F clearColor() const { return _clearColor; }
    void setClearColor(vlColor4F color) { _clearColor = color; }
    float clearDepthValue() const { return _clearDepth; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    int clearStencilValue() const { return _clearStencil; }
    void setClearStencil(int stencil) { _clearStencil = stencil; }
    bool autoDraw() const { return _autoDraw; }
    void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }

    // The texture's storage size in pixels for a size in points: whole pixels at the content scale,
    // rounded up to powers of two where the device needs them.
    static void storageSize(int width, int height, float scale, bool npot, unsigned* storageWidth,
                            unsigned* storageHeight);

    // ---- Older names, kept as forwarders
    [[deprecated("use saveToFile")]] bool saveBuffer(const std::string& name) { return saveToFile(name); }
    [[deprecated("use saveToFile")]] bool saveBuffer(const std::string& name, int format) {
        return saveToFile(name, format);
    }
    // Never had data to give.
    [[deprecated("there never was data to give")]] std::optional<std::vector<std::uint8_t>>
    getUIImageAsDataFromBuffer(int) {
        return std::nullopt;
    }
    [[deprecated("use getUIImage")]] std::optional<Image> getUIImageFromBuffer() { return getUIImage(); }

private:
    void deleteGLObjects();
    // The clear of beginWithClear on the bound framebuffer, GL's clear values restored afterwards.
    void clearWithFlags(float r, float g, float b, float a, float depth, int stencil, GLbitfield flags);

    GLuint _FBO = 0;
    GLuint _depthRenderBufffer = 0;
    GLint _oldFBO = 0;
    // Held here as well as by the sprite, so that a sprite replaced through setSprite cannot leave it
    // dangling.
    RefPtr<VLTexture2D> _texture;
    RefPtr<VLSprite> _sprite;
    unsigned _zozazFormat = 0;
    GLbitfield _clearFlags = 0;
    vlColor4F _clearColor{0, 0, 0, 0};
    float _clearDepth = 0;
    int _clearStencil = 0;
    bool _autoDraw = false;
    int _beginDepth = 0;
};

/*
 * Owns a framebuffer with a texture as its colour buffer and redirects GL drawing into it.
 * initWithWidth() makes the texture, the framebuffer, an optional depth buffer and the sprite that
 * shows the result. begin() saves the matrices and the bound framebuffer and switches to the
 * texture, end() switches back; clear(), clearDepth(), draw() and newCGImage() wrap their work in
 * that pair, while beginWithClear() leaves it open for the caller to end. Saving runs from
 * newCGImage() through an encoder to an atomic write.
 */
#include "engine/nodes/VLRenderTexture.h"

#include "engine/core/base/VLPointMath.h"
#include "engine/core/render/VLConfiguration.h"
#include "engine/core/render/VLGLShim.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLGridBase.h"
#include "engine/core/render/VLMatrix.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/JpegEncoder.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <GLES2/gl2ext.h>
#include <filesystem>
#include <new>
#include <vector>

using platform::Log;

namespace {

constexpr int kJpegQuality = 90;

// Formats a framebuffer can draw into; the others (alpha or luminance only, compressed) cannot be targets.
bool isRenderableFormat(int format) {
    switch (format) {
    case kVLTexture2DZozazFormat_RGBA8888:
    case kVLTexture2DZozazFormat_RGB888:
    case kVLTexture2DZozazFormat_RGB565:
    case kVLTexture2DZozazFormat_RGBA4444:
    case kVLTexture2DZozazFormat_RGB5A1:
        return true;
    default:
        return false;
    }
}

// Names are joined to the documents folder, so separators and ".." are refused to keep the file
// directly in it; a NUL would cut the name short once it is passed on as a C string.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Rounds to the nearest step: value 64 at alpha 128 gives (16320 + 64) / 128 = 128. A colour above
// its alpha would pass 255 (200 at alpha 100 gives 510) and is capped; alpha 0 has no colour to
// recover and would divide by zero.
std::uint8_t unpremultiply(std::uint8_t value, std::uint8_t alpha) {
    if (alpha == 0)
        return 0;
    const unsigned straight = (unsigned(value) * 255 + alpha / 2) / alpha;
    return static_cast<std::uint8_t>(straight > 255 ? 255 : straight);
}

} // namespace

// ---- Creation

VLRenderTexture* VLRenderTexture::renderTextureWithWidth(int width, int height) {
    return renderTextureWithWidth(width, height, kVLTexture2DZozazFormat_RGBA8888, 0);
}

VLRenderTexture* VLRenderTexture::renderTextureWithWidth(int width, int height, int format) {
    return renderTextureWithWidth(width, height, format, 0);
}

VLRenderTexture* VLRenderTexture::renderTextureWithWidth(int width, int height, int format,
                                                         GLuint depthStencilFormat) {
    auto* texture = newAutoreleased<VLRenderTexture>();
    return texture->initWithWidth(width, height, format, depthStencilFormat) ? texture : nullptr;
}

VLRenderTexture::VLRenderTexture() = default;

VLRenderTexture::~VLRenderTexture() {
    deleteGLObjects();
}

// Zeroing the names makes a second call do nothing and lets initWithWidth(), which takes a nonzero
// _FBO as already initialised, be tried again after a failure.
void VLRenderTexture::deleteGLObjects() {
    if (_FBO) {
        glDeleteFramebuffers(1, &_FBO);
        _FBO = 0;
    }
    if (_depthRenderBufffer) {
        glDeleteRenderbuffers(1, &_depthRenderBufffer);
        _depthRenderBufffer = 0;
    }
}

bool VLRenderTexture::initWithWidth(int width, int height) {
    return initWithWidth(width, height, kVLTexture2DZozazFormat_RGBA8888, 0);
}

bool VLRenderTexture::initWithWidth(int width, int height, int format) {
    return initWithWidth(width, height, format, 0);
}

void VLRenderTexture::storageSize(int width, int height, float scale, bool npot, unsigned* storageWidth,
                                  unsigned* storageHeight) {
    // Fractions of a pixel are cut off: 101 points at scale 1.5 are 151 pixels, or 256 where
    // powers of two are needed.
    auto w = static_cast<unsigned>(static_cast<float>(width) * scale);
    auto h = static_cast<unsigned>(static_cast<float>(height) * scale);
    if (!npot) {
        w = vlNextPOT(w);
        h = vlNextPOT(h);
    }
    *storageWidth = w;
    *storageHeight = h;
}

// Checks first, then builds texture, framebuffer and sprite; a failure after the texture exists
// undoes what was made, so a false return from a first call leaves no texture or framebuffer
// behind.
bool VLRenderTexture::initWithWidth(int width, int height, int format, GLuint depthStencilFormat) {
    if (_FBO) {
        Log::warning("VLRenderTexture: already initialised");
        return false;
    }
    if (width <= 0 || height <= 0) {
        Log::warning("VLRenderTexture: size %dx%d points is not positive", width, height);
        return false;
    }
    if (!isRenderableFormat(format)) {
        Log::warning("VLRenderTexture: pixel format %d cannot be drawn into", format);
        return false;
    }
    // Read before anything is bound, as the platform's screen framebuffer need not be 0.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);

    const float scale = vlContentScaleFactor();
    const auto pixelsWide = static_cast<unsigned>(static_cast<float>(width) * scale);
    const auto pixelsHigh = static_cast<unsigned>(static_cast<float>(height) * scale);
    unsigned storageWide = 0, storageHigh = 0;
    storageSize(width, height, scale, VLTexture2D::deviceSupportsNPOT(), &storageWide, &storageHigh);
    const auto maxSize = static_cast<unsigned>(VLConfiguration::sharedConfiguration()->maxTextureSize());
    // A positive size can still truncate to 0 pixels, such as 1 point at scale 0.5. The upper
    // limit applies to the storage, since 1100 pixels may be padded to 2048.
    if (pixelsWide == 0 || pixelsHigh == 0 || storageWide > maxSize || storageHigh > maxSize) {
        Log::warning("VLRenderTexture: %dx%d points make a %ux%u texture, outside 1..%u", width, height,
                     storageWide, storageHigh, maxSize);
        return false;
    }

    {
        // Four bytes a pixel is the largest of the accepted formats, so the buffer is long enough
        // for each of them. The zeros clear the padding too, and the block frees them before the
        // rest is built.
        std::vector<std::uint8_t> zeros(std::size_t(storageWide) * storageHigh * 4, 0);
        auto texture = RefPtr<VLTexture2D>::make();
        if (!texture->initWithData(zeros.data(), format, storageWide, storageHigh,
                                   CGSize{static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)})) {
            Log::warning("VLRenderTexture: the %ux%u texture cannot be made", storageWide, storageHigh);
            return false;
        }
        _texture = texture;
    }
    _zozazFormat = static_cast<unsigned>(format);

    GLint oldRenderBuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderBuffer);
    glGenFramebuffers(1, &_FBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->name(), 0);
    if (depthStencilFormat != 0) {
        glGenRenderbuffers(1, &_depthRenderBufffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthRenderBufffer);
        // Same size as the texture, because OpenGL ES 2.0 calls a framebuffer with attachments of
        // different sizes incomplete.
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, static_cast<GLsizei>(storageWide),
                              static_cast<GLsizei>(storageHigh));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBufffer);
        // OpenGL ES 2.0 has no joint depth and stencil attachment point, so the packed buffer is
        // attached at both.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      _depthRenderBufffer);
    }
    // A framebuffer the driver cannot draw into would give a texture that silently stays black.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderBuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::warning("VLRenderTexture: framebuffer incomplete (status 0x%04X) for format %d, depth 0x%04X",
                     status, format, depthStencilFormat);
        VLGLShim::checkError("VLRenderTexture::initWithWidth", __LINE__);
        deleteGLObjects();
        _texture = nullptr;
        return false;
    }

    _texture->setAliasTexParameters();
    VLSprite* sprite = VLSprite::spriteWithTexture(_texture.get());
    if (!sprite) {
        deleteGLObjects();
        _texture = nullptr;
        return false;
    }
    // The texture's rows run bottom-up: flipping the sprite shows them upright.
    sprite->setScaleY(-1);
    // The texture holds premultiplied colours, so the source is added unscaled; opacity must then
    // darken the colour as well as the alpha, which the next line asks for.
    sprite->setBlendFunc({GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    sprite->setOpacityModifyRGB(true);
    _sprite = sprite;
    _autoDraw = false;
    addChild(sprite);
    // Calls the base directly, because the override in this class ignores sizes.
    VLNode::setContentSize(_texture->contentSize());
    return true;
}

void VLRenderTexture::setSprite(VLSprite* sprite) {
    // The new sprite is not added as a child and gets neither the flip nor the blend function set
    // in initWithWidth(); visit() draws it through this pointer.
    _sprite = sprite;
}

// ---- Drawing into the texture

void VLRenderTexture::begin() {
    // Without a framebuffer nothing is pushed and the depth stays 0, so the matching end() pops
    // nothing.
    if (!_FBO)
        return;
    VLDirector* director = VLDirector::sharedDirector();
    vmGLMatrixMode(VM_GL_PROJECTION);
    vmGLPushMatrix();
    vmGLMatrixMode(VM_GL_MODELVIEW);
    vmGLPushMatrix();
    director->setProjection(director->projection());

    const CGSize texture = _texture->contentSizeInPixels();
    // Covers the picture's pixels only, not any padding of the storage.
    vlGLViewport(0, 0, static_cast<GLsizei>(texture.width), static_cast<GLsizei>(texture.height));
    // Window points land on the texture at the window's pixel scale. A director without a window (tests,
    // tools) keeps the current projection as it is.
    const CGSize window = director->winSizeInPixels();
    // A window 1024 pixels wide and a texture 256 wide give a ratio of 4 and bounds of
    // -0.25..0.25, which scales by 4 and makes up for a viewport a quarter as wide.
    const float widthRatio = window.width > 0 ? window.width / texture.width : 1.0f;
    const float heightRatio = window.height > 0 ? window.height / texture.height : 1.0f;
    vmMat4 ortho;
    vmMat4OrthographicProjection(&ortho, -1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                 1.0f / heightRatio, -1, 1);
    vmGLMultMatrix(&ortho);

    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    ++_beginDepth;
}

void VLRenderTexture::end() {
    if (_beginDepth == 0) {
        Log::warning("VLRenderTexture: end without begin ignored");
        return;
    }
    --_beginDepth;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    VLDirector::sharedDirector()->setViewport();
    vmGLMatrixMode(VM_GL_PROJECTION);
    vmGLPopMatrix();
    // Model-view goes last and so stays the current mode, which visit() counts on when it pops its
    // own matrix after draw().
    vmGLMatrixMode(VM_GL_MODELVIEW);
    vmGLPopMatrix();
}

void VLRenderTexture::beginWithClear(float r, float g, float b, float a) {
    // The zeros for depth and stencil are unused, as their bits are not in the mask.
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void VLRenderTexture::beginWithClear(float r, float g, float b, float a, float depth) {
    beginWithClear(r, g, b, a, depth, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void VLRenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil) {
    beginWithClear(r, g, b, a, depth, stencil,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void VLRenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil,
                                     GLbitfield flags) {
    begin();
    clearWithFlags(r, g, b, a, depth, stencil, flags);
}

void VLRenderTexture::clearWithFlags(float r, float g, float b, float a, float depth, int stencil,
                                     GLbitfield flags) {
    GLfloat oldColor[4] = {};
    GLfloat oldDepth = 0;
    GLint oldStencil = 0;
    // Clear values are state of the whole GL context: left changed, they would carry over into
    // later clears of the screen. Only those named in the mask are touched and put back.
    if (flags & GL_COLOR_BUFFER_BIT) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
        glClearColor(r, g, b, a);
    }
    if (flags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
        glClearDepthf(depth);
    }
    if (flags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
        glClearStencil(stencil);
    }
    glClear(flags);
    if (flags & GL_COLOR_BUFFER_BIT)
        glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    if (flags & GL_DEPTH_BUFFER_BIT)
        glClearDepthf(oldDepth);
    if (flags & GL_STENCIL_BUFFER_BIT)
        glClearStencil(oldStencil);
}

void VLRenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void VLRenderTexture::clearDepth(float depth) {
    begin();
    GLfloat oldDepth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
    glClearDepthf(depth);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepthf(oldDepth);
    end();
}

void VLRenderTexture::clearStencil(int stencil) {
    GLint oldStencil = 0;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
    glClearStencil(stencil);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(oldStencil);
}

// Shows the sprite alone; other children appear only through the texture, when draw() puts them
// there. The sprite is visited before draw(), so children drawn automatically show up at the next
// visit.
void VLRenderTexture::visit() {
    if (!visible())
        return;
    vmGLPushMatrix();
    VLGridBase* activeGrid = grid() && grid()->isActive() ? grid() : nullptr;
    if (activeGrid) {
        activeGrid->beforeDraw();
        transformAncestors();
    }
    transform();
    if (_sprite)
        _sprite->visit();
    draw();
    if (activeGrid)
        activeGrid->afterDraw(this);
    vmGLPopMatrix();
    setOrderOfArrival(0);
}

void VLRenderTexture::draw() {
    if (!_autoDraw)
        return;
    begin();
    // With no flags set the earlier picture stays and the children are drawn over it.
    if (_clearFlags)
        clearWithFlags(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a, _clearDepth, _clearStencil,
                       _clearFlags);
    sortAllChildren();
    // The sprite samples this very texture, and reading a texture while drawing into it is
    // undefined in GL.
    for (const RefPtr<VLNode>& child : children())
        if (child.get() != _sprite.get())
            child->visit();
    end();
}

// ---- Reading back

std::unique_ptr<platform::PngImage> VLRenderTexture::newCGImage() {
    if (!_texture || !_FBO)
        return nullptr;
    const CGSize size = _texture->contentSizeInPixels();
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    std::unique_ptr<platform::PngImage> image;
    std::vector<std::uint8_t> rows;
    // Memory is claimed before begin(), so that giving up here leaves no begin() without its
    // end().
    try {
        image = std::make_unique<platform::PngImage>(width, height);
        rows.resize(std::size_t(width) * height * 4);
    } catch (const std::bad_alloc&) {
        Log::warning("VLRenderTexture: no memory to read back %dx%d pixels", width, height);
        return nullptr;
    }
    begin();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // RGBA with unsigned bytes is the one combination OpenGL ES 2.0 guarantees for reading, so
    // 16-bit targets also arrive as four bytes a pixel.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    end();
    // GL hands the bottom row first; images keep the top row first.
    const std::size_t rowBytes = std::size_t(width) * 4;
    // With 3 rows, image row 0 comes from GL row 2 and image row 2 from GL row 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[std::size_t(height - 1 - y) * rowBytes], rowBytes, image->pixel(0, y));
    image->hasAlpha = true;
    return image;
}

std::optional<VLRenderTexture::Image> VLRenderTexture::getUIImage() {
    std::unique_ptr<platform::PngImage> pixels = newCGImage();
    if (!pixels)
        return std::nullopt;
    return Image{std::move(*pixels), vlContentScaleFactor()};
}

bool VLRenderTexture::saveToFile(const std::string& name) {
    return saveToFile(name, kVLImageFormatJPEG);
}

bool VLRenderTexture::saveToFile(const std::string& name, int format) {
    // Name and format are checked before the pixels are read back, which makes the CPU wait for
    // the GPU.
    if (!isPlainFileName(name)) {
        Log::warning("VLRenderTexture: \"%s\" is not a plain file name; nothing saved", name.c_str());
        return false;
    }
    if (format != kVLImageFormatJPEG && format != kVLImageFormatPNG) {
        Log::warning("VLRenderTexture: image format %d unknown; \"%s\" not saved", format, name.c_str());
        return false;
    }
    std::unique_ptr<platform::PngImage> image = newCGImage();
    if (!image) {
        Log::warning("VLRenderTexture: nothing to save as \"%s\"", name.c_str());
        return false;
    }
    std::string error;
    std::vector<std::uint8_t> bytes;
    if (format == kVLImageFormatJPEG) {
        // JPEG stores no alpha; the premultiplied colours, passed on unchanged, equal the picture
        // over black.
        bytes = platform::JpegEncoder::encode(*image, kJpegQuality, &error);
    } else {
        // PNG keeps straight alpha.
        for (std::size_t i = 0; i + 3 < image->pixels.size(); i += 4) {
            const std::uint8_t a = image->pixels[i + 3];
            for (std::size_t c = 0; c < 3; ++c)
                image->pixels[i + c] = unpremultiply(image->pixels[i + c], a);
        }
        bytes = image->encode();
        if (bytes.empty())
            error = "PNG encoder failed";
    }
    const std::string path = (std::filesystem::path(platform::Paths::documentsDir()) / name).string();
    // The empty test comes first, so a failed encoding never replaces an older file with nothing.
    if (bytes.empty() || !platform::AtomicFile::write(path, bytes, &error)) {
        Log::warning("VLRenderTexture: cannot save %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

/*
 * Builds sprite frames and keeps their geometry in pixels and in points. The factories make an
 * autoreleased frame and hand back null when its initialiser fails. Initialisers that take a
 * rectangle in points convert it to pixels and pass it on, so the pixel version of initWithTexture
 * fills in the geometry for all of them. A frame refers to its picture by a held texture or by a
 * file name, and texture() settles which of the two answers.
 */
#include "engine/nodes/VLSpriteFrame.h"

#include "engine/core/base/VLDescription.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"

#include <cstdio>

VLSpriteFrame* VLSpriteFrame::frameWithTexture(VLTexture2D* texture, CGRect rect) {
    auto* frame = newAutoreleased<VLSpriteFrame>();
    return frame->initWithTexture(texture, rect) ? frame : nullptr;
}

VLSpriteFrame* VLSpriteFrame::frameWithTexture(VLTexture2D* texture, CGRect rectInPixels, bool rotated,
                                               CGPoint offset, CGSize originalSize) {
    auto* frame = newAutoreleased<VLSpriteFrame>();
    return frame->initWithTexture(texture, rectInPixels, rotated, offset, originalSize) ? frame : nullptr;
}

VLSpriteFrame* VLSpriteFrame::frameWithTextureFilename(const std::string& filename, CGRect rect) {
    auto* frame = newAutoreleased<VLSpriteFrame>();
    return frame->initWithTextureFilename(filename, rect) ? frame : nullptr;
}

VLSpriteFrame* VLSpriteFrame::frameWithTextureFilename(const std::string& filename, CGRect rectInPixels,
                                                       bool rotated, CGPoint offset, CGSize originalSize) {
    auto* frame = newAutoreleased<VLSpriteFrame>();
    return frame->initWithTextureFilename(filename, rectInPixels, rotated, offset, originalSize) ? frame
                                                                                                 : nullptr;
}

VLSpriteFrame::VLSpriteFrame() = default;
VLSpriteFrame::~VLSpriteFrame() = default;

bool VLSpriteFrame::initWithTexture(VLTexture2D* texture, CGRect rect) {
    // The converted size also serves as the untrimmed size: at a content scale factor of 2, a
    // rectangle of 10 by 20 points gives 20 by 40 pixels for both.
    const CGRect pixels = vlPointsToPixels(rect);
    return initWithTexture(texture, pixels, false, CGPoint::zero(), pixels.size);
}

bool VLSpriteFrame::initWithTextureFilename(const std::string& filename, CGRect rect) {
    const CGRect pixels = vlPointsToPixels(rect);
    return initWithTextureFilename(filename, pixels, false, CGPoint::zero(), pixels.size);
}

bool VLSpriteFrame::initWithTexture(VLTexture2D* texture, CGRect rectInPixels, bool rotated, CGPoint offset,
                                    CGSize originalSize) {
    setTexture(texture);
    // The points are derived here at the scale factor of the moment; a later change of the factor
    // does not reach a frame already filled.
    setRectInPixels(rectInPixels);
    setOffsetInPixels(offset);
    _originalSizeInPixels = originalSize;
    _originalSize = vlPixelsToPoints(originalSize);
    _rotated = rotated;
    return true;
}

bool VLSpriteFrame::initWithTextureFilename(const std::string& filename, CGRect rectInPixels, bool rotated,
                                            CGPoint offset, CGSize originalSize) {
    // Passing null drops a texture held from before, so that texture() falls through to the new
    // file name.
    if (!initWithTexture(nullptr, rectInPixels, rotated, offset, originalSize))
        return false;
    _textureFilename = filename;
    return true;
}

RefPtr<VLSpriteFrame> VLSpriteFrame::copy() const {
    auto frame = RefPtr<VLSpriteFrame>::make();
    if (!frame->initWithTextureFilename(_textureFilename, _rectInPixels, _rotated, _offsetInPixels,
                                        _originalSizeInPixels))
        return nullptr;
    // The initialiser above leaves the copy without a texture, so this must come after it. Reading
    // the member instead of texture() means that copying loads nothing.
    frame->setTexture(_texture.get());
    return frame;
}

std::string VLSpriteFrame::description() const {
    std::string head = vlDescribe(this);
    head.pop_back(); // the closing '>'
    char text[256];
    // The rectangle is in points but the offset in pixels. Text beyond 255 characters is cut, so a
    // long file name can push the numbers out.
    std::snprintf(text, sizeof text,
                  " | Texture=%s, Rect = (%.2f,%.2f,%.2f,%.2f)> rotated:%d offset=(%.2f,%.2f)",
                  _textureFilename.c_str(), _rect.origin.x, _rect.origin.y, _rect.size.width,
                  _rect.size.height, _rotated ? 1 : 0, _offsetInPixels.x, _offsetInPixels.y);
    return head + text;
}

void VLSpriteFrame::setRect(CGRect rect) {
    _rect = rect;
    _rectInPixels = vlPointsToPixels(rect);
}

void VLSpriteFrame::setRectInPixels(CGRect rect) {
    _rectInPixels = rect;
    _rect = vlPixelsToPoints(rect);
}

void VLSpriteFrame::setOffset(CGPoint offset) {
    _offset = offset;
    _offsetInPixels = vlPointsToPixels(offset);
}

void VLSpriteFrame::setOffsetInPixels(CGPoint offset) {
    _offsetInPixels = offset;
    _offset = vlPixelsToPoints(offset);
}

VLTexture2D* VLSpriteFrame::texture() const {
    if (_texture)
        return _texture.get();
    // The result is not stored in the frame, so each call asks the cache again and textureIfSet()
    // stays null.
    if (!_textureFilename.empty())
        return VLTextureCache::sharedTextureCache()->addImage(_textureFilename);
    return nullptr;
}

void VLSpriteFrame::setTexture(VLTexture2D* texture) {
    _texture = texture;
}

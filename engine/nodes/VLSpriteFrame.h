#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <string>

class VLTexture2D;

// One picture inside a texture: where it sits, whether it is stored turned by 90 degrees, how far trimming
// moved it and how large it was before trimming. Geometry is kept in pixels and in points (pixels over the
// director's content scale factor), each pair kept consistent by its setters. A frame made from a file name
// loads its texture only when first asked for it, through the texture cache.
class VLSpriteFrame : public Ref {
public:
    [[nodiscard]] static VLSpriteFrame* frameWithTexture(VLTexture2D* texture, CGRect rect);
    [[nodiscard]] static VLSpriteFrame* frameWithTexture(VLTexture2D* texture, CGRect rectInPixels,
                                                         bool rotated, CGPoint offset, CGSize originalSize);
    [[nodiscard]] static VLSpriteFrame* frameWithTextureFilename(const std::string& filename, CGRect rect);
    [[nodiscard]] static VLSpriteFrame* frameWithTextureFilename(const std::string& filename,
                                                                 CGRect rectInPixels, bool rotated,
                                                                 CGPoint offset, CGSize originalSize);

    VLSpriteFrame();
    ~VLSpriteFrame() override;

    // `rect` in points; not rotated, no offset, untrimmed size = the rectangle's.
    [[nodiscard]] bool initWithTexture(VLTexture2D* texture, CGRect rect);
    [[nodiscard]] bool initWithTextureFilename(const std::string& filename, CGRect rect);
    // Geometry in pixels.
    [[nodiscard]] bool initWithTexture(VLTexture2D* texture, CGRect rectInPixels, bool rotated,
                                       CGPoint offset, CGSize originalSize);
    [[nodiscard]] bool initWithTextureFilename(const std::string& filename, CGRect rectInPixels, bool rotated,
                                               CGPoint offset, CGSize originalSize);

    RefPtr<VLSpriteFrame> copy() const;
    std::string description() const override;

    CGRect rect() const { return _rect; }
    void setRect(CGRect rect);
    CGRect rectInPixels() const { return _rectInPixels; }
    void setRectInPixels(CGRect rect);
    bool rotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }
    CGPoint offset() const { return _offset; }
    void setOffset(CGPoint offset);
    CGPoint offsetInPixels() const { return _offsetInPixels; }
    void setOffsetInPixels(CGPoint offset);
    CGSize originalSize() const { return _originalSize; }
    void setOriginalSize(CGSize size) { _originalSize = size; }
    CGSize originalSizeInPixels() const { return _originalSizeInPixels; }
    void setOriginalSizeInPixels(CGSize size) { _originalSizeInPixels = size; }

    // The texture when set, else the texture cache's for the file name (the cache keeps it), else null.
    VLTexture2D* texture() const;
    void setTexture(VLTexture2D* texture);
    // The texture this frame holds itself, without loading anything.
    VLTexture2D* textureIfSet() const { return _texture.get(); }
    const std::string& textureFilename() const { return _textureFilename; }

private:
    CGRect _rect;
    CGRect _rectInPixels;
    bool _rotated = false;
    CGPoint _offset;
    CGPoint _offsetInPixels;
    CGSize _originalSize;
    CGSize _originalSizeInPixels;
    RefPtr<VLTexture2D> _texture;
    std::string _textureFilename;
};

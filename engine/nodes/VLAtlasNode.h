#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLNodeRGBA.h"
#include "platform/core/RefPtr.h"

#include <GLES2/gl2.h>
#include <cstdint>
#include <string>

class VLTexture2D;
class VLTextureAtlas;

// A grid of equal tiles cut from one texture, drawn through a texture atlas in one call; subclasses fill
// the quads (updateAtlasValues). Its colour reaches the shader as a uniform, premultiplied by the opacity
// when the texture is.
class VLAtlasNode : public VLNodeRGBA {
public:
    [[nodiscard]] static VLAtlasNode* atlasWithTileFile(const std::string& file, unsigned tileWidth,
                                                        unsigned tileHeight, unsigned itemsToRender);

    VLAtlasNode() = default;
    ~VLAtlasNode() override = default;

    // False when the image does not load or the atlas cannot be made. Tile sizes are in points.
    [[nodiscard]] bool initWithTileFile(const std::string& file, unsigned tileWidth, unsigned tileHeight,
                                        unsigned itemsToRender);
    [[nodiscard]] bool initWithTexture(VLTexture2D* texture, unsigned tileWidth, unsigned tileHeight,
                                       unsigned itemsToRender);

    // Fills the quads; the base throws std::logic_error ("VLAtlasNode:Abstract").
    virtual void updateAtlasValues();
    void calculateMaxItems();
    void draw() override;

    VLTextureAtlas* textureAtlas() const { return _textureAtlas.get(); }
    void setTextureAtlas(VLTextureAtlas* atlas);
    VLTexture2D* texture() const;
    void setTexture(VLTexture2D* texture);
    unsigned quadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(unsigned quads) { _quadsToDraw = quads; }
    vlBlendFunc blendFunc() const { return _blendFunc; }
    void setBlendFunc(vlBlendFunc blendFunc) { _blendFunc = blendFunc; }
    unsigned itemsPerRow() const { return _itemsPerRow; }
    unsigned itemsPerColumn() const { return _itemsPerColumn; }
    unsigned itemWidth() const { return _itemWidth; }
    unsigned itemHeight() const { return _itemHeight; }

    // ---- Colour: the colour as set, whatever the premultiplication
    vlColor3B color() const override;
    void setColor(vlColor3B color) override;
    void setOpacity(std::uint8_t opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool doesOpacityModifyRGB() const override { return _opacityModifyRGB; }

protected:
    void updateBlendFunc();
    void updateOpacityModifyRGB();

private:
    RefPtr<VLTextureAtlas> _textureAtlas;
    unsigned _itemsPerRow = 0;
    unsigned _itemsPerColumn = 0;
    unsigned _itemWidth = 0;
    unsigned _itemHeight = 0;
    unsigned _quadsToDraw = 0;
    vlBlendFunc _blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    vlColor3B _colorUnmodified = vlWHITE;
    bool _opacityModifyRGB = true;
    GLint _uniformColor = -1;
};

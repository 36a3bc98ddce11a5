/*
 * Draws a run of equally sized tiles from one texture atlas, tinted by a single colour.
 * Initialisation creates the atlas, then derives the blend function, the colour mode and the tile
 * counts from its texture. The colour setters keep the colour as given next to the one handed to
 * VLNodeRGBA, which is scaled by opacity when the texture has premultiplied alpha. Filling the
 * quads is left to subclasses through updateAtlasValues.
 */
#include "engine/nodes/VLAtlasNode.h"

#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/core/textures/VLTextureCache.h"

#include <stdexcept>

VLAtlasNode* VLAtlasNode::atlasWithTileFile(const std::string& file, unsigned tileWidth, unsigned tileHeight,
                                            unsigned itemsToRender) {
    auto* node = newAutoreleased<VLAtlasNode>();
    return node->initWithTileFile(file, tileWidth, tileHeight, itemsToRender) ? node : nullptr;
}

// A file that cannot be loaded makes this fail before any field is changed.
bool VLAtlasNode::initWithTileFile(const std::string& file, unsigned tileWidth, unsigned tileHeight,
                                   unsigned itemsToRender) {
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(file);
    return texture && initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool VLAtlasNode::initWithTexture(VLTexture2D* texture, unsigned tileWidth, unsigned tileHeight,
                                  unsigned itemsToRender) {
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorUnmodified = vlWHITE;
    _opacityModifyRGB = true;
    // Suits premultiplied textures, and updateBlendFunc replaces it for the others.
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    VLTextureAtlas* atlas = VLTextureAtlas::textureAtlasWithTexture(texture, itemsToRender);
    if (!atlas)
        return false;
    // Must be set before the three calls below, since they read the texture through the atlas.
    _textureAtlas = atlas;
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    _quadsToDraw = itemsToRender;
    auto* program = VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTexture_uColor);
    setShaderProgram(program);
    // -1 is the location GL gives for a uniform that does not exist.
    _uniformColor = program ? program->uniformLocationForName("u_color") : -1;
    return true;
}

// Subclasses must override this; the base version throws when called.
void VLAtlasNode::updateAtlasValues() {
    throw std::logic_error("VLAtlasNode:Abstract: updateAtlasValue not overriden");
}

// Counts whole tiles only: an image 100 wide with tiles of 32 has 3 per row, and the remaining 4
// are unused. A tile size of 0 gives a count of 0 instead of a division by zero.
void VLAtlasNode::calculateMaxItems() {
    const VLTexture2D* tex = texture();
    const CGSize size = tex ? tex->contentSize() : CGSize{};
    _itemsPerColumn = _itemHeight ? static_cast<unsigned>(size.height / static_cast<float>(_itemHeight)) : 0;
    _itemsPerRow = _itemWidth ? static_cast<unsigned>(size.width / static_cast<float>(_itemWidth)) : 0;
}

void VLAtlasNode::draw() {
    VLGLProgram* program = shaderProgram();
    if (!program || !_textureAtlas)
        return;
    vlGLEnable(static_cast<unsigned>(glServerState()));
    // The program has to be current before its uniforms are set, since GL writes them to the
    // program in use.
    program->use();
    program->setUniformsForBuiltins();
    vlGLBlendFunc(_blendFunc.src, _blendFunc.dst);
    const vlColor3B c = displayedColor();
    // The tint is one uniform for the whole draw call, with the bytes 0 to 255 mapped to 0 to 1.
    program->setUniformLocationWithF1(_uniformColor, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f,
                                      displayedOpacity() / 255.0f);
    _textureAtlas->drawNumberOfQuads(_quadsToDraw, 0);
}

void VLAtlasNode::setTextureAtlas(VLTextureAtlas* atlas) {
    _textureAtlas = atlas;
}

VLTexture2D* VLAtlasNode::texture() const {
    return _textureAtlas ? _textureAtlas->texture() : nullptr;
}

void VLAtlasNode::setTexture(VLTexture2D* texture) {
    if (!_textureAtlas)
        return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

// Gives back the colour as it was set, not the scaled one stored in the base class.
vlColor3B VLAtlasNode::color() const {
    return _opacityModifyRGB ? _colorUnmodified : VLNodeRGBA::color();
}

void VLAtlasNode::setColor(vlColor3B color) {
    _colorUnmodified = color;
    if (_opacityModifyRGB) {
        const unsigned o = displayedOpacity();
        // With red 200 and opacity 128 the stored red is 200 * 128 / 255 = 100. The product is
        // taken before the division, which drops the fraction.
        color = {static_cast<std::uint8_t>(color.r * o / 255), static_cast<std::uint8_t>(color.g * o / 255),
                 static_cast<std::uint8_t>(color.b * o / 255)};
    }
    VLNodeRGBA::setColor(color);
}

// The base class takes the new opacity first, because setColor scales by displayedOpacity(). It
// starts from the unscaled colour, so repeated fades do not darken it step by step.
void VLAtlasNode::setOpacity(std::uint8_t opacity) {
    VLNodeRGBA::setOpacity(opacity);
    if (_opacityModifyRGB)
        setColor(_colorUnmodified);
}

void VLAtlasNode::setOpacityModifyRGB(bool modify) {
    // Read before the flag changes, because color() chooses its source by that flag; setColor then
    // stores the colour again under the new mode.
    const vlColor3B current = color();
    _opacityModifyRGB = modify;
    setColor(current);
}

void VLAtlasNode::updateBlendFunc() {
    const VLTexture2D* tex = texture();
    if (!tex || !tex->hasPremultipliedAlpha())
        _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

// Premultiplied texels already contain their alpha, so the tint must be scaled by opacity as well
// for a fade to look right.
void VLAtlasNode::updateOpacityModifyRGB() {
    const VLTexture2D* tex = texture();
    _opacityModifyRGB = tex && tex->hasPremultipliedAlpha();
}

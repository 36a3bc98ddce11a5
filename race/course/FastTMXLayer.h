#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLNodeRGBA.h"
#include "engine/nodes/VLTMXLayerInfo.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"
#include "race/course/FastTMXAnimCacheEntry.h"
#include "race/course/FastTMXAnimRule.h"

#include <GLES2/gl2.h>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class VLSprite;
class VLTexture2D;
class VLTMXMapInfo;
class VLTMXTilesetInfo;

// One layer of a course map, drawn only where the camera looks. The layer owns a window of cells large
// enough to cover the screen at the smallest zoom (the scale limit): a static grid of slot corners, and the
// texture coordinates and 16-bit indices of the cells that show in the window now. Those two are refilled
// only when the window moves by a whole cell, a cell changes or an animated frame runs out; any other frame
// draws the last indices again. One draw call a frame, and nothing allocated per frame.
//
// Cells are given in map order (column from the left, row from the top). A cell value holds the gid in its
// low bits, a ghost flag of our own in bit 24 and the three flips of the map file in the top three bits.
// Tiles animate through the tileset's "Next" (the gid of the next frame) and "Delay" (seconds) properties:
// a chain either loops back to its first gid or stops on a gid without "Next"; a chain that leaves the
// tileset or runs into a loop that skips its first gid does not animate.
//
// An empty-shell layer reads its cells and tileset but has no GL buffers, window or animations: it is read
// only, by the pixel-built objects.
class FastTMXLayer : public VLNodeRGBA {
public:
    static constexpr std::uint32_t kGIDMask = 0x1EFFFFFF;
    static constexpr std::uint32_t kGhostFlag = 0x01000000;
    static constexpr std::uint32_t kFlipMask = 0xE0000000;
    static constexpr std::uint32_t kHorizontalFlag = 0x80000000;
    static constexpr std::uint32_t kVerticalFlag = 0x40000000;
    static constexpr std::uint32_t kDiagonalFlag = 0x20000000;
    // A slot's first vertex index is 4 x the slot, and indices are 16-bit.
    static constexpr std::size_t kMaxSlots = 16384;
    // The animation tables hold one entry a gid; a tileset claiming more gids than this draws only these.
    static constexpr std::uint32_t kMaxTilesetGIDs = 65536;

    [[nodiscard]] static FastTMXLayer* layerWithTilesetInfo(VLTMXTilesetInfo* tileset,
                                                            VLTMXLayerInfo* layerInfo, VLTMXMapInfo* mapInfo);
    [[nodiscard]] static FastTMXLayer* layerWithTilesetInfo(VLTMXTilesetInfo* tileset,
                                                            VLTMXLayerInfo* layerInfo, VLTMXMapInfo* mapInfo,
                                                            float scaleLimit);

    FastTMXLayer();
    ~FastTMXLayer() override;

    // False only without a layer or map description. A layer without tileset (all its cells empty) or
    // whose tileset image cannot be loaded (one log line) is built and draws nothing.
    [[nodiscard]] bool initWithTilesetInfo(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                           VLTMXMapInfo* mapInfo);
    [[nodiscard]] bool initWithTilesetInfo(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                           VLTMXMapInfo* mapInfo, float scaleLimit);
    [[nodiscard]] bool superCrazyInitEmptyShell(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                                VLTMXMapInfo* mapInfo, float scaleLimit);
    void setupTiles();
    void parseInternalProperties() {}

    // ---- Cells

    // 0 outside the layer; otherwise the gid without flags and ghost bit.
    std::uint32_t tileGIDAt(CGPoint cell) const;
    // The three flip flags; 0 outside the layer.
    std::uint32_t tileFlipBitsAt(CGPoint cell) const;
    // The setters ignore cells outside the layer.
    // Keeps the flips, drops the ghost bit; placing an animated gid starts its chain.
    void setTileGID(std::uint32_t gid, CGPoint cell);
    void setTileGIDWithFlip(std::uint32_t gid, CGPoint cell, std::uint32_t flags);
    void setTileFlipBits(std::uint32_t flags, CGPoint cell);
    // The ghost bit changes neither the drawing nor the gid read.
    void setGhostAt(CGPoint cell, bool ghost);
    void resetGhostAt(CGPoint cell);
    bool isGhostAt(CGPoint cell) const;
    void removeTileAt(CGPoint cell);

    // ---- Geometry

    // The layer's offset in tiles, in points.
    CGPoint calculateLayerOffset(CGPoint offset) const;
    // The cell's corner in points, rows not flipped; (0, 0) for maps other than orthogonal.
    CGPoint positionAt(CGPoint cell) const;
    CGPoint positionForOrthoAt(CGPoint cell) const;
    // A cell counted from the bottom row as one counted from the top.
    CGPoint toTMXPos(CGPoint cell) const;

    // ---- Sprites of tiles

    // A new sprite showing the cell's tile with its flips, or null for an empty cell; `convert` takes the
    // cell as counted from the bottom row.
    VLSprite* tileAt(CGPoint cell, bool convert);
    // A new sprite of the gid's tile with its anchor at the corner; null for 0.
    VLSprite* getSpriteForGid(std::uint32_t gid);
    // Puts the sprite in place of the cell (counted from the bottom row) as a child shown while its cell is
    // in the window.
    void setTile(VLSprite* sprite, CGPoint cell);

    // ---- Drawing

    // The window drawn at zoom `scale`; below the scale limit the window keeps its size.
    void updateScale(float scale);
    void update(float dt) override;
    void visit() override;
    void draw() override;
    // Children come only through setTile.
    using VLNode::addChild;
    void addChild(VLNode* child, int z, int tag) override;

    // Buffers 1 and 2 are written through the driver's buffer mapping where it has one; with this set they
    // are written from memory of the layer's own instead.
    void setIgnoresMapBuffer(bool ignore);
    bool usesMapBuffer() const;

    const platform::PropertyValue* propertyNamed(std::string_view name) const;

    // ---- Colour: the layer draws its tiles as they are; colour and opacity are only kept.

    void updateDisplayedColor(vlColor3B parentColor) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;

    // ---- Properties

    VLTexture2D* texture() const { return texture_.get(); }
    VLTMXTilesetInfo* tileset() const { return tileset_.get(); }
    const std::string& layerName() const { return layerName_; }
    void setLayerName(std::string name) { layerName_ = std::move(name); }
    CGSize layerSize() const { return layerSize_; }
    // Points.
    CGSize mapTileSize() const { return mapTileSize_; }
    CGSize screenGridSize() const { return screenGridSize_; }
    CGSize zoomGridSize() const { return zoomGridSize_; }
    std::uint32_t* tiles() const { return tiles_ && !tiles_->empty() ? tiles_->data() : nullptr; }
    int layerOrientation() const { return layerOrientation_; }
    platform::PropertyValue::Dictionary& properties() { return properties_; }
    std::uint8_t layerOpacity() const { return layerOpacity_; }
    vlBlendFunc blendFunc() const { return blendFunc_; }
    void setBlendFunc(vlBlendFunc blend) { blendFunc_ = blend; }
    float scaleLimit() const { return mScaleLimit; }
    // An empty range (min above max) when the layer has no tileset or it holds no whole tile.
    std::uint32_t minGID() const { return minGID_; }
    std::uint32_t maxGID() const { return maxGID_; }
    bool isEmptyShell() const { return emptyShell_; }
    const GLuint* buffers() const { return buffers_; }

    // ---- State of the window and the animations, for the viewer and the tests

    double animClock() const { return animClock_; }
    double dirtyAt() const { return dirtyAt_; }
    CGPoint lastBaseTile() const { return lastBaseTile_; }
    int lastVertexCount() const { return lastVertexCount_; }
    // Refills since the layer was built.
    std::uint64_t refillCount() const { return refills_; }
    // How many gids animate (a valid chain with "Next" and "Delay").
    int animationCount() const { return animations_; }
    // Null outside the tileset's range.
    const FastTMXAnimRule* animRuleFor(std::uint32_t gid) const;
    const FastTMXAnimCacheEntry* animCacheFor(std::uint32_t gid) const;
    // The frame the gid shows at the clock, as a refill works it out; 0 when its cell at `cell` (map order)
    // has just removed itself.
    std::uint32_t frameForGID(std::uint32_t gid, CGPoint cell);

private:
    // The steps both initialisers share: texture, cells, tile sizes and the gid range.
    bool takeLayerInfo(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo, VLTMXMapInfo* mapInfo);
    void computeGIDRange();
    // The window for a zoom, before the slot limit.
    CGSize gridSizeForScale(float scale) const;
    void createBuffers();
    void readAnimationRules(const VLTMXMapInfo* mapInfo);
    bool inRange(std::uint32_t gid) const { return gid >= minGID_ && gid <= maxGID_ && gid != 0; }
    // The cell's index in the tile array; false outside the layer.
    bool cellIndex(CGPoint cell, std::size_t& index) const;
    void startAnimation(std::uint32_t gid);
    // Stores a cell's new value; placing an animated gid starts its chain.
    void placeTile(std::size_t index, std::uint32_t value, std::uint32_t gid);
    // Moves the gid's cache entry along its chain to time `t` within the chain.
    void walkChain(std::uint32_t gid, double t, FastTMXAnimCacheEntry& entry) const;
    // The tile's rectangle in points of the texture.
    CGRect rectForGID(std::uint32_t gid) const;
    // The cell of the layer under the screen's lower-left corner.
    void baseCell(long& bx, long& by) const;
    void refill(long bx, long by);

    RefPtr<VLTMXTilesetInfo> tileset_;
    RefPtr<VLTexture2D> texture_;
    std::string layerName_;
    CGSize layerSize_;
    CGSize mapTileSize_;
    CGSize screenGridSize_;
    CGSize zoomGridSize_;
    VLTMXTiles tiles_;
    platform::PropertyValue::Dictionary properties_;
    int layerOrientation_ = 0;
    std::uint32_t minGID_ = 1;
    std::uint32_t maxGID_ = 0;
    GLuint buffers_[3] = {0, 0, 0};
    double dirtyAt_ = 0;
    CGPoint lastBaseTile_;
    int lastVertexCount_ = 0;
    float mScaleLimit = 1;
    std::vector<FastTMXAnimRule> animRules_;
    std::vector<FastTMXAnimCacheEntry> animCache_;
    double animClock_ = 0;
    vlBlendFunc blendFunc_{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    std::uint8_t layerOpacity_ = 255;
    int animations_ = 0;
    std::uint64_t refills_ = 0;
    bool emptyShell_ = false;
    bool ignoreMapBuffer_ = false;
    // Where buffers 1 and 2 are written without buffer mapping; made once, never per frame.
    std::vector<GLfloat> texCoordsMemory_;
    std::vector<GLushort> indicesMemory_;
};

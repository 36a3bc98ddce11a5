/*
 * Turns a layer's grid of cells into quads of one texture atlas and keeps the two in step while
 * tiles change. `_tiles` holds a GID with its flip flags for each cell; `_atlasIndexArray` lists
 * the cells that have quads in ascending order, entry i standing for quad i. A layer either gets
 * its texture in initWithTilesetInfo and still needs a call to setupTiles, or starts as a shell
 * that initWithTilesetImage completes, quads included. Later edits enter through setTileGID and
 * removeTileAt, which find the quad by binary search and change cell, quad and index entry
 * together.
 */
#include "engine/nodes/VLTMXLayer.h"

#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTMXMapInfo.h"
#include "engine/nodes/VLTMXTilesetInfo.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using platform::Log;

namespace {

// The texture of a tileset, or null with a log line; a layer without tileset gets an empty texture.
RefPtr<VLTexture2D> tilesetTexture(VLTMXTilesetInfo* tileset, const std::string& layerName) {
    if (!tileset)
        return RefPtr<VLTexture2D>::make();
    if (tileset->sourceImage().empty()) {
        Log::error("TMX layer '%s': tileset '%s' names no image", layerName.c_str(), tileset->name().c_str());
        return nullptr;
    }
    return VLTextureCache::sharedTextureCache()->addImage(tileset->sourceImage());
}

} // namespace

VLTMXLayer* VLTMXLayer::layerWithTilesetInfo(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                             VLTMXMapInfo* mapInfo) {
    // The layer is autoreleased, so a failed init needs no cleanup here, and a caller that wants
    // to keep the result must retain it.
    auto* layer = newAutoreleased<VLTMXLayer>();
    return layer->initWithTilesetInfo(tileset, layerInfo, mapInfo) ? layer : nullptr;
}

VLTMXLayer* VLTMXLayer::layerWithEmptyShell(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                            VLTMXMapInfo* mapInfo) {
    auto* layer = newAutoreleased<VLTMXLayer>();
    return layer->initWithEmptyShell(tileset, layerInfo, mapInfo) ? layer : nullptr;
}

VLTMXLayer::VLTMXLayer() = default;

VLTMXLayer::~VLTMXLayer() {
    // The stamp points at this batch without being its child.
    if (_reusedTile)
        _reusedTile->setBatchNode(nullptr);
}

bool VLTMXLayer::initWithTilesetInfo(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                     VLTMXMapInfo* mapInfo) {
    if (!layerInfo || !mapInfo)
        return false;
    RefPtr<VLTexture2D> texture = tilesetTexture(tileset, layerInfo->name());
    if (!texture)
        return false;
    const CGSize size = layerInfo->layerSize();
    // Room for about a third of the cells to start with: a layer of 20 x 10 cells asks for 200 *
    // 0.35 + 1 = 71 quads. The product is taken in double and capped before the conversion, so a
    // huge layer cannot overflow the unsigned value.
    const double wanted = double(size.width) * double(size.height) * 0.35 + 1;
    const auto capacity = unsigned(std::min<double>(wanted, VLTextureAtlas::kMaxCapacity));
    if (!initWithTexture(texture.get(), capacity))
        return false;
    takeLayerInfo(tileset, layerInfo, mapInfo);
    // The map takes its size from its layers, so a complete layer reports the area its cells cover.
    setContentSizeFromTiles();
    return true;
}

bool VLTMXLayer::initWithEmptyShell(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                    VLTMXMapInfo* mapInfo) {
    if (!layerInfo || !mapInfo || !init())
        return false;
    // Only a shell keeps its layer info, which initWithTilesetImage needs later for the tile count
    // and the offset. That method therefore returns false on a layer made by initWithTilesetInfo.
    _layerInfo = layerInfo;
    _mapInfo = mapInfo;
    takeLayerInfo(tileset, layerInfo, mapInfo);
    setContentSizeFromTiles();
    return true;
}

void VLTMXLayer::takeLayerInfo(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo, VLTMXMapInfo* mapInfo) {
    _layerName = layerInfo->name();
    _layerSize = layerInfo->layerSize();
    _tiles = layerInfo->sharedTiles();
    const std::size_t cells = std::size_t(_layerSize.width) * std::size_t(_layerSize.height);
    // Cells the layer cannot walk safely are dropped rather than read past their end.
    if (_tiles && _tiles->size() != cells) {
        Log::error("TMX layer '%s': %zu cells for a %zux%zu layer; the layer stays empty", _layerName.c_str(),
                   _tiles->size(), std::size_t(_layerSize.width), std::size_t(_layerSize.height));
        _tiles.reset();
    }
    _minGID = layerInfo->minGID();
    _maxGID = layerInfo->maxGID();
    _opacity = layerInfo->opacity();
    _properties = layerInfo->properties();
    _tileset = tileset;
    _mapTileSize = mapInfo->tileSize();
    // The orientation and the tile size must be stored before calculateLayerOffset, which reads
    // both.
    _layerOrientation = unsigned(mapInfo->orientation());
    const CGPoint offset = calculateLayerOffset(layerInfo->offset());
    setPosition(vlPixelsToPoints(offset));
    _atlasIndexArray.clear();
    _atlasIndexArray.reserve(_tiles ? cells : 0);
    _useAutomaticVertexZ = false;
    _vertexZvalue = 0;
}

void VLTMXLayer::setContentSizeFromTiles() {
    // The size is worked out in pixels and then converted: 10 x 8 cells of 32 x 32 pixels cover
    // 320 x 256 pixels.
    setContentSize(vlPixelsToPoints(
        CGSize{_layerSize.width * _mapTileSize.width, _layerSize.height * _mapTileSize.height}));
}

bool VLTMXLayer::initWithTilesetImage(const std::string& image, bool optimise) {
    if (!_layerInfo || _layerInfo->QVnbTiles() == 0)
        return false;
    // The texture is fetched before releaseMap, so a failed load returns while the old content is
    // still in place. An empty name gives a blank texture instead of a failure.
    RefPtr<VLTexture2D> texture =
        image.empty() ? RefPtr<VLTexture2D>::make() : VLTextureCache::sharedTextureCache()->addImage(image);
    if (!texture)
        return false;
    const unsigned capacity = std::min<unsigned>(_layerInfo->QVnbTiles(), VLTextureAtlas::kMaxCapacity);
    _QVOptim = optimise;
    releaseMap();
    if (!initWithTexture(texture.get(), capacity))
        return false;
    if (_tileset)
        _tileset->setSourceImage(image);
    // With `optimise` set, the position the layer has now is kept; otherwise it is worked out
    // again from the layer info.
    if (!_QVOptim)
        setPosition(vlPixelsToPoints(calculateLayerOffset(_layerInfo->offset())));
    setContentSizeFromTiles();
    setupTiles();
    return true;
}

void VLTMXLayer::releaseMap() {
    // The stamp was made with the old texture. Dropping it makes reusedTileWithRect build a new
    // one from whatever texture the batch has next.
    if (_reusedTile) {
        _reusedTile->setBatchNode(nullptr);
        _reusedTile.reset();
    }
    // The index entries go together with the quads they describe. With the array empty,
    // removeTileAt finds no entry and returns before it touches the missing atlas; the cells in
    // `_tiles` stay, so setupTiles can build the quads again.
    _atlasIndexArray.clear();
    VLSpriteBatchNode::removeAllChildrenWithCleanup(true);
    setTextureAtlas(nullptr);
}

void VLTMXLayer::setTileset(VLTMXTilesetInfo* tileset) {
    _tileset = tileset;
}

// Stamps a quad for each non-empty cell, row by row from the top. It appends, so
// `_atlasIndexArray` must be empty at the start, and the depth settings of parseInternalProperties
// must already be applied because they are written into each tile here.
void VLTMXLayer::setupTiles() {
    if (!textureAtlas())
        return;
    VLTexture2D* texture = this->texture();
    // The tileset needs the size of the image before the first rectForGID call below, as the place
    // of a tile in the sheet depends on it.
    if (_tileset)
        _tileset->setImageSize(texture ? texture->contentSizeInPixels() : CGSize{});
    // Nearest-pixel sampling keeps the edges of neighbouring tiles in the sheet from bleeding into
    // a tile. A blank texture has no GL name and is passed over.
    if (texture && texture->name())
        texture->setAliasTexParameters();
    if (!_tiles)
        return;
    const auto width = std::uint32_t(_layerSize.width), height = std::uint32_t(_layerSize.height);
    const std::uint32_t* cells = _tiles->data();
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t gid = cells[x + y * width];
            if (gid == 0)
                continue;
            if (!appendTileForGID(gid, {float(x), float(y)})) {
                Log::error("TMX layer '%s': no room for more than %zu tiles", _layerName.c_str(),
                           _atlasIndexArray.size());
                return;
            }
            _minGID = std::min(_minGID, gid);
            _maxGID = std::max(_maxGID, gid);
        }
    }
}

// The range test is written as a negated "inside", so a NaN coordinate fails it too. In a layer 10
// cells wide, (3, 2) gives 3 + 2 * 10 = 23. The last check against the cell count is needed
// because setLayerSize and setTiles can each change one side alone.
bool VLTMXLayer::cellIndex(CGPoint position, std::uint32_t& z) const {
    if (!_tiles || !(position.x >= 0 && position.y >= 0 && position.x < std::floor(_layerSize.width) &&
                     position.y < std::floor(_layerSize.height)))
        return false;
    z = std::uint32_t(position.x) + std::uint32_t(position.y) * std::uint32_t(_layerSize.width);
    return z < _tiles->size();
}

CGRect VLTMXLayer::rectInPointsForGID(std::uint32_t gid) const {
    if (!_tileset)
        return {};
    return vlPixelsToPoints(_tileset->rectForGID(gid));
}

// Returns the one stamp sprite set to `rect`. The next stamp operation overwrites it, so a caller
// must not keep it as the sprite of a particular tile; tileAt gives that.
VLSprite* VLTMXLayer::reusedTileWithRect(CGRect rect) {
    if (!_reusedTile) {
        auto tile = RefPtr<VLSprite>::make();
        if (!tile->initWithTexture(texture(), rect, false))
            return nullptr;
        _reusedTile = tile;
        _reusedTile->setBatchNode(this);
    } else {
        // Detached while it changes, so that the rectangle is taken as a fresh sprite's would be.
        _reusedTile->setBatchNode(nullptr);
        _reusedTile->setTextureRect(rect, false, rect.size);
        _reusedTile->setBatchNode(this);
    }
    return _reusedTile.get();
}

// Sets every placement property afresh, because the stamp still carries the turn, mirror and
// anchor of the tile before it. `gid` must include the flag bits, as they choose the turn and
// mirror.
void VLTMXLayer::setupTileSprite(VLSprite* sprite, CGPoint position, std::uint32_t gid) {
    sprite->setPosition(positionAt(position));
    sprite->setVertexZ(float(vertexZForPos(position)));
    sprite->setOpacity(_opacity);
    sprite->setFlipX(false);
    sprite->setFlipY(false);
    sprite->setRotation(0);
    sprite->setAnchorPoint(_tileset ? _tileset->tileAnchorPoint() : CGPoint{});
    if (gid & kVLTMXTileDiagonalFlag) {
        // Turned about its centre; the centre of a turned tile sits where the unturned one's would.
        sprite->setAnchorPoint({0.5f, 0.5f});
        // A quarter turn swaps the sides, so half the height goes to x and half the width to y: a
        // 32 x 16 tile has its centre 8 right of and 16 above the cell's corner.
        const CGSize size = sprite->contentSize();
        sprite->setPosition(positionAt(position) + CGPoint{size.height / 2, size.width / 2});
        // The diagonal flag mirrors a tile across its diagonal, which a sprite can only show as a
        // quarter turn, in two of the four cases with a horizontal flip added. The other two flags
        // pick the case.
        const std::uint32_t flags = gid & (kVLTMXTileHorizontalFlag | kVLTMXTileVerticalFlag);
        if (flags == kVLTMXTileHorizontalFlag) {
            sprite->setRotation(90);
        } else if (flags == kVLTMXTileVerticalFlag) {
            sprite->setRotation(270);
        } else if (flags == (kVLTMXTileHorizontalFlag | kVLTMXTileVerticalFlag)) {
            sprite->setRotation(90);
            sprite->setFlipX(true);
        } else {
            sprite->setRotation(270);
            sprite->setFlipX(true);
        }
    } else {
        sprite->setFlipX((gid & kVLTMXTileHorizontalFlag) != 0);
        sprite->setFlipY((gid & kVLTMXTileVerticalFlag) != 0);
    }
}

// Adds a quad at the end of the atlas. Entries stay sorted only if cells arrive in ascending
// order, as they do from setupTiles, which has also checked that there is an atlas. `_tiles` is
// not written, since the GID was read from it.
VLSprite* VLTMXLayer::appendTileForGID(std::uint32_t gid, CGPoint position) {
    std::uint32_t z = 0;
    if (!cellIndex(position, z))
        return nullptr;
    VLSprite* tile = reusedTileWithRect(rectInPointsForGID(gid));
    if (!tile)
        return nullptr;
    setupTileSprite(tile, position, gid);
    const auto index = std::uint32_t(_atlasIndexArray.size());
    // A full atlas is noticed by its quad count not growing; the index array is then left alone so
    // that it still matches the quads.
    const unsigned before = textureAtlas()->totalQuads();
    insertQuadFromSprite(tile, index);
    if (textureAtlas()->totalQuads() == before)
        return nullptr;
    _atlasIndexArray.insert(_atlasIndexArray.begin() + index, z);
    return tile;
}

// Gives an empty cell its quad in the middle of the atlas. The cell value is written last, so a
// failed insertion leaves the cell empty.
VLSprite* VLTMXLayer::insertTileForGID(std::uint32_t gid, CGPoint position) {
    std::uint32_t z = 0;
    if (!cellIndex(position, z) || !textureAtlas())
        return nullptr;
    VLSprite* tile = reusedTileWithRect(rectInPointsForGID(gid));
    if (!tile)
        return nullptr;
    setupTileSprite(tile, position, gid);
    const std::uint32_t index = atlasIndexForNewZ(z);
    const unsigned before = textureAtlas()->totalQuads();
    insertQuadFromSprite(tile, index);
    if (textureAtlas()->totalQuads() == before)
        return nullptr;
    _atlasIndexArray.insert(_atlasIndexArray.begin() + index, z);
    // Sprites handed out by tileAt store their own quad number, and those at or behind the new
    // quad have moved up by one.
    shiftChildAtlasIndexes(index, +1);
    (*_tiles)[z] = gid;
    return tile;
}

// Rewrites the quad of an occupied cell where it stands, so neither the index array nor the
// numbers of other tiles change.
VLSprite* VLTMXLayer::updateTileForGID(std::uint32_t gid, CGPoint position) {
    std::uint32_t z = 0;
    if (!cellIndex(position, z))
        return nullptr;
    const std::uint32_t index = atlasIndexForExistantZ(z);
    if (index == kNoAtlasIndex)
        return nullptr;
    VLSprite* tile = reusedTileWithRect(rectInPointsForGID(gid));
    if (!tile)
        return nullptr;
    setupTileSprite(tile, position, gid);
    // The stamp is pointed at the existing quad and marked dirty, so that updateTransform writes
    // its corners there instead of a new quad being inserted.
    tile->setAtlasIndex(index);
    tile->setDirty(true);
    tile->updateTransform();
    (*_tiles)[z] = gid;
    return tile;
}

void VLTMXLayer::shiftChildAtlasIndexes(std::uint32_t from, int delta) {
    for (const RefPtr<VLNode>& child : children())
        if (auto* sprite = dynamic_cast<VLSprite*>(child.get()); sprite && sprite->atlasIndex() >= from)
            sprite->setAtlasIndex(std::uint32_t(int(sprite->atlasIndex()) + delta));
}

// Binary search, valid only while the array is sorted. With entries [2, 5, 9], cell 5 gives quad
// 1, while cell 6 stops at the entry 9 and counts as having no quad.
std::uint32_t VLTMXLayer::atlasIndexForExistantZ(std::uint32_t z) const {
    auto found = std::lower_bound(_atlasIndexArray.begin(), _atlasIndexArray.end(), z);
    if (found == _atlasIndexArray.end() || *found != z)
        return kNoAtlasIndex;
    return std::uint32_t(found - _atlasIndexArray.begin());
}

// The quad number a new cell should take to keep the order: with entries [2, 5, 9], cell 6 goes to
// 2, in front of cell 9.
std::uint32_t VLTMXLayer::atlasIndexForNewZ(std::uint32_t z) const {
    return std::uint32_t(std::upper_bound(_atlasIndexArray.begin(), _atlasIndexArray.end(), z) -
                         _atlasIndexArray.begin());
}

VLSprite* VLTMXLayer::tileAt(CGPoint position) {
    std::uint32_t flags = 0;
    const std::uint32_t gid = tileGIDAt(position, &flags);
    std::uint32_t z = 0;
    if (gid == 0 || !cellIndex(position, z))
        return nullptr;
    // The cell index serves as the child's tag, so a second request for the same cell returns the
    // same sprite.
    if (auto* existing = dynamic_cast<VLSprite*>(getChildByTag(int(z))))
        return existing;
    const std::uint32_t index = atlasIndexForExistantZ(z);
    if (index == kNoAtlasIndex)
        return nullptr;
    auto tile = RefPtr<VLSprite>::make();
    if (!tile->initWithTexture(texture(), rectInPointsForGID(gid), false))
        return nullptr;
    tile->setBatchNode(this);
    // The sprite takes over the quad, so it shows the tile as stamped, flips included.
    setupTileSprite(tile.get(), position, gid | flags);
    addSpriteWithoutQuad(tile.get(), index, int(z));
    return tile.get();
}

// One cell value packs the GID and the flip flags, and the masks separate them. A position outside
// the layer gives 0 for both.
std::uint32_t VLTMXLayer::tileGIDAt(CGPoint position, std::uint32_t* flags) const {
    std::uint32_t z = 0;
    const std::uint32_t tile = cellIndex(position, z) ? (*_tiles)[z] : 0;
    if (flags)
        *flags = tile & kVLTMXFlippedAllFlags;
    return tile & kVLTMXTileGIDMask;
}

void VLTMXLayer::setTileGID(std::uint32_t gid, CGPoint position, std::uint32_t flags) {
    std::uint32_t z = 0;
    if (!cellIndex(position, z))
        return;
    // Both arguments are masked first, so flag bits inside `gid` are dropped; flips count only
    // when passed in `flags`.
    flags &= kVLTMXFlippedAllFlags;
    gid &= kVLTMXTileGIDMask;
    std::uint32_t currentFlags = 0;
    const std::uint32_t current = tileGIDAt(position, &currentFlags);
    if (current == gid && currentFlags == flags)
        return;
    if (gid == 0) {
        removeTileAt(position);
    } else if (current == 0) {
        insertTileForGID(gid | flags, position);
    } else if (auto* sprite = dynamic_cast<VLSprite*>(getChildByTag(int(z)))) {
        // A tile with a sprite of its own is changed through that sprite. Stamping over its quad
        // would leave the sprite with the old rectangle and flips.
        const CGRect rect = rectInPointsForGID(gid);
        sprite->setTextureRect(rect, false, rect.size);
        // Always set up again: a tile that loses its flags must lose its turn and mirror too.
        setupTileSprite(sprite, position, gid | flags);
        (*_tiles)[z] = gid | flags;
    } else {
        updateTileForGID(gid | flags, position);
    }
}

void VLTMXLayer::removeTileAt(CGPoint position) {
    std::uint32_t z = 0;
    if (!cellIndex(position, z) || (*_tiles)[z] == 0)
        return;
    (*_tiles)[z] = 0;
    const std::uint32_t index = atlasIndexForExistantZ(z);
    if (index == kNoAtlasIndex)
        return;
    // The entry is erased here, so the base class removal is called directly below. This class's
    // removeChild would erase a second entry at the same index, which by then belongs to the next
    // tile.
    _atlasIndexArray.erase(_atlasIndexArray.begin() + index);
    if (auto* sprite = dynamic_cast<VLSprite*>(getChildByTag(int(z)))) {
        VLSpriteBatchNode::removeChild(sprite, true);
    } else {
        // Without a sprite the quad is removed by hand, and the sprites behind it move down by
        // one: after quad 3 goes, a sprite on quad 5 must use 4.
        textureAtlas()->removeQuadAtIndex(index);
        shiftChildAtlasIndexes(index, -1);
    }
}

void VLTMXLayer::addChild(VLNode*, int, int) {
    Log::warning("VLTMXLayer '%s': tiles become children only through tileAt", _layerName.c_str());
}

void VLTMXLayer::removeChild(VLNode* child, bool cleanup) {
    auto* sprite = dynamic_cast<VLSprite*>(child);
    if (!sprite || sprite->parent() != this)
        return;
    // The quad number leads back to the cell through the index array, so it is read before the
    // base class detaches the sprite.
    const std::uint32_t index = sprite->atlasIndex();
    if (index < _atlasIndexArray.size()) {
        const std::uint32_t z = _atlasIndexArray[index];
        if (_tiles && z < _tiles->size())
            (*_tiles)[z] = 0;
        _atlasIndexArray.erase(_atlasIndexArray.begin() + index);
    }
    VLSpriteBatchNode::removeChild(sprite, cleanup);
}

CGPoint VLTMXLayer::positionAt(CGPoint position) const {
    CGPoint pixels;
    switch (_layerOrientation) {
    case kVLTMXOrientationOrtho:
        pixels = positionForOrthoAt(position);
        break;
    case kVLTMXOrientationIso:
        pixels = positionForIsoAt(position);
        break;
    case kVLTMXOrientationHex:
        pixels = positionForHexAt(position);
        break;
    default:
        break;
    }
    return vlPixelsToPoints(pixels);
}

CGPoint VLTMXLayer::positionForOrthoAt(CGPoint p) const {
    // Map rows count down from the top while y grows upwards, so rows are turned round: with 10
    // rows of 32-pixel tiles, cell (2, 3) lies at x = 64, y = (10 - 3 - 1) * 32 = 192.
    return {p.x * _mapTileSize.width, (_layerSize.height - p.y - 1) * _mapTileSize.height};
}

CGPoint VLTMXLayer::positionForIsoAt(CGPoint p) const {
    // A step along a row moves half a tile right and half a tile down, a step along a column half
    // left and half down. For 10 x 10 cells of 64 x 32 pixels, cell (0, 0) is at (288, 288) and
    // (1, 0) at (320, 272).
    return {_mapTileSize.width / 2 * (_layerSize.width + p.x - p.y - 1),
            _mapTileSize.height / 2 * (_layerSize.height * 2 - p.x - p.y - 2)};
}

CGPoint VLTMXLayer::positionForHexAt(CGPoint p) const {
    // Odd columns hang half a tile lower, and columns overlap by a quarter of their width. With 10
    // rows of 32 x 32 tiles, cell (1, 0) is at x = 24, y = 288 - 16 = 272.
    const float diffY = (std::abs(std::fmod(std::trunc(p.x), 2.0f)) == 1) ? -_mapTileSize.height / 2 : 0;
    return {p.x * _mapTileSize.width * 3 / 4, (_layerSize.height - p.y - 1) * _mapTileSize.height + diffY};
}

// The offset counts in cells, with y downwards, hence the minus signs: (2, 3) with 32-pixel
// orthogonal tiles gives (64, -96) pixels. Hexagonal layers get no offset.
CGPoint VLTMXLayer::calculateLayerOffset(CGPoint offset) const {
    switch (_layerOrientation) {
    case kVLTMXOrientationOrtho:
        return {offset.x * _mapTileSize.width, -offset.y * _mapTileSize.height};
    case kVLTMXOrientationIso:
        return {_mapTileSize.width / 2 * (offset.x - offset.y),
                _mapTileSize.height / 2 * (-offset.x - offset.y)};
    default:
        return {};
    }
}

// Automatic depth rises towards the bottom of the map: with 10 orthogonal rows the top row gets
// -10 and the last -1. Isometric layers use column plus row, so in 10 x 10 cells (0, 0) gets -20
// and (9, 9) gets -2.
int VLTMXLayer::vertexZForPos(CGPoint p) const {
    if (!_useAutomaticVertexZ)
        return _vertexZvalue;
    switch (_layerOrientation) {
    case kVLTMXOrientationOrtho:
        return int(-(_layerSize.height - p.y));
    case kVLTMXOrientationIso:
        return int(-(std::trunc(_layerSize.width + _layerSize.height) - (p.x + p.y)));
    default:
        return 0;
    }
}

const platform::PropertyValue* VLTMXLayer::propertyNamed(std::string_view name) const {
    auto found = _properties.find(name);
    return found != _properties.end() ? &found->second : nullptr;
}

// Only records the settings and the shader. Tiles take their depth when they are stamped, so this
// has to run before setupTiles; takeLayerInfo resets both depth fields.
void VLTMXLayer::parseInternalProperties() {
    const platform::PropertyValue* vertexZ = propertyNamed("vl_vertexz");
    if (!vertexZ)
        return;
    if (vertexZ->toString() == "automatic") {
        _useAutomaticVertexZ = true;
        VLGLProgram* program =
            VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColorAlphaTest);
        if (!program)
            return;
        setShaderProgram(program);
        const platform::PropertyValue* alpha = propertyNamed("vl_alpha_func");
        // A uniform is set on the program in use, so the program must be made current first.
        program->use();
        program->setUniformLocationWithF1(program->uniformLocationForName("VL_AlphaValue"),
                                          alpha ? GLfloat(alpha->toDouble()) : 0.0f);
    } else {
        // Text that does not start with a number gives depth 0, and a fraction is cut off: "2.7"
        // becomes 2.
        _vertexZvalue = int(std::strtol(vertexZ->toString().c_str(), nullptr, 10));
    }
}

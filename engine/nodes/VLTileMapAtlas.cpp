/*
 * Draws a tile map whose cells are the pixels of an image, one atlas quad per cell with a non-zero
 * red byte. Loading runs in a fixed order: read the map, count its non-empty cells, create the
 * atlas with that capacity, then write the quads and record which quad belongs to which cell.
 * Later edits use that record to rewrite a single quad in place. The map bytes and the index table
 * are released together, after which edits are ignored while the atlas keeps its quads.
 */
#include "engine/nodes/VLTileMapAtlas.h"

#include "engine/core/base/VLException.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "platform/core/Log.h"

#include <cstdio>

VLTileMapAtlas* VLTileMapAtlas::tileMapAtlasWithTileFile(const std::string& tile, const std::string& mapFile,
                                                         unsigned tileWidth, unsigned tileHeight) {
    auto* node = newAutoreleased<VLTileMapAtlas>();
    return node->initWithTileFile(tile, mapFile, tileWidth, tileHeight) ? node : nullptr;
}

bool VLTileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, unsigned tileWidth,
                                      unsigned tileHeight) {
    if (!loadTGAfile(mapFile))
        return false;
    // The count has to come before the base initializer, which takes it as the atlas capacity.
    calculateItemsToRender();
    if (!VLAtlasNode::initWithTileFile(tile, tileWidth, tileHeight, unsigned(_itemsToRender))) {
        platform::Log::error("VLTileMapAtlas: the tile sheet %s cannot be used", tile.c_str());
        releaseMap();
        return false;
    }
    // A tile wider than the sheet leaves no item in a row to pick from.
    if (itemsPerRow() == 0) {
        platform::Log::error("VLTileMapAtlas: the tile sheet %s holds no %ux%u tile in a row", tile.c_str(),
                             tileWidth, tileHeight);
        releaseMap();
        return false;
    }
    _posToAtlasIndex.reserve(std::size_t(_itemsToRender));
    updateAtlasValues();
    // One map pixel covers one item, so a 20x10 map of 16x16 items measures 320x160.
    setContentSize(
        {float(_tgaInfo->width) * float(itemWidth()), float(_tgaInfo->height) * float(itemHeight())});
    return true;
}

bool VLTileMapAtlas::loadTGAfile(const std::string& file) {
    // When the search finds no path, the name is tried as given.
    const std::string path = VLFileUtils::sharedFileUtils()->fullPathForFilename(file);
    std::unique_ptr<sImageTGA> image = vlTGALoad(path.empty() ? file : path);
    // The node cannot be built without its map; the caller catches this and says which files it used.
    if (!image || image->status != sImageTGA::kOK)
        throw VLException("TileMapAtlasLoadTGA", "TileMapAtas cannot load TGA file");
    // Cells are read as three bytes each.
    if (image->zozazDepth != 24) {
        platform::Log::error("TileMapAtlasLoadTGA: %s has %u bits a pixel; a map needs 24", file.c_str(),
                             unsigned(image->zozazDepth));
        return false;
    }
    // The map is stored only after the checks pass, so a refused file leaves the member as it was.
    _tgaInfo = std::move(image);
    return true;
}

// Gives the first of the cell's three bytes, or null outside the map and after its release. Rows
// are stored one after another: in a map 10 wide, cell (3, 2) starts at byte (3 + 2 * 10) * 3 =
// 69.
const std::uint8_t* VLTileMapAtlas::cell(int x, int y) const {
    if (!_tgaInfo || x < 0 || y < 0 || x >= _tgaInfo->width || y >= _tgaInfo->height)
        return nullptr;
    return &_tgaInfo->imageData[(std::size_t(x) + std::size_t(y) * std::size_t(_tgaInfo->width)) * 3];
}

void VLTileMapAtlas::calculateItemsToRender() {
    _itemsToRender = 0;
    for (int x = 0; _tgaInfo && x < _tgaInfo->width; ++x)
        for (int y = 0; y < _tgaInfo->height; ++y)
            if (cell(x, y)[0] != 0)
                ++_itemsToRender;
}

// The comma keeps keys distinct: cells (1, 12) and (11, 2) would otherwise both read "112". Two
// ints of at most 11 characters, the comma and the terminator fit well within the buffer.
std::string VLTileMapAtlas::keyFor(int x, int y) {
    char key[32];
    std::snprintf(key, sizeof key, "%d,%d", x, y);
    return key;
}

int VLTileMapAtlas::atlasIndexForCell(int x, int y) const {
    const auto found = _posToAtlasIndex.find(keyFor(x, y));
    return found == _posToAtlasIndex.end() ? -1 : found->second;
}

// Numbers the non-empty cells from 0 and writes each one's quad. The bound on n keeps the writes
// within the capacity the atlas was created with. Without a map it returns early and leaves the
// existing quads alone.
void VLTileMapAtlas::updateAtlasValues() {
    if (!_tgaInfo)
        return;
    int n = 0;
    // Columns first, as the quads have always been numbered.
    for (int x = 0; x < _tgaInfo->width; ++x)
        for (int y = 0; y < _tgaInfo->height && n < _itemsToRender; ++y) {
            const std::uint8_t* value = cell(x, y);
            if (value[0] == 0)
                continue;
            updateAtlasValueAt({float(x), float(y)}, {value[0], value[1], value[2]}, unsigned(n));
            _posToAtlasIndex[keyFor(x, y)] = n;
            ++n;
        }
}

void VLTileMapAtlas::updateAtlasValueAt(CGPoint position, vlColor3B value, unsigned index) {
    VLTextureAtlas* atlas = textureAtlas();
    VLTexture2D* texture = atlas ? atlas->texture() : nullptr;
    if (!texture || itemsPerRow() == 0)
        return;
    const int x = int(position.x), y = int(position.y);
    // The red byte counts items along the sheet's rows: with 16 items in a row, 18 means column 2,
    // row 1.
    const unsigned column = value.r % itemsPerRow();
    const unsigned row = value.r / itemsPerRow();
    const float scale = vlContentScaleFactor();
    const float textureWide = float(texture->pixelsWide());
    const float textureHigh = float(texture->pixelsHigh());
    // Item sizes are scaled to pixels because the texture is measured in pixels; the vertices
    // below use the unscaled size.
    const float itemWide = float(itemWidth()) * scale;
    const float itemHigh = float(itemHeight()) * scale;
    // Each edge is pulled half a texel inwards so that neighbouring tiles never bleed in.
    const float left = (2 * float(column) * itemWide + 1) / (2 * textureWide);
    // With 32-pixel items on a 256-pixel sheet, column 2 covers 64 to 96, so left is 64.5 / 256
    // and right 95.5 / 256.
    const float right = left + (itemWide * 2 - 2) / (2 * textureWide);
    const float top = (2 * float(row) * itemHigh + 1) / (2 * textureHigh);
    const float bottom = top + (itemHigh * 2 - 2) / (2 * textureHigh);

    // Map row 0 is drawn at the bottom. The item's top edge in the texture goes to the upper
    // vertices, y1, which keeps the tile upright.
    const float x0 = float(x) * float(itemWidth()), y0 = float(y) * float(itemHeight());
    const float x1 = x0 + float(itemWidth()), y1 = y0 + float(itemHeight());
    VLTextureAtlas::Quad quad;
    quad.tl.vertices = {x0, y1, 0};
    quad.tl.texCoords = {left, top};
    quad.bl.vertices = {x0, y0, 0};
    quad.bl.texCoords = {left, bottom};
    quad.tr.vertices = {x1, y1, 0};
    quad.tr.texCoords = {right, top};
    quad.br.vertices = {x1, y0, 0};
    quad.br.texCoords = {right, bottom};
    // Colour and opacity are read when the quad is written and stored in all four corners.
    const vlColor3B c = displayedColor();
    const vlColor4B colour{c.r, c.g, c.b, displayedOpacity()};
    quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = colour;
    atlas->updateQuad(quad, index);
}

vlColor3B VLTileMapAtlas::tileAt(CGPoint position) const {
    // Fractions are cut off, so (3.9, 2.1) reads cell (3, 2).
    const std::uint8_t* value = cell(int(position.x), int(position.y));
    return value ? vlColor3B{value[0], value[1], value[2]} : vlColor3B{0, 0, 0};
}

void VLTileMapAtlas::setTile(vlColor3B tile, CGPoint position) {
    const int x = int(position.x), y = int(position.y);
    const std::uint8_t* value = cell(x, y);
    // An empty cell was given no quad, so there is nothing to rewrite.
    if (!value || value[0] == 0)
        return;
    const int index = atlasIndexForCell(x, y);
    if (index < 0)
        return;
    auto* bytes = const_cast<std::uint8_t*>(value);
    // The map bytes change along with the quad, so that tileAt and a later updateAtlasValues see
    // the new tile.
    bytes[0] = tile.r, bytes[1] = tile.g, bytes[2] = tile.b;
    updateAtlasValueAt({float(x), float(y)}, tile, unsigned(index));
}

// With the table cleared, atlasIndexForCell gives -1 for every cell; itemsToRender keeps its last
// count.
void VLTileMapAtlas::releaseMap() {
    _tgaInfo.reset();
    _posToAtlasIndex.clear();
}

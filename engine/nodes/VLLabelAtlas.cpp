/*
 * Draws a text as a row of equal tiles cut from a grid image, one quad per byte. The
 * initWithString overloads hand on to one another: a description file becomes bytes, the bytes
 * give an image path and a tile size, the image becomes a texture, and the overload taking the
 * texture does the set-up. That one ends in setString, which makes room in the atlas, stores the
 * text and calls updateAtlasValues to write the quads. updateAtlasValues works from the stored
 * text and first character, so both must be set before it runs.
 */
#include "engine/nodes/VLLabelAtlas.h"

#include "engine/core/files/VLFileUtils.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/core/textures/VLTextureCache.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyValue.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

using platform::Log;
using platform::PropertyValue;

namespace {

// The label is autoreleased from the start, so a failed init needs no release here; the caller
// just gets null.
template <class Init>
VLLabelAtlas* make(Init init) {
    auto* label = newAutoreleased<VLLabelAtlas>();
    return init(label) ? label : nullptr;
}

// Gives nullopt when the size cannot be found, is over the property list limit, or fewer bytes
// arrive than the size promised. An empty file gives an empty vector, which the caller then tries
// to parse.
std::optional<std::vector<std::uint8_t>> readDescription(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // Tested before the vector is allocated, so an oversized file costs no memory.
    if (error || size > PropertyValue::kMaxPlistBytes)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    return bytes;
}

// A count from the description: absent or unreadable values are 0, and nothing is taken beyond 16 bits.
unsigned smallCount(const PropertyValue& value) {
    const std::int64_t n = value.toInteger();
    // An oversized number becomes 0 and is not cut to its low bits: 70000 gives 0, where a cast to
    // 16 bits would give 4464.
    return n < 0 || n > 0xFFFF ? 0 : static_cast<unsigned>(n);
}

} // namespace

VLLabelAtlas* VLLabelAtlas::labelWithString(const std::string& string, const std::string& charMapFile,
                                            unsigned itemWidth, unsigned itemHeight, unsigned startCharMap) {
    return make([&](VLLabelAtlas* l) {
        return l->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

VLLabelAtlas* VLLabelAtlas::labelWithString(const std::string& string, VLTexture2D* texture,
                                            unsigned itemWidth, unsigned itemHeight, unsigned startCharMap) {
    return make([&](VLLabelAtlas* l) {
        return l->initWithString(string, texture, itemWidth, itemHeight, startCharMap);
    });
}

VLLabelAtlas* VLLabelAtlas::labelWithString(const std::string& string, const std::string& fntFile) {
    return make([&](VLLabelAtlas* l) { return l->initWithString(string, fntFile); });
}

bool VLLabelAtlas::initWithString(const std::string& string, const std::string& charMapFile,
                                  unsigned itemWidth, unsigned itemHeight, unsigned startCharMap) {
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(charMapFile);
    if (!texture) {
        Log::warning("VLLabelAtlas: no character map image '%s'", charMapFile.c_str());
        return false;
    }
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool VLLabelAtlas::initWithString(const std::string& string, VLTexture2D* texture, unsigned itemWidth,
                                  unsigned itemHeight, unsigned startCharMap) {
    // The atlas starts with one quad per byte, capped at the same limit that setString applies.
    const auto length =
        static_cast<unsigned>(std::min<std::size_t>(string.size(), VLTextureAtlas::kMaxCapacity));
    if (!initWithTexture(texture, itemWidth, itemHeight, length))
        return false;
    // Needed before setString, because the tile numbers are counted from this character.
    _mapStartChar = startCharMap;
    _string.clear();
    // The first text always builds its quads, even an empty one.
    _string.push_back('\0');
    setString(string);
    return true;
}

bool VLLabelAtlas::initWithString(const std::string& string, const std::string& fntFile) {
    const std::string path = VLFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
    const std::optional<std::vector<std::uint8_t>> bytes =
        path.empty() ? std::nullopt : readDescription(path);
    if (!bytes) {
        Log::warning("VLLabelAtlas: cannot read the character map description '%s'", fntFile.c_str());
        return false;
    }
    return initWithString(string, *bytes, fntFile);
}

bool VLLabelAtlas::initWithString(const std::string& string, std::span<const std::uint8_t> description,
                                  const std::string& fntFile) {
    // Checked here as well as in readDescription, because bytes can also be passed in directly.
    const std::optional<PropertyValue> root = description.size() > PropertyValue::kMaxPlistBytes
                                                  ? std::nullopt
                                                  : PropertyValue::fromPlist(description);
    if (!root || !root->dictionary()) {
        Log::warning("VLLabelAtlas: cannot read the character map description '%s'", fntFile.c_str());
        return false;
    }
    const PropertyValue& d = *root;
    const std::string image = d["textureFilename"].toString();
    const std::string folder = std::filesystem::path(fntFile).parent_path().generic_string();
    // With "fonts/digits.plist" naming "digits.png" this gives "fonts/digits.png"; a description
    // name without a folder uses the image name alone.
    const std::string texturePath = folder.empty() ? image : folder + "/" + image;
    // The description counts in pixels and the label in points: 32 pixels at scale 2 make a tile
    // 16 points wide. updateAtlasValues multiplies by the scale again when it needs pixels.
    const float scale = vlContentScaleFactor();
    const auto width = static_cast<unsigned>(static_cast<float>(smallCount(d["itemWidth"])) / scale);
    const auto height = static_cast<unsigned>(static_cast<float>(smallCount(d["itemHeight"])) / scale);
    const unsigned first = smallCount(d["firstChar"]);
    // The image name is tested and not texturePath, which could be "fonts/" and so not empty.
    if (image.empty()) {
        Log::warning("VLLabelAtlas: '%s' names no image", fntFile.c_str());
        return false;
    }
    return initWithString(string, texturePath, width, height, first);
}

void VLLabelAtlas::setString(const std::string& text) {
    // Compared by content: two different texts never count as the same.
    if (text == _string)
        return;
    VLTextureAtlas* atlas = textureAtlas();
    // Text beyond the atlas limit is cut off.
    const std::size_t length = std::min<std::size_t>(text.size(), VLTextureAtlas::kMaxCapacity);
    // The room must exist before updateAtlasValues writes quads up to length - 1. When growing
    // fails, the old text stays stored and no quad is rewritten. A shorter text leaves the
    // capacity as it is.
    if (length > atlas->capacity() && !atlas->resizeCapacity(static_cast<unsigned>(length)))
        return;
    _string = text.substr(0, length);
    updateAtlasValues();
    setContentSize({static_cast<float>(length * itemWidth()), static_cast<float>(itemHeight())});
    setQuadsToDraw(static_cast<unsigned>(length));
}

void VLLabelAtlas::updateAtlasValues() {
    VLTextureAtlas* atlas = textureAtlas();
    const VLTexture2D* texture = atlas ? atlas->texture() : nullptr;
    // Both texture sizes are divisors below.
    if (!texture || texture->pixelsWide() == 0 || texture->pixelsHigh() == 0)
        return;
    const float scale = vlContentScaleFactor();
    const float w = static_cast<float>(itemWidth()) * scale;
    const float h = static_cast<float>(itemHeight()) * scale;
    const auto textureWide = static_cast<float>(texture->pixelsWide());
    const auto textureHigh = static_cast<float>(texture->pixelsHigh());
    // A tile wider than the image still draws (its left edge), rather than dividing by zero.
    const unsigned perRow = std::max(1u, itemsPerRow());
    const vlColor3B c = displayedColor();
    const vlColor4B colour{c.r, c.g, c.b, displayedOpacity()};
    const auto itemW = static_cast<float>(itemWidth());
    const auto itemH = static_cast<float>(itemHeight());
    for (std::size_t i = 0; i < _string.size(); ++i) {
        // The tile number wraps to 0-255: with first character 32, 'A' (65) is tile 33 and byte 10
        // wraps round to 234. With 16 tiles per row, tile 33 lies in row 2, column 1.
        const unsigned a = (static_cast<unsigned char>(_string[i]) - _mapStartChar) & 0xFF;
        const auto row = static_cast<float>(a / perRow);
        const auto column = static_cast<float>(a % perRow);
        // The edges are pulled in by half a texel so that filtering does not pick up the
        // neighbouring tile. For 16-pixel tiles in a 256-pixel image, column 2 runs from 65/512
        // (pixel 32.5) to 95/512 (pixel 47.5).
        const float left = (2 * column * w + 1) / (2 * textureWide);
        const float right = left + (2 * w - 2) / (2 * textureWide);
        const float top = (2 * row * h + 1) / (2 * textureHigh);
        const float bottom = top + (2 * h - 2) / (2 * textureHigh);
        const float x0 = itemW * static_cast<float>(i);
        const float x1 = x0 + itemW;
        vlV3F_C4B_T2F_Quad quad;
        // Image rows count down from v = 0 while y grows upwards, so the corners at y = itemH take
        // the smaller v.
        quad.tl = {{x0, itemH, 0}, colour, {left, top}};
        quad.bl = {{x0, 0, 0}, colour, {left, bottom}};
        quad.tr = {{x1, itemH, 0}, colour, {right, top}};
        quad.br = {{x1, 0, 0}, colour, {right, bottom}};
        atlas->updateQuad(quad, static_cast<unsigned>(i));
    }
}

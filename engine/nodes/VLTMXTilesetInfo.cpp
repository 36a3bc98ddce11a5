/*
 * Converts a GID into its rectangle in the tileset image, and a pixel offset into a sprite anchor.
 */
#include "engine/nodes/VLTMXTilesetInfo.h"

#include "engine/nodes/VLTMXLayerInfo.h"

#include <cmath>

CGRect VLTMXTilesetInfo::rectForGID(std::uint32_t gid) const {
    const std::uint32_t number = gid & kVLTMXTileGIDMask;
    if (number < _firstGid || _tileSize.width <= 0 || _tileSize.height <= 0)
        return {};
    const std::uint32_t t = number - _firstGid;
    // One spacing is added because n tiles have n - 1 gaps: width 136, margin 1, spacing 2 and
    // tile width 32 give 136 / 34 = 4 columns.
    const double across =
        (double(_imageSize.width) - 2.0 * _margin + _spacing) / (_tileSize.width + _spacing);
    if (!(across >= 1))
        return {};
    const double columns = std::floor(std::min(across, 1e9));
    const double column = std::fmod(double(t), columns);
    const double row = std::floor(double(t) / columns);
    CGRect rect;
    rect.origin.x = float(_margin + column * (_tileSize.width + _spacing));
    rect.origin.y = float(_margin + row * (_tileSize.height + _spacing));
    rect.size = _tileSize;
    if (_imageSize.height > 0 && rect.origin.y + rect.size.height > _imageSize.height)
        return {};
    return rect;
}

// The anchor is a fraction of the current tile size, so set the tile size first; setTileSize does
// not recompute it.
void VLTMXTilesetInfo::setTileOffset(CGPoint offset) {
    _tileOffset = offset;
    _tileAnchorPoint = {_tileSize.width != 0 ? offset.x / _tileSize.width : 0,
                        _tileSize.height != 0 ? offset.y / _tileSize.height : 0};
}

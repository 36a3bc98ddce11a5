/*
 * Collects named frames in memory, arranges them on horizontal shelves and writes the result as
 * PNG and plist pairs at two densities. One packing in art pixels feeds both the drawing and the
 * property list, and scaling is applied only afterwards, so the picture and its coordinates agree.
 * Frames have to be added before writing, and the checks made on adding are what the packing
 * relies on.
 */
#include "tools/assetgen/draw/SpriteSheetPacker.h"

#include "platform/core/CompilerWarnings.h"
#include "tools/assetgen/draw/PlistValue.h"
#include "tools/assetgen/draw/PlistWriter.h"

#include <algorithm>
#include <stdexcept>

namespace assetgen {

namespace {

std::string rectString(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

std::string sizeString(int w, int h) {
    // GCC sees the short literal's copy into the joined string as overlapping it.
    WKL_GCC_BOUNDS_FALSE_ALARM_BEGIN
    return "{" + std::to_string(w) + "," + std::to_string(h) + "}";
    WKL_GCC_BOUNDS_FALSE_ALARM_END
}

// "sheets/boats" gives "boats"; a path without a slash comes back unchanged.
std::string fileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// The width limit and padding are in art pixels, so with the default 256 the "-hd" sheet can be up
// to 512 pixels wide.
SpriteSheetPacker::SpriteSheetPacker(std::string base, int maxWidth, int padding)
    : base_(std::move(base)), maxWidth_(maxWidth), padding_(padding) {}

void SpriteSheetPacker::add(std::string name, PixelCanvas art) {
    if (art.width() <= 0 || art.height() <= 0)
        throw std::invalid_argument("sprite sheet " + base_ + ": frame '" + name + "' is empty");
    // Counts padding on both sides: with the defaults a 254 pixel frame just fits. This guarantees
    // that a frame moved to a fresh shelf fits there, so pack() need not test again.
    if (art.width() + 2 * padding_ > maxWidth_)
        throw std::invalid_argument("sprite sheet " + base_ + ": frame '" + name +
                                    "' is wider than the sheet");
    if (find(name))
        throw std::invalid_argument("sprite sheet " + base_ + ": frame '" + name + "' added twice");
    frames_.emplace_back(std::move(name), std::move(art));
}

// The pointer refers into the frame vector, so a later add() may invalidate it.
const PixelCanvas* SpriteSheetPacker::find(const std::string& name) const {
    for (const auto& [n, art] : frames_)
        if (n == name)
            return &art;
    return nullptr;
}

std::vector<SpriteSheetPacker::Placement> SpriteSheetPacker::pack(int& sheetWidth, int& sheetHeight) const {
    std::vector<Placement> order;
    for (const auto& [name, art] : frames_)
        order.push_back({name, 0, 0, art.width(), art.height()});
    std::sort(order.begin(), order.end(), [](const Placement& a, const Placement& b) {
        // Unique names make this a total order, so the result doesn't depend on std::sort being
        // unstable.
        return a.height != b.height ? a.height > b.height : a.name < b.name;
    });
    // Padding on every side keeps neighbours apart even where filtering reaches half a texel further.
    int x = padding_, y = padding_, shelf = 0, widest = 0;
    for (Placement& p : order) {
        // With the defaults, frames of 100x20, 100x20 and 100x10 start at x 1, 102 and 203; the
        // third would need 304 pixels, so it moves to x 1, y 22. The sheet ends up 203x33.
        if (x + p.width + padding_ > maxWidth_) {
            x = padding_;
            y += shelf + padding_;
            shelf = 0;
        }
        p.x = x;
        p.y = y;
        x += p.width + padding_;
        shelf = std::max(shelf, p.height);
        widest = std::max(widest, x);
    }
    // The widest shelf already includes its right-hand padding; with no frames the width becomes
    // 1.
    sheetWidth = std::max(widest, 1);
    sheetHeight = y + shelf + padding_;
    return order;
}

PixelCanvas SpriteSheetPacker::render(const std::vector<Placement>& placements, int width, int height,
                                      int scale) const {
    PixelCanvas sheet(width, height);
    // Each placement must name a frame held by this packer, because the lookup result is
    // dereferenced directly.
    for (const Placement& p : placements)
        sheet.blit(*find(p.name), p.x, p.y);
    return scale == 1 ? sheet : sheet.scaled(scale);
}

std::string SpriteSheetPacker::plist(const std::vector<Placement>& placements, int width, int height,
                                     int scale, const std::string& textureFile) const {
    PlistValue root;
    PlistValue& frames = root.set("frames", PlistValue::dict());
    // Sorts a copy, so entries are added by name while the caller's shelf order stays as it was.
    std::vector<Placement> byName = placements;
    std::sort(byName.begin(), byName.end(),
              [](const Placement& a, const Placement& b) { return a.name < b.name; });
    for (const Placement& p : byName) {
        PlistValue& frame = frames.set(p.name, PlistValue::dict());
        // At scale 2, a 100x20 frame placed at 1,1 becomes "{{2,2},{200,40}}".
        frame.setString("frame", rectString(p.x * scale, p.y * scale, p.width * scale, p.height * scale));
        frame.setString("offset", "{0,0}");
        frame.setBoolean("rotated", false);
        frame.setString("sourceColorRect", rectString(0, 0, p.width * scale, p.height * scale));
        frame.setString("sourceSize", sizeString(p.width * scale, p.height * scale));
    }
    PlistValue& metadata = root.set("metadata", PlistValue::dict());
    metadata.setInteger("format", 2);
    metadata.setString("size", sizeString(width * scale, height * scale));
    metadata.setString("textureFileName", textureFile);
    return PlistWriter::write(root);
}

void SpriteSheetPacker::write(BundleWriter& bundle) const {
    int width = 0, height = 0;
    const std::vector<Placement> placements = pack(width, height);
    // Both plists name the base texture: on a retina device the file lookup finds its "-hd" file, and both
    // share one entry of the texture cache.
    const std::string texture = fileName(base_) + ".png";
    for (int scale : {2, 1}) {
        const std::string name = base_ + (scale == 2 ? "-hd" : "");
        bundle.writePng(name + ".png", render(placements, width, height, scale).image());
        bundle.writeText(name + ".plist", plist(placements, width, height, scale, texture));
    }
}

} // namespace assetgen

#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"

#include <string>
#include <vector>

namespace assetgen {

// Packs frames drawn in code into one sprite sheet: a PNG atlas and its property list (format 2, not
// rotated, untrimmed), the form the engine's sprite-frame cache reads. Frames are drawn at art resolution,
// one art pixel per point; the sheet is written at "-hd" density (two pixels per art pixel), the density
// every device of the game loads, and at 1x as the fallback for non-retina screens.
//
//     SpriteSheetPacker sheet("sheets/boats");
//     sheet.add("boat_0.png", drawBoat(0));
//     sheet.write(bundle); // sheets/boats-hd.png, sheets/boats-hd.plist, sheets/boats.png,
//     sheets/boats.plist
class SpriteSheetPacker {
public:
    struct Placement {
        std::string name;
        int x = 0, y = 0, width = 0, height = 0; // art pixels, top-left origin as the PNG stores it
    };

    // `base` is the bundle-relative name without extension; it must not carry a device suffix.
    explicit SpriteSheetPacker(std::string base, int maxWidth = 256, int padding = 1);

    // Frame names are unique (std::invalid_argument otherwise); empty frames are refused too.
    void add(std::string name, PixelCanvas art);

    // Shelf packing, tallest frames first, names breaking ties: the same frames give the same sheet.
    std::vector<Placement> pack(int& sheetWidth, int& sheetHeight) const;
    // The atlas at `scale` pixels per art pixel.
    PixelCanvas render(const std::vector<Placement>& placements, int width, int height, int scale) const;
    // The property list of the atlas at `scale`, naming `textureFile` as its texture.
    std::string plist(const std::vector<Placement>& placements, int width, int height, int scale,
                      const std::string& textureFile) const;

    void write(BundleWriter& bundle) const;

private:
    const PixelCanvas* find(const std::string& name) const;

    std::string base_;
    int maxWidth_;
    int padding_;
    std::vector<std::pair<std::string, PixelCanvas>> frames_;
};

} // namespace assetgen

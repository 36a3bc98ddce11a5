/*
 * Feeds any bytes to the TGA loader and traps if an accepted image's buffer mismatches its
 * dimensions.
 */
#include "engine/core/textures/VLTGAImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = vlTGALoadFromMemory(data, size);
    // The cast keeps the product in std::size_t; 2 by 2 at depth 32 needs 16 bytes.
    if (image->status == sImageTGA::kOK &&
        image->imageData.size() != std::size_t(image->width) * image->height * (image->zozazDepth / 8))
        __builtin_trap();
    return 0;
}

/*
 * Builds menu items whose label draws its text from a character map. The factories funnel into
 * initWithString, which makes the label first and then hands it, with the block, to the label
 * item's own initWithLabel.
 */
#include "engine/nodes/VLMenuItemAtlasFont.h"

#include "engine/nodes/VLLabelAtlas.h"

VLMenuItemAtlasFont* VLMenuItemAtlasFont::itemWithString(const std::string& text,
                                                         const std::string& charMapFile, unsigned itemWidth,
                                                         unsigned itemHeight, unsigned startCharMap) {
    return itemWithString(text, charMapFile, itemWidth, itemHeight, startCharMap, nullptr);
}

VLMenuItemAtlasFont* VLMenuItemAtlasFont::itemWithString(const std::string& text,
                                                         const std::string& charMapFile, unsigned itemWidth,
                                                         unsigned itemHeight, unsigned startCharMap,
                                                         Block block) {
    // The item exists before it is known to work, so callers get null, not a half-made item, when
    // initialisation fails.
    auto* item = newAutoreleased<VLMenuItemAtlasFont>();
    return item->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block))
               ? item
               : nullptr;
}

bool VLMenuItemAtlasFont::initWithString(const std::string& text, const std::string& charMapFile,
                                         unsigned itemWidth, unsigned itemHeight, unsigned startCharMap,
                                         Block block) {
    // The label names the file that fails.
    VLLabelAtlas* label =
        VLLabelAtlas::labelWithString(text, charMapFile, itemWidth, itemHeight, startCharMap);
    // The test comes first: with no label, initWithLabel is not called and the block is not moved
    // from.
    return label && initWithLabel(label, std::move(block));
}

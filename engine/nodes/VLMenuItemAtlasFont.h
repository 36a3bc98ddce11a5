#pragma once

#include "engine/nodes/VLMenuItemLabel.h"

#include <string>

// A label item of a character-map label: one tile of the map per character of the text.
class VLMenuItemAtlasFont : public VLMenuItemLabel {
public:
    static VLMenuItemAtlasFont* itemWithString(const std::string& text, const std::string& charMapFile,
                                               unsigned itemWidth, unsigned itemHeight,
                                               unsigned startCharMap);
    static VLMenuItemAtlasFont* itemWithString(const std::string& text, const std::string& charMapFile,
                                               unsigned itemWidth, unsigned itemHeight, unsigned startCharMap,
                                               Block block);
    template <class T, class S>
    static VLMenuItemAtlasFont* itemWithString(const std::string& text, const std::string& charMapFile,
                                               unsigned itemWidth, unsigned itemHeight, unsigned startCharMap,
                                               T* target, void (T::*selector)(S*)) {
        return itemWithString(text, charMapFile, itemWidth, itemHeight, startCharMap,
                              blockFor(target, selector));
    }

    // Null when the character map cannot be made (the label logs the file).
    virtual bool initWithString(const std::string& text, const std::string& charMapFile, unsigned itemWidth,
                                unsigned itemHeight, unsigned startCharMap, Block block);
    template <class T, class S>
    bool initWithString(const std::string& text, const std::string& charMapFile, unsigned itemWidth,
                        unsigned itemHeight, unsigned startCharMap, T* target, void (T::*selector)(S*)) {
        return initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap,
                              blockFor(target, selector));
    }
};

/*
 * Declares a label menu item whose text is drawn from a character map. Factories and init methods
 * come in a block form and a target-and-selector form; the second turns its pair into a block with
 * blockFor and joins the first. The work thus converges on the virtual initWithString that takes a
 * Block. The deprecated names forward to their current counterparts and add no behaviour of their
 * own.
 */
#pragma once

#include "engine/nodes/VLMenuItemLabel.h"

#include <string>
#include <utility>

// A label item of a character-map label: one tile of the map per character of the text.
class VLMenuItemAtlasFont : public VLMenuItemLabel {
public:
    // Passes a null block on to the overload below, so the item is made without a callback.
    [[nodiscard]] static VLMenuItemAtlasFont* itemWithString(const std::string& text,
                                                             const std::string& charMapFile,
                                                             unsigned itemWidth, unsigned itemHeight,
                                                             unsigned startCharMap);
    // Gives null when initWithString fails, so the result needs a check before use.
    [[nodiscard]] static VLMenuItemAtlasFont* itemWithString(const std::string& text,
                                                             const std::string& charMapFile,
                                                             unsigned itemWidth, unsigned itemHeight,
                                                             unsigned startCharMap, Block block);
    // T is the target's class and S the type the selector's parameter points to; both are deduced
    // from the arguments. Seven arguments keep this overload apart from those with five and six.
    template <class T, class S>
    [[nodiscard]] static VLMenuItemAtlasFont*
    itemWithString(const std::string& text, const std::string& charMapFile, unsigned itemWidth,
                   unsigned itemHeight, unsigned startCharMap, T* target, void (T::*selector)(S*)) {
        return itemWithString(text, charMapFile, itemWidth, itemHeight, startCharMap,
                              blockFor(target, selector));
    }

    // Null when the character map cannot be made (the label logs the file).
    [[nodiscard]] virtual bool initWithString(const std::string& text, const std::string& charMapFile,
                                              unsigned itemWidth, unsigned itemHeight, unsigned startCharMap,
                                              Block block);
    // A member template cannot be virtual, so a subclass changes the set-up by overriding the
    // block form above.
    template <class T, class S>
    [[nodiscard]] bool initWithString(const std::string& text, const std::string& charMapFile,
                                      unsigned itemWidth, unsigned itemHeight, unsigned startCharMap,
                                      T* target, void (T::*selector)(S*)) {
        // This is a virtual call, so an override of the block form serves the target-and-selector
        // form too.
        return initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap,
                              blockFor(target, selector));
    }

    // ---- Older names, kept as forwarders
    [[nodiscard, deprecated("use itemWithString")]] static VLMenuItemAtlasFont*
    itemFromString(const std::string& text, const std::string& charMapFile, unsigned itemWidth,
                   unsigned itemHeight, unsigned startCharMap) {
        return itemWithString(text, charMapFile, itemWidth, itemHeight, startCharMap);
    }
    [[nodiscard, deprecated("use itemWithString")]] static VLMenuItemAtlasFont*
    itemFromString(const std::string& text, const std::string& charMapFile, unsigned itemWidth,
                   unsigned itemHeight, unsigned startCharMap, Block block) {
        // The block arrives by value and is moved on, which spares a copy on the way.
        return itemWithString(text, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block));
    }
    template <class T, class S>
    [[nodiscard, deprecated("use itemWithString")]] static VLMenuItemAtlasFont*
    itemFromString(const std::string& text, const std::string& charMapFile, unsigned itemWidth,
                   unsigned itemHeight, unsigned startCharMap, T* target, void (T::*selector)(S*)) {
        // Seven arguments select the template overload, so blockFor is applied there and not here.
        return itemWithString(text, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
    }
    [[nodiscard, deprecated("use initWithString")]] bool
    initFromString(const std::string& text, const std::string& charMapFile, unsigned itemWidth,
                   unsigned itemHeight, unsigned startCharMap, Block block) {
        // The result is that of the virtual call: false means the item was not set up and must not
        // be used.
        return initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block));
    }
    template <class T, class S>
    [[nodiscard, deprecated("use initWithString")]] bool
    initFromString(const std::string& text, const std::string& charMapFile, unsigned itemWidth,
                   unsigned itemHeight, unsigned startCharMap, T* target, void (T::*selector)(S*)) {
        return initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
    }
};

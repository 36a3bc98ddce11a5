#pragma once

#include "engine/nodes/VLMenuItemLabel.h"

#include <string>

// A label item of a system-font label. New items take the class-wide font name and size; changing an
// item's own font or size renders its label anew. The default family "Marker Felt" is matched by
// fontconfig like any other family name.
class VLMenuItemFont : public VLMenuItemLabel {
public:
    static constexpr unsigned kDefaultFontSize = 32;
    static constexpr const char* kDefaultFontName = "Marker Felt";

    // The defaults for new items. A size of 0 is refused with a log line.
    static void setFontSize(unsigned size);
    static unsigned fontSize();
    static void setFontName(const std::string& name);
    static const std::string& fontName();

    [[nodiscard]] static VLMenuItemFont* itemWithString(const std::string& text);
    [[nodiscard]] static VLMenuItemFont* itemWithString(const std::string& text, Block block);
    template <class T, class S>
    [[nodiscard]] static VLMenuItemFont* itemWithString(const std::string& text, T* target,
                                                        void (T::*selector)(S*)) {
        return itemWithString(text, blockFor(target, selector));
    }

    // Null (with a log line) when the text cannot be rendered in the default font.
    [[nodiscard]] virtual bool initWithString(const std::string& text, Block block);
    template <class T, class S>
    [[nodiscard]] bool initWithString(const std::string& text, T* target, void (T::*selector)(S*)) {
        return initWithString(text, blockFor(target, selector));
    }

    unsigned itemFontSize() const { return _fontSize; }
    // Renders the label anew; a size of 0 is refused with a log line.
    void setItemFontSize(unsigned size);
    const std::string& itemFontName() const { return _fontName; }
    void setItemFontName(const std::string& name);

    // ---- Older names, kept as forwarders
    [[nodiscard, deprecated("use itemWithString")]] static VLMenuItemFont*
    itemFromString(const std::string& text) {
        return itemWithString(text);
    }
    [[nodiscard, deprecated("use itemWithString")]] static VLMenuItemFont*
    itemFromString(const std::string& text, Block block) {
        return itemWithString(text, std::move(block));
    }
    template <class T, class S>
    [[nodiscard, deprecated("use itemWithString")]] static VLMenuItemFont*
    itemFromString(const std::string& text, T* target, void (T::*selector)(S*)) {
        return itemWithString(text, target, selector);
    }
    [[nodiscard, deprecated("use initWithString")]] bool initFromString(const std::string& text,
                                                                        Block block) {
        return initWithString(text, std::move(block));
    }

private:
    void recreateLabel();

    unsigned _fontSize = kDefaultFontSize;
    std::string _fontName = kDefaultFontName;
};

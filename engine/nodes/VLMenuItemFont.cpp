/*
 * Makes menu items from text in a system font and renders them again when their font changes. A
 * class-wide pair of font name and size seeds each new item, which then keeps its own copy. Both
 * creation and later changes go through makeLabel, which logs a failure, and the finished label is
 * handed to the label item underneath.
 */
#include "engine/nodes/VLMenuItemFont.h"

#include "engine/nodes/VLLabelTTF.h"
#include "platform/core/Log.h"

namespace {

struct Defaults {
    unsigned size = VLMenuItemFont::kDefaultFontSize;
    std::string name = VLMenuItemFont::kDefaultFontName;
};

// The class-wide defaults; menus are built on the main thread only.
Defaults& defaults() {
    // Built on the first call, so the defaults are ready however early another static initialiser
    // asks for them.
    static Defaults instance;
    return instance;
}

VLLabelTTF* makeLabel(const std::string& text, const std::string& font, unsigned size) {
    VLLabelTTF* label = VLLabelTTF::labelWithString(text, font, static_cast<float>(size));
    if (!label)
        platform::Log::warning("VLMenuItemFont: \"%s\" cannot be set in font \"%s\" at %u", text.c_str(),
                               font.c_str(), size);
    return label;
}

} // namespace

void VLMenuItemFont::setFontSize(unsigned size) {
    if (size == 0) {
        platform::Log::warning("VLMenuItemFont: default font size 0 refused");
        return;
    }
    defaults().size = size;
}

unsigned VLMenuItemFont::fontSize() {
    return defaults().size;
}

void VLMenuItemFont::setFontName(const std::string& name) {
    defaults().name = name;
}

const std::string& VLMenuItemFont::fontName() {
    // This refers to the shared string itself, so a later setFontName shows through a reference
    // that a caller has kept.
    return defaults().name;
}

VLMenuItemFont* VLMenuItemFont::itemWithString(const std::string& text) {
    return itemWithString(text, nullptr);
}

VLMenuItemFont* VLMenuItemFont::itemWithString(const std::string& text, Block block) {
    auto* item = newAutoreleased<VLMenuItemFont>();
    return item->initWithString(text, std::move(block)) ? item : nullptr;
}

bool VLMenuItemFont::initWithString(const std::string& text, Block block) {
    // Copied before the label is made from them; changing the defaults later leaves this item as
    // it is.
    _fontName = defaults().name;
    _fontSize = defaults().size;
    VLLabelTTF* label = makeLabel(text, _fontName, _fontSize);
    return label && initWithLabel(label, std::move(block));
}

void VLMenuItemFont::setItemFontSize(unsigned size) {
    if (size == 0) {
        platform::Log::warning("VLMenuItemFont: font size 0 refused");
        return;
    }
    // Stored first, because recreateLabel reads the field.
    _fontSize = size;
    recreateLabel();
}

void VLMenuItemFont::setItemFontName(const std::string& name) {
    _fontName = name;
    recreateLabel();
}

// Renders the current text with the item's own font and size. Before the first label there is no
// text to carry over, so an empty string is used. If rendering fails, setLabel is skipped and the
// old label stays.
void VLMenuItemFont::recreateLabel() {
    VLLabelProtocol* current = labelText();
    if (VLLabelTTF* fresh = makeLabel(current ? current->string() : std::string(), _fontName, _fontSize))
        setLabel(fresh);
}

/*
 * Small helpers the lab's pages share: they put labels and text buttons into a parent or menu
 * passed in, accept a viewer's single argument, and print report lines. Both text helpers add
 * nothing when the font gives no label.
 */
#include "tools/lab/LabWidgets.h"

#include "app/settings/GlobalSettings.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemLabel.h"

#include <cstdio>

namespace lab {

float points(float phonePoints) {
    // On a tablet 16 phone points become 32; on a phone they stay 16.
    return GlobalSettings::sharedInstance()->isOnIpad() ? 2 * phonePoints : phonePoints;
}

VLLabelBMFont* label(VLNode* parent, vlColor3B color, CGPoint anchor, CGPoint position, int z) {
    // Starts as a single space; the caller sets the real text on the returned label.
    VLLabelBMFont* text = VLLabelBMFont::labelWithString(" ", kFont);
    if (!text)
        return nullptr;
    text->setScale(kTextScale);
    text->setColor(color);
    text->setAnchorPoint(anchor);
    text->setPosition(position);
    parent->addChild(text, z);
    return text;
}

void button(VLMenu* menu, const char* text, VLMenuItem::Block block) {
    VLLabelBMFont* caption = VLLabelBMFont::labelWithString(text, kFont);
    if (!caption)
        return;
    caption->setColor({140, 230, 255});
    if (VLMenuItemLabel* item = VLMenuItemLabel::itemWithLabel(caption, std::move(block))) {
        item->setScale(kTextScale);
        menu->addChild(item);
    }
}

bool oneWord(const std::vector<std::string>& words, const char* scene, const char* wanted, std::string& out,
             std::string& error) {
    if (words.size() == 1) {
        out = words[0];
        return true;
    }
    // For "a b c" the message quotes 'b', the first word too many; `out` keeps its old value.
    error = words.empty() ? std::string(scene) + " wants " + wanted
                          : std::string(scene) + " wants one word, not also '" + words[1] + "'";
    return false;
}

void report(const char* page, const std::string& line) {
    std::printf("%s: %s\n", page, line.c_str());
    std::fflush(stdout);
}

} // namespace lab

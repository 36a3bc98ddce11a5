#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLMenuItem.h"
#include "engine/nodes/VLScene.h"

#include <string>
#include <vector>

class VLLabelBMFont;
class VLMenu;
class VLNode;

// The pieces the lab's viewers share: small labels and text buttons in the pixel font, sized for the
// screen (twice as large on a tablet, whose art is twice as large).
namespace lab {

inline constexpr const char* kFont = "zozazFontOutline2.fnt";
// The pixel font at half its size: one texel of the "-hd" art a pixel on retina screens and tablets.
inline constexpr float kTextScale = 0.5f;

// Phone points, doubled on a tablet.
float points(float phonePoints);
// A label of one line added to `parent`; null when the font cannot be loaded.
VLLabelBMFont* label(VLNode* parent, vlColor3B color, CGPoint anchor, CGPoint position, int z);
// A text button added to `menu`.
void button(VLMenu* menu, const char* text, VLMenuItem::Block block);

// One line of a viewer's report on standard output, as "page: line", written out at once so that a test
// reading the output sees it even when the lab is stopped.
void report(const char* page, const std::string& line);

// The one word a viewer takes (a map file, a boat's name) into `out`; false with `error` set for none or
// more, naming `scene` and showing `example`.
bool oneWord(const std::vector<std::string>& words, const char* scene, const char* wanted, std::string& out,
             std::string& error);

// A scene holding a new `Layer`, autoreleased; null when the layer cannot be initialised.
template <class Layer>
VLScene* sceneWith() {
    auto* layer = newAutoreleased<Layer>();
    if (!layer->init())
        return nullptr;
    VLScene* scene = VLScene::node();
    if (scene)
        scene->addChild(layer);
    return scene;
}

} // namespace lab

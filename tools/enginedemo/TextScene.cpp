/*
 * Lays out sample labels from bitmap fonts and a system font over a banded backdrop, and keeps one
 * of them running as a race clock. Entering creates the labels and starts the updates; each update
 * adds to _time and rewrites the readout, which it finds by tag. A label that cannot be created is
 * skipped, and the others still appear.
 */
#include "tools/enginedemo/TextScene.h"

#include "engine/core/render/VLDrawingPrimitives.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLabelTTF.h"
#include "tools/enginedemo/DemoLook.h"

#include <cstdio>

namespace {

// This tag is the only link between the readout made in onEnter and the update that rewrites it,
// so no other child may use it.
constexpr int kReadoutTag = 1;

constexpr const char* kParagraph =
    "Race the tide around the harbour: collect gold, dodge the buoys and keep your boat upright. "
    "The fastest lap wins the trophy!";

} // namespace

VLNode* TextScene::scene() {
    return newAutoreleased<TextScene>();
}

void TextScene::onEnter() {
    VLNode::onEnter();
    VLDirector* director = VLDirector::sharedDirector();
    const CGSize win = director->winSize();
    setContentSize(win);
    // The statistics display belongs to the shared director, not to this scene, so onExit has to
    // switch it off again.
    director->setDisplayStats(true);

    if (VLLabelBMFont* title =
            VLLabelBMFont::labelWithString("Wakeloop Text", "zozazFontLargeOutline2.fnt")) {
        title->setPosition({win.width / 2, win.height * 0.86f});
        title->setColor({253, 233, 166});
        addChild(title);
    }
    if (VLLabelBMFont* paragraph = VLLabelBMFont::labelWithString(
            kParagraph, "zozazFont2.fnt", win.width * 0.62f, kVLTextAlignmentCenter)) {
        paragraph->setPosition({win.width / 2, win.height * 0.60f});
        addChild(paragraph);
    }
    if (VLLabelBMFont* readout =
            VLLabelBMFont::labelWithString("LAP 1/3  00:00.00", "zozazFontOutline2.fnt")) {
        readout->setPosition({win.width / 2, win.height * 0.38f});
        readout->setColor({255, 201, 92});
        addChild(readout, 0, kReadoutTag);
    }

    // The definition is filled in completely before the label is made from it, so the label is
    // created with its stroke and shadow.
    VLFontDefinition* definition = VLFontDefinition::definitionWithFontName("arial", 26);
    definition->setFontFillColor({242, 239, 230});
    definition->enableStroke(true);
    definition->setStrokeColor({18, 11, 30});
    definition->setStrokeSize(2);
    definition->enableShadow(true);
    definition->setShadowOffset({3, -3});
    definition->setShadowBlur(2);
    if (VLLabelTTF* fancy = VLLabelTTF::labelWithString("System font: stroke and shadow", definition)) {
        fancy->setPosition({win.width / 2, win.height * 0.24f});
        addChild(fancy);
    }
    if (VLLabelTTF* boxed = VLLabelTTF::labelWithString(
            "arial in a 220 x 40 box, right-aligned and centred down", "arial", 13, {220, 40},
            kVLTextAlignmentRight, kVLVerticalTextAlignmentCenter)) {
        boxed->setPosition({win.width - 120, win.height * 0.09f});
        boxed->setColor({143, 211, 232});
        addChild(boxed);
    }
    scheduleUpdate();
}

void TextScene::onExit() {
    unscheduleUpdate();
    VLDirector::sharedDirector()->setDisplayStats(false);
    VLNode::onExit();
}

void TextScene::update(float dt) {
    _time += dt;
    // The cast gives null when the readout was never added, and the clock then runs on without
    // showing.
    if (auto* readout = dynamic_cast<VLLabelBMFont*>(getChildByTag(kReadoutTag))) {
        char text[32];
        // Minutes, seconds and hundredths are cut from one whole number, so they cannot disagree
        // through rounding. At 83.456 s it is 8345, which gives 01:23.45. The lap changes every 20
        // s, here 1 + 4 % 3 = 2, and returns to 1 after a minute while the clock runs on.
        const int hundredths = static_cast<int>(_time * 100);
        std::snprintf(text, sizeof text, "LAP %d/3  %02d:%02d.%02d", 1 + static_cast<int>(_time / 20) % 3,
                      hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
        readout->setString(text);
    }
}

void TextScene::draw() {
    const CGSize size = contentSize();
    const float w = size.width, h = size.height;
    vlDrawSolidRect({0, 0}, {w, h}, DemoLook::rgb(28, 26, 62));
    // This band and the next both reach the top, and each covers the upper part of the one before,
    // so their order matters.
    vlDrawSolidRect({0, h * 0.45f}, {w, h}, DemoLook::rgb(46, 42, 94));
    vlDrawSolidRect({0, h * 0.72f}, {w, h}, DemoLook::rgb(77, 58, 122));
    vlDrawSolidRect({0, 0}, {w, h * 0.16f}, DemoLook::rgb(31, 72, 120));
    // A thin light strip over the top edge of the water, 1.6 units high when h is 320.
    vlDrawSolidRect({0, h * 0.155f}, {w, h * 0.16f}, DemoLook::rgb(121, 184, 207));
}

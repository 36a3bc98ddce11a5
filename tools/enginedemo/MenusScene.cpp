/*
 * Builds the demo's home menu and carries the user to a chosen scene and back. The items call
 * open(), which wraps the demo's node in a scene with a back item and replaces the running scene
 * through a fade. The back item makes a new menu scene instead of returning to the old one, so the
 * chosen fade colour travels as an index: the toggle writes it, open() copies it into the back
 * item's block, and sceneWithFade() hands it to the next menu.
 */
#include "tools/enginedemo/MenusScene.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLLayerGradient.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemAtlasFont.h"
#include "engine/nodes/VLMenuItemFont.h"
#include "engine/nodes/VLMenuItemLabel.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLMenuItemToggle.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "engine/nodes/VLTransitionFade.h"
#include "platform/core/Log.h"
#include "tools/enginedemo/DemoScene.h"

#include <array>
#include <cstdio>
#include <vector>

namespace {

constexpr float kFadeSeconds = 0.8f;
constexpr const char* kMenusSheet = "sheets/boats.plist";
constexpr const char* kBuoyFile = "fixtures/buoy.png";
constexpr const char* kPixelFont = "zozazFontOutline2.fnt";

struct Fade {
    const char* name;
    vlColor3B color;
};
// The position in this array is the fade index used by the toggle and by sceneWithFade(), so the
// toggle's items must be made in this order.
constexpr std::array<Fade, 3> kFades{
    {{"black", {0, 0, 0}}, {"white", {255, 255, 255}}, {"sea", {18, 70, 120}}}};

// Shown, but disabled: it measures until a frame is too slow and then ends the run.
constexpr const char* kDisabledScene = "bunnymark";
// Left out of the list, so the menu does not offer to open itself.
constexpr const char* kSelf = "menus";

// A sprite of the boat sheet, scaled up as the pixel art wants; null when the sheet is missing.
VLSprite* boatSprite(const char* frame, vlColor3B tint) {
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    // The cache is asked first, so the sheet is loaded only when the frame is not there yet. A
    // sheet that loads but lacks the frame is caught by the null check on the sprite below.
    if (!frames->spriteFrameByName(frame) && !frames->addSpriteFramesWithFile(kMenusSheet))
        return nullptr;
    VLSprite* sprite = VLSprite::spriteWithSpriteFrameName(frame);
    if (sprite) {
        sprite->texture()->setAliasTexParameters();
        sprite->setColor(tint);
    }
    return sprite;
}

VLSprite* buoySprite(vlColor3B tint) {
    VLSprite* sprite = VLSprite::spriteWithFile(kBuoyFile);
    if (sprite) {
        sprite->texture()->setAliasTexParameters();
        sprite->setColor(tint);
    }
    return sprite;
}

} // namespace

VLNode* MenusScene::scene() {
    // Index 0 is the first entry of the table, so a start without an earlier choice fades through
    // black.
    return sceneWithFade(0);
}

MenusScene* MenusScene::sceneWithFade(unsigned fadeIndex) {
    auto* scene = newAutoreleased<MenusScene>();
    return scene->initWithFade(fadeIndex) ? scene : nullptr;
}

vlColor3B MenusScene::fadeColor() const {
    return kFades[_fadeIndex % kFades.size()].color;
}

bool MenusScene::initWithFade(unsigned fadeIndex) {
    if (!VLScene::init())
        return false;
    // Reduced here because the index is later used directly on the table: 4 becomes 1, white.
    _fadeIndex = fadeIndex % kFades.size();
    const CGSize win = VLDirector::sharedDirector()->winSize();

    addChild(VLLayerGradient::layerWithColor({24, 92, 150, 255}, {6, 22, 48, 255}), -1);
    // The title in the game's pixel font; the system font stands in should the bundle lack it.
    auto placeTitle = [&](auto* title) {
        // The auto* parameter lets the one lambda place either label class, so both titles get the
        // same position and colour.
        title->setPosition({win.width / 2, win.height - 30});
        title->setColor({255, 226, 120});
        addChild(title);
    };
    if (VLLabelBMFont* title = VLLabelBMFont::labelWithString("WAKELOOP ENGINE DEMO", kPixelFont))
        placeTitle(title);
    else if (VLLabelTTF* fallback = VLLabelTTF::labelWithString("Wakeloop engine demo", "Marker Felt", 26))
        placeTitle(fallback);

    // The text items; a target-and-selector item would hold this scene weakly, blocks capture it plainly
    // because the menu dies with the scene.
    VLMenuItemFont::setFontSize(20);
    // Items made from here on take the size 20 set just above. That size is shared by the whole
    // class and not held by the menu.
    VLMenu* text = VLMenu::node();
    // Every scene of the catalogue, in its order.
    for (const DemoScene& demo : demoScenes()) {
        // Copied into a string that the block captures by value, so the block has its own name to
        // open whenever the item is pressed.
        const std::string name = demo.name;
        if (name == kSelf)
            continue;
        VLMenuItemFont* item =
            VLMenuItemFont::itemWithString(name, [this, name](VLMenuItem*) { open(name); });
        if (!item)
            continue;
        item->setIsEnabled(name != kDisabledScene);
        text->addChild(item);
    }
    VLMenuItemToggle::Items fades;
    for (const Fade& fade : kFades)
        if (VLMenuItemFont* item = VLMenuItemFont::itemWithString(std::string("fade: ") + fade.name))
            fades.emplace_back(item);
    auto* toggle = newAutoreleased<VLMenuItemToggle>();
    // The block keeps _fadeIndex in step with the toggle, and open() reads it at the moment an
    // item is pressed, so a new colour applies from the very next fade.
    if (toggle->initWithItems(std::move(fades), [this](VLMenuItem* sender) {
            _fadeIndex = static_cast<VLMenuItemToggle*>(sender)->selectedIndex();
            std::printf("menus: fades now go through %s\n", kFades[_fadeIndex].name);
        })) {
        // Brings the toggle to the colour this scene was made with; after coming home with index 2
        // it reads "fade: sea" and not the first entry.
        toggle->setSelectedIndex(_fadeIndex);
        text->addChild(toggle);
    }
    // Put back once the toggle's items exist too. Otherwise font items made later, such as the
    // fallback back item in open(), would also come out at size 20.
    VLMenuItemFont::setFontSize(VLMenuItemFont::kDefaultFontSize);
    // An atlas-font item in the statistics' digits: it turns the director's statistics on and off.
    if (VLMenuItemAtlasFont* stats =
            VLMenuItemAtlasFont::itemWithString("1/60", "fps_images.png", 12, 32, '.', [](VLMenuItem*) {
                VLDirector* director = VLDirector::sharedDirector();
                director->setDisplayStats(!director->displayStats());
                std::printf("menus: statistics %s\n", director->displayStats() ? "on" : "off");
            }))
        text->addChild(stats);
    // One number per row, adding up to the number of items: 17 items give five rows of 3 and a
    // last row of 2. The parentheses matter, as braces would make a list of two numbers instead of
    // a count and a value.
    std::vector<unsigned> rows(text->children().size() / 3, 3);
    if (text->children().size() % 3)
        rows.push_back(static_cast<unsigned>(text->children().size() % 3));
    // Has to follow the last addChild(), because the row counts are taken from the children
    // present at that point.
    text->alignItemsInColumnsWithArray(rows);
    text->setPosition({win.width / 2, win.height / 2 + 30});
    addChild(text);

    // The sprite items: the boat opens the sprites, the buoy the textures.
    VLMenu* pictures = VLMenu::node();
    VLSprite* boat = boatSprite("boat_0.png", vlWHITE);
    // A second sprite of the same frame, since the item needs separate nodes for its normal and
    // its pressed look. If either is null the item is left out and the rest of the menu still
    // works.
    VLSprite* boatLit = boatSprite("boat_0.png", {255, 220, 90});
    if (boat && boatLit) {
        VLMenuItemSprite* item =
            VLMenuItemSprite::itemWithNormalSprite(boat, boatLit, [this](VLMenuItem*) { open("sprites"); });
        item->setScale(2);
        pictures->addChild(item);
    }
    VLSprite* buoy = buoySprite(vlWHITE);
    VLSprite* buoyLit = buoySprite({255, 220, 90});
    if (buoy && buoyLit) {
        VLMenuItemSprite* item =
            VLMenuItemSprite::itemWithNormalSprite(buoy, buoyLit, [this](VLMenuItem*) { open("textures"); });
        item->setScale(1.5f);
        pictures->addChild(item);
    }
    pictures->alignItemsHorizontallyWithPadding(60);
    pictures->setPosition({win.width / 2, 55});
    addChild(pictures);
    return true;
}

// Nothing is replaced until the content exists: an unknown name or a scene that cannot be made
// logs a warning and leaves the menu running.
void MenusScene::open(const std::string& name) {
    const DemoScene* demo = findDemoScene(name.c_str());
    VLNode* content = demo ? demo->make() : nullptr;
    if (!content) {
        platform::Log::warning("menus: the scene '%s' cannot be made", name.c_str());
        return;
    }
    std::printf("menus: opening %s through a %s fade\n", name.c_str(), kFades[_fadeIndex].name);
    // The catalogue makes plain nodes, so the content gets a scene of its own, which also gives
    // the back item a place above it.
    VLScene* wrapper = VLScene::node();
    wrapper->addChild(content);
    // Copied to locals because goHome runs after this menu scene has been replaced; capturing this
    // would leave it with a pointer to a scene that may be gone.
    const unsigned fadeIndex = _fadeIndex;
    const vlColor3B colour = fadeColor();
    // A label item on a bitmap-font label.
    auto goHome = [fadeIndex, colour](VLMenuItem*) {
        std::printf("menus: back home\n");
        VLDirector::sharedDirector()->replaceScene(
            VLTransitionFade::transitionWithDuration(kFadeSeconds, sceneWithFade(fadeIndex), colour));
    };
    VLMenuItem* back = nullptr;
    if (VLLabelBMFont* text = VLLabelBMFont::labelWithString("< BACK", kPixelFont))
        back = VLMenuItemLabel::itemWithLabel(text, goHome);
    else
        back = VLMenuItemFont::itemWithString("< back", goHome);
    if (back) {
        VLMenu* menu = VLMenu::menuWithItems({back});
        const CGSize win = VLDirector::sharedDirector()->winSize();
        // Offsets count from the window's centre, and half the item's size keeps it inside the
        // corner. For a 480 by 320 window and an 80 by 20 item they are -192 and 146, which leaves
        // 8 units at the left and 4 at the top.
        back->setPosition({-win.width / 2 + back->contentSize().width / 2 + 8,
                           win.height / 2 - back->contentSize().height / 2 - 4});
        // A high z-order keeps the back item above whatever the demo draws.
        wrapper->addChild(menu, 100);
    }
    VLDirector::sharedDirector()->replaceScene(
        VLTransitionFade::transitionWithDuration(kFadeSeconds, wrapper, colour));
}

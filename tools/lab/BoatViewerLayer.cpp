/*
 * Shows one boat map enlarged, lets clicks knock pixels out of it, and offers buttons that repair,
 * reset, explode or bake it. The name chosen on the command line is kept outside any layer until
 * init reads it. The live boat stands on the left and a sprite baked from it on the right; the
 * sprite is a snapshot that is replaced only by another bake. The count is read from the boat
 * again on each update, so no action has to refresh it.
 */
#include "tools/lab/BoatViewerLayer.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayerGradient.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLScene.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/Log.h"
#include "race/course/ZozazTmxObject.h"
#include "tools/lab/LabWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using platform::Log;

namespace {

// One string shared by takeArguments, which runs without a layer, and init. Being local to the
// function, it is built on first use, whatever the order in which other statics start.
std::string& chosenName() {
    static std::string name = "cigarboat";
    return name;
}

} // namespace

bool BoatViewerLayer::takeArguments(const std::vector<std::string>& words, std::string& error) {
    return lab::oneWord(words, "boat", "the name of a boat map, such as cigarboat", chosenName(), error);
}

VLScene* BoatViewerLayer::scene() {
    return lab::sceneWith<BoatViewerLayer>();
}

BoatViewerLayer::BoatViewerLayer() = default;
// The includes above make the classes behind _boat and _baked complete here, as releasing them
// needs.
BoatViewerLayer::~BoatViewerLayer() = default;

// Fails when the boat cannot be built. The other methods use _boat without a test, so they rely on
// init having succeeded.
bool BoatViewerLayer::init() {
    if (!VLLayer::init())
        return false;
    _name = chosenName();
    // The extension is optional: "cigarboat" and "cigarboat.tmx" open the same file.
    const std::string file = _name.ends_with(".tmx") ? _name : _name + ".tmx";
    _boat = ZozazTmxObject::objectWithTMXFile(file);
    if (!_boat) {
        Log::error("boat: %s cannot be built", file.c_str());
        return false;
    }
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    addChild(VLLayerGradient::layerWithColor({40, 70, 120, 255}, {120, 170, 210, 255}), -10);
    // As large as whole pixels allow in the left half of the screen.
    const CGSize size = _boat->contentSize();
    // Rounding down keeps every boat pixel the same size on screen. For a boat of 40 x 20 on a
    // screen of 480 x 320 the ratios are 6.6 and 8.8, so the scale is 6. A boat too large for the
    // area would round to 0 and gets 1 instead.
    const float scale = std::max(
        1.0f, std::floor(std::min(screen.width * 0.55f / size.width, screen.height * 0.55f / size.height)));
    _boat->setScale(scale);
    _boat->setPosition({screen.width * 0.36f, screen.height * 0.45f});
    addChild(_boat.get(), 1);
    Log::info("boat: %s, %.0f x %.0f pixels, %d in place", file.c_str(), double(_boat->mapSize().width),
              double(_boat->mapSize().height), _boat->zozazOriginalCount());

    const float line = lab::points(12), margin = lab::points(6);
    _title = lab::label(this, {255, 226, 120}, {0, 0.5f}, {margin, screen.height - line}, 11);
    _count = lab::label(this, {255, 255, 255}, {1, 0.5f}, {screen.width - margin, screen.height - line}, 11);
    if (_title)
        _title->setString(_name + "   CLICK THE BOAT TO KNOCK PIXELS OFF");
    buildButtons();
    // The first bake needs the scale set above, since the size of the baked sprite is derived from
    // it.
    bake();
    showCount();
    // In this mode touches arrive singly through vlTouchBegan rather than as a set.
    setTouchMode(kVLTouchesOneByOne);
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

void BoatViewerLayer::buildButtons() {
    VLMenu* menu = VLMenu::node();
    if (!menu)
        return;
    // The handlers capture this and change only the live boat; the baked sprite keeps its old look
    // until BAKE is pressed.
    lab::button(menu, "REPAIR 25%", [this](VLMenuItem*) {
        _boat->reformPartialyTo(25, true);
        Log::info("boat: repair 25%%, %d of %d", _boat->zozazCurrentCount(), _boat->zozazOriginalCount());
    });
    lab::button(menu, "RESET", [this](VLMenuItem*) {
        _boat->reset(false, false);
        Log::info("boat: reset, %d of %d", _boat->zozazCurrentCount(), _boat->zozazOriginalCount());
    });
    lab::button(menu, "REVIVE", [this](VLMenuItem*) {
        _boat->reset(true, false);
        Log::info("boat: revive, %d of %d", _boat->zozazCurrentCount(), _boat->zozazOriginalCount());
    });
    lab::button(menu, "EXPLODE", [this](VLMenuItem*) {
        _boat->explosion();
        Log::info("boat: explosion");
    });
    lab::button(menu, "BAKE", [this](VLMenuItem*) { bake(); });
    menu->alignItemsHorizontallyWithPadding(lab::points(18));
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    menu->setPosition({screen.width / 2, lab::points(16)});
    addChild(menu, 12);
}

void BoatViewerLayer::bake() {
    VLTexture2D* texture = _boat->createTexture();
    // The old sprite leaves the layer before its pointer is cleared. This happens before the
    // texture is checked, so a failed bake leaves the right side empty instead of showing an
    // outdated picture.
    if (_baked)
        _baked->removeFromParent();
    _baked = nullptr;
    if (!texture) {
        Log::error("boat: the boat bakes into no texture");
        return;
    }
    // A render texture holds its rows bottom-up.
    _baked = VLSprite::spriteWithTexture(texture);
    if (!_baked)
        return;
    _baked->setFlipY(true);
    texture->setAliasTexParameters();
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    // Half the boat's scale, again in whole steps: 6 gives 3, 5 gives 2, and 1 would give 0 but is
    // held at 1.
    _baked->setScale(std::max(1.0f, std::floor(_boat->scale() / 2)));
    _baked->setPosition({screen.width * 0.82f, screen.height * 0.45f});
    addChild(_baked.get(), 1);
    Log::info("boat: baked into a texture of %.0f x %.0f pixels",
              double(texture->contentSizeInPixels().width), double(texture->contentSizeInPixels().height));
}

void BoatViewerLayer::update(float) {
    showCount();
}

void BoatViewerLayer::showCount() {
    if (!_count)
        return;
    char text[64];
    // Two int values of at most 11 characters each, with the fixed text, need 33 bytes including
    // the terminator, so the buffer does not cut the text.
    std::snprintf(text, sizeof text, "PIXELS %d / %d", _boat->zozazCurrentCount(),
                  _boat->zozazOriginalCount());
    _count->setString(text);
}

// Turns a click into a point on the boat and destroys pixels there. The conversion to node space
// undoes the boat's position and scale, so the result can be compared with the unscaled content
// size.
bool BoatViewerLayer::vlTouchBegan(VLTouch* touch, VLEvent*) {
    const CGPoint world = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
    const CGPoint local = _boat->convertToNodeSpace(world);
    const CGSize size = _boat->contentSize();
    // Points from the boat's lower-left corner; the pixels stand centred on its origin.
    const CGPoint point{local.x + size.width / 2, local.y + size.height / 2};
    // Returning false leaves a touch beside the boat unclaimed. The edges themselves count as
    // hits.
    if (point.x < 0 || point.y < 0 || point.x > size.width || point.y > size.height)
        return false;
    // Starts at a defined value because the log below prints it whatever the call destroys.
    CGPoint cell{0, 0};
    const int destroyed = _boat->destroyZozazAt(point, kDamageSize, kDamageCount, &cell);
    Log::info("boat: destroyed %d at cell (%.0f, %.0f), %d of %d", destroyed, double(cell.x), double(cell.y),
              _boat->zozazCurrentCount(), _boat->zozazOriginalCount());
    return true;
}

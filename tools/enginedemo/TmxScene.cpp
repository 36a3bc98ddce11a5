#include "tools/enginedemo/TmxScene.h"

#include "engine/core/render/VLDrawingPrimitives.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLTMXLayer.h"
#include "engine/nodes/VLTMXTiledMap.h"
#include "engine/nodes/VLTMXTilesetInfo.h"
#include "platform/core/Log.h"
#include "tools/enginedemo/DemoLook.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr const char* kMapFile = "sunset1.tmx";
constexpr const char* kBoatFile = "cigarboat.tmx";
// Laid out as a map editor saves it: the tileset is a file in a sub-folder, naming its image relative to
// itself, beside a layer group and an image layer that the engine skips.
constexpr const char* kHarbourFile = "tilemap/harbour.tmx";
// The harbour's share of the window's width, in the top-right corner of the sky.
constexpr float kInsetWidth = 0.3f;
constexpr float kInsetMargin = 8;
// The course's still water, in map points.
constexpr float kWaterLine = 146;
constexpr std::uint32_t kSpeed = 89;
constexpr std::uint32_t kFlag = 3;

} // namespace

VLNode* TmxScene::scene() {
    return newAutoreleased<TmxScene>();
}

void TmxScene::onEnter() {
    VLNode::onEnter();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    setContentSize(win);
    _map = VLTMXTiledMap::tiledMapWithTMXFile(kMapFile);
    if (!_map) {
        platform::Log::error("tmx: %s could not be loaded", kMapFile);
        return;
    }
    VLTMXLayer* layer = _map->layerNamed("layer");
    if (layer) {
        // Every combination of the three flip flags, left to right: none, H, V, HV, D, DH, DV, DHV.
        const std::uint32_t flags[] = {0,
                                       kVLTMXTileHorizontalFlag,
                                       kVLTMXTileVerticalFlag,
                                       kVLTMXTileHorizontalFlag | kVLTMXTileVerticalFlag,
                                       kVLTMXTileDiagonalFlag,
                                       kVLTMXTileDiagonalFlag | kVLTMXTileHorizontalFlag,
                                       kVLTMXTileDiagonalFlag | kVLTMXTileVerticalFlag,
                                       kVLTMXFlippedAllFlags};
        for (int i = 0; i < 8; ++i) {
            layer->setTileGID(kSpeed, {float(6 + 2 * i), 6}, flags[i]);
            layer->setTileGID(kFlag, {float(6 + 2 * i), 4}, flags[i]);
        }
        platform::Log::info("tmx: %s, %gx%g tiles of %gx%g px, layer \"layer\" with %zu quads", kMapFile,
                            _map->mapSize().width, _map->mapSize().height, _map->tileSize().width,
                            _map->tileSize().height, layer->atlasIndexArray().size());
    }
    // The whole height of the course on screen, as the race camera shows it at its widest.
    _scale = win.height / std::max(1.0f, _map->contentSize().height);
    _map->setScale(_scale);
    addChild(_map.get());
    _boat = VLTMXTiledMap::tiledMapWithTMXFile(kBoatFile);
    if (_boat) {
        _boat->setScale(_scale);
        addChild(_boat.get(), 1);
    }
    addHarbour();
    scheduleUpdate();
}

void TmxScene::addHarbour() {
    const CGSize win = contentSize();
    VLTMXTiledMap* harbour = VLTMXTiledMap::tiledMapWithTMXFile(kHarbourFile);
    if (!harbour) {
        platform::Log::error("tmx: %s could not be loaded", kHarbourFile);
        return;
    }
    const CGSize size = harbour->contentSize();
    const float scale = win.width * kInsetWidth / std::max(1.0f, size.width);
    harbour->setScale(scale);
    _inset = {
        {win.width - size.width * scale - kInsetMargin, win.height - size.height * scale - kInsetMargin},
        {size.width * scale, size.height * scale}};
    harbour->setPosition(_inset.origin);
    addChild(harbour, 2);
    if (VLLabelBMFont* caption =
            VLLabelBMFont::labelWithString("harbour.tmx, tileset in sets/", DemoLook::kCaptionFont)) {
        caption->setScale(0.4f);
        caption->setAnchorPoint({1, 1});
        caption->setPosition({_inset.origin.x + _inset.size.width, _inset.origin.y - 3});
        addChild(caption, 2);
    }
    const VLTMXLayer* layer = harbour->layerNamed("harbour");
    platform::Log::info("tmx: %s, %zu layer(s), layer \"harbour\" with %zu quads from %s", kHarbourFile,
                        harbour->children().size(), layer ? layer->atlasIndexArray().size() : 0,
                        layer && layer->tileset() ? layer->tileset()->sourceImage().c_str() : "no tileset");
}

void TmxScene::onExit() {
    unscheduleUpdate();
    removeAllChildrenWithCleanup(true);
    _map.reset();
    _boat.reset();
    VLNode::onExit();
}

void TmxScene::update(float dt) {
    if (!_map)
        return;
    const float visible = contentSize().width / _scale;
    const float end = std::max(0.0f, _map->contentSize().width - visible);
    _scroll += kScrollSpeed * dt;
    if (_scroll > end)
        _scroll = 0;
    _map->setPosition({-_scroll * _scale, 0});
    _time += dt;
    if (_boat)
        // The hull's lowest rows sit in the water, rocking a little on it.
        _boat->setPosition({contentSize().width * 0.3f, (kWaterLine - 6 + 2 * std::sin(_time * 3)) * _scale});
}

void TmxScene::draw() {
    const CGSize size = contentSize();
    const float w = size.width, h = size.height, water = kWaterLine * _scale;
    // Dusk sky in bands, darkest at the top and glowing at the horizon, over the water.
    const struct {
        float from;
        vlColor4F colour;
    } bands[] = {{0, DemoLook::rgb(0xf5, 0xa2, 0x5d)},     {0.05f, DemoLook::rgb(0xe8, 0x76, 0x6a)},
                 {0.14f, DemoLook::rgb(0xb9, 0x5a, 0x7e)}, {0.28f, DemoLook::rgb(0x7a, 0x4a, 0x86)},
                 {0.46f, DemoLook::rgb(0x4d, 0x3a, 0x7a)}, {0.7f, DemoLook::rgb(0x2e, 0x2a, 0x5e)}};
    for (const auto& band : bands)
        vlDrawSolidRect({0, water + (h - water) * band.from}, {w, h}, band.colour);
    vlDrawSolidRect({0, 0}, {w, water}, DemoLook::rgb(0x1f, 0x48, 0x78));
    vlDrawSolidRect({0, water - 2 * _scale}, {w, water}, DemoLook::rgb(0x79, 0xb8, 0xcf));
    if (_inset.size.width > 0) {
        // The harbour's own night sky (the map leaves it open), framed.
        const CGPoint from = _inset.origin, to = from + CGPoint{_inset.size.width, _inset.size.height};
        vlDrawSolidRect(from - CGPoint{2, 2}, to + CGPoint{2, 2}, DemoLook::rgb(0xf5, 0xa2, 0x5d));
        vlDrawSolidRect(from, to, DemoLook::rgb(0x1c, 0x1a, 0x3e));
    }
}

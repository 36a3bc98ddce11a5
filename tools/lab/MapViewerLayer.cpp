/*
 * Scrolls one tile map past the screen and measures what drawing it costs. The argument parser
 * leaves the file name in a static string, which init() reads along with the course viewer's zoom,
 * so both have to be set before scene() is called. After that update() moves the map, visit()
 * counts the draw calls made under this layer, and about once a second report() turns the running
 * totals into two label lines and a log line.
 */
#include "tools/lab/MapViewerLayer.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayerColor.h"
#include "engine/nodes/VLScene.h"
#include "platform/core/Log.h"
#include "race/course/FastTMXLayer.h"
#include "race/course/FastTMXTiledMap.h"
#include "tools/lab/CourseViewerLayer.h"
#include "tools/lab/LabWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using platform::Log;

namespace {

std::string& chosenMap() {
    static std::string file;
    return file;
}

} // namespace

bool MapViewerLayer::takeArguments(const std::vector<std::string>& words, std::string& error) {
    return lab::oneWord(words, "map", "a map file of the bundle, such as sunset1.tmx", chosenMap(), error);
}

VLScene* MapViewerLayer::scene() {
    auto* viewer = newAutoreleased<MapViewerLayer>();
    if (!viewer->init())
        return nullptr;
    VLScene* scene = VLScene::node();
    if (!scene)
        return nullptr;
    if (VLLayerColor* sky = VLLayerColor::layerWithColor({48, 40, 84, 255}))
        scene->addChild(sky, -1);
    scene->addChild(viewer, 0);
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    const float line = lab::points(12), margin = lab::points(6);
    if (VLLayerColor* panel = VLLayerColor::layerWithColor({0, 0, 0, 160}, screen.width, 2 * line + 4)) {
        panel->setPosition({0, screen.height - 2 * line - 4});
        scene->addChild(panel, 1);
    }
    viewer->_title = lab::label(scene, {255, 226, 120}, {0, 0.5f}, {margin, screen.height - line}, 2);
    viewer->_details = lab::label(scene, {200, 225, 255}, {0, 0.5f}, {margin, screen.height - 2 * line}, 2);
    // Fills both labels before the first second is up; _sinceReport is still 0 here, which keeps
    // this call out of the log.
    viewer->report();
    return scene;
}

MapViewerLayer::MapViewerLayer() = default;

MapViewerLayer::~MapViewerLayer() {
    // init() can fail before there is a map, so the pointer may be null here.
    if (_map)
        _map->cleanup();
}

bool MapViewerLayer::init() {
    if (!VLLayer::init())
        return false;
    _file = chosenMap();
    _zoom = CourseViewerLayer::settings().zoom;
    // The window of each layer is made for the zoom shown, as the race makes it for its widest.
    _map = FastTMXTiledMap::tiledMapWithTMXFile(_file, _zoom);
    if (!_map || _map->children().empty()) {
        Log::error("map: %s has no layer to draw", _file.c_str());
        return false;
    }
    _map->setScale(_zoom);
    addChild(_map.get());
    Log::info("map: %s, %.0f x %.0f tiles of %.0f x %.0f pixels, %zu layers, zoom %.2f", _file.c_str(),
              double(_map->mapSize().width), double(_map->mapSize().height), double(_map->tileSize().width),
              double(_map->tileSize().height), _map->children().size(), double(_zoom));
    scheduleUpdate();
    return true;
}

void MapViewerLayer::update(float dt) {
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    // In the map's own points: a 480-point screen at zoom 0.5 shows 960 of them, so a map 4800
    // long starts over once the camera is past 3840. A map narrower than the view is put back to 0
    // at every step and stands still.
    const float visible = screen.width / _zoom;
    const float length = _map->contentSize().width;
    _cameraX += kSpeed * dt;
    // Round again from the start once the end of the map has passed.
    if (_cameraX > std::max(0.0f, length - visible))
        _cameraX = 0;
    // The camera counts unscaled map points, the position those of the parent, hence the zoom.
    _map->setPosition({-_cameraX * _zoom, 0});
    _sinceReport += dt;
    // The reset comes after report(), which logs only while _sinceReport is above 0.
    if (_sinceReport >= 1) {
        report();
        _sinceReport = 0;
    }
}

void MapViewerLayer::visit() {
    // The director's counter is read on both sides, so the difference is what this layer's subtree
    // drew; sky and panel are children of the scene and stay out of it.
    const std::uint32_t before = VLDirector::drawCallCount();
    VLLayer::visit();
    _drawCalls = VLDirector::drawCallCount() - before;
}

void MapViewerLayer::report() {
    std::uint64_t refills = 0;
    CGSize window, drawn;
    for (const RefPtr<VLNode>& child : _map->children())
        if (const auto* layer = dynamic_cast<const FastTMXLayer*>(child.get())) {
            // Refills add up over the layers, while the two sizes end up as those of the last tile
            // layer.
            refills += layer->refillCount();
            window = layer->screenGridSize();
            drawn = layer->zoomGridSize();
        }
    const std::uint64_t perSecond = refills - _refillsAtLastReport;
    _refillsAtLastReport = refills;
    char text[200];
    std::snprintf(text, sizeof text, "%s   ZOOM %.2f   X %.0f", _file.c_str(), double(_zoom),
                  double(_cameraX));
    if (_title)
        _title->setString(text);
    std::snprintf(
        text, sizeof text, "WINDOW %.0f X %.0f CELLS   %llu REFILLS A SECOND   %u DRAW CALLS A FRAME",
        double(window.width), double(window.height), static_cast<unsigned long long>(perSecond), _drawCalls);
    if (_details)
        _details->setString(text);
    if (_sinceReport > 0)
        Log::info(
            "map: window %.0f x %.0f cells (drawn %.0f x %.0f), %llu refills a second, %u draw calls a frame",
            double(window.width), double(window.height), double(drawn.width), double(drawn.height),
            static_cast<unsigned long long>(perSecond), _drawCalls);
}

#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class FastTMXTiledMap;
class VLLabelBMFont;
class VLScene;

// The lab's map viewer: any tile map of the bundle drawn by the course's tile renderer, scrolling along at
// the zoom chosen with --zoom (its window made for that zoom, as the race makes it for its widest), its tiles
// animating. Labels and a log line every second give the window's size, the refills a second and the draw
// calls a frame that the map's layers cost.
class MapViewerLayer : public VLLayer {
public:
    // Points a second the camera moves along the map.
    static constexpr float kSpeed = 240;

    // "FILE.tmx", a map of the bundle. False with `error` set for no word or more than one.
    static bool takeArguments(const std::vector<std::string>& words, std::string& error);
    // Autoreleased, with the viewer and its labels in it; null when the map has no layer to draw.
    [[nodiscard]] static VLScene* scene();

    MapViewerLayer();
    ~MapViewerLayer() override;
    [[nodiscard]] bool init() override;
    void update(float dt) override;
    // Counts the draw calls of the map on its way through.
    void visit() override;

private:
    void report();

    RefPtr<FastTMXTiledMap> _map;
    std::string _file;
    float _zoom = 1;
    float _cameraX = 0;
    std::uint64_t _refillsAtLastReport = 0;
    float _sinceReport = 0;
    std::uint32_t _drawCalls = 0;
    VLLabelBMFont* _title = nullptr; // held by the scene
    VLLabelBMFont* _details = nullptr;
};

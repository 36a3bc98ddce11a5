#pragma once

#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"

class VLTMXTiledMap;

// The first course map, "sunset1.tmx", over a dusk sky and the still water line, scrolling along the course
// as a race would. A row of speed chevrons and start flags is stamped at run time in all eight flip and
// turn combinations, so that every flag of a GID shows on screen. The cigar boat, itself a pixel map, rides
// the water in front. In the top-right corner the harbour map shows a tileset kept in a file of its own in
// a sub-folder.
class TmxScene : public VLNode {
public:
    static VLNode* scene();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw() override;

private:
    void addHarbour();

    static constexpr float kScrollSpeed = 120; // map points a second

    RefPtr<VLTMXTiledMap> _map;
    RefPtr<VLTMXTiledMap> _boat;
    float _time = 0;
    float _scale = 1;
    float _scroll = 0;
    // Where the harbour map is drawn, in scene points; empty when it did not load.
    CGRect _inset;
};

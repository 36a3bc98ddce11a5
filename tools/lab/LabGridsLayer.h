#pragma once

#include "engine/nodes/VLLayer.h"

class VLScene;

// The widget gallery's "grids" page: the header of a results table, the results of twelve racers (the
// player and eleven of the career's computer-driven pilots in their boats and colours, with kills and
// times), and a thirty-row table split over three textures and shown whole. What each grid is made of is
// printed ("grids: ...").
class LabGridsLayer : public VLLayer {
public:
    // Autoreleased, with the layer in it; null when the page cannot be built.
    [[nodiscard]] static VLScene* scene();

    [[nodiscard]] bool init() override;
};

#pragma once

#include "engine/nodes/VLScene.h"

// The profile screen, reached from the title menu. For now its background and a Back button to the title
// menu.
class SceneProfile : public VLScene {
public:
    // A new, autoreleased scene; null when it cannot be built.
    [[nodiscard]] static VLScene* scene();
    [[nodiscard]] bool init() override;
};

#pragma once

#include "engine/core/scene/VLNode.h"

#include <vector>

// One scene of the demo program. A new engine feature gets its scene by adding an entry to the catalogue
// in DemoScene.cpp; the scene's class lives in a file of its own beside it.
struct DemoScene {
    const char* name;
    const char* summary;
    // Autoreleased, as the engine's factories are.
    VLNode* (*make)();
};

const std::vector<DemoScene>& demoScenes();
const DemoScene* findDemoScene(const char* name);

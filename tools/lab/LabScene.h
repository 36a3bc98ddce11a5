#pragma once

#include <vector>

class VLScene;

// One scene of the lab: a screen of the game shown on its own. A screen gets its entry in the table in
// LabScene.cpp.
struct LabScene {
    const char* name;
    const char* summary;
    // Autoreleased, as the game's factories are; null when it cannot be built.
    VLScene* (*make)();
};

const std::vector<LabScene>& labScenes();
const LabScene* findLabScene(const char* name);

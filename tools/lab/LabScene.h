#pragma once

#include "platform/core/LaunchOptions.h"

#include <span>
#include <string>
#include <vector>

class VLScene;

// One scene of the lab: a screen of the game shown on its own. A screen gets its entry in the table in
// LabScene.cpp.
struct LabScene {
    const char* name;
    const char* summary;
    // Autoreleased, as the game's factories are; null when it cannot be built.
    VLScene* (*make)();
    // The words after the scene's name, for a scene that takes any: false with `error` set refuses them.
    bool (*takeArguments)(const std::vector<std::string>& words, std::string& error) = nullptr;
    // The scene's own options, which every command line of the lab accepts.
    std::span<const platform::LaunchOptions::Extra> (*options)() = nullptr;
    // Shown inside the launched game (its application delegate, root view controller and input devices),
    // in place of the loading screen.
    bool inApplication = false;
};

const std::vector<LabScene>& labScenes();
const LabScene* findLabScene(const char* name);

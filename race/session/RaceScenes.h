#pragma once

#include <functional>

class VLScene;

// Where a race's screens go: the scene its pause menu and its end-race exit and shop lead back to, and a
// new scene of the same race for restart and retry. Both are factories, so that the race links no menu: the
// game's main hands the title menu through the shell's hook, and the lab its own scenes.
struct RaceScenes {
    using SceneFactory = std::function<VLScene*()>;

    SceneFactory back;
    SceneFactory race;

    // Back to the shell's main menu; the race again as a plain race scene.
    static RaceScenes standard();
};

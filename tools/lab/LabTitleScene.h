#pragma once

#include "platform/core/LaunchOptions.h"

#include <optional>
#include <span>

class VLScene;

// The lab's title menu: the game's own, inside the launched game, on the current profile of the run's data
// home. --career writes that profile first (new: nothing done; licensed: licence category 0 passed, the
// conversations below 21 done and the tutorial over; all: every licence and event bundle unlocked too), and
// --menu MODE,SECTION sets the menu settings it opens on (5,1 the shop, 3,0 the licences, ...).
class LabTitleScene {
public:
    enum class Career { New, Licensed, All };
    // The career as --career names it.
    static const char* name(Career career);
    struct Settings {
        std::optional<Career> career;
        std::optional<std::pair<int, int>> menu;
    };
    static Settings& settings();
    static std::span<const platform::LaunchOptions::Extra> options();
    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static VLScene* scene();
    // Writes the career of the current profile and saves it.
    static void writeCareer(Career career);
};

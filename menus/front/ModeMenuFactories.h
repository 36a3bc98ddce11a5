#pragma once

#include <functional>

class MainMenuLayer;
class ModeMenuLayer;

// How the title menu makes its mode menus, which live in a module above it: main sets the factories before
// the launch. Each makes an autoreleased layer with the title menu as its parent (null when it cannot be
// built); the title menu adds it and keeps it. An unset factory leaves its entry logging one line and
// bringing the menu back.
struct ModeMenuFactories {
    using Factory = std::function<ModeMenuLayer*(MainMenuLayer* parent)>;

    Factory arcade;
    Factory licenses;
    Factory eventClasses;
    Factory training;
};

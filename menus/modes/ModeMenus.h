#pragma once

// Gives the title menu the makers of the mode menus (its ModeMenuFactories); main and the lab call it once
// before the launch.
void installModeMenus();

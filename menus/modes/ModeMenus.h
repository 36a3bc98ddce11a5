#pragma once

// Gives the title menu the makers of the mode menus (its ModeMenuFactories); main and the lab call it once
// before the launch.
void installModeMenus();

// Everything above the shell that answers its questions, set once before the launch by main, the lab and the
// tests that play the whole game: the title menu as the main menu, the pause question, the credits over the
// credits race, the wait for ghosts on their way, the profile slots' check, the window of the game's notices,
// the story and the mode menus.
void installGameScreens();

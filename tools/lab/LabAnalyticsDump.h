#pragma once

#include <cstdio>

// What the analytics component would report of this machine and keep of the player: its settings, the
// identifiers it sends (no advertising one, tracking off, the vendor identifier), the device's facts as the
// upload carries them (the emulated system version, battery, disk, boot time, screen) and the files of its
// storage folder. Like every report it writes nothing: a vendor identifier made here stays in memory.
void printAnalytics(std::FILE* out);

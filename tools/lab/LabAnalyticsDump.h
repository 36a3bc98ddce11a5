#pragma once

#include "platform/core/LaunchOptions.h"

#include <cstdio>
#include <vector>

// What the analytics component would report of this machine and keep of the player: its settings, the
// identifiers it sends (no advertising one, tracking off, the vendor identifier), the device's facts as the
// upload carries them (the emulated system version, battery, disk, boot time, screen) and the files of its
// storage folder, with the saved and current sessions. Like every report it writes nothing: a vendor
// identifier made here stays in memory.
void printAnalytics(std::FILE* out);

// The report's options: --body ID decodes one stored upload body instead.
std::vector<platform::LaunchOptions::Extra> analyticsDumpOptions();

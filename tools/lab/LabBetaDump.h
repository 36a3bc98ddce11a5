#pragma once

#include "platform/LaunchOptions.h"

#include <cstdio>
#include <vector>

// The dormant beta-testing component as it would report and keep things: its bundle and device reports
// (--reports), and any of its files decoded (--file FILE: MessagePack as indented text, a session's log as
// its records, the ".zlog" chunks inflated). Without either it lists the component's folder.
void printBeta(std::FILE* out);
// The dump's own options, for the lab's command line.
std::vector<platform::LaunchOptions::Extra> betaDumpOptions();

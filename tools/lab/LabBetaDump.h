#pragma once

#include "platform/core/LaunchOptions.h"

#include <cstdio>
#include <string>
#include <vector>

// The dormant beta-testing component as it would report and keep things: its bundle and device reports
// (--reports), and any of its files decoded (--file FILE: MessagePack as indented text, a session's log as
// its records, the ".zlog" chunks inflated), and the crash files (--backtrace: "backtrace.mpack" and those in
// "old_crashes", in their own order). Without any of them it lists the component's folder.
void printBeta(std::FILE* out);
// A crash file's frame line with its symbol demangled ("0   wakeloop-lab  0x... labCrash() + 4").
std::string readableFrameLine(const std::string& line);
// The dump's own options, for the lab's command line.
std::vector<platform::LaunchOptions::Extra> betaDumpOptions();

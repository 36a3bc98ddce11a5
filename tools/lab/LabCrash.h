#pragma once

#include "analytics/telemetry/crash/TelemetryCrashReporter.h"
#include "platform/core/LaunchOptions.h"

#include <cstdio>
#include <string>
#include <vector>

// The game's crash reporter as the lab runs it: signals caught, every frame named.
RefPtr<TelemetryCrashReporter> labCrashReporter();
// Dies by a fault, an abort, an uncaught exception or a recursion that overflows the stack ("segv",
// "abort", "throw", "overflow"), each in a function of its own, so that a crash report's frames name it; any
// other word returns.
bool isLabDeath(const std::string& how);
void labDieBy(const std::string& how);
// 'crash segv|abort|throw|overflow [--thread]': enables crash reporting and dies so (with --thread, on a
// dispatch queue's thread), leaving the pending report that 'dump crash --pending' prints. Returns only when
// `how` is none of them (2) or enabling failed (1).
int runCrash(const std::string& how, std::FILE* out);
// The command's own options, for the lab's command line.
std::vector<platform::LaunchOptions::Extra> crashOptions();

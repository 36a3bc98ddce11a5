#pragma once

#include "analytics/telemetry/crash/TelemetryCrashReporter.h"

#include <cstdio>
#include <string>

// The game's crash reporter as the lab runs it: signals caught, every frame named.
RefPtr<TelemetryCrashReporter> labCrashReporter();
// Dies by a fault, an abort or an uncaught exception ("segv", "abort", "throw"), each in a function of its
// own, so that a crash report's frames name it; any other word returns.
bool isLabDeath(const std::string& how);
void labDieBy(const std::string& how);
// 'crash segv|abort|throw': enables crash reporting and dies so, leaving the pending report that
// 'dump crash --pending' prints. Returns only when `how` is none of them (2) or enabling failed (1).
int runCrash(const std::string& how, std::FILE* out);

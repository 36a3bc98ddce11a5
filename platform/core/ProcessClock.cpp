#include "platform/core/ProcessClock.h"

#include <chrono>

namespace platform {

namespace {

using ProgramClock = std::chrono::steady_clock;

// Constant-initialised, so already zero when the loader calls noteStart.
ProgramClock::time_point& programStart() {
    static ProgramClock::time_point start;
    return start;
}

// The dynamic loader calls an executable's pre-initialisers once the libraries are mapped, before any of
// their initialisers: the earliest point the program's own code can note.
void noteStart(int, char**, char**) {
    programStart() = ProgramClock::now();
}

using PreInitialiser = void (*)(int, char**, char**);
[[gnu::used, gnu::section(".preinit_array")]] const PreInitialiser noteStartAtLaunch = noteStart;

} // namespace

double ProcessClock::secondsSinceStart() {
    ProgramClock::time_point& start = programStart();
    // Not noted when the loader did not call it: from the first call, then.
    if (start == ProgramClock::time_point())
        start = ProgramClock::now();
    return std::chrono::duration<double>(ProgramClock::now() - start).count();
}

} // namespace platform

#pragma once

namespace platform {

// How long this program has been running: from the moment it was given control, before any library's
// initialiser and main. Not from the process's start, which the kernel records at the fork: a script that
// builds and then execs the program (./run) would count its whole build.
class ProcessClock {
public:
    static double secondsSinceStart();
};

} // namespace platform

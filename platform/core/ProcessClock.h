#pragma once

namespace platform {

// How long the process has been running, from the kernel's record of its start (so the time before main,
// loading libraries, counts too), to a hundredth of a second. Where that record cannot be read, from the
// first call instead.
class ProcessClock {
public:
    static double secondsSinceStart();
};

} // namespace platform

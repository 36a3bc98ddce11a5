#pragma once

#include <functional>
#include <vector>

namespace platform {

// The end of a program's main, on every way out of it. Made first in main, with the stops of what the
// program's upper layers start on threads of their own, it runs them in turn as main returns (whichever
// return that is), then stops the platform's own workers (the global queue's, the shared HTTP client's
// network thread, the reachability's route monitor), and names as an error any thread of ours still running:
// the statics are destroyed next, and a worker running then would read them as they go.
//
//     int main(int argc, char** argv) {
//         const platform::ProgramEnd end({&AppDelegate::stopServices});
//         ...
class ProgramEnd {
public:
    using Stop = std::function<void()>;

    explicit ProgramEnd(std::vector<Stop> stops = {});
    ~ProgramEnd();
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    // The platform's part of the end: its shared workers stopped, and the threads of ours still running
    // named (logged as an error). True when none runs.
    static bool stopPlatformWorkers();

private:
    std::vector<Stop> _stops;
};

} // namespace platform

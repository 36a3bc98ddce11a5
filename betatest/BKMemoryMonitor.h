#pragma once

// The memory monitor of the component. Nothing starts it and no file of samples was ever chosen, so it
// stays dormant: recording a sample reads nothing, writes nothing and schedules no next sample (which would
// otherwise open a file ten times a second for ever).
class BKMemoryMonitor {
public:
    static void startMemoryMonitor() {}
    static void recordUsage() {}
};

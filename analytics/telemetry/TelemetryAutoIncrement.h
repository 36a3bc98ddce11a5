#pragma once

#include <map>
#include <mutex>

// Running numbers per kind, restarted for each session: the ids of errors and of logged events.
class TelemetryAutoIncrement {
public:
    enum Kind { Errors = 1, Events = 2 };

    static TelemetryAutoIncrement& instance();

    // 1 for a kind's first number after a reset, then one more each time; kinds count apart.
    int nextCountFor(int kind);
    void resetAll();

private:
    std::mutex _mutex;
    std::map<int, int> _counters;
};

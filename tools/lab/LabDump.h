#pragma once

#include <cstdio>
#include <vector>

// One report of the lab: some of the game's state, printed as text.
struct LabDump {
    const char* name;
    const char* summary;
    void (*print)(std::FILE* out);
    // Whether the report reads the art, so the engine is set up first as the game sets it up.
    bool needsEngine = false;
};

const std::vector<LabDump>& labDumps();
const LabDump* findLabDump(const char* name);

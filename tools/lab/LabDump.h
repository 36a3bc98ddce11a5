#pragma once

#include <cstdio>
#include <vector>

// One report of the lab: some of the game's state, printed as text.
struct LabDump {
    const char* name;
    const char* summary;
    void (*print)(std::FILE* out);
};

const std::vector<LabDump>& labDumps();
const LabDump* findLabDump(const char* name);

#pragma once

#include "platform/core/LaunchOptions.h"
#include "platform/core/PropertyValue.h"

#include <cstdio>
#include <string>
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
// The options every report shares, for the lab's command line: --file FILE, the file a report decodes.
std::vector<platform::LaunchOptions::Extra> labDumpOptions();
// The file given with --file, or "".
const std::string& labDumpFile();

// A value on one line: numbers and text as they are, containers by their size, data by its size and CRC-32
// (so that two copies of a save can be compared line by line).
std::string describeValue(const platform::PropertyValue& value);

// A flag as the reports print it.
inline const char* yesNo(bool value) {
    return value ? "YES" : "NO";
}

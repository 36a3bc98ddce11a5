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
    // A report of a file that may be no report at all, printed by this in place of `print`: its answer is
    // the lab's exit status (0 printed, non-zero when what was asked for could not be read or decoded).
    int (*printChecked)(std::FILE* out) = nullptr;
};

const std::vector<LabDump>& labDumps();
const LabDump* findLabDump(const char* name);
// Prints the report; the lab's exit status.
int printLabDump(const LabDump& dump, std::FILE* out);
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

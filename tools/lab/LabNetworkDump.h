#pragma once

#include <cstdio>

// What the service kits see of the platform: this machine's reachability flags with their names, each remote
// service's endpoint (or "none": nothing leaves the machine unless one is set), the bundle's facts and the
// application state.
void printNetwork(std::FILE* out);

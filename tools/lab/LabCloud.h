#pragma once

#include <cstdio>

// The profile screen's copy of a profile to or from the cloud store, as the lab runs it: the screen's safety
// test (reported, then the copy goes ahead, as after the player's confirmation), the copy, and its status.
// Returns the lab's exit code: 0 when the copy is done or waits for the cloud, 1 when it was refused or
// failed.
int runCloudCopy(bool upload, int profile, std::FILE* out);

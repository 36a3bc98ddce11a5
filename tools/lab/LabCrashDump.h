#pragma once

#include "platform/core/LaunchOptions.h"

#include <cstdio>
#include <vector>

// A crash report file as its text log: the file given with --file, the pending report of the last crash
// (--pending), or (--sample) the synthetic x86_64 report the tests check, packed into "sample.wkcrash" in
// the cache folder first. A file that is no report gets the decoder's reason (and the decoder's warning in
// the log says where a cut report ends).
// Answers 0 when every report asked for was printed, 1 when one could not be read or is no report (or none
// is pending), 2 when none was asked for.
int printCrash(std::FILE* out);
// The dump's own options, for the lab's command line.
std::vector<platform::LaunchOptions::Extra> crashDumpOptions();

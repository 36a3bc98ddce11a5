#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The component's memory monitor: samples of the process's memory, ten a second, in a file the caller
// names. Starting it does nothing; a first `recordUsage` from a queue's task starts the samples on that
// queue. Nothing in the game calls either.
//
// The file is an array 32 header (dd and the count of records, big-endian) and records of 16 bytes: a
// fixarray of 3 (93), an int 32 (d2) of the time in seconds since 1970, and two uint 32 (ce) of the resident
// and the virtual size in bytes. A record of three uint 32 zeros (93, then ce 00 00 00 00 three times) marks
// a point where the resident size fell by more than 409,600 bytes since the sample before.
//
// A sample is appended before the header counts it, so a process stopped in the middle leaves an uncounted
// record or two after the counted ones, which the next sample writes over. A file that is not one of
// samples (no header, fewer records than it counts, a record of another shape, more bytes after the
// records than an interrupted sample leaves) is refused whole: nothing is written to it.
class BKMemoryMonitor {
public:
    struct Usage {
        std::uint32_t residentSize = 0;
        std::uint32_t virtualSize = 0;
    };
    static constexpr double kSampleInterval = 0.1;
    static constexpr std::uint32_t kDropBytes = 409600;
    static constexpr std::size_t kRecordBytes = 16;
    static constexpr std::size_t kHeaderBytes = 5;

    BKMemoryMonitor() = delete;

    // Does nothing.
    static void startMemoryMonitor();
    // One sample of now and of the process's memory into the file, made (mode 0644) when missing, and the
    // next one scheduled 0.1 s later on the queue this runs on (the main queue on the main thread; none on
    // a thread of no queue). False, with the reason, when the file cannot be opened or written or is not one
    // of samples: it then holds the records it held, and no further sample is scheduled, since a file that
    // is refused once is refused ten times a second; a scheduled sample that fails logs its reason.
    static bool recordUsage(const std::string& path, std::string* error = nullptr);
    // The sample alone, on a file open for reading and writing, with the time and the usage given.
    static bool recordUsage(int fd, std::int32_t time, Usage usage, std::string* error = nullptr);
    // The process's resident and virtual size; zeros when they cannot be read.
    static Usage currentUsage();

private:
    static bool recordSample(const std::string& path, std::string* error);
};

#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace platform {
class DispatchQueue;
}

// The component's memory monitor: samples of the process's memory, ten a second, in a file the caller
// names. Nothing in the game starts it.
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
class BKMemoryMonitor : public Ref {
public:
    struct Usage {
        std::uint32_t residentSize = 0;
        std::uint32_t virtualSize = 0;
    };
    static constexpr double kSampleInterval = 0.1;
    static constexpr std::uint32_t kDropBytes = 409600;
    static constexpr std::size_t kRecordBytes = 16;
    static constexpr std::size_t kHeaderBytes = 5;

    // Samples into the file on the serial queue: one sample at once, then one 0.1 s after each, until
    // `stop`, the monitor's release or a sample that fails (its reason logged, the file left as it was).
    static RefPtr<BKMemoryMonitor> startMemoryMonitor(std::string path,
                                                      std::shared_ptr<platform::DispatchQueue> queue);
    // No sample starts after it returns, and none is under way.
    void stop();
    bool isRunning() const;

    // One sample of now and of the process's memory into the file, made (mode 0644) when missing. False,
    // with the reason, when the file cannot be opened or written or is not one of samples; it then holds
    // the records it held.
    static bool recordUsage(const std::string& path, std::string* error = nullptr);
    // The same on a file open for reading and writing, with the time and the usage given.
    static bool recordUsage(int fd, std::int32_t time, Usage usage, std::string* error = nullptr);
    // The process's resident and virtual size; zeros when they cannot be read.
    static Usage currentUsage();

    ~BKMemoryMonitor() override;

private:
    friend class RefPtr<BKMemoryMonitor>;
    BKMemoryMonitor(std::string path, std::shared_ptr<platform::DispatchQueue> queue);

    // Scheduled samples hold the state weakly and never the monitor, so that releasing the monitor (on any
    // thread) stops them.
    struct State {
        std::mutex mutex; // held through a whole sample, so `stop` waits for one under way
        bool running = true;
        std::uint64_t scheduled = 0; // the next sample's task, 0 when none
        std::shared_ptr<platform::DispatchQueue> queue;
        std::string path;
    };
    static void sample(const std::shared_ptr<State>& state);

    std::shared_ptr<State> _state;
};

// The memory monitor's file of samples as a crash, a full disk or another program may leave it: a sample
// goes after the records the file counts and is counted, or the file is refused with its reason and keeps
// every byte it had.
#include "betatest/BKMemoryMonitor.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::uint8_t> contents(int fd) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    off_t offset = 0;
    for (ssize_t got; (got = ::pread(fd, buffer, sizeof buffer, offset)) > 0; offset += got)
        bytes.insert(bytes.end(), buffer, buffer + got);
    return bytes;
}

std::uint32_t bigEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("memory-samples", MFD_CLOEXEC);
    if (fd < 0 || (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
        std::abort();
    const std::vector<std::uint8_t> before(data, data + size);
    constexpr std::int32_t kTime = 1'700'000'000;
    const BKMemoryMonitor::Usage usage{1'000'000, 3'000'000};
    std::string why;
    const bool recorded = BKMemoryMonitor::recordUsage(fd, kTime, usage, &why);
    const std::vector<std::uint8_t> after = contents(fd);
    ::close(fd);

    if (!recorded) {
        if (why.empty() || after != before)
            std::abort(); // a refusal says why and changes nothing
        return 0;
    }
    // Counted: the records the file counted, as they were, then the sample and perhaps its drop mark.
    const std::uint32_t counted = size == 0 ? 0 : bigEndianAt(before, 1);
    if (after.size() < 5 + 16 || after[0] != 0xdd || (after.size() - 5) % 16 != 0)
        std::abort();
    const std::size_t records = (after.size() - 5) / 16;
    const std::size_t kept = 5 + 16 * std::size_t(counted);
    if (bigEndianAt(after, 1) != records || records < std::size_t(counted) + 1 ||
        records > std::size_t(counted) + 2 ||
        (kept > 5 && std::memcmp(after.data() + 5, before.data() + 5, kept - 5) != 0))
        std::abort();
    const std::uint8_t* sample = after.data() + kept;
    if (sample[0] != 0x93 || sample[1] != 0xd2 || bigEndianAt(after, kept + 2) != std::uint32_t(kTime) ||
        bigEndianAt(after, kept + 7) != usage.residentSize ||
        bigEndianAt(after, kept + 12) != usage.virtualSize)
        std::abort();
    if (records == std::size_t(counted) + 2) {
        static const std::uint8_t kDropMark[16] = {0x93, 0xce, 0, 0, 0, 0, 0xce, 0, 0, 0, 0, 0xce};
        if (std::memcmp(sample + 16, kDropMark, 16) != 0)
            std::abort();
    }
    return 0;
}

#include "betatest/BKMemoryMonitor.h"

#include "betatest/BKFileDescriptorCodec.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/core/DispatchQueue.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Record = std::array<std::uint8_t, BKMemoryMonitor::kRecordBytes>;

constexpr std::uint8_t kArray32 = 0xdd;
constexpr std::uint8_t kFixArray3 = 0x93;
constexpr std::uint8_t kInt32 = 0xd2;
constexpr std::uint8_t kUInt32 = 0xce;
// An interrupted sample leaves at most its record and the drop mark after the counted records.
constexpr std::uint64_t kMostUncountedBytes = 2 * BKMemoryMonitor::kRecordBytes;

void putBigEndian(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::uint32_t bigEndian(const std::uint8_t* at) {
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

Record sampleRecord(std::int32_t time, BKMemoryMonitor::Usage usage) {
    Record record{kFixArray3, kInt32};
    putBigEndian(&record[2], static_cast<std::uint32_t>(time));
    record[6] = kUInt32;
    putBigEndian(&record[7], usage.residentSize);
    record[11] = kUInt32;
    putBigEndian(&record[12], usage.virtualSize);
    return record;
}

const Record& dropRecord() {
    static const Record record{kFixArray3, kUInt32, 0, 0, 0, 0, kUInt32, 0, 0, 0, 0, kUInt32};
    return record;
}

bool isSample(const Record& record) {
    return record[0] == kFixArray3 && record[1] == kInt32 && record[6] == kUInt32 && record[11] == kUInt32;
}

bool fail(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

std::string systemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Every byte at the offset; errno says why not.
bool readAt(int fd, void* bytes, std::size_t length, std::uint64_t offset) {
    errno = EIO; // for a file cut short meanwhile
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0 && bk_fd_read_all(fd, bytes, length);
}

bool writeAt(int fd, const void* bytes, std::size_t length, std::uint64_t offset) {
    errno = ENOSPC; // for a write that takes nothing
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0 && bk_fd_write_all(fd, bytes, length);
}

// Puts the file back to its length before a failed write; the error stays the write's.
void cutBack(int fd, std::uint64_t length) {
    const int saved = errno;
    while (::ftruncate(fd, static_cast<off_t>(length)) != 0 && errno == EINTR) {
    }
    errno = saved;
}

} // namespace

// ---- One sample

void BKMemoryMonitor::startMemoryMonitor() {}

bool BKMemoryMonitor::recordUsage(const std::string& path, std::string* error) {
    if (!recordSample(path, error))
        return false;
    if (platform::DispatchQueue* queue = platform::DispatchQueue::current())
        queue->after(kSampleInterval, [path] {
            std::string why;
            if (!recordUsage(path, &why))
                bk_log_string("BetaKit: Memory samples stop: " + why);
        });
    return true;
}

bool BKMemoryMonitor::recordSample(const std::string& path, std::string* error) {
    const std::time_t now = std::time(nullptr);
    const auto time =
        static_cast<std::int32_t>(std::clamp<std::time_t>(now, 0, std::numeric_limits<std::int32_t>::max()));
    const Usage usage = currentUsage();
    // Made only when missing: a file that exists but cannot be opened is never truncated.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(error, path + ": " + systemError("cannot be opened"));
    std::string why;
    const bool recorded = recordUsage(fd, time, usage, &why);
    ::close(fd);
    return recorded || fail(error, path + ": " + why);
}

bool BKMemoryMonitor::recordUsage(int fd, std::int32_t time, Usage usage, std::string* error) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return fail(error, systemError("cannot be read"));
    const auto size = static_cast<std::uint64_t>(status.st_size);
    std::uint32_t count = 0;
    if (size > 0) {
        std::array<std::uint8_t, kHeaderBytes> header{};
        if (size < kHeaderBytes)
            return fail(error, "not a file of memory samples: shorter than its header");
        if (!readAt(fd, header.data(), header.size(), 0))
            return fail(error, systemError("cannot be read"));
        if (header[0] != kArray32)
            return fail(error, "not a file of memory samples: no array header");
        count = bigEndian(&header[1]);
    }
    const std::uint64_t end = kHeaderBytes + std::uint64_t(count) * kRecordBytes;
    if (size > 0 && size < end)
        return fail(error, "not a file of memory samples: it holds fewer records than it counts");
    if (size > end + kMostUncountedBytes)
        return fail(error, "not a file of memory samples: bytes after its records");

    // A fall is measured from the resident size of the last sample (behind a drop mark when the last record
    // is one), not from a record's first value, which is its time.
    std::optional<std::uint32_t> lastResident;
    for (std::uint32_t index = count; index > 0 && !lastResident; --index) {
        Record record{};
        if (!readAt(fd, record.data(), record.size(), kHeaderBytes + std::uint64_t(index - 1) * kRecordBytes))
            return fail(error, systemError("cannot be read"));
        if (isSample(record))
            lastResident = bigEndian(&record[7]);
        else if (record != dropRecord() || index != count)
            return fail(error, "not a file of memory samples: record " + std::to_string(index - 1) +
                                   " is neither a sample nor a drop mark");
    }
    if (count > 0 && !lastResident)
        return fail(error, "not a file of memory samples: a drop mark with no sample before it");

    std::array<std::uint8_t, kHeaderBytes + 2 * kRecordBytes> bytes{};
    std::size_t length = kHeaderBytes;
    const Record sample = sampleRecord(time, usage);
    std::copy(sample.begin(), sample.end(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    length += kRecordBytes;
    if (lastResident && *lastResident > kDropBytes && usage.residentSize < *lastResident - kDropBytes) {
        std::copy(dropRecord().begin(), dropRecord().end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(length));
        length += kRecordBytes;
    }
    const auto added = static_cast<std::uint32_t>((length - kHeaderBytes) / kRecordBytes);
    if (count > std::numeric_limits<std::uint32_t>::max() - added)
        return fail(error, "full: its header counts no more records");
    bytes[0] = kArray32;
    putBigEndian(&bytes[1], count + added);

    if (size == 0) {
        // A new file takes its header and its first records in one write.
        if (!writeAt(fd, bytes.data(), length, 0)) {
            cutBack(fd, 0);
            return fail(error, systemError("cannot be written"));
        }
        return true;
    }
    // The records first, then the header that counts them: stopped in between, the file still holds what it
    // counts.
    if (!writeAt(fd, bytes.data() + kHeaderBytes, length - kHeaderBytes, end)) {
        cutBack(fd, std::max(size, end));
        return fail(error, systemError("cannot be written"));
    }
    const std::uint64_t newEnd = end + (length - kHeaderBytes);
    if (size > newEnd)
        cutBack(fd, newEnd);
    if (!writeAt(fd, bytes.data(), kHeaderBytes, 0)) {
        cutBack(fd, end);
        return fail(error, systemError("cannot be written"));
    }
    return true;
}

BKMemoryMonitor::Usage BKMemoryMonitor::currentUsage() {
    // Pages: the whole size first, then the resident part.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    std::uint64_t residentPages = 0;
    if (!(statm >> pages >> residentPages))
        return {};
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const std::uint64_t page = pageSize > 0 ? static_cast<std::uint64_t>(pageSize) : 4096;
    // A record holds 32 bits: a size past 4 GiB (a 64-bit process's virtual size often is) reads as the
    // most it can hold.
    const auto bytes = [page](std::uint64_t count) {
        const std::uint64_t most = std::numeric_limits<std::uint32_t>::max();
        return static_cast<std::uint32_t>(count > most / page ? most : std::min(count * page, most));
    };
    return {bytes(residentPages), bytes(pages)};
}

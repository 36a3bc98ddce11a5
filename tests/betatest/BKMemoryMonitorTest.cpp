#include "betatest/BKMemoryMonitor.h"

#include "BetaServiceFixture.h"
#include "TempDir.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "support/DamagedFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::DispatchQueue;
using platform::ManualClock;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void appendBigEndian(Bytes& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

Bytes header(std::uint32_t count) {
    Bytes bytes{0xdd};
    appendBigEndian(bytes, count);
    return bytes;
}

Bytes sample(std::uint32_t time, std::uint32_t resident, std::uint32_t size) {
    Bytes bytes{0x93, 0xd2};
    appendBigEndian(bytes, time);
    bytes.push_back(0xce);
    appendBigEndian(bytes, resident);
    bytes.push_back(0xce);
    appendBigEndian(bytes, size);
    return bytes;
}

const Bytes kDropMark{0x93, 0xce, 0, 0, 0, 0, 0xce, 0, 0, 0, 0, 0xce, 0, 0, 0, 0};

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One sample of the given resident size (and time) into the file.
bool recordAt(const std::string& path, std::int32_t time, std::uint32_t resident,
              std::string* error = nullptr) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool recorded = BKMemoryMonitor::recordUsage(fd, time, {resident, 2 * resident}, error);
    ::close(fd);
    return recorded;
}

std::uint32_t bigEndianAt(const Bytes& file, std::size_t at) {
    if (file.size() < at + 4)
        return 0;
    return std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 |
           std::uint32_t(file[at + 2]) << 8 | file[at + 3];
}

std::uint32_t countIn(const Bytes& file) {
    return bigEndianAt(file, 1);
}

} // namespace

// A fall of the resident size by more than 409,600 bytes since the last sample is marked, the sample behind
// a mark counting as the last.
TEST(BKMemoryMonitor, AFallOfResidentMemoryIsMarked) {
    TempDir dir;
    const std::string path = dir.path("memory.samples");
    const std::uint32_t residents[] = {10'000'000, 9'590'400, 9'180'799, 8'900'000, 9'500'000, 9'000'000};
    std::int32_t time = 1'700'000'000;
    for (const std::uint32_t resident : residents)
        ASSERT_TRUE(recordAt(path, time++, resident));
    const Bytes expected =
        joined({header(8), sample(1'700'000'000, 10'000'000, 20'000'000),
                sample(1'700'000'001, 9'590'400, 19'180'800), sample(1'700'000'002, 9'180'799, 18'361'598),
                kDropMark, sample(1'700'000'003, 8'900'000, 17'800'000),
                sample(1'700'000'004, 9'500'000, 19'000'000), sample(1'700'000'005, 9'000'000, 18'000'000),
                kDropMark});
    EXPECT_EQ(readAll(path), expected) << "exactly 409,600 less is no fall; a byte more is";
}

// Whatever is in a file that is not one of samples stays as it is, and the refusal says why.
TEST(BKMemoryMonitor, AFileThatIsNotOneOfSamplesIsLeftAsItIs) {
    TempDir dir;
    const Bytes twoSamples = joined({header(2), sample(1, 5'000'000, 1), sample(2, 5'000'000, 1)});
    struct Case {
        const char* name;
        Bytes bytes;
        std::optional<Damage> damage;
    };
    const Case cases[] = {
        {"shorter than a header", {0xdd, 0, 0}, std::nullopt},
        {"no array header", joined({{0x92}, header(1), sample(1, 1, 1)}), std::nullopt},
        {"counts more records than it holds", joined({header(3), sample(1, 1, 1)}), std::nullopt},
        {"a record of another shape", joined({header(1), Bytes(16, 0x41)}), std::nullopt},
        {"two drop marks", joined({header(2), kDropMark, kDropMark}), std::nullopt},
        {"a drop mark alone", joined({header(1), kDropMark}), std::nullopt},
        {"text after the records", joined({twoSamples, Bytes(33, '\n')}), std::nullopt},
        {"random", twoSamples, Damage::RandomBytes},
        {"cut short", twoSamples, Damage::CutShort},
    };
    for (const Case& c : cases) {
        const std::string path = dir.path("samples");
        writeAll(path, c.bytes);
        if (c.damage)
            damageFile(path, *c.damage);
        const Bytes before = readAll(path);
        std::string error;
        EXPECT_FALSE(BKMemoryMonitor::recordUsage(path, &error)) << c.name;
        EXPECT_NE(error.find(path + ": not a file of memory samples: "), std::string::npos)
            << c.name << error;
        EXPECT_EQ(readAll(path), before) << c.name;
    }

    // 300 MB after two samples: refused without a read past the last records, and not cut.
    const std::string huge = dir.path("huge");
    writeAll(huge, twoSamples);
    damageFile(huge, Damage::Huge);
    const std::uint64_t read = bytesReadByProcess();
    EXPECT_FALSE(BKMemoryMonitor::recordUsage(huge));
    EXPECT_LT(bytesReadByProcess() - read, 4096u);
    EXPECT_EQ(std::filesystem::file_size(huge), kHugeFileBytes);

    std::string error;
    EXPECT_FALSE(BKMemoryMonitor::recordUsage(dir.root(), &error)) << "a folder";
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
    EXPECT_FALSE(BKMemoryMonitor::recordUsage(dir.path("no/folder/samples"), &error));
}

// A process stopped between a sample and its header leaves the sample (and its mark) uncounted: the next
// sample takes their place.
TEST(BKMemoryMonitor, ASampleCutShortByAStopIsWrittenOver) {
    TempDir dir;
    const std::string path = dir.path("samples");
    for (const std::size_t left : {3u, 16u, 32u}) {
        writeAll(path, joined({header(1), sample(1, 9'000'000, 1), Bytes(left, 0x93)}));
        ASSERT_TRUE(recordAt(path, 2, 8'000'000)) << left;
        EXPECT_EQ(readAll(path),
                  joined({header(3), sample(1, 9'000'000, 1), sample(2, 8'000'000, 16'000'000), kDropMark}))
            << left;
    }
}

namespace {

struct MonitorFixture : BetaServiceFixture {
    TempDir dir;
    const std::string path = dir.path("memory.samples");
    std::shared_ptr<ManualClock> sampleClock = std::make_shared<ManualClock>();
    // Ended first: the sample it would run next is dropped with it.
    std::shared_ptr<DispatchQueue> queue = DispatchQueue::serial("memory-monitor-test", sampleClock);

    void advance(double seconds) {
        sampleClock->advanceSeconds(seconds);
        queue->sync([] {});
        queue->sync([] {});
    }
    // The samples a file counts, drop marks left out: the process's resident size may fall between two
    // samples (a test before this one gave memory back), which adds a mark.
    std::uint32_t samples(const std::string& file) const {
        const Bytes bytes = readAll(file);
        std::uint32_t found = 0;
        for (std::uint32_t index = 0; index < countIn(bytes); ++index) {
            const std::size_t at = BKMemoryMonitor::kHeaderBytes + index * BKMemoryMonitor::kRecordBytes;
            found += at + 1 < bytes.size() && bytes[at] == 0x93 && bytes[at + 1] == 0xd2;
        }
        return found;
    }
    std::uint32_t samples() const { return samples(path); }
    bool recordOnQueue(std::string* error = nullptr) {
        bool recorded = false;
        queue->sync([&] { recorded = BKMemoryMonitor::recordUsage(path, error); });
        return recorded;
    }
};

} // namespace

// Starting does nothing; a sample taken on a queue takes the next one there 0.1 s later, and so on.
TEST_F(MonitorFixture, ASampleOnAQueueSchedulesTheNextThere) {
    const std::size_t mainBefore = DispatchQueue::main().pendingCount();
    BKMemoryMonitor::startMemoryMonitor();
    EXPECT_EQ(queue->pendingCount(), 0u);
    EXPECT_EQ(DispatchQueue::main().pendingCount(), mainBefore);

    std::string error;
    ASSERT_TRUE(recordOnQueue(&error)) << error;
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    const Bytes file = readAll(path);
    ASSERT_EQ(file.size(), 21u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 5), header(1));
    EXPECT_EQ(Bytes(file.begin() + 5, file.begin() + 7), (Bytes{0x93, 0xd2}));
    EXPECT_NEAR(static_cast<double>(bigEndianAt(file, 7)), static_cast<double>(std::time(nullptr)), 5);
    const BKMemoryMonitor::Usage usage = BKMemoryMonitor::currentUsage();
    EXPECT_GT(usage.residentSize, 0u);
    EXPECT_GE(usage.virtualSize, usage.residentSize);

    advance(0.09);
    EXPECT_EQ(samples(), 1u);
    advance(0.01);
    EXPECT_EQ(samples(), 2u);
    advance(0.1);
    EXPECT_EQ(samples(), 3u);
    EXPECT_EQ(queue->pendingCount(), 1u) << "the next one";
    EXPECT_EQ(DispatchQueue::main().pendingCount(), mainBefore);

    // On a thread of no queue there is nowhere to take the next one.
    const std::string alone = dir.path("alone.samples");
    std::thread([&] { EXPECT_TRUE(BKMemoryMonitor::recordUsage(alone)); }).join();
    advance(1);
    EXPECT_EQ(samples(alone), 1u);
    EXPECT_EQ(queue->pendingCount(), 1u);
    EXPECT_EQ(DispatchQueue::main().pendingCount(), mainBefore);
}

// A file that is not one of samples is refused every time: the first sample says why to its caller, a
// scheduled one in the log, and neither schedules another.
TEST_F(MonitorFixture, AFileThatIsNotOneOfSamplesStopsTheSamplingAndSaysWhy) {
    captureLog();
    const Bytes text{'n', 'o', 't', 'e', 's', '\n'};
    writeAll(path, text);
    std::string error;
    EXPECT_FALSE(recordOnQueue(&error));
    EXPECT_EQ(error, path + ": not a file of memory samples: no array header");
    EXPECT_EQ(queue->pendingCount(), 0u);

    std::filesystem::remove(path);
    ASSERT_TRUE(recordOnQueue());
    writeAll(path, text);
    advance(0.1);
    advance(1);
    EXPECT_EQ(queue->pendingCount(), 0u);
    EXPECT_EQ(readAll(path), text);
    EXPECT_EQ(logLines(), std::vector<std::string>{"BetaKit: Memory samples stop: " + path +
                                                   ": not a file of memory samples: no array header"});
}

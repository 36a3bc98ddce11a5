#include "betatest/BKLogManager.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes readLogFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The number of zlib streams in a ".zlog" and what they inflate to.
std::pair<int, std::size_t> inflateAll(const Bytes& zlog) {
    int streams = 0;
    std::size_t total = 0, at = 0;
    std::vector<std::uint8_t> out(1 << 20);
    while (at < zlog.size()) {
        z_stream s{};
        inflateInit(&s);
        s.next_in = const_cast<Bytef*>(zlog.data() + at);
        s.avail_in = static_cast<uInt>(zlog.size() - at);
        s.next_out = out.data();
        s.avail_out = static_cast<uInt>(out.size());
        const int result = inflate(&s, Z_FINISH);
        at += s.total_in;
        total += s.total_out;
        inflateEnd(&s);
        if (result != Z_STREAM_END)
            return {-1, total};
        ++streams;
    }
    return {streams, total};
}

struct LogFixture : ::testing::Test {
    TempDir dir;
    double now = 1700000000;
    BKLogManager manager{dir.root(), [this] { return now; }};

    LogFixture() {
        manager.setLogToConsole(false);
        manager.setLogToSTDERR(false);
    }
    std::string ulog(const std::string& id = "S1") const { return dir.path("logs/" + id + ".ulog"); }
    std::string zlog(const std::string& id = "S1") const { return dir.path("logs/" + id + ".zlog"); }
    void open(const std::string& id = "S1") {
        manager.setCurrentSessionID(id);
        manager.waitUntilIdle();
    }
    // A message whose record takes exactly `recordBytes` (raw 16 form).
    static std::string sized(std::size_t recordBytes, char fill = 'm') {
        return std::string(recordBytes - 22, fill);
    }
    // The log as the upload carries it, decoded.
    std::optional<std::vector<BKLogManager::Record>> uploaded(const std::string& id = "S1") {
        const int fd = ::memfd_create("value", 0);
        std::uint64_t written = 0;
        const bool ok = manager.writeLogFor(id, fd, false, &written);
        Bytes value(written);
        ::pread(fd, value.data(), value.size(), 0);
        ::close(fd);
        if (!ok)
            return std::nullopt;
        std::string error;
        auto records = BKLogManager::readLogValue(value, &error);
        EXPECT_TRUE(records) << error;
        return records;
    }
};

} // namespace

TEST_F(LogFixture, RecordsGoBehindACountedHeader) {
    open();
    for (const char* line : {"one", "two", "three"})
        manager.log(line);
    const Bytes bytes = readLogFile(ulog());
    ASSERT_GE(bytes.size(), 5u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), (Bytes{0xdd, 0, 0, 0, 3}));
    // 82 a4 "Time" d2 <seconds> a7 "Message" a3 "one"
    const Bytes first(bytes.begin() + 5, bytes.begin() + 5 + 23);
    EXPECT_EQ(first, (Bytes{0x82, 0xa4, 'T', 'i', 'm', 'e', 0xd2, 0x65, 0x53, 0xf1, 0x00, 0xa7,
                            'M',  'e',  's', 's', 'a', 'g', 'e',  0xa3, 'o',  'n',  'e'}));
    const auto records = uploaded();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[2].message, "three");
    EXPECT_EQ((*records)[2].time, 1700000000);
}

TEST_F(LogFixture, AFullChunkIsDeflatedAndLeavesAnEmptyTail) {
    open();
    manager.log(sized(32768));
    manager.log(sized(32768));
    EXPECT_EQ(readLogFile(ulog()), (Bytes{0xdd, 0, 0, 0, 2}));
    EXPECT_EQ(inflateAll(readLogFile(zlog())), (std::pair<int, std::size_t>{1, 65536}));
    const auto records = uploaded();
    ASSERT_TRUE(records);
    EXPECT_EQ(records->size(), 2u);
}

TEST_F(LogFixture, ARecordAcrossTheChunkBoundaryIsSplit) {
    open();
    manager.log(sized(40000, 'a'));
    manager.log(sized(40000, 'b'));
    EXPECT_EQ(readLogFile(ulog()).size(), 5u + 80000 - 65536) << "the second record's rest starts the tail";
    EXPECT_EQ(inflateAll(readLogFile(zlog())), (std::pair<int, std::size_t>{1, 65536}));
    // A record longer than two chunks fills them both and leaves its rest.
    manager.log(sized(150000, 'c'));
    EXPECT_EQ(inflateAll(readLogFile(zlog())), (std::pair<int, std::size_t>{3, 3 * 65536}));
    const auto records = uploaded();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[1].message, sized(40000, 'b'));
    EXPECT_EQ((*records)[2].message, sized(150000, 'c'));
}

TEST_F(LogFixture, MessagesBeforeTheSessionIdLandInItsLog) {
    manager.log("before any session");
    manager.prepareToStartSession();
    manager.log("early");
    now += 5;
    open();
    manager.log("late");
    const auto records = uploaded();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].message, "early");
    EXPECT_EQ((*records)[0].time, 1700000005) << "stamped when written to the log";
    EXPECT_EQ((*records)[1].message, "late");

    const Bytes before = readLogFile(ulog());
    open(); // the same id again
    EXPECT_EQ(readLogFile(ulog()), before);
    manager.log("still open");
    EXPECT_EQ(uploaded()->size(), 3u);
}

TEST_F(LogFixture, ALogAboveSixteenMebibytesUploadsAsTheNotice) {
    open();
    manager.log("line");
    open("S2"); // S1 is closed and left on disk
    {
        std::ofstream big(zlog(), std::ios::binary);
        big.seekp(17 << 20);
        big.put('\0');
    }
    const auto records = uploaded();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0].message, BKLogManager::kTooLargeNotice);
    EXPECT_FALSE(std::filesystem::exists(zlog()));
}

TEST_F(LogFixture, UploadRefusals) {
    open();
    int fd = ::memfd_create("value", 0);
    std::uint64_t written = 0;
    // No log at all: an empty array.
    EXPECT_TRUE(manager.writeLogFor("none", fd, false, &written));
    EXPECT_EQ(written, 1u);
    // In a hurry, a log above 64 KiB on disk is not copied: here one of bytes that hardly compress.
    std::string noise = sized(100000);
    std::uint32_t seed = 1;
    for (char& c : noise)
        c = static_cast<char>('!' + (seed = seed * 1103515245u + 12345u) % 90);
    manager.log(noise);
    EXPECT_FALSE(manager.writeLogFor("S1", fd, true, &written));
    ::close(fd);
}

// The upload carries the files as they stand, never decoded: the ".ulog"'s header, the whole ".zlog" (here
// with a damaged stream, which the service, not the device, finds) and the tail.
TEST_F(LogFixture, TheUploadCarriesTheFilesAsTheyStand) {
    open();
    manager.log(sized(40000, 'a'));
    manager.log(sized(40000, 'b'));
    Bytes compressed = readLogFile(zlog());
    compressed[compressed.size() / 2] ^= 0xff;
    std::ofstream(zlog(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(compressed.data()),
               static_cast<std::streamsize>(compressed.size()));
    const Bytes tail = readLogFile(ulog());

    const int fd = ::memfd_create("value", 0);
    std::uint64_t written = 0;
    ASSERT_TRUE(manager.writeLogFor("S1", fd, false, &written));
    Bytes value(written);
    ::pread(fd, value.data(), value.size(), 0);
    ::close(fd);
    const std::uint32_t length = static_cast<std::uint32_t>(tail.size() + compressed.size());
    Bytes expected{0xdb, static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                   static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    expected.insert(expected.end(), tail.begin(), tail.begin() + 5);
    expected.insert(expected.end(), compressed.begin(), compressed.end());
    expected.insert(expected.end(), tail.begin() + 5, tail.end());
    EXPECT_EQ(value, expected);
}

// Lines of other threads go on while a log is copied out for an upload: the copy holds no lock. The line
// logged meanwhile (one that fills a chunk, so that the ".zlog" grows and a new ".ulog" replaces the one
// being copied) is not in this value, which holds the records its count says, and is in the next.
TEST_F(LogFixture, ALineIsNotHeldBackWhileALogIsCopiedForAnUpload) {
    open();
    for (const char fill : {'a', 'b', 'c'})
        manager.log(sized(30000, fill));
    std::future<void> line;
    manager._setTestWhileCopying([&] {
        line = std::async(std::launch::async, [&] { manager.log(sized(45000, 'd')); });
        // Held back, the line would wait for the copy, which waits here for the line: the watchdog would
        // name this test.
        line.wait();
    });
    const auto records = uploaded();
    manager._setTestWhileCopying({});
    ASSERT_TRUE(line.valid()) << "the log was copied";
    line.wait();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[2].message, sized(30000, 'c'));
    EXPECT_EQ(inflateAll(readLogFile(zlog())), (std::pair<int, std::size_t>{2, 2 * 65536}));
    const auto after = uploaded();
    ASSERT_TRUE(after);
    ASSERT_EQ(after->size(), 4u);
    EXPECT_EQ((*after)[3].message, sized(45000, 'd'));
}

TEST_F(LogFixture, OldLogsAreThoseOfEarlierProcessesAndNotSent) {
    open("mine");
    for (const char* id : {"old", "crashed"}) {
        std::ofstream(dir.path(std::string("logs/") + id + ".ulog"), std::ios::binary)
            .write("\xdd\0\0\0\0", 5);
    }
    std::ofstream(dir.path("logs/crashed.ulog"), std::ios::binary).write("sent\0", 5);
    EXPECT_EQ(manager.sessionIDsWithOldLogs(), (std::set<std::string>{"old"}));
    EXPECT_FALSE(std::filesystem::exists(dir.path("logs/crashed.ulog")));
    manager.deleteLogFor("old");
    manager.waitUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(dir.path("logs/old.ulog")));
}

// A full disk in the middle of a record (here, the file-size limit): both files stay as they were, and later
// records are counted right.
TEST_F(LogFixture, AnAppendThatFailsMidRecordLeavesBothFilesAsBefore) {
    open();
    manager.log(sized(60000));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    ::getrlimit(RLIMIT_FSIZE, &original);
    const auto failingLog = [&](std::size_t recordBytes) {
        rlimit tight = original;
        tight.rlim_cur = readLogFile(ulog()).size() + 40;
        ::setrlimit(RLIMIT_FSIZE, &tight);
        manager.log(sized(recordBytes));
        ::setrlimit(RLIMIT_FSIZE, &original);
        manager.waitUntilIdle();
    };
    failingLog(100); // inside the chunk
    // The log still reads whole (its count is its records'); the failure's report, written from the log's
    // queue, lands only if the disk had room again by then.
    auto records = uploaded();
    ASSERT_TRUE(records);
    ASSERT_GE(records->size(), 1u);
    EXPECT_EQ((*records)[0].message, sized(60000));
    for (std::size_t i = 1; i < records->size(); ++i)
        EXPECT_EQ((*records)[i].message, "**** BetaKit: Remote Logging Failed with errno 27");
    const std::size_t before = records->size();

    const Bytes ulogBefore = readLogFile(ulog());
    failingLog(10000); // across the chunk's end
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(readLogFile(ulog()), ulogBefore);
    EXPECT_FALSE(std::filesystem::exists(zlog())) << "no chunk was deflated";

    manager.log("after");
    records = uploaded();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), before + 1);
    EXPECT_EQ(records->back().message, "after");
}

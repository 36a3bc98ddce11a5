/*
 * Follows events from the queue to files on disk and on to a local test server. A manager appends
 * events to its current file, closes the file when it is full or flushed, and, if it has an
 * address, posts each closed file and deletes it once the server accepts it. Files outlive their
 * manager, so a new one with the same queue key sends what an earlier one left. Calls that change
 * the queue run inside bk_sync, and settle comes before any look at what the server received. The
 * last tests put damaged and unreadable files among good ones.
 */
#include "betatest/BKEventManager.h"

#include "BetaServiceFixture.h"
#include "support/DamagedFile.h"

#include <fstream>
#include <set>

using platform::PropertyValue;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Reads raw bytes with no whitespace skipped. A file that cannot be opened gives an empty result,
// which then fails to unpack in the test.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The server answers 200 to every request, so a file that stays behind was never sent rather than
// turned down.
struct EventFixture : BetaServiceFixture {
    EventFixture() : BetaServiceFixture([](const Server::Request&) { return Server::Reply(200); }) {}
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(server.port()) + "/flightdeck/1.0/sessions.mpack";
    }
    static std::string queueFolder() { return BKEventManager::folderPath() + "/events"; }
    // What an earlier process left in a fresh queue folder: three files of one event each, "file 0" to
    // "file 2".
    static std::vector<std::string> leaveThreeQueueFiles() {
        // The folder is emptied first, so files kept aside by an earlier round cannot mix with the
        // three made here.
        std::filesystem::remove_all(queueFolder());
        std::vector<std::string> left;
        // Without an address nothing is sent, and the files remain on disk after this manager has
        // gone.
        RefPtr<BKEventManager> earlier = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
        // The block fills left by reference and has finished when bk_sync returns, so the list is
        // complete below.
        bk_sync([&] {
            for (int i = 0; i < 3; ++i) {
                earlier->enqueueObject(PropertyValue::Dictionary{{"type", "file " + std::to_string(i)}});
                // Closes the file after each event; otherwise all three would share one file.
                earlier->_endCurrentEventQueue();
            }
            left = earlier->queuePaths();
        });
        return left;
    }
    // A new start's flushes (the flush timer's rounds), once its files have reached the service.
    void startAndFlush(int rounds = 1) const {
        // The same queue key leads to the same folder, which is how this manager finds the files
        // left there.
        RefPtr<BKEventManager> events = BKEventManager::eventManagerWithQueueKey("events", url());
        for (int round = 0; round < rounds; ++round)
            bk_sync([&] { events->_flush(); });
        // Waits while the manager is still held by events.
        settle();
    }
    // The type of the event each request from the `first` on carried.
    std::multiset<std::string> sentFrom(std::size_t first) const {
        // A multiset, because the order of arrival does not matter but an event sent twice must
        // show up twice.
        std::multiset<std::string> sent;
        const auto requests = server.requests();
        for (std::size_t i = first; i < requests.size(); ++i) {
            const auto body = unpackBody(requests[i].body);
            // A body that does not unpack becomes a word no test expects, so a damaged file that
            // was sent shows in the comparison.
            sent.insert(body ? (*body)["events"][std::size_t(0)]["type"].toString() : "not a map");
        }
        return sent;
    }
};

} // namespace

TEST_F(EventFixture, AQueueFileIsOneMapWithACountedArrayOfEvents) {
    RefPtr<BKEventManager> events = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    bk_sync([&] {
        for (int i = 0; i < 3; ++i)
            events->enqueueObject(PropertyValue::Dictionary{{"type", "checkpoint"}, {"sequence_number", i}});
    });
    const Bytes file = readFile(events->currentPath());
    const auto map = BKMessagePack::unpackDictionary(file);
    ASSERT_TRUE(map);
    // The SDK version, the bundle facts, the device facts and the events.
    EXPECT_EQ(map->size(), 4u);
    EXPECT_EQ(map->at("sdk_version"), PropertyValue(BKEventManager::kSdkVersion));
    EXPECT_TRUE(map->at("bundle_info").dictionary() && map->at("device_info").dictionary());
    ASSERT_TRUE(map->at("events").array());
    EXPECT_EQ(map->at("events").array()->size(), 3u);
    // The map's count also uses the 32-bit form, df and four bytes with the highest first, though
    // four entries would fit a shorter one.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 5), (Bytes{0xdf, 0, 0, 0, 4}));
    // The count sits just before the events, in the 32-bit form: dd 00 00 00 03.
    const Bytes third =
        BKMessagePack::pack(PropertyValue::Dictionary{{"type", "checkpoint"}, {"sequence_number", 2}})
            ->bytes();
    // The sequence numbers 0, 1 and 2 each pack into one byte, so the events are equally long and
    // three times the last one reaches back to the first. The five bytes before that are the
    // array's marker and count.
    const std::size_t eventBytes = 3 * third.size();
    EXPECT_EQ(Bytes(file.end() - std::ptrdiff_t(eventBytes + 5), file.end() - std::ptrdiff_t(eventBytes)),
              (Bytes{0xdd, 0, 0, 0, 3}));
}

TEST_F(EventFixture, TheEventThatReachesTheSizeLimitStaysAndTheNextOpensANewFile) {
    RefPtr<BKEventManager> events = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    bk_sync([&] {
        // The first event creates the file, so the size read next includes the opening keys as
        // well as this event.
        events->enqueueObject(PropertyValue::Dictionary{{"pad", std::string(100, 'p')}});
        const std::uint64_t size = std::filesystem::file_size(events->currentPath());
        // A map of one pair: 81 a3 "pad" da <length> <bytes>: 8 bytes around the text.
        const std::uint64_t missing = BKEventManager::kMaxFileBytes - size;
        const std::string path = events->currentPath();
        // So long a text needs a four-byte length instead of two, which makes 10 bytes around it:
        // the 8 above and 2 more. The file therefore ends at exactly kMaxFileBytes.
        events->enqueueObject(PropertyValue::Dictionary{{"pad", std::string(missing - 8 - 2, 'p')}});
        EXPECT_EQ(std::filesystem::file_size(path), BKEventManager::kMaxFileBytes);
        EXPECT_EQ(events->currentCount(), 2u) << "the event that reached 500,001 bytes is in the file";
        // The limit is reached but nothing is lost or split: this event goes to a new file whose
        // count starts again at 1, and the full file stays in the list.
        events->enqueueObject(PropertyValue::Dictionary{{"type", "next"}});
        EXPECT_NE(events->currentPath(), path);
        EXPECT_EQ(events->currentCount(), 1u);
        EXPECT_EQ(events->queuePaths().size(), 2u);
    });
}

TEST_F(EventFixture, WithoutAnAddressAFlushOnlyClosesTheFile) {
    RefPtr<BKEventManager> events = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    bk_sync([&] {
        events->enqueueObject(PropertyValue::Dictionary{{"type", "a"}});
        // Closes the file holding "a", so "b" has to open a second one.
        events->_flush();
        events->enqueueObject(PropertyValue::Dictionary{{"type", "b"}});
    });
    // Gives a request time to arrive, so that an empty list really means none was sent.
    settle();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(events->queuePaths().size(), 2u) << "both files wait on disk";
}

TEST_F(EventFixture, AHighPriorityEventIsSentAtOnceAndTheFileRemovedOnSuccess) {
    RefPtr<BKEventManager> events = BKEventManager::eventManagerWithQueueKey("events", url());
    std::string path;
    bk_sync([&] {
        // The second argument marks the event as high priority. No flush is called in this test,
        // so the request can only come from this call.
        events->enqueueObject(PropertyValue::Dictionary{{"type", "session_start"}}, true);
        path = events->highPriorityPaths().empty() ? "" : events->highPriorityPaths().front();
    });
    settle();
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();
    EXPECT_EQ(request.path, "/flightdeck/1.0/sessions.mpack");
    EXPECT_EQ(request.header("Content-Length"), std::to_string(request.body.size()));
    const auto body = unpackBody(request.body);
    ASSERT_TRUE(body && body->dictionary());
    EXPECT_EQ((*body)["events"][std::size_t(0)]["type"], PropertyValue("session_start"));
    EXPECT_TRUE(filesIn(events->queueFolderPath()).empty()) << "a sent file is removed";
}

TEST_F(EventFixture, ASingleEventFileTakesAStreamedValue) {
    RefPtr<BKEventManager> events = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    bk_sync([&] {
        events->enqueueObject(PropertyValue::Dictionary{{"type", "before"}});
        const std::string appending = events->currentPath();
        // The callback writes the value of "log" straight into the file. The byte 0x90 is an empty
        // array in MessagePack and is read back as one below.
        EXPECT_TRUE(events->enqueueDictionary({{"type", "session_end"}}, "log",
                                              [](int fd) { return ::write(fd, "\x90", 1) == 1; }));
        // A writer that reports failure leaves nothing behind: still two files in the list, and no
        // temp file in the folder.
        EXPECT_FALSE(events->enqueueDictionary({{"type", "broken"}}, "log", [](int) { return false; }));
        EXPECT_EQ(events->queuePaths().size(), 2u);
        const auto map = BKMessagePack::unpackDictionary(readFile(events->queuePaths().back()));
        ASSERT_TRUE(map);
        EXPECT_EQ(map->at("events"), PropertyValue(PropertyValue::Array{PropertyValue::Dictionary{
                                         {"type", "session_end"}, {"log", PropertyValue::Array{}}}}));
        EXPECT_FALSE(std::filesystem::exists(events->queueFolderPath() + "/temp"));
        events->enqueueObject(PropertyValue::Dictionary{{"type", "after"}});
        EXPECT_NE(events->currentPath(), appending) << "the next event starts a new file";
    });
}

// A queue file is checked before it is sent: a damaged one (and one far over the limit, which is not even
// read) is moved aside with a warning naming it and never reaches the service, and the others are
// delivered once.
TEST_F(EventFixture, ADamagedQueueFileIsMovedAsideNamedAndNeverSentWhileTheOthersGoOnce) {
    for (const Damage damage : {Damage::RandomBytes, Damage::CutShort, Damage::Huge}) {
        SCOPED_TRACE(damageName(damage));
        const std::vector<std::string> left = leaveThreeQueueFiles();
        ASSERT_EQ(left.size(), 3u);
        // The middle file, so that the good ones on both sides show that sending goes on past it.
        const std::string damaged = left[1];
        damageFile(damaged, damage);

        // The server keeps its requests from round to round, so each round counts from here.
        const std::size_t before = server.requests().size();
        const std::uint64_t readBefore = bytesReadByProcess();
        testing::internal::CaptureStderr();
        startAndFlush();
        const std::string log = testing::internal::GetCapturedStderr();
        if (damage == Damage::Huge) {
            // The bound is 16 MiB and not zero because the count covers the whole process,
            // including its reads of the two good files.
            EXPECT_LT(bytesReadByProcess() - readBefore, 16u << 20)
                << "the file is refused by its size, unread";
        }

        EXPECT_EQ(sentFrom(before), (std::multiset<std::string>{"file 0", "file 2"}));
        const std::size_t named = log.find(damaged);
        EXPECT_NE(named, std::string::npos) << log;
        // Searched from the place where the file is named, so both must belong to the same stretch
        // of the log. The end of the new name is left open, and only the part up to ".corrupt-" is
        // checked.
        EXPECT_NE(log.find("moved aside to " + damaged + ".corrupt-", named), std::string::npos) << log;
        const std::vector<std::string> kept = filesIn(queueFolder());
        EXPECT_EQ(kept.size(), 1u) << "the sent files are removed, the damaged one kept aside";
        for (const std::string& name : kept)
            EXPECT_TRUE(name.starts_with(std::filesystem::path(damaged).filename().string() + ".corrupt-"))
                << name;

        // A later start finds nothing more to send.
        startAndFlush();
        // The two good files of this round and nothing else: the file moved aside is not picked up
        // again under its new name.
        EXPECT_EQ(server.requests().size(), before + 2);
    }
}

// A queue file whose read fails is not damaged: it stays under its name, with a warning naming it once in a
// run of several flushes, while the others go; once it reads again, the next start sends it. Reading the
// process's own memory at address 0 is an I/O error (EIO); a folder in the file's place fails with EISDIR.
TEST_F(EventFixture, AQueueFileThatCannotBeReadStaysForTheNextStartWithAWarning) {
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder in its place" : "an I/O error");
        const std::vector<std::string> left = leaveThreeQueueFiles();
        ASSERT_EQ(left.size(), 3u);
        const std::string unreadable = left[1];
        const std::string waiting = unreadable + ".waiting";
        // Keeps the real contents under another name until the end of the round. The queue must
        // ignore that name, since "file 1" is not among the events sent meanwhile.
        std::filesystem::rename(unreadable, waiting);
        if (folder)
            std::filesystem::create_directory(unreadable);
        else
            std::filesystem::create_symlink("/proc/self/mem", unreadable);

        std::size_t before = server.requests().size();
        testing::internal::CaptureStderr();
        // Three flushes give three chances to warn, and one warning is expected.
        startAndFlush(3);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(sentFrom(before), (std::multiset<std::string>{"file 0", "file 2"}));
        const std::size_t named = log.find(unreadable);
        EXPECT_NE(named, std::string::npos) << log;
        EXPECT_NE(log.find("kept for the next try", named), std::string::npos) << log;
        // The inner search finds the first warning; the outer one starts a character later and
        // must find no second.
        EXPECT_EQ(log.find("kept for the next try", log.find("kept for the next try") + 1), std::string::npos)
            << "once a run: " << log;
        EXPECT_EQ(log.find(".corrupt-"), std::string::npos) << log;
        // Looks at the link itself and does not follow it to its target.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(unreadable)));

        // Readable again: the next start sends it.
        std::filesystem::remove(unreadable);
        std::filesystem::rename(waiting, unreadable);
        // Counted afresh, so only what this last start sends is compared.
        before = server.requests().size();
        startAndFlush();
        EXPECT_EQ(sentFrom(before), (std::multiset<std::string>{"file 1"}));
        EXPECT_TRUE(filesIn(queueFolder()).empty());
    }
}

#include "analytics/telemetry/TelemetryDataSender.h"
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryMalformedData.h"
#include "analytics/telemetry/TelemetryNetworkUtil.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NetworkReachability.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceEndpoints.h"
#include "platform/loopback/LoopbackHttpServer.h"
#include "support/DamagedFile.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using platform::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using Data = TelemetryDataSender::Data;
using Storage = TelemetryGlobalVariableStorage;
using namespace std::chrono_literals;

// The service's reply: the chunk, its length, a word, the cookies and the closing word.
std::string cookieReply(const std::vector<std::pair<std::string, std::string>>& cookies) {
    std::string reply{'\x01', '\x1E', 0, 0, 0, 0, 0, 0, 0, static_cast<char>(cookies.size())};
    for (const auto& [key, value] : cookies) {
        reply += {0, static_cast<char>(key.size())};
        reply += key;
        reply += {0, static_cast<char>(value.size())};
        reply += value;
    }
    return reply + std::string(2, '\0');
}

Data blockBytes(std::string_view text) {
    return Data(text.begin(), text.end());
}

// An upload body as the session writes one: its bytes, then the CRC-32 of them that closes every body.
std::string sealed(std::string_view text) {
    Data bytes = blockBytes(text);
    TelemetryProtocolData::appendInt(static_cast<std::int32_t>(TelemetryUtil::dataChecksum(bytes)), bytes);
    return std::string(bytes.begin(), bytes.end());
}

// The service, holding every answer until the test lets them go (the service's end lets them go too).
class HoldingService {
public:
    HoldingService()
        : _server([this](const LoopbackHttpServer::Request&) {
              std::unique_lock lock(_mutex);
              _changed.wait(lock, [this] { return _open; });
              return Reply(200, cookieReply({}));
          }) {}
    ~HoldingService() { letGo(); }

    const LoopbackHttpServer& server() const { return _server; }
    void letGo() {
        {
            std::lock_guard lock(_mutex);
            _open = true;
        }
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = false;
    // Last, so that it goes first, once the destructor has let its held requests go.
    LoopbackHttpServer _server;
};

class TelemetryDataSenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(TelemetryUtil::filePathDirectory());
        Storage::cleanup();
        TelemetryNetworkUtil::cleanup();
        Storage::sharedInstance()->setApiKey("SENDERKEY");
    }
    void TearDown() override {
        TelemetryDataSender::cleanup();
        TelemetryNetworkUtil::cleanup();
        Storage::cleanup();
        platform::ServiceEndpoints::set(platform::ServiceEndpoints::kAnalytics, std::nullopt);
        platform::NetworkReachability::shared().setSource(nullptr);
    }

    void useServer() {
        platform::ServiceEndpoints::set(platform::ServiceEndpoints::kAnalytics, server.url(""));
    }

    RefPtr<TelemetryDataSender> start() { return TelemetryDataSender::setupInstanceWithQueue(queue); }

    // Runs on the analytics queue, as every caller of the sender does.
    template <class F>
    auto onQueue(F f) {
        decltype(f()) result{};
        queue->sync([&] { result = f(); });
        return result;
    }
    bool send(const RefPtr<TelemetryDataSender>& sender, std::string_view body) {
        return onQueue([&] { return sender->sendSessionsData(blockBytes(sealed(body))); });
    }
    std::size_t blocks(const RefPtr<TelemetryDataSender>& sender) {
        return onQueue([&] {
            return sender->dataIndex()->notSentBlocksForDataKey(*TelemetryDataSender::dataKey()).size();
        });
    }
    std::size_t running(const RefPtr<TelemetryDataSender>& sender) {
        return onQueue([&] { return sender->runningTaskCount(); });
    }
    // Polls until `done`, running the main queue's tasks meanwhile; the pause between looks leaves the core
    // to the threads it waits for.
    static void waitUntil(const std::function<bool()>& done) {
        while (!done()) {
            platform::DispatchQueue::main().drain();
            std::this_thread::sleep_for(1ms);
        }
    }
    // "first", `middle` and "third" stored by a sender with no endpoint, which is then let go: the path of
    // the middle one's block.
    std::string storeThreeBodies(const char* middle) {
        fs::remove_all(TelemetryUtil::filePathDirectory());
        platform::ServiceEndpoints::set(platform::ServiceEndpoints::kAnalytics, std::nullopt);
        RefPtr<TelemetryDataSender> sender = start();
        for (const char* body : {"first", middle, "third"})
            EXPECT_TRUE(send(sender, body));
        const std::string path = onQueue([&] {
            return sender->dataIndex()->notSentBlocksForDataKey(*TelemetryDataSender::dataKey())[1]->path();
        });
        TelemetryDataSender::cleanup();
        return path;
    }
    static std::size_t blockFiles() {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(TelemetryUtil::filePathDirectory()))
            count += TelemetryDataSenderBlockInfo::isBlockIdentifier(entry.path().filename().string());
        return count;
    }

    std::shared_ptr<platform::DispatchQueue> queue =
        platform::DispatchQueue::serial("TelemetryDataSenderTest");
    LoopbackHttpServer server;
};

TEST_F(TelemetryDataSenderTest, WithoutAnEndpointBodiesStayStoredAndTheNewestFiftySurvive) {
    RefPtr<TelemetryDataSender> sender = start();
    EXPECT_EQ(TelemetryDataSender::dataKey(),
              "Data_" + std::to_string(TelemetryUtil::stringHash("SENDERKEY")) + "_139");
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(send(sender, "body " + std::to_string(i)));
    EXPECT_EQ(running(sender), 0u);
    EXPECT_EQ(blocks(sender), 50u);
    EXPECT_EQ(blockFiles(), 50u);
    EXPECT_EQ(*onQueue([&] {
                   return sender->dataIndex()->notSentBlocksForDataKey(*TelemetryDataSender::dataKey());
               })
                   .front()
                   ->data(),
              blockBytes(sealed("body 10")));
    EXPECT_TRUE(server.requests().empty());

    // The index on disk lists them for the next run.
    TelemetryDataSender::cleanup();
    EXPECT_EQ(blocks(start()), 50u);
}

TEST_F(TelemetryDataSenderTest, ABodyIsPostedDeletedOnSuccessAndTheReplysCookiesAreSaved) {
    useServer();
    server.script(Reply(200, cookieReply({{"sid", "42"}})));
    RefPtr<TelemetryDataSender> sender = start();
    ASSERT_TRUE(send(sender, "upload"));
    waitUntil([&] { return running(sender) == 0; });
    const std::vector<LoopbackHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/aas.do");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(requests[0].body, sealed("upload"));
    EXPECT_EQ(blocks(sender), 0u);
    EXPECT_EQ(blockFiles(), 0u);
    EXPECT_TRUE(onQueue([&] { return sender->everSentReportSuccessfully(); }));
    const Storage::CookiesMap saved = Storage::cookiesMapFrom(
        TelemetryUtil::safeUnarchiveObjectWithFile(Storage::sharedInstance()->persistentCookiesFilePath()));
    EXPECT_EQ(saved, (Storage::CookiesMap{{blockBytes("sid"), blockBytes("42")}}));

    // A reply that cannot be read still means the service has the body; a failure keeps it.
    server.script(Reply(200, std::string("\x01\x1E\0\0\0\0\0\0\0\0", 10)));
    server.script(Reply(500));
    ASSERT_TRUE(send(sender, "malformed reply"));
    waitUntil([&] { return running(sender) == 0; });
    EXPECT_EQ(blocks(sender), 0u);
    ASSERT_TRUE(send(sender, "failed"));
    waitUntil([&] { return running(sender) == 0; });
    EXPECT_EQ(blocks(sender), 1u);
}

TEST_F(TelemetryDataSenderTest, NineRequestsAtOnceAndTheRestGoesOutAfterASuccess) {
    HoldingService held;
    platform::ServiceEndpoints::set(platform::ServiceEndpoints::kAnalytics, held.server().url(""));
    RefPtr<TelemetryDataSender> sender = start();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(send(sender, "body " + std::to_string(i)));
    EXPECT_EQ(running(sender), 9u);
    EXPECT_EQ(blocks(sender), 10u);
    // The nine at the service at once, unanswered; a tenth would be there as well.
    waitUntil([&] { return held.server().requests().size() >= 9; });
    EXPECT_EQ(held.server().requests().size(), 9u);
    held.letGo();
    waitUntil([&] { return blocks(sender) == 0 && running(sender) == 0; });
    EXPECT_EQ(held.server().requests().size(), 10u);
    EXPECT_EQ(held.server().requests().back().body, sealed("body 9"));
}

TEST_F(TelemetryDataSenderTest, TheNetworkComingBackSendsWhatIsStored) {
    platform::NetworkReachability& reachability = platform::NetworkReachability::shared();
    reachability.setSource([] { return std::uint32_t(0); });
    TelemetryNetworkUtil::initNetworkReachability();
    RefPtr<TelemetryDataSender> sender = start();
    ASSERT_TRUE(send(sender, "stored offline"));
    useServer();
    server.script(Reply(200, cookieReply({})));
    reachability.setSource([] { return std::uint32_t(platform::NetworkReachability::Reachable); });
    reachability.refresh();
    waitUntil([&] { return blocks(sender) == 0; });
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, sealed("stored offline"));
}

TEST_F(TelemetryDataSenderTest, InTheBackgroundASuccessStartsNothingFurther) {
    RefPtr<TelemetryDataSender> sender = start();
    ASSERT_TRUE(send(sender, "older"));
    useServer();
    server.script(Reply(200, cookieReply({})));
    platform::NotificationCenter::defaultCenter().post(platform::NotificationCenter::kDidEnterBackground);
    ASSERT_TRUE(send(sender, "newer"));
    waitUntil([&] { return running(sender) == 0; });
    platform::NotificationCenter::defaultCenter().post(platform::NotificationCenter::kWillEnterForeground);
    platform::NotificationCenter::defaultCenter().post(platform::NotificationCenter::kDidBecomeActive);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, sealed("newer"));
    EXPECT_EQ(blocks(sender), 1u);
}

TEST_F(TelemetryDataSenderTest, AChangedKeyDropsTheOldKeysBlocksAndAMissingBlockLeavesTheIndex) {
    RefPtr<TelemetryDataSender> sender = start();
    ASSERT_TRUE(send(sender, "first key"));
    ASSERT_TRUE(send(sender, "first key again"));
    TelemetryDataSender::cleanup();
    Storage::sharedInstance()->setApiKey("OTHERKEY");
    sender = start();
    EXPECT_EQ(onQueue([&] { return sender->dataIndex()->index().size(); }), 0u);
    EXPECT_EQ(blockFiles(), 0u);

    // A block whose file went is not sent and no longer listed.
    ASSERT_TRUE(send(sender, "kept"));
    ASSERT_TRUE(send(sender, "lost"));
    const auto listed = onQueue(
        [&] { return sender->dataIndex()->notSentBlocksForDataKey(*TelemetryDataSender::dataKey()); });
    fs::remove(listed[1]->path());
    useServer();
    server.script(Reply(500));
    onQueue([&] {
        sender->retransmitNotSentBlocks();
        return 0;
    });
    waitUntil([&] { return running(sender) == 0; });
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, sealed("kept"));
    EXPECT_EQ(blocks(sender), 1u);
}

// A stored block is checked against its own checksum before it is sent: a damaged one (and one far over
// the limit, which is not even read) is moved aside with a warning naming it and never reaches the service,
// and the others are delivered once.
TEST_F(TelemetryDataSenderTest, ADamagedBlockIsMovedAsideNamedAndNeverSentWhileTheOthersGoOnce) {
    for (const Damage damage : {Damage::RandomBytes, Damage::CutShort, Damage::Huge}) {
        SCOPED_TRACE(damageName(damage));
        const std::string damaged = storeThreeBodies("damaged");
        damageFile(damaged, damage);

        LoopbackHttpServer service(
            [](const LoopbackHttpServer::Request&) { return Reply(200, cookieReply({})); });
        platform::ServiceEndpoints::set(platform::ServiceEndpoints::kAnalytics, service.url(""));
        const std::uint64_t readBefore = bytesReadByProcess();
        testing::internal::CaptureStderr();
        RefPtr<TelemetryDataSender> sender = start();
        waitUntil([&] { return running(sender) == 0 && blocks(sender) == 0; });
        const std::string log = testing::internal::GetCapturedStderr();
        if (damage == Damage::Huge) {
            EXPECT_LT(bytesReadByProcess() - readBefore, 16u << 20)
                << "the block is refused by its size, unread";
        }

        std::multiset<std::string> bodies;
        for (const auto& request : service.requests())
            bodies.insert(request.body);
        EXPECT_EQ(bodies, (std::multiset<std::string>{sealed("first"), sealed("third")}));
        const std::size_t named = log.find(damaged);
        EXPECT_NE(named, std::string::npos) << log;
        EXPECT_NE(log.find("moved aside to " + damaged + ".corrupt-", named), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(damaged));
        std::size_t kept = 0;
        for (const auto& entry : fs::directory_iterator(TelemetryUtil::filePathDirectory()))
            kept += entry.path().string().starts_with(damaged + ".corrupt-");
        EXPECT_EQ(kept, 1u) << "kept aside whole";

        // Nothing of it is listed or sent again by a later start.
        TelemetryDataSender::cleanup();
        sender = start();
        EXPECT_EQ(blocks(sender), 0u);
        EXPECT_EQ(service.requests().size(), 2u);
        TelemetryDataSender::cleanup();
    }
}

// A block whose read fails is not damaged: it stays under its name and listed, with a warning naming it
// (once, however many upload rounds try it again), while the others go; once it reads again, the next try
// sends it. Reading the process's own memory at address 0 is an I/O error (EIO); a folder in the file's
// place fails with EISDIR.
TEST_F(TelemetryDataSenderTest, ABlockThatCannotBeReadStaysListedForTheNextTryWithAWarning) {
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder in its place" : "an I/O error");
        const std::string unreadable = storeThreeBodies("unreadable");
        const std::string waiting = unreadable + ".waiting";
        fs::rename(unreadable, waiting);
        if (folder)
            fs::create_directory(unreadable);
        else
            fs::create_symlink("/proc/self/mem", unreadable);

        LoopbackHttpServer service(
            [](const LoopbackHttpServer::Request&) { return Reply(200, cookieReply({})); });
        platform::ServiceEndpoints::set(platform::ServiceEndpoints::kAnalytics, service.url(""));
        testing::internal::CaptureStderr();
        RefPtr<TelemetryDataSender> sender = start();
        waitUntil([&] { return running(sender) == 0 && service.requests().size() == 2; });
        // Every accepted upload starts another round over what is left.
        for (const char* body : {"fourth", "fifth", "sixth"}) {
            EXPECT_TRUE(send(sender, body)) << body;
            waitUntil([&] { return running(sender) == 0 && blocks(sender) == 1; });
        }
        const std::string log = testing::internal::GetCapturedStderr();
        std::multiset<std::string> bodies;
        for (const auto& request : service.requests())
            bodies.insert(request.body);
        EXPECT_EQ(bodies, (std::multiset<std::string>{sealed("first"), sealed("third"), sealed("fourth"),
                                                      sealed("fifth"), sealed("sixth")}));
        EXPECT_EQ(blocks(sender), 1u) << "still listed";
        const std::size_t named = log.find(unreadable);
        EXPECT_NE(named, std::string::npos) << log;
        EXPECT_NE(log.find("kept for the next try", named), std::string::npos) << log;
        EXPECT_EQ(log.find("kept for the next try", log.find("kept for the next try") + 1), std::string::npos)
            << "said once: " << log;
        EXPECT_EQ(log.find(".corrupt-"), std::string::npos) << log;
        EXPECT_TRUE(fs::exists(fs::symlink_status(unreadable)));

        // Readable again: the next try sends it.
        TelemetryDataSender::cleanup();
        fs::remove(unreadable);
        fs::rename(waiting, unreadable);
        sender = start();
        waitUntil([&] { return running(sender) == 0 && blocks(sender) == 0; });
        ASSERT_EQ(service.requests().size(), 6u);
        EXPECT_EQ(service.requests()[5].body, sealed("unreadable"));
        TelemetryDataSender::cleanup();
    }
}

TEST_F(TelemetryDataSenderTest, ADamagedIndexIsDeletedAndTheSenderStartsEmpty) {
    ASSERT_TRUE(
        platform::AtomicFile::write(TelemetryDataSenderIndex::filePath(), std::string("not an archive")));
    RefPtr<TelemetryDataSender> sender = start();
    EXPECT_EQ(blocks(sender), 0u);
    EXPECT_FALSE(fs::exists(TelemetryDataSenderIndex::filePath()));
    ASSERT_TRUE(send(sender, "after the damage"));
    EXPECT_EQ(blocks(sender), 1u);
}

// A damaged index is rebuilt from the block files of the folder, oldest first by their time and within the
// limit, so that what it listed is still sent (and once sent, deleted).
TEST_F(TelemetryDataSenderTest, ADamagedIndexIsRebuiltFromTheStoredBlocksWithinTheLimit) {
    struct Case {
        int files;
        std::size_t listed;
    };
    for (const Case& c : {Case{3, 3}, Case{52, 50}}) {
        SCOPED_TRACE(c.files);
        fs::remove_all(TelemetryUtil::filePathDirectory());
        const std::string folder = TelemetryUtil::filePathDirectory();
        const auto base = fs::file_time_type::clock::now() - 1h;
        for (int i = 0; i < c.files; ++i) {
            // Names in no order of their time.
            const std::string path = folder + "/" + TelemetryUtil::generateCFUUID();
            ASSERT_TRUE(platform::AtomicFile::write(path, sealed("body " + std::to_string(i))));
            fs::last_write_time(path, base + std::chrono::seconds(i));
        }
        ASSERT_TRUE(
            platform::AtomicFile::write(TelemetryDataSenderIndex::filePath(), std::string("damaged")));
        RefPtr<TelemetryDataSender> sender = start();
        const auto listed = onQueue(
            [&] { return sender->dataIndex()->notSentBlocksForDataKey(*TelemetryDataSender::dataKey()); });
        ASSERT_EQ(listed.size(), c.listed);
        for (std::size_t i = 0; i < listed.size(); ++i)
            EXPECT_EQ(listed[i]->data(), blockBytes(sealed("body " + std::to_string(c.files - c.listed + i))))
                << i;
        EXPECT_EQ(blockFiles(), c.listed) << "the oldest beyond the limit are deleted";
        EXPECT_EQ(TelemetryDataSenderIndex::instantiatedIndex()
                      ->notSentBlocksForDataKey(*TelemetryDataSender::dataKey())
                      .size(),
                  c.listed)
            << "the rebuilt index is saved";
        TelemetryDataSender::cleanup();
    }
    // Sent, a rebuilt block is deleted.
    useServer();
    server.script(Reply(200, cookieReply({})));
    fs::remove_all(TelemetryUtil::filePathDirectory());
    ASSERT_TRUE(platform::AtomicFile::write(TelemetryUtil::filePathDirectory() + "/" +
                                                TelemetryUtil::generateCFUUID(),
                                            sealed("left by a lost index")));
    RefPtr<TelemetryDataSender> sender = start();
    waitUntil([&] { return blocks(sender) == 0 && running(sender) == 0; });
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, sealed("left by a lost index"));
    EXPECT_EQ(blockFiles(), 0u);
}

// Whatever became of the index, every block file of the folder is listed at the start and sent: one the
// index does not list (a kill between writing a block and saving the index), one a lost or damaged index
// listed. A folder in the index's place is moved aside, so that bodies can be stored again, and an index
// far over any size is deleted unread; the warnings name the file.
TEST_F(TelemetryDataSenderTest, EveryStoredBlockIsListedAtTheStartWhateverBecameOfTheIndex) {
    enum class Index { Missing, Damaged, Stale, Folder, Huge };
    struct Case {
        const char* name;
        Index index;
        const char* warning; // in the log after the index's path ("": the path alone), or none
    };
    for (const Case& c :
         {Case{"no index", Index::Missing, nullptr}, Case{"a damaged index", Index::Damaged, ""},
          Case{"an index that lists another block", Index::Stale, nullptr},
          Case{"a folder in the index's place", Index::Folder, "moved aside to"},
          Case{"an index of 300 MB", Index::Huge, "deleted unread"}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(TelemetryUtil::filePathDirectory());
        const std::string index = TelemetryDataSenderIndex::filePath();
        std::size_t expected = 1;
        if (c.index == Index::Stale || c.index == Index::Huge) {
            RefPtr<TelemetryDataSender> earlier = start();
            ASSERT_TRUE(send(earlier, "listed"));
            TelemetryDataSender::cleanup();
            ++expected;
            if (c.index == Index::Huge)
                damageFile(index, Damage::Huge);
        } else if (c.index == Index::Damaged) {
            ASSERT_TRUE(platform::AtomicFile::write(index, std::string("not an archive")));
        } else if (c.index == Index::Folder) {
            fs::create_directories(index + "/inside");
        }
        ASSERT_TRUE(platform::AtomicFile::write(
            TelemetryUtil::filePathDirectory() + "/" + TelemetryUtil::generateCFUUID(), sealed("left")));
        testing::internal::CaptureStderr();
        RefPtr<TelemetryDataSender> sender = start();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(blocks(sender), expected);
        if (c.warning) {
            const std::size_t line = log.find(index);
            EXPECT_NE(line, std::string::npos) << log;
            EXPECT_NE(log.find(c.warning, line), std::string::npos) << log;
        }
        ASSERT_TRUE(send(sender, "stored after the start"));
        EXPECT_TRUE(fs::is_regular_file(index));
        EXPECT_EQ(TelemetryDataSenderIndex::instantiatedIndex()
                      ->notSentBlocksForDataKey(*TelemetryDataSender::dataKey())
                      .size(),
                  expected + 1)
            << "the index on disk lists them";
        TelemetryDataSender::cleanup();
        if (c.index == Index::Folder) {
            bool kept = false;
            for (const auto& entry : fs::directory_iterator(TelemetryUtil::filePathDirectory()))
                kept |= entry.path().filename().string().starts_with(fs::path(index).filename().string() +
                                                                     ".corrupt-") &&
                        fs::exists(entry.path() / "inside");
            EXPECT_TRUE(kept) << "the folder is kept aside";
        }
    }
}

// The sender's start removes what writers killed at their rename left in the folder, and leaves the rest.
TEST_F(TelemetryDataSenderTest, TheStartRemovesTheFoldersLeftoverTemporaries) {
    const std::string folder = TelemetryUtil::filePathDirectory();
    const std::string block = TelemetryUtil::generateCFUUID();
    ASSERT_TRUE(platform::AtomicFile::write(folder + "/." + block + ".a1B2c3", std::string("half a body")));
    ASSERT_TRUE(
        platform::AtomicFile::write(folder + "/.TelemetrySenderIndex.info.Q9w8E7", std::string("half")));
    ASSERT_TRUE(platform::AtomicFile::write(folder + "/" + block, sealed("a whole body")));
    RefPtr<TelemetryDataSender> sender = start();
    EXPECT_FALSE(fs::exists(folder + "/." + block + ".a1B2c3"));
    EXPECT_FALSE(fs::exists(folder + "/.TelemetrySenderIndex.info.Q9w8E7"));
    EXPECT_EQ(blocks(sender), 1u);
}

// At the end of the process the running uploads get their answer, within the bound, and no further upload
// starts meanwhile.
TEST_F(TelemetryDataSenderTest, WaitingForTheRunningUploadsSeesThemAnsweredAndStartsNoOther) {
    HoldingService slow;
    platform::ServiceEndpoints::set(platform::ServiceEndpoints::kAnalytics, slow.server().url(""));
    RefPtr<TelemetryDataSender> sender = start();
    // The end has begun before the answers come: none of them may start the stored one.
    EXPECT_TRUE(sender->waitForRunningTasks(0ms));
    onQueue([&] {
        for (std::size_t i = 0; i < TelemetryDataSenderBase::kMaxRunningTasks; ++i)
            sender->sendSessionsData(blockBytes(sealed("running " + std::to_string(i))));
        // Stored while the window is full: it waits for the next start.
        return sender->sendSessionsData(blockBytes(sealed("waiting")));
    });
    waitUntil([&] { return slow.server().requests().size() == TelemetryDataSenderBase::kMaxRunningTasks; });
    slow.letGo();
    // A bound past the watchdog's ten minutes: the answers end this wait, or the watchdog the test.
    EXPECT_TRUE(sender->waitForRunningTasks(std::chrono::minutes(20)));
    EXPECT_EQ(running(sender), 0u);
    EXPECT_EQ(slow.server().requests().size(), TelemetryDataSenderBase::kMaxRunningTasks);
    EXPECT_EQ(blocks(sender), 1u) << "the one stored beyond the window waits";

    // A service that does not answer in time: the wait ends at its bound.
    HoldingService stuck;
    TelemetryDataSender::cleanup();
    platform::ServiceEndpoints::set(platform::ServiceEndpoints::kAnalytics, stuck.server().url(""));
    sender = start();
    // The stored one goes out at the start.
    waitUntil([&] { return stuck.server().requests().size() == 1; });
    EXPECT_FALSE(sender->waitForRunningTasks(100ms));
    stuck.letGo();
    TelemetryDataSender::cleanup();
}

// A body that cannot be stored is reported, so that the caller keeps the sessions it was made from.
TEST_F(TelemetryDataSenderTest, ABodyThatCannotBeStoredIsReportedNotStored) {
    RefPtr<TelemetryDataSender> sender = start();
    const std::string folder = TelemetryUtil::filePathDirectory();
    fs::remove_all(folder);
    ASSERT_TRUE(platform::AtomicFile::write(folder, std::string("a file where the folder belongs")));
    EXPECT_FALSE(send(sender, "nowhere to go"));
    EXPECT_EQ(blocks(sender), 0u);
    fs::remove(folder);
    EXPECT_TRUE(send(sender, "stored again"));
}

TEST_F(TelemetryDataSenderTest, RepliesAreReadWholeOrNotSaved) {
    RefPtr<TelemetryDataSender> sender = RefPtr<TelemetryDataSender>::make(queue);
    const RefPtr<Storage> settings = Storage::sharedInstance();
    const auto savedCookies = [&] {
        return Storage::cookiesMapFrom(
            TelemetryUtil::safeUnarchiveObjectWithFile(settings->persistentCookiesFilePath()));
    };
    const std::string twoCookies = cookieReply({{"a", "1"}, {"bb", "22"}});
    const struct {
        const char* what;
        std::string reply;
        bool malformed;
        Storage::CookiesMap memory; // the map in memory afterwards, from {old: x}
        bool saved;
    } cases[] = {
        {"12 bytes, no cookies",
         std::string("\x01\x1E\0\0\0\x0C\0\0\0\0\0\0", 12),
         false,
         {{blockBytes("old"), blockBytes("x")}},
         true},
        {"10 bytes, no cookies",
         std::string("\x01\x1E\0\0\0\x0A\0\0\0\0", 10),
         true,
         {{blockBytes("old"), blockBytes("x")}},
         false},
        {"two cookies",
         twoCookies,
         false,
         {{blockBytes("old"), blockBytes("x")},
          {blockBytes("a"), blockBytes("1")},
          {blockBytes("bb"), blockBytes("22")}},
         true},
        {"ends after the last cookie",
         twoCookies.substr(0, twoCookies.size() - 2),
         true,
         {{blockBytes("old"), blockBytes("x")},
          {blockBytes("a"), blockBytes("1")},
          {blockBytes("bb"), blockBytes("22")}},
         false},
        {"more cookies than bytes",
         cookieReply({{"a", "1"}}).replace(9, 1, "\x05"),
         true,
         {{blockBytes("old"), blockBytes("x")}, {blockBytes("a"), blockBytes("1")}},
         false},
        {"a key longer than the reply",
         std::string("\x01\x1E\0\0\0\0\0\0\0\x01\x7F\xFF", 12),
         true,
         {{blockBytes("old"), blockBytes("x")}},
         false},
        {"another chunk",
         std::string("\x01\x1F\0\0\0\x0C\0\0\0\0\0\0", 12),
         true,
         {{blockBytes("old"), blockBytes("x")}},
         false},
        {"empty: every cookie goes", "", false, {}, false},
        {"a byte", "\x01", true, {{blockBytes("old"), blockBytes("x")}}, false},
    };
    for (const auto& c : cases) {
        settings->editPersistentCookiesMap([](Storage::CookiesMap& map) {
            map = {{blockBytes("old"), blockBytes("x")}};
            return true;
        });
        fs::remove(settings->persistentCookiesFilePath());
        const Data reply = blockBytes(c.reply);
        if (c.malformed)
            EXPECT_THROW(sender->parseResponse(reply), TelemetryMalformedData) << c.what;
        else
            EXPECT_NO_THROW(sender->parseResponse(reply)) << c.what;
        EXPECT_EQ(settings->persistentCookiesMap(), c.memory) << c.what;
        EXPECT_EQ(savedCookies().empty(), !c.saved) << c.what;
    }
}

} // namespace

#include "sharing/screens/SHROfflineSharer.h"

#include "ForkedChild.h"
#include "SharerTestSupport.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/NetworkReachability.h"
#include "platform/core/NotificationCenter.h"
#include "platform/loopback/LoopbackHttpServer.h"
#include "sharing/core/SHRAttachment.h"
#include "sharing/core/SHRRequest.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <sstream>

namespace {

using platform::LoopbackHttpServer;
using platform::PropertyValue;

// Sends the item's address to the server: finished on a success, unreachable without an answer, refused
// otherwise.
class LoopbackSharer : public FakeSharer {
public:
    LoopbackSharer() : FakeSharer(Answers{.id = "SHRLoopback"}) {}
    bool send() override {
        ++sends;
        auto* request =
            new SHRRequest(item()->URL(), std::nullopt, [self = RefPtr<LoopbackSharer>(this)](SHRRequest* r) {
                if (r->success())
                    self->sendDidFinish();
                else if (r->statusCode() == 0)
                    self->sendDidFailToReachService("no answer");
                else
                    self->sendDidFailWithError(SHR::error("refused"));
                self->setRequest(nullptr);
            });
        setRequest(request);
        request->release();
        request->start();
        return true;
    }
};

// Logged in, as far as it knows, until the service refuses its login.
class ReloginSharer : public FakeSharer {
public:
    ReloginSharer() : FakeSharer(Answers{.id = "SHRRelogin"}) {}
    bool send() override {
        shouldReloginWithPendingAction(SHRPendingSend);
        return true;
    }
};

template <class T>
void registerSharer(const std::string& id, std::function<RefPtr<T>()> make) {
    SHRSharerRegistry::registerSharer(
        id, {[make] { return RefPtr<SHRSharer>(make()); }, nullptr, nullptr, nullptr});
}

class SHROfflineSharerTest : public SharerTest {
protected:
    void SetUp() override {
        SharerTest::SetUp();
        SHROfflineSharer::install();
        registerSharer<LoopbackSharer>("SHRLoopback", [] { return RefPtr<LoopbackSharer>::make(); });
        registerSharer<FakeSharer>("SHRLogin", [] {
            return RefPtr<FakeSharer>::make(
                FakeSharer::Answers{.id = "SHRLogin", .requiresAuthentication = true});
        });
        registerSharer<FakeSharer>("SHRRefuser", [] {
            return RefPtr<FakeSharer>::make(FakeSharer::Answers{.id = "SHRRefuser", .sendAnswer = false});
        });
        registerSharer<ReloginSharer>("SHRRelogin", [] { return RefPtr<ReloginSharer>::make(); });
    }
    void TearDown() override {
        SHR::setOfflineJobMaker(nullptr);
        SharerTest::TearDown();
    }

    static void queue(const std::string& sharerId, SHRItem* item) {
        ASSERT_TRUE(SHR::addToOfflineQueue(item, sharerId));
    }
    static std::vector<std::string> queuedTitles() {
        std::vector<std::string> titles;
        for (const PropertyValue& entry : SHR::getOfflineQueueList())
            titles.push_back(entry["sharer"].toString() + ":" + entry["item"]["title"].toString() +
                             entry["item"]["text"].toString());
        return titles;
    }
    // The files in the attachment folder.
    static std::size_t attachmentFiles() {
        std::size_t files = 0;
        for (const auto& file : std::filesystem::directory_iterator(SHRAttachment::attachmentSaveDirectory()))
            files += file.is_regular_file() ? 1 : 0;
        return files;
    }
};

TEST_F(SHROfflineSharerTest, OfflineSharesWaitInOrderAndAFlushWaitsForTheNetwork) {
    setOnline(false);
    queue("SHRLoopback", SHRItem::URL("http://127.0.0.1:1/a", "first"));
    queue("SHRLoopback", SHRItem::URL("http://127.0.0.1:1/b", "second"));
    EXPECT_EQ(queuedTitles(), (std::vector<std::string>{"SHRLoopback:first", "SHRLoopback:second"}));

    SHR::flushOfflineQueue();
    EXPECT_EQ(SHR::currentHelper()->offlineQueue(), nullptr) << "no job offline";
    EXPECT_EQ(queuedTitles().size(), 2u);

    configure(false);
    EXPECT_FALSE(SHR::addToOfflineQueue(SHRItem::text("x"), "SHRLoopback")) << "offline shares forbidden";
    EXPECT_EQ(queuedTitles().size(), 2u);
}

// A replay sent or failed for good leaves the queue and is told; one that needs a login stays and is told;
// one whose service is still unreachable, or whose sharer this run does not know, stays quietly.
TEST_F(SHROfflineSharerTest, EachReplayEndsSentFailedOrWaitingAndSaysSo) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        return LoopbackHttpServer::Reply(request.path == "/ok" ? 200 : 500, "");
    });
    std::vector<std::string> told;
    std::vector<platform::NotificationCenter::Subscription> heard;
    for (const char* name : {SHR::kOfflineShareSent, SHR::kOfflineShareFailed, SHR::kOfflineShareNeedsLogin})
        heard.push_back(
            platform::NotificationCenter::defaultCenter().observe(name, [&](const platform::Notification& n) {
                told.push_back(n.name + " " + n.userInfo.at("sharer").toString() + " " +
                               n.userInfo.at("error").toString() +
                               (n.userInfo.at("loginRefused").toBool() ? "(login refused)" : ""));
            }));
    setOnline(false);
    queue("SHRLoopback", SHRItem::URL(server.url("/ok"), "sent"));
    queue("SHRLoopback", SHRItem::URL(server.url("/fail"), "refused"));
    queue("SHRLoopback", SHRItem::URL("http://127.0.0.1:1/", "unreachable"));
    SHRItem* picture = SHRItem::image(platform::PngImage(3, 2), "needs a login");
    queue("SHRLogin", picture);
    queue("SHRRefuser", SHRItem::text("declined"));
    queue("SHRRelogin", SHRItem::text("login refused"));
    queue("SHRNobody", SHRItem::text("unknown"));

    setOnline(true);
    SHR::flushOfflineQueue();
    SHR::flushOfflineQueue();
    waitForOfflineJobs();
    EXPECT_EQ(server.requests().size(), 2u) << "one job an entry, however often flushed";
    EXPECT_EQ(queuedTitles(), (std::vector<std::string>{"SHRLoopback:unreachable", "SHRLogin:needs a login",
                                                        "SHRRelogin:login refused", "SHRNobody:unknown"}));
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<std::string>{
                        "SHROfflineShareFailed SHRLoopback refused",
                        "SHROfflineShareFailed SHRRefuser it cannot be sent",
                        "SHROfflineShareNeedsLogin SHRLogin ",
                        "SHROfflineShareNeedsLogin SHRRelogin (login refused)",
                        "SHROfflineShareSent SHRLoopback ",
                    }));

    // The kept share still has its picture for the next flush.
    SHR::purgeCurrentHelper();
    SHRItem* kept = SHRItem::itemFromDictionary(SHR::getOfflineQueueList()[1]["item"]);
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(kept->imageData().has_value());
    EXPECT_EQ(kept->imageData()->width, 3);
}

// The replays go one at a time, oldest first, and a sent share has left the queue file before anything is
// done with its reply: before the sharer tells of it, and before the next share's request goes out. A game
// killed from then on does not send it again.
TEST_F(SHROfflineSharerTest, ASentShareLeavesTheQueueWithItsReplyBeforeTheNextGoes) {
    std::mutex mutex;
    std::vector<std::vector<std::string>> queuedAtRequest;
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
        std::vector<std::string> queued = queuedTitles();
        std::lock_guard lock(mutex);
        queuedAtRequest.push_back(std::move(queued));
        return LoopbackHttpServer::Reply(200, "");
    });
    std::vector<std::vector<std::string>> queuedAtFinish;
    const auto heard = platform::NotificationCenter::defaultCenter().observe(
        SHRSharer::kSendDidFinish,
        [&](const platform::Notification&) { queuedAtFinish.push_back(queuedTitles()); });
    setOnline(false);
    queue("SHRLoopback", SHRItem::URL(server.url("/a"), "first"));
    queue("SHRLoopback", SHRItem::URL(server.url("/b"), "second"));

    setOnline(true);
    SHR::flushOfflineQueue();
    waitForOfflineJobs();
    using Queue = std::vector<std::string>;
    std::lock_guard lock(mutex);
    EXPECT_EQ(queuedAtRequest,
              (std::vector<Queue>{{"SHRLoopback:first", "SHRLoopback:second"}, {"SHRLoopback:second"}}));
    EXPECT_EQ(queuedAtFinish, (std::vector<Queue>{{"SHRLoopback:second"}, {}}));
    EXPECT_TRUE(queuedTitles().empty());
}

TEST_F(SHROfflineSharerTest, ADamagedQueueIsMovedAsideAndCountsEmpty) {
    const std::string path = SHR::offlineQueueListPath();
    ASSERT_TRUE(platform::AtomicFile::write(path, std::string("not a list")));
    EXPECT_TRUE(SHR::getOfflineQueueList().empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    std::size_t aside = 0;
    for (const auto& file : std::filesystem::directory_iterator(SHR::offlineQueuePath()))
        aside += file.path().filename().string().starts_with("SHROfflineQueue.plist.corrupt") ? 1 : 0;
    EXPECT_EQ(aside, 1u);

    // Entries of other shapes are dropped by a flush; the rest stays.
    setOnline(true);
    ASSERT_TRUE(SHR::saveOfflineQueueList(
        {PropertyValue("junk"), PropertyValue::Dictionary{{"sharer", "SHRLogin"}},
         PropertyValue::Dictionary{{"sharer", "SHRLogin"},
                                   {"item", SHRItem::text("kept")->dictionaryRepresentation()}}}));
    SHR::flushOfflineQueue();
    waitForOfflineJobs();
    EXPECT_EQ(queuedTitles(), std::vector<std::string>{"SHRLogin:kept"});
}

// A replay cut short (the game killed while its job ran) leaves the entry able to share its picture at the
// next flush; only a sent share takes its picture file with it.
TEST_F(SHROfflineSharerTest, AnEntryKeepsItsAttachmentUntilItsShareIsSent) {
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Reply(200, ""); });
    setOnline(false);
    SHRItem* picture = SHRItem::image(platform::PngImage(3, 2), "lap");
    picture->setURL(server.url("/ok"));
    queue("SHRLoopback", picture);
    ASSERT_EQ(attachmentFiles(), 1u);

    // The job is made (its item read back) and never finishes.
    setOnline(true);
    const PropertyValue entry = SHR::getOfflineQueueList().front();
    ASSERT_TRUE(SHROfflineSharer::jobForEntry(*entry.dictionary()));
    SHRItem* again = SHRItem::itemFromDictionary(SHR::getOfflineQueueList().front()["item"]);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->imageData().has_value()) << "the cut replay took the picture";
    EXPECT_EQ(again->imageData()->width, 3);

    SHR::flushOfflineQueue();
    waitForOfflineJobs();
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(SHR::getOfflineQueueList().empty());
    EXPECT_EQ(attachmentFiles(), 0u) << "a sent share leaves no file behind";
}

// An entry whose sharer this run knows but whose item cannot be read back waits for no later run: its job
// fails at once, so that the queue drops it and says why, as it drops an entry of another shape, instead of
// keeping it as one whose sharer this run does not know.
TEST_F(SHROfflineSharerTest, AnEntryWhoseItemCannotBeReadBackFailsInsteadOfWaitingForItsSharer) {
    const std::optional<SHR::OfflineJob> job =
        SHROfflineSharer::jobForEntry({{"sharer", "SHRLoopback"}, {"item", "not an item"}});
    ASSERT_TRUE(job) << "kept as if its sharer were unknown";
    const SHR::OfflineResult result = job->run();
    EXPECT_EQ(result.outcome, SHR::OfflineResult::Outcome::Failed);
    EXPECT_EQ(result.error, "it cannot be read back");
    EXPECT_EQ(result.sharerTitle, "SHRLoopback") << "the class's id, where it has no title";
    EXPECT_FALSE(SHROfflineSharer::jobForEntry({{"sharer", "SHRNobody"}, {"item", "not an item"}}))
        << "a sharer this run does not know may read it in another";
}

// A replay that fails without an error is told in the kit's own words.
TEST_F(SHROfflineSharerTest, AFailureWithoutAnErrorIsToldInTheKitsWords) {
    class SilentFailure : public FakeSharer {
    public:
        SilentFailure() : FakeSharer(Answers{.id = "SHRSilent"}) {}
        bool send() override {
            sendDidFailWithError(std::nullopt);
            return true;
        }
    };
    registerSharer<SilentFailure>("SHRSilent", [] { return RefPtr<SilentFailure>::make(); });
    std::vector<std::string> told;
    const auto heard = platform::NotificationCenter::defaultCenter().observe(
        SHR::kOfflineShareFailed,
        [&](const platform::Notification& n) { told.push_back(n.userInfo.at("error").toString()); });
    setOnline(false);
    queue("SHRSilent", SHRItem::text("silent"));
    setOnline(true);
    SHR::flushOfflineQueue();
    waitForOfflineJobs();
    EXPECT_EQ(told, std::vector<std::string>{"There was an error while sharing"});
    EXPECT_TRUE(SHR::getOfflineQueueList().empty());
}

// A login made while a replay that wants one is under way (its outcome on its way back) is not lost on it:
// the flush that follows the login passes the running job by, and the job, ending, goes again instead of
// asking for the login made.
TEST_F(SHROfflineSharerTest, AReplayThatWantedALoginMadeWhileItRanGoesAgain) {
    // Not logged in as the replay asks; the player's login ends right after.
    class LateLogin : public FakeSharer {
    public:
        LateLogin() : FakeSharer(Answers{.id = "SHRLogin", .requiresAuthentication = true}) {}
        bool isAuthorized() override {
            if (SHRSharer::isAuthorized())
                return true;
            SHR::setAuthValue("player", "username", "SHRLogin");
            platform::DispatchQueue::main().async([] { SHR::loginSucceeded(); });
            return false;
        }
        bool send() override {
            sendDidFinish();
            return true;
        }
    };
    registerSharer<LateLogin>("SHRLogin", [] { return RefPtr<LateLogin>::make(); });
    std::vector<std::string> told;
    std::vector<platform::NotificationCenter::Subscription> heard;
    for (const char* name : {SHR::kOfflineShareSent, SHR::kOfflineShareNeedsLogin})
        heard.push_back(platform::NotificationCenter::defaultCenter().observe(
            name, [&](const platform::Notification& n) { told.push_back(n.name); }));
    setOnline(false);
    queue("SHRLogin", SHRItem::text("waits for a login"));
    setOnline(true);
    SHR::replayOfflineQueueWhenOnline();
    drainMainQueueUntil([&] { return !told.empty(); });
    waitForOfflineJobs();
    EXPECT_EQ(told, std::vector<std::string>{SHR::kOfflineShareSent});
    EXPECT_TRUE(queuedTitles().empty());
}

// A share whose sharer this run does not know waits through every flush, and the log says so once for each
// such entry in a run (twice for a share queued twice), not at every flush.
TEST_F(SHROfflineSharerTest, AShareWhoseSharerThisRunDoesNotKnowIsLoggedOnceARun) {
    setOnline(false);
    queue("SHRNobody", SHRItem::text("first"));
    queue("SHRNobody", SHRItem::text("second"));
    queue("SHRNobody", SHRItem::text("second"));
    setOnline(true);
    const auto linesNaming = [](const std::string& log, const std::string& what) {
        std::istringstream lines(log);
        std::size_t naming = 0;
        for (std::string line; std::getline(lines, line);)
            naming += line.find(what) != std::string::npos ? 1 : 0;
        return naming;
    };

    testing::internal::CaptureStderr();
    for (int flush = 0; flush < 3; ++flush) {
        SHR::flushOfflineQueue();
        waitForOfflineJobs();
    }
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesNaming(log, "SHRNobody"), 3u) << log;
    EXPECT_EQ(queuedTitles().size(), 3u);

    // The next run tells it again.
    SHR::purgeCurrentHelper();
    testing::internal::CaptureStderr();
    SHR::flushOfflineQueue();
    waitForOfflineJobs();
    SHR::flushOfflineQueue();
    waitForOfflineJobs();
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesNaming(log, "SHRNobody"), 3u) << log;
}

// The game replays the queue as it starts and whenever the network comes back, not before.
TEST_F(SHROfflineSharerTest, TheQueueIsReplayedAtStartAndWhenTheNetworkComesBack) {
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Reply(200, ""); });
    std::uint32_t flags = 0;
    platform::NetworkReachability::shared().setSource([&] { return flags; });
    unsetenv("WAKELOOP_NETWORK");
    queue("SHRLoopback", SHRItem::URL(server.url("/ok"), "queued offline"));

    // A start while offline sends nothing.
    SHR::replayOfflineQueueWhenOnline();
    waitForOfflineJobs();
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_EQ(queuedTitles().size(), 1u);

    // The network comes back.
    flags = platform::NetworkReachability::Reachable;
    platform::NetworkReachability::shared().refresh();
    platform::DispatchQueue::main().drain();
    waitForOfflineJobs();
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(queuedTitles().empty());

    // The next start, online from the first frame, sends what an earlier run queued.
    SHR::stopReplayingOfflineQueue();
    SHR::purgeCurrentHelper();
    queue("SHRLoopback", SHRItem::URL(server.url("/ok"), "queued by the last run"));
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(server.requests().size(), 1u) << "no replay was asked for yet";
    SHR::replayOfflineQueueWhenOnline();
    platform::DispatchQueue::main().drain();
    waitForOfflineJobs();
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_TRUE(queuedTitles().empty());
    SHR::stopReplayingOfflineQueue();
    platform::NetworkReachability::shared().setSource(nullptr);
}

} // namespace

namespace {

// A full disk as the queue is rewritten (here, the file-size limit): no entry loses its files. The entry of
// another shape stays, its picture with it, until a rewrite succeeds; a share to a sharer this run has not
// registered waits with its picture whatever happens, as does one that needs a login.
class SHROfflineQueueOwnProcess : public SHROfflineSharerTest {};

TEST_F(SHROfflineQueueOwnProcess, ARewriteThatFailsLeavesEveryEntryItsFiles) {
    OWN_PROCESS();
    setOnline(false);
    queue("SHRNobody", SHRItem::image(platform::PngImage(3, 2), "unknown"));
    queue("SHRLogin", SHRItem::text("needs a login"));
    // An entry whose sharer is lost and whose item still names its picture.
    PropertyValue::Array list = SHR::getOfflineQueueList();
    list.emplace_back(PropertyValue::Dictionary{
        {"item", SHRItem::image(platform::PngImage(4, 2), "lost")->dictionaryRepresentation()}});
    ASSERT_TRUE(SHR::saveOfflineQueueList(list));
    ASSERT_EQ(attachmentFiles(), 2u);

    setOnline(true);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    ::getrlimit(RLIMIT_FSIZE, &original);
    rlimit tight = original;
    tight.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &tight);
    SHR::flushOfflineQueue();
    ::setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previous);
    waitForOfflineJobs();
    EXPECT_EQ(SHR::getOfflineQueueList().size(), 3u) << "the rewrite failed";
    EXPECT_EQ(attachmentFiles(), 2u) << "so no entry lost its picture";

    SHR::flushOfflineQueue();
    waitForOfflineJobs();
    ASSERT_EQ(queuedTitles(), (std::vector<std::string>{"SHRNobody:unknown", "SHRLogin:needs a login"}));
    EXPECT_EQ(attachmentFiles(), 1u) << "the dropped entry's picture went after the rewrite";
    SHRItem* waiting = SHRItem::itemFromDictionary(SHR::getOfflineQueueList()[0]["item"]);
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->imageData().has_value());
}

} // namespace

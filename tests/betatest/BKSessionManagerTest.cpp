#include "betatest/BKSessionManager.h"

#include "BetaServiceFixture.h"
#include "platform/core/AtomicFile.h"
#include "support/DamagedFile.h"

#include <algorithm>
#include <fstream>

using platform::PropertyValue;

namespace {

std::string replyBody(const PropertyValue::Dictionary& reply) {
    const auto packed = BKMessagePack::pack(reply);
    return std::string(packed->bytes().begin(), packed->bytes().end());
}

// The service: a handshake reply as the test sets it, and 200 for every sessions post.
PropertyValue::Dictionary handshakeReply{{"valid", true},
                                         {"send_logs", false},
                                         {"send_crashes", true},
                                         {"send_checkpoints", true},
                                         {"session_keep_alive_timeout", 30}};

platform::LoopbackHttpServer::Reply sessionService(const platform::LoopbackHttpServer::Request& request) {
    if (request.path == BKSessionManager::kTokensPath)
        return {200, replyBody(handshakeReply)};
    return {200};
}

struct SessionFixture : BetaServiceFixture {
    double now = 1000;
    SessionFixture() : BetaServiceFixture(&sessionService) {}

    BKSessionManager& manager() {
        BKSessionManager& m = BKSessionManager::sharedSessionManager();
        m.setClock([this] { return now; });
        return m;
    }
};

} // namespace

TEST_F(SessionFixture, AStartWithinTheKeepAliveContinuesTheSession) {
    bk_sync([&] {
        BKSessionManager& m = manager();
        m.setSessionKeepAliveTimeout(30);
        m.startSession(false);
        const auto first = m.sessionID();
        m.recordEvent("one");
        m.endSession(false); // at t = 1000
        now += 30;
        m.startSession(false);
        EXPECT_EQ(m.sessionID(), first) << "t + 30 is not later than the keep-alive";
        EXPECT_EQ(m.nextSeqNumber(), 2);
        m.endSession(false);
        now += 31;
        m.startSession(false);
        EXPECT_NE(m.sessionID(), first);
        EXPECT_EQ(m.nextSeqNumber(), 1) << "a new session numbers its start 0";
        // -1 takes the service's keep-alive again.
        m.setSessionKeepAliveTimeout(-1);
        EXPECT_EQ(m.sessionKeepAliveTimeout(), 30);
    });
}

TEST_F(SessionFixture, ARefusedTokenDeniesEverythingAndIsRememberedAcrossStarts) {
    handshakeReply["valid"] = false;
    bk_sync([&] {
        manager().setApplicationToken("token");
        manager().startSession(false);
    });
    settle();
    const auto requests = server.requests();
    const auto handshake = std::find_if(requests.begin(), requests.end(), [](const auto& r) {
        return r.path == BKSessionManager::kTokensPath;
    });
    ASSERT_NE(handshake, requests.end());
    const auto body = unpackBody(handshake->body);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["application_token"], PropertyValue("token"));
    EXPECT_EQ(manager().permissions(), (BKSessionManager::Permissions{false, false, false, false}));
    BKSessionManager again; // the next process's manager reads the file
    EXPECT_EQ(again.permissions(), (BKSessionManager::Permissions{false, false, false, false}));
}

TEST_F(SessionFixture, ABadHandshakeReplyLeavesThePermissions) {
    captureLog();
    bk_sync([&] {
        BKSessionManager& m = manager();
        const BKSessionManager::Permissions before = m.permissions();
        for (const std::string& reply : {std::string("\x93\xc3"), std::string("\xa2hi")})
            m.finishedHandshakeWithData(platform::HttpClient::Bytes(reply.begin(), reply.end()), 0);
        EXPECT_EQ(m.permissions(), before);
    });
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_TRUE(line.starts_with("BetaKit: Bad data received from Handshake: ")) << line;
}

// A reply whose "valid" is missing or not a number refuses the token: nothing is allowed, from now on and at
// the next start.
TEST_F(SessionFixture, AReplyWithoutAValidNumberIsATokenError) {
    const PropertyValue::Dictionary grantsAll{
        {"valid", true}, {"send_logs", true}, {"send_crashes", true}, {"send_checkpoints", true}};
    const PropertyValue::Dictionary refusals[] = {
        {{"send_logs", true}, {"send_crashes", true}, {"send_checkpoints", true}},
        {{"valid", "yes"}, {"send_logs", true}, {"send_crashes", true}, {"send_checkpoints", true}},
        {{"valid", PropertyValue::Array{1}}, {"send_logs", true}},
    };
    captureLog();
    std::vector<std::string> expected;
    for (const PropertyValue::Dictionary& refusal : refusals) {
        bk_sync([&] {
            BKSessionManager& m = manager();
            for (const PropertyValue::Dictionary& reply : {grantsAll, refusal}) {
                const std::string body = replyBody(reply);
                m.finishedHandshakeWithData(platform::HttpClient::Bytes(body.begin(), body.end()), 0);
            }
            EXPECT_EQ(m.permissions(), (BKSessionManager::Permissions{false, false, false, false}));
        });
        BKSessionManager again;
        EXPECT_EQ(again.permissions(), (BKSessionManager::Permissions{false, false, false, false}));
        expected.insert(expected.end(), {"BetaKit: App Token is recognized",
                                         "BetaKit: App Token Error - Your App Token is not recognized "
                                         "https://beta.wakeloop.net/tokens"});
    }
    EXPECT_EQ(logLines(), expected);
}

TEST_F(SessionFixture, CheckpointRefusalsSayWhy) {
    captureLog();
    bk_sync([&] {
        BKSessionManager& m = manager();
        m.startSession(false);
        m.checkpointHit(std::string(""));
        m.checkpointHit(std::nullopt);
        m.checkpointHit(std::string("lap 1"));
        m.finishedHandshakeWithData(
            [] {
                const std::string r = replyBody({{"valid", true}, {"send_checkpoints", false}});
                return platform::HttpClient::Bytes(r.begin(), r.end());
            }(),
            0);
        m.checkpointHit(std::string(""));
    });
    const auto lines = logLines();
    EXPECT_EQ(lines, (std::vector<std::string>{"BetaKit: checkpoint is empty unable to send to BetaKit",
                                               "BetaKit: checkpoint is nil unable to send to BetaKit",
                                               "BetaKit: App Token is recognized",
                                               "BetaKit: checkpoint permission denied"}));
}

TEST_F(SessionFixture, EventsRecordedOutOfSessionAreSentOnceByTheNextContinuation) {
    bk_sync([&] {
        BKSessionManager& m = manager();
        m.setSessionKeepAliveTimeout(30);
        m.startSession(false);
        m.endSession(false);
        m.recordEvent("between");
        EXPECT_EQ(m.eventsRecordedOutOfSession(), 1u);
        m.startSession(false);
        EXPECT_EQ(m.eventsRecordedOutOfSession(), 0u);
        m.endSession(false);
        m.startSession(false);
    });
    // Count the "between" events in every queue file.
    bk_sync([] {});
    int seen = 0;
    const std::string folder = BKEventManager::folderPath() + "/events";
    for (const std::string& name : filesIn(folder)) {
        std::string bytes;
        platform::AtomicFile::read(folder + "/" + name, bytes);
        const auto map = BKMessagePack::unpackDictionary(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (map && map->count("events"))
            for (const PropertyValue& event : *map->at("events").array())
                seen += event["type"] == PropertyValue("between");
    }
    EXPECT_EQ(seen, 1);
}

TEST_F(SessionFixture, OldSessionsCloseFiveAStart) {
    bk_sync([&] {
        BKSessionManager& m = manager();
        for (int i = 0; i < 7; ++i) {
            const std::string id = "OLD-" + std::to_string(i);
            const auto packed =
                BKMessagePack::pack(PropertyValue::Dictionary{{"session_id", id}, {"start_time", 5.0}});
            platform::AtomicFile::write(m.sessionFilePathForFileName(id, "session.mpack"), packed->span());
        }
        m.endOldSessions();
    });
    bk_sync([] {});
    const std::string folder = bk_sdk_cache_folder() + "/session_info";
    EXPECT_EQ(filesIn(folder).size(), 2u) << "five closed now";
    bk_sync([&] { manager().endOldSessions(); });
    bk_sync([] {});
    EXPECT_TRUE(filesIn(folder).empty()) << "the last two at the next start";
}

// A session's file far over what one holds is neither read for its marker nor for its facts: the session
// still closes, from what the component knows, and a warning names the file.
TEST_F(SessionFixture, AnOldSessionsFileFarOverItsSizeIsNotRead) {
    std::string path;
    bk_sync([&] {
        path = manager().sessionFilePathForFileName("HUGE", "session.mpack");
        platform::AtomicFile::write(path, std::string("\x80"));
    });
    damageFile(path, Damage::Huge);
    const std::uint64_t readBefore = bytesReadByProcess();
    testing::internal::CaptureStderr();
    bk_sync([&] {
        EXPECT_FALSE(manager().savedEndSessionInformationForSessionID("HUGE"));
        manager().endOldSessions();
    });
    bk_sync([] {});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_LT(bytesReadByProcess() - readBefore, 1u << 20) << "not read";
    EXPECT_NE(log.find(path), std::string::npos) << log;
    EXPECT_TRUE(filesIn(bk_sdk_cache_folder() + "/session_info").empty()) << "closed";
}

// What a session may send is settled at its end: a refused token or a switch that comes before its sending
// step runs (on the SDK queue, after the end) is for the sessions after it.
TEST_F(SessionFixture, TheEndSendsWhatTheSessionWasGrantedAtItsEnd) {
    const auto reply = [](const PropertyValue::Dictionary& dictionary) {
        const std::string body = replyBody(dictionary);
        return platform::HttpClient::Bytes(body.begin(), body.end());
    };
    const PropertyValue::Dictionary grantsAll{
        {"valid", true}, {"send_logs", true}, {"send_crashes", true}, {"send_checkpoints", true}};
    struct Case {
        const char* name;
        std::function<void(BKSessionManager&)> afterTheEnd;
    };
    const Case cases[] = {
        {"the token refused",
         [&](BKSessionManager& m) {
             m.finishedHandshakeWithData(reply({{"valid", false}}), 0);
         }},
        {"logs only with a crash", [](BKSessionManager& m) { m.setSendLogOnlyOnCrash(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        now += 100; // past the keep-alive: a session of its own
        std::string id;
        bk_sync([&] {
            BKSessionManager& m = manager();
            m.setSendLogOnlyOnCrash(false);
            m.finishedHandshakeWithData(reply(grantsAll), 0);
            m.startSession(false);
            id = *m.sessionID();
            BKLogManager::sharedManager().setCurrentSessionID(id);
            BKLogManager::sharedManager().log("a line of the session");
            m.endSession(false);
            c.afterTheEnd(m); // before the sending step, which is queued behind this block
        });
        bk_sync([] {});
        std::vector<PropertyValue> ends;
        const std::string folder = BKEventManager::folderPath() + "/events";
        for (const std::string& name : filesIn(folder)) {
            std::string bytes;
            platform::AtomicFile::read(folder + "/" + name, bytes);
            const auto body = unpackBody(bytes);
            if (body && (*body)["events"].array())
                for (const PropertyValue& event : *(*body)["events"].array())
                    if (event["type"] == PropertyValue("session_end") &&
                        event["session_id"] == PropertyValue(id))
                        ends.push_back(event);
        }
        EXPECT_EQ(ends.size(), 1u) << "the end event is sent";
        if (!ends.empty()) {
            EXPECT_FALSE(ends[0]["log"].array()) << "with the session's log, not an empty one";
        }
    }
}

// The take-off's look for sessions left open runs beside the SDK queue, where a session may start at that
// moment (the application coming to the front): a session started then is the running one, not one left
// over, and is neither closed nor its files and log deleted.
TEST_F(SessionFixture, ASessionStartingWhileOldOnesAreLookedUpIsNotTakenForOne) {
    BKSessionManager& m = manager();
    m._setTestAfterCurrentSessionRead([&m] {
        // The start is queued once the current session was read; waiting for it shows whether anything
        // queued can still come before the folder is listed (a wait from the queue itself returns at once).
        bk_async([&m] { m.startSession(false); });
        bk_sync([] {});
    });
    const std::set<std::string> old = m.sessionIDsWithOldSavedSessionInformation();
    m._setTestAfterCurrentSessionRead({});
    bk_sync([] {});
    std::optional<std::string> started;
    bk_sync([&] { started = m.sessionID(); });
    ASSERT_TRUE(started);
    EXPECT_TRUE(old.empty()) << *old.begin();
}

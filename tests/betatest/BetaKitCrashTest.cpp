/*
 * Checks what a crash leaves on disk, how the next take-off sends it, and when the crash handlers
 * are installed. A CrashFixture test starts one of the BetaKitCrashRun tests in a process of its
 * own, passing its choices through environment variables, and judges the run by its exit status or
 * signal, the marks on a pipe and the files it wrote. The BetaKitCrashRun tests skip themselves in
 * an ordinary run. The last tests call the writer's functions directly and compare their text or
 * bytes.
 */
#include "betatest/BetaKitCrash.h"

#include "BetaServiceFixture.h"
#include "ForkedChild.h"
#include "TempDir.h"
#include "analytics/crashasync/crash_async_image_list.h"
#include "betatest/BKApplicationInformation.h"
#include "betatest/BKFileDescriptorCodec.h"
#include "betatest/BKMessagePackReader.h"
#include "betatest/BKSessionManager.h"
#include "betatest/BetaKit.h"
#include "betatest/BetaKitCrashWriter.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Paths.h"
#include "support/DamagedFile.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <regex>
#include <set>
#include <stdexcept>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

using platform::PropertyValue;
namespace fs = std::filesystem;

// The crash cases run in fresh processes of this program (FreshProcess), since signal actions and the
// terminate handler belong to the whole process and this one runs the component's threads: each takes off
// against the parent's loopback service and crashes; the parent reads what it left in the SDK folder, which
// parent and child share.
namespace {

// The span borrows the text's bytes, so the string has to outlive it: pass a named string, not the
// result of readText() kept in a variable of span type.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The result of the read is dropped, so a file that cannot be read shows up in the callers'
// expectations on the text.
std::string readText(const std::string& path) {
    std::string bytes;
    platform::AtomicFile::read(path, bytes);
    return bytes;
}

// The token request is answered with a packed dictionary that allows crashes and refuses logs.
// Other paths get a bare 200, which is enough for an upload to count as sent.
platform::LoopbackHttpServer::Reply crashService(const platform::LoopbackHttpServer::Request& request) {
    if (request.path == BKSessionManager::kTokensPath) {
        const auto reply = BKMessagePack::pack(PropertyValue::Dictionary{
            {"valid", true}, {"send_logs", false}, {"send_crashes", true}, {"send_checkpoints", true}});
        return {200, std::string(reply->bytes().begin(), reply->bytes().end())};
    }
    return {200};
}

// The component set up as the fixtures of the other tests set it, in whichever process runs it; without a
// URL, on the one the environment names.
void setUpComponent(const std::optional<std::string>& url = std::nullopt) {
    // With a manual clock the timers of the SDK's queue do not depend on how long a test takes.
    bk_sdk_queue()->setClock(std::make_shared<platform::ManualClock>());
    if (url)
        platform::ServiceEndpoints::set(platform::ServiceEndpoints::kBeta, url);
    BKLogManager::sharedManager().setLogToSTDERR(false);
    BKLogManager::sharedManager().setLogToConsole(false);
}

// Waits for the network, then passes an empty block through bk_sync so that work queued by the
// answers has run. That work may start further requests, hence several rounds rather than one.
void settle() {
    for (int round = 0; round < 3; ++round) {
        BKNetworkManager::sharedManager().waitUntilAllOperationsAreFinished();
        bk_sync([] {});
    }
}

// The pointer itself is volatile, so the compiler has to load it and cannot reason about a store
// to a constant address. Address 16 lies in the unmapped first page, and kSegv expects the same 16
// as the faulting address.
int* volatile gNowhere = reinterpret_cast<int*>(16);
// The end of the pipe that the previous handlers write to. It is a global because neither a signal
// handler nor a terminate handler can be given an argument of ours.
int gMarks = -1;

// Kept out of line, as the other crash functions are, so that it has a stack frame and a symbol of
// its own: the parent looks for its name in the walked stack.
__attribute__((noinline)) void crashBySegv() {
    *gNowhere = 1;
    // The barrier makes the compiler treat memory as used here, so the store above must be carried
    // out before the function goes on.
    asm volatile("" ::: "memory");
}
__attribute__((noinline)) void crashByAbort() {
    std::abort();
}
__attribute__((noinline)) void crashByThrow() {
    throw std::runtime_error("the engine fell off");
}
// A fault inside a library opened after take-off.
__attribute__((noinline)) void crashInALateLibrary() {
    void* library = ::dlopen(CRASH_CHILD_LIBRARY, RTLD_NOW);
    // A failed assertion returns from this function without a fault, so the run then ends without
    // the signal its parent expects.
    ASSERT_TRUE(library) << ::dlerror();
    auto* fault = reinterpret_cast<void (*)()>(::dlsym(library, "crashChildLibraryFault"));
    ASSERT_TRUE(fault);
    fault();
}
// Never reached: it only keeps the compiler from proving that the recursion has no end.
volatile int gDeepestCall = INT_MAX;
// The volatile array keeps at least 256 bytes in each frame, so the stack runs out after a bounded
// number of calls, long before depth could reach gDeepestCall.
__attribute__((noinline)) int crashByRecursing(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    if (depth >= gDeepestCall)
        return frame[0];
    // Reading the frame after the call returns keeps it alive during the call. Were the call the
    // last thing done, the compiler could turn the recursion into a loop, which would not use up
    // the stack.
    return crashByRecursing(depth + 1) + frame[0];
}
// A stack overflow on a thread of a queue, which was running before take-off.
std::shared_ptr<platform::DispatchQueue> gCrashQueue;
__attribute__((noinline)) void crashByOverflowOnAQueue() {
    gCrashQueue->sync([] { crashByRecursing(0); });
}

// Restricted to write(), which may be called from a signal handler. It returns instead of ending
// the process, so dying of the signal, as the parent expects, is left to whatever follows this
// call.
void previousSignalHandler(int) {
    (void)!::write(gMarks, "s", 1);
}
[[noreturn]] void previousTerminate() {
    (void)!::write(gMarks, "t", 1);
    // A terminate handler must not return. The abort raises SIGABRT, for which
    // previousSignalHandler was also installed, yet the parent expects the marks to be "t" alone:
    // after an exception the previous signal handler must not run as well.
    std::abort();
}

// One way to crash together with what it should leave behind. The name travels to the run in
// kCrashVariable, where it is looked up in kCrashes; the remaining fields are what expectCrashFile
// compares with the file.
struct Crash {
    const char* name;
    void (*crash)();
    int signal;
    // Searched for as a part of a frame's text. The late library's entry goes on with " + ", so
    // there the symbol has to end at that point and be followed by its offset.
    const char* function;
    bool exception;
    // The faulting address, when the crash has a known one; an image the list must hold.
    std::int64_t faultAddress = 0;
    const char* image = nullptr;
};
const Crash kSegv{"segv", &crashBySegv, SIGSEGV, "crashBySegv", false, 16};
const Crash kAbort{"abort", &crashByAbort, SIGABRT, "crashByAbort", false};
const Crash kThrow{"throw", &crashByThrow, SIGABRT, "crashByThrow", true};
const Crash kLateLibrary{"late-library",
                         &crashInALateLibrary,
                         SIGSEGV,
                         "crashChildLibraryFault + ",
                         false,
                         24,
                         "libwakeloop_crash_child_library.so"};
// No faulting address is given, as it depends on where the queue thread's stack ends.
const Crash kOverflow{"overflow", &crashByOverflowOnAQueue, SIGSEGV, "crashByRecursing", false};
// A crash missing from this list cannot be found by its name, and its run fails before take-off.
const Crash* const kCrashes[] = {&kSegv, &kAbort, &kThrow, &kLateLibrary, &kOverflow};

// What the parent tells a crashing run: the crash by its name, and the pipe it marks the previous handlers
// on.
constexpr const char* kCrashVariable = "WAKELOOP_TEST_CRASH";
constexpr const char* kMarksVariable = "WAKELOOP_TEST_CRASH_MARKS";

// The keys of the map that follows the raw `key` in the bytes, in their order.
std::vector<std::string> keysAfter(const std::string& bytes, const std::string& key) {
    // A MessagePack raw of up to 31 bytes starts with one byte, 0xa0 with the length in its low
    // bits. "stacktrace" has 10 characters, so the bytes looked for are 0xaa and then the name; a
    // longer name that merely contains it does not match.
    const std::string packedKey = static_cast<char>(0xa0 | key.size()) + key;
    const std::size_t at = bytes.find(packedKey);
    std::vector<std::string> keys;
    if (at == std::string::npos)
        return keys;
    bk_mp_reader reader;
    const auto* start = reinterpret_cast<const std::uint8_t*>(bytes.data()) + at + packedKey.size();
    // Reading starts just behind the key, so the first item the reader yields is the key's value.
    // If that is not a map, the result stays empty.
    bk_mp_init(&reader, start, bytes.size() - at - packedKey.size());
    if (bk_mp_next(&reader) != bk_mp_kind::map)
        return keys;
    // Only the first key: the values after it may be containers.
    if (bk_mp_next(&reader) == bk_mp_kind::raw)
        keys.emplace_back(reinterpret_cast<const char*>(bk_mp_raw_bytes(&reader)), reader.length);
    return keys;
}

// Whether the request posts a crash to the service.
bool postsACrash(const platform::LoopbackHttpServer::Request& request) {
    // The leading 0xa5 is the header of a five-byte raw, so "crash" matches as a whole value and
    // not as the start of "crashtype". The literal is split because the c of "crash" is a hex
    // digit and would otherwise be taken into the escape.
    return request.path == BKSessionManager::kSessionsPath && request.body.find("\xa5"
                                                                                "crash") != std::string::npos;
}

// Holds one loopback service for the length of a test. crashChild starts it on first use, so a
// take-off made later in the parent reaches the same service, whose list of requests then covers
// both processes.
struct CrashFixture : ::testing::Test {
    // Before the service, which tells of crashes posted to it through them.
    std::mutex mutex;
    std::condition_variable crashPosted;
    // Guarded by mutex. The flag lets a wait succeed even when the crash was posted before the
    // waiting began.
    bool sawCrash = false;
    std::unique_ptr<platform::LoopbackHttpServer> server;
    std::string url;
    // What the previous handlers of the latest crashChild run wrote, one letter for each call.
    std::string marks;

    ~CrashFixture() override {
        // Takes back the address a test may have set through setUpComponent, so that later tests
        // do not turn to a service that is gone.
        platform::ServiceEndpoints::set(platform::ServiceEndpoints::kBeta, std::nullopt);
    }

    // A run that takes off against the service, lets its session start and its first requests go out, then
    // crashes (BetaKitCrashRun below).
    ChildEnd crashChild(const Crash& crash) {
        if (!server)
            startService();
        // The run inherits the end it writes, and only that.
        InheritedPipe told;
        EXPECT_TRUE(told.made());
        FreshProcess run("BetaKitCrashRun.TakesOffAndCrashes",
                         {platform::ServiceEndpoints::variable(platform::ServiceEndpoints::kBeta) + "=" + url,
                          std::string(kCrashVariable) + "=" + crash.name, told.variable(kMarksVariable)});
        // The parent's copy of the writing end has to be closed as well: the read loop below ends
        // when no writer is left, and would otherwise wait for good.
        told.closeWriting();
        const ChildEnd end = run.wait();
        // Its end of the pipe closed with it: the marks are all there.
        marks.clear();
        char mark[8];
        for (ssize_t got; (got = ::read(told.reading(), mark, sizeof mark)) > 0;)
            marks.append(mark, static_cast<std::size_t>(got));
        return end;
    }
    void startService() {
        // The flag is set before the reply is handed back, so a thread woken by it may still be
        // ahead of the sender's receiving its 200.
        server = std::make_unique<platform::LoopbackHttpServer>([this](const auto& request) {
            if (postsACrash(request)) {
                std::lock_guard lock(mutex);
                sawCrash = true;
                crashPosted.notify_all();
            }
            return crashService(request);
        });
        url = "http://127.0.0.1:" + std::to_string(server->port());
    }
    static std::string folder() { return platform::Paths::cacheDir() + "/betakit"; }
    bool serverSawCrash() const {
        const std::vector<platform::LoopbackHttpServer::Request> requests = server->requests();
        return std::any_of(requests.begin(), requests.end(), &postsACrash);
    }
    void expectCrashFile(const Crash& crash);
};

} // namespace

TEST(BetaKitCrashRun, TakesOffAndCrashes) {
    // Without this the crash would hit the process that runs the whole test program.
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of CrashFixture";
    const Crash* crash = nullptr;
    for (const Crash* c : kCrashes)
        if (std::getenv(kCrashVariable) && c->name == std::string_view(std::getenv(kCrashVariable)))
            crash = c;
    // A missing variable and an unknown name both leave the pointer null.
    ASSERT_TRUE(crash);
    ASSERT_TRUE(std::getenv(kMarksVariable));
    gMarks = std::atoi(std::getenv(kMarksVariable));
    setUpComponent();
    // A beta build keeps a remote log, which the crash file carries.
    BKApplicationInformation::_testSetDistributionMethod(std::string("ad_hoc"));
    // The handlers that were there before ours, which ours call after writing the file.
    std::signal(SIGSEGV, &previousSignalHandler);
    std::signal(SIGABRT, &previousSignalHandler);
    std::set_terminate(&previousTerminate);
    gCrashQueue = platform::DispatchQueue::serial("crash queue");
    // The empty block has the queue's thread at work before the handlers are installed. A handler
    // cannot run on an overflowed stack and an alternate one is set thread by thread, so the
    // overflow case needs a thread older than the installation.
    gCrashQueue->sync([] {});
    BetaKit::takeOff(std::string("a1b2c3"));
    ASSERT_TRUE(BetaKit::inSession());
    settle();
    // The take-off's look at old crash files is over: it would move the crash file away.
    BetaKit::_testSettle();
    // On a thread of its own, where nothing catches what it throws (the test's runner would).
    std::thread(crash->crash).join();
}

// Runs the crash and checks its file twice over: the outline gives the keys in the order of the
// bytes, and the unpacked dictionary gives the values. After that it follows the session id found
// in the event to the sequence file, the log and the session file.
void CrashFixture::expectCrashFile(const Crash& crash) {
    // The "?" at index 10 stands for the key that depends on the crash and is replaced below by
    // "exception" or "signal".
    const std::vector<std::string> crashKeys{"timestamp",
                                             "type",
                                             "session_id",
                                             "sequence_number",
                                             "start_time",
                                             "duration",
                                             "fragment_start_time",
                                             "fragment_duration",
                                             "stacktrace",
                                             "crashtype",
                                             "?",
                                             "register_state",
                                             "image_list"};
    const std::vector<std::string> endKeys{
        "timestamp",  "type",     "session_id",          "sequence_number",
        "start_time", "duration", "fragment_start_time", "fragment_duration",
        "log"};
    const ChildEnd end = crashChild(crash);
    EXPECT_EQ(end.signal, crash.signal) << "exit status " << end.status;
    // Comparing the whole text also catches a second call, which would give "ss" or "tt", and a
    // missing one, which would give nothing.
    EXPECT_EQ(marks, crash.exception ? "t" : "s") << "the previous handler ran once";

    const std::string bytes = readText(folder() + "/backtrace.mpack");
    const bk_crash_outline outline = bk_read_crash_outline(bytesOf(bytes));
    EXPECT_TRUE(outline.whole);
    EXPECT_EQ(outline.keys,
              (std::vector<std::string>{"bundle_info", "device_info", "sdk_version", "events"}));
    // Asserted rather than expected, since both entries are indexed next.
    ASSERT_EQ(outline.eventKeys.size(), 2u);
    std::vector<std::string> expected = crashKeys;
    expected[10] = crash.exception ? "exception" : "signal";
    EXPECT_EQ(outline.eventKeys[0], expected);
    EXPECT_EQ(outline.eventKeys[1], endKeys);
    EXPECT_EQ(keysAfter(bytes, "stacktrace"), std::vector<std::string>{"primary_thread"});

    const auto body = BKMessagePack::unpackDictionary(bytesOf(bytes));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->at("sdk_version"), PropertyValue(BKEventManager::kSdkVersion));
    const PropertyValue& event = (*body->at("events").array())[0];
    const PropertyValue& sessionEnd = (*body->at("events").array())[1];
    EXPECT_EQ(event["type"], PropertyValue("crash"));
    if (crash.exception) {
        EXPECT_EQ(event["crashtype"], PropertyValue("exception"));
        EXPECT_EQ(event["exception"], PropertyValue("the engine fell off"));
    } else {
        EXPECT_EQ(event["crashtype"], PropertyValue("signal"));
        EXPECT_EQ(event["signal"], PropertyValue(crash.signal == SIGSEGV ? "SIGSEGV" : "SIGABRT"));
    }

    const PropertyValue& threads = event["stacktrace"];
    // The value of primary_thread is itself a key of the same map, the one that holds the crashed
    // thread's frames.
    const std::string primary = threads["primary_thread"].toString();
    ASSERT_NE(threads.dictionary()->count(primary), 0u) << primary;
    const auto* frames = threads[primary].array();
    ASSERT_TRUE(frames);
    bool inCrashingFunction = false;
    std::string walked;
    for (const PropertyValue& frame : *frames) {
        // The function may stand in whichever frame: after abort() or a throw, frames of the
        // runtime libraries lie above it.
        inCrashingFunction = inCrashingFunction || frame.toString().find(crash.function) != std::string::npos;
        walked += frame.toString() + "\n";
    }
    EXPECT_TRUE(inCrashingFunction) << walked;

    const PropertyValue& registers = event["register_state"];
#if defined(__x86_64__)
    for (const char* name : {"rip", "rsp", "rbp", "rax", "exception", "fsr", "far"})
        EXPECT_EQ(registers.dictionary()->count(name), 1u) << name;
    // Addresses of a 64-bit process, whole.
    EXPECT_GT(registers["rip"].toDouble(), 4294967295.0);
    if (crash.faultAddress != 0) {
        EXPECT_EQ(registers["far"].toInteger(), crash.faultAddress);
    }
#endif
    const auto* images = event["image_list"].array();
    ASSERT_TRUE(images && !images->empty());
    // Start and end address in 16 digits each, the image's short name, the processor, two spaces,
    // a build id that may be empty, and an absolute path.
    const std::regex imageLine("0x[0-9a-f]{16} - 0x[0-9a-f]{16} \\S+ \\S+  <[0-9a-f]*> /.*");
    EXPECT_TRUE(std::regex_match((*images)[0].toString(), imageLine)) << (*images)[0].toString();
    if (crash.image) {
        bool listed = false;
        for (const PropertyValue& image : *images)
            listed = listed || image.toString().find(crash.image) != std::string::npos;
        EXPECT_TRUE(listed) << crash.image;
    }

    // The crash took a number of its own: the end carries the next, which the sequence file holds.
    const std::int64_t crashNumber = event["sequence_number"].toInteger();
    EXPECT_GE(crashNumber, 1);
    EXPECT_EQ(sessionEnd["sequence_number"].toInteger(), crashNumber + 1);
    const std::string id = event["session_id"].toString();
    const int sequenceFile =
        ::open((folder() + "/session_info/" + id + ".seq.mpack").c_str(), O_RDONLY | O_CLOEXEC);
    std::int32_t stored = 0;
    EXPECT_TRUE(bk_fd_read_int32(sequenceFile, &stored));
    ::close(sequenceFile);
    EXPECT_EQ(stored, crashNumber + 1);
    // The session's log went with the crash: it and the session file are marked, not sent again.
    EXPECT_TRUE(sessionEnd["log"].string()) << "a raw of the log, not the empty array";
    EXPECT_FALSE(bk_is_unsent((folder() + "/logs/" + id + ".ulog").c_str()));
    EXPECT_FALSE(bk_is_unsent((folder() + "/session_info/" + id + ".session.mpack").c_str()));
    // Nothing was posted from inside a handler.
    EXPECT_FALSE(serverSawCrash());
}

TEST_F(CrashFixture, ASegmentationFaultWritesTheWholeUploadBody) {
    expectCrashFile(kSegv);
}

TEST_F(CrashFixture, AnAbortWritesTheWholeUploadBody) {
    expectCrashFile(kAbort);
}

TEST_F(CrashFixture, AnUncaughtExceptionWritesTheWholeUploadBody) {
    expectCrashFile(kThrow);
}

TEST_F(CrashFixture, AFaultInALibraryOpenedAfterTakeOffNamesItsFunctionAndImage) {
    expectCrashFile(kLateLibrary);
}

TEST_F(CrashFixture, AStackOverflowOnAQueueThreadWritesTheWholeUploadBody) {
    expectCrashFile(kOverflow);
}

// The parent plays the next start of the application: it shares the SDK folder with the crashed
// run, so its own take-off finds the file that run left.
TEST_F(CrashFixture, TheNextTakeOffSendsTheCrashOnceAndDeletesFilesMarkedSent) {
    ASSERT_EQ(crashChild(kSegv).signal, SIGSEGV);
    ASSERT_TRUE(fs::exists(folder() + "/backtrace.mpack"));
    fs::create_directories(folder() + "/old_crashes");
    // The length is passed because the literal holds a zero byte, at which a string built without
    // it would end. The leading "sent" is the mark that has this file deleted without being
    // posted.
    platform::AtomicFile::write(folder() + "/old_crashes/OLDER.crash.mpack",
                                std::string("sent\0\x84\xa4type", 10));
    platform::AtomicFile::write(folder() + "/old_crashes/notes.txt", std::string("kept"));
    // Far larger than any upload: kept aside unread, never sent.
    platform::AtomicFile::write(folder() + "/old_crashes/HUGE.crash.mpack", std::string("\x80"));
    damageFile(folder() + "/old_crashes/HUGE.crash.mpack", Damage::Huge);
    // Nothing has been posted so far, so a crash counted below comes from this process's take-off.
    EXPECT_FALSE(serverSawCrash());

    setUpComponent(url);
    // This process keeps its own signal actions. Crash files of earlier runs are to be sent even
    // so.
    BetaKit::setOptions({{BKOption::kReportCrashes, false}});
    BetaKit::takeOff(std::string("a1b2c3"));
    {
        std::unique_lock lock(mutex);
        crashPosted.wait(lock, [this] { return sawCrash; });
    }
    // Its answer and whatever was queued with it, then the rest of the take-off's look at old crash files.
    settle();
    BetaKit::_testSettle();
    std::size_t crashPosts = 0;
    for (const auto& request : server->requests()) {
        if (request.path != BKSessionManager::kSessionsPath)
            continue;
        const auto body = BKMessagePack::unpackDictionary(bytesOf(request.body));
        // Looking at the first event is enough, because a crash file puts the crash ahead of the
        // session's end.
        if (body && body->count("events") &&
            (*body->at("events").array())[0]["type"] == PropertyValue("crash"))
            ++crashPosts;
    }
    EXPECT_EQ(crashPosts, 1u);
    EXPECT_FALSE(fs::exists(folder() + "/backtrace.mpack"));
    std::set<std::string> left;
    // Names are cut to 25 characters, the length of "HUGE.crash.mpack.corrupt-", which drops the
    // changing part after it; the shorter "notes.txt" stays whole.
    for (const auto& entry : fs::directory_iterator(folder() + "/old_crashes"))
        left.insert(entry.path().filename().string().substr(0, 25));
    EXPECT_EQ(left, (std::set<std::string>{"notes.txt", "HUGE.crash.mpack.corrupt-"}))
        << "sent on 200, the marked one deleted unsent, the huge one kept aside";
}

// In a run whose cache folder the parent chose, with its standard error going to the file the parent names.
constexpr const char* kErrorsVariable = "WAKELOOP_TEST_CRASH_ERRORS";

// Does not call setUpComponent, which would turn off the log to standard error, the very place
// where the parent looks for the message.
TEST(BetaKitCrashRun, InstallsWithATooLongCachePath) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of CrashFixture";
    ASSERT_TRUE(std::getenv(kErrorsVariable));
    const int errorFile =
        ::open(std::getenv(kErrorsVariable), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(errorFile, 2);
    BKLogManager::sharedManager().setLogToConsole(false);
    // Confirms the parent's arithmetic first; with a shorter folder the refusal below would not be
    // put to the test.
    ASSERT_EQ(bk_sdk_cache_folder().size(), 974u);
    EXPECT_FALSE(bk_install_crash_handlers());
    // Lets the log finish writing before the process ends, as the parent reads the file
    // afterwards.
    BKLogManager::sharedManager().waitUntilIdle();
    struct sigaction action {};
    ::sigaction(SIGSEGV, nullptr, &action);
    // The flag is tested first because it tells which handler member is in use: sa_handler and
    // sa_sigaction may share their storage.
    EXPECT_FALSE((action.sa_flags & SA_SIGINFO) && action.sa_sigaction == &bk_signal_handler);
}

TEST_F(CrashFixture, ACachePathTooLongForTheHandlersInstallsNone) {
    const std::string base = (fs::temp_directory_path() / "wakeloop-long").string();
    // The SDK folder is XDG_CACHE_HOME + "/wakeloop/betakit": 974 characters in all.
    std::string cacheHome = base + "/";
    // "/wakeloop/betakit" has 17 characters, which leaves 957 for the cache home. A slash goes in
    // wherever the length so far ends in 99, so the added folder names stay under 100 characters,
    // well within the usual limit of 255 for one name.
    while (cacheHome.size() < 974 - 17)
        cacheHome += cacheHome.size() % 100 == 99 ? '/' : 'x';
    cacheHome.resize(974 - 17);
    // A slash at the end would meet the one that starts "/wakeloop", and the path would no longer
    // be the plain joining that is counted and compared here.
    if (cacheHome.back() == '/')
        cacheHome.back() = 'y';
    const std::string errors =
        (fs::temp_directory_path() / ("wakeloop-long-" + std::to_string(::getpid()))).string();
    const ChildEnd end =
        FreshProcess("BetaKitCrashRun.InstallsWithATooLongCachePath",
                     {"XDG_CACHE_HOME=" + cacheHome, std::string(kErrorsVariable) + "=" + errors})
            .wait();
    // A status of 0 says that the expectations inside the run held too.
    EXPECT_EQ(end.status, 0);
    const std::string logged = readText(errors);
    EXPECT_NE(
        logged.find("**** BetaKit Error: Could not install crash handlers because cache path is too long."
                    "\n\ncachePath = \"" +
                    cacheHome + "/wakeloop/betakit\""),
        std::string::npos)
        << logged;
    fs::remove(errors);
    // With an error code the removal does not throw, whatever has become of the folder.
    std::error_code ec;
    fs::remove_all(base, ec);
}

TEST(BetaKitCrashRun, IgnoresABrokenPipeAndInstallsAgain) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of CrashFixture";
    // Asks the system for the action now in force instead of trusting what the installing function
    // returned.
    const auto segvIsOurs = [] {
        struct sigaction segv {};
        ::sigaction(SIGSEGV, nullptr, &segv);
        return (segv.sa_flags & SA_SIGINFO) && segv.sa_sigaction == &bk_signal_handler;
    };
    std::signal(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(bk_install_crash_handlers());
    // Harmless just as long as the installation left the ignored signal alone; with the default
    // action back in place the raise would end the run.
    std::raise(SIGPIPE);
    EXPECT_TRUE(segvIsOurs());
    // A host that put its own handler back gets ours again on request.
    std::signal(SIGSEGV, SIG_DFL);
    BetaKit::setOptions({{BKOption::kReinstallCrashHandlers, true}});
    EXPECT_TRUE(segvIsOurs());
}

TEST_F(CrashFixture, ABrokenPipeTheHostIgnoresStaysIgnoredAndTheHandlersCanBeInstalledAgain) {
    const ChildEnd end = FreshProcess("BetaKitCrashRun.IgnoresABrokenPipeAndInstallsAgain").wait();
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.signal, 0);
}

// -- the writer's pieces, in this process

TEST(BetaKitCrashWriter, ImageLinesNameTheProcessorAndKeepWholeAddresses) {
    // Filled in by hand, so the expected line is fixed: the end is base plus size, 0x7f0012345000
    // + 0x3000 = 0x7f0012348000, and the two id bytes print as 0aff.
    crash_async_image image;
    std::snprintf(image.name, sizeof image.name, "/usr/lib/libwake.so.1");
    image.base = 0x7f0012345000;
    image.size = 0x3000;
    image.buildId[0] = 0x0a;
    image.buildId[1] = 0xff;
    image.buildIdLength = 2;
    struct Case {
        std::uint32_t type;
        std::uint32_t subtype;
        const char* architecture;
    };
    // A pair without a name of its own is printed as its two numbers, as with 12 and 10. The types
    // 7 and 0x1000007 differ in one high bit, yet with subtype 3 just the second is named.
    for (const Case& c : {Case{7, 3, "7,3"}, Case{12, 9, "armv7"}, Case{12, 11, "armv7s"},
                          Case{12, 10, "12,10"}, Case{0x100000c, 0, "arm64"}, Case{0x1000007, 3, "x86_64"}}) {
        bk_line line;
        bk_image_line(image, c.type, c.subtype, &line);
        EXPECT_EQ(std::string(line.text),
                  std::string("0x00007f0012345000 - 0x00007f0012348000 libwake.so.1 ") + c.architecture +
                      "  <0aff> /usr/lib/libwake.so.1");
    }
}

TEST(BetaKitCrashWriter, ThreadsWithoutANameOfTheirOwnAreNumbered) {
    struct Case {
        const char* name;
        std::size_t index;
        bool main;
        const char* key;
    };
    // On Linux a new thread starts with the name of the thread that made it. The process's name
    // therefore counts as a name on the main thread alone, and elsewhere gives way to the number,
    // as in the third case.
    for (const Case& c :
         {Case{"test_betatest", 0, true, "test_betatest"}, Case{"", 4, false, "Thread 4"},
          Case{"test_betatest", 4, false, "Thread 4"}, Case{"HttpClient", 4, false, "HttpClient"}}) {
        bk_line key;
        bk_thread_key(c.name, "test_betatest", c.index, c.main, &key);
        EXPECT_STREQ(key.text, c.key);
    }
}

TEST(BetaKitCrashWriter, AFrameLineNamesItsImageAndSymbol) {
    crash_async_image_list images;
    images.loadLoadedImages(true);
    // Two bytes into the function, so the line has to name the symbol at or before the address and
    // end in " + 2".
    const auto address = reinterpret_cast<std::uint64_t>(&crashBySegv) + 2;
    bk_line line;
    bk_frame_line(3, address, &images, &line);
    const std::string text = line.text;
    char hex[20];
    std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(address));
    EXPECT_EQ(text.substr(0, 4), "3   ");
    // The columns are fixed: 4 characters for the index, 36 for the image (13 for this name and 23
    // spaces), then 18 for the address and one space, so the symbol starts at position 59.
    EXPECT_EQ(text.substr(4, 36), std::string("test_betatest").append(23, ' '));
    EXPECT_EQ(text.substr(40, 19), std::string(hex) + " ");
    EXPECT_NE(text.find("crashBySegv"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(" + 2")) << text;
}

TEST(BetaKitCrashWriter, SessionPairsReadTheSessionFilesOrFallBack) {
    TempDir dir;
    const std::string folder = dir.root();
    fs::create_directories(folder + "/session_info");
    // Writes the pairs to a file in memory and reads them back. Bytes that do not unpack give an
    // empty dictionary, which the checks on size and values then reject.
    const auto pairs = [&](const char* type) {
        const int fd = ::memfd_create("pairs", 0);
        char id[50] = {};
        bk_write_session_pairs(fd, folder.c_str(), type, 8, id, sizeof id);
        // Seeking to the end gives the size, and pread then reads from offset 0 whatever the
        // position is.
        std::string bytes(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
        ::pread(fd, bytes.data(), bytes.size(), 0);
        ::close(fd);
        return BKMessagePack::unpackDictionary(bytesOf(bytes)).value_or(PropertyValue::Dictionary{});
    };
    // Nothing to read: sequence -1 and the start times 0.
    auto bare = pairs("crash");
    EXPECT_EQ(bare.size(), 8u);
    EXPECT_EQ(bare["sequence_number"], PropertyValue(-1));
    EXPECT_EQ(bare["start_time"], PropertyValue(0));
    EXPECT_EQ(bare["duration"], PropertyValue(0));
    EXPECT_EQ(bare["session_id"], PropertyValue(""));

    const auto write = [&](const std::string& name, const PropertyValue& value) {
        platform::AtomicFile::write(folder + "/session_info/" + name, BKMessagePack::pack(value)->span());
    };
    // The id stored here leads the writer to the sequence file, which is named after it.
    write("last_session_id.mpack", "S1");
    write("last_session_start_time.mpack", 100.0);
    write("last_session_fragment_start_time.mpack", 150.0);
    const int sequence = ::open((folder + "/session_info/S1.seq.mpack").c_str(), O_WRONLY | O_CREAT, 0644);
    bk_fd_write_int32(sequence, 7);
    ::close(sequence);
    auto crash = pairs("crash");
    EXPECT_EQ(crash["session_id"], PropertyValue("S1"));
    EXPECT_EQ(crash["sequence_number"], PropertyValue(7));
    EXPECT_EQ(crash["start_time"], PropertyValue(100.0));
    // The timestamp is taken at the time of writing and cannot be known here, so the duration is
    // checked against the timestamp reported beside it.
    EXPECT_DOUBLE_EQ(crash["duration"].toDouble(), crash["timestamp"].toDouble() - 100.0);
    EXPECT_EQ(crash["fragment_start_time"], PropertyValue(150.0));
    auto end = pairs("session_end");
    EXPECT_EQ(end["sequence_number"], PropertyValue(8)) << "the crash took 7";
    EXPECT_EQ(pairs("session_end")["sequence_number"], PropertyValue(8)) << "an end takes no number";
}

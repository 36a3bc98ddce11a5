/*
 * Plays both ends of the beta-testing exchange: betaServiceReply answers the component's posts as
 * a loopback server would, while runBetaSession and runBetaTakeOff drive the component itself. The
 * command-line options write into one process-wide object that the reply and the two runs read
 * later, so parsing has to come first. Both runs wait on the network queue and the SDK queue in
 * turn before they report, because the component does its work there and not in the caller. Both
 * also stop the component when they return.
 */
#include "tools/lab/LabBetaService.h"

#include "betatest/BKApplicationInformation.h"
#include "betatest/BKEventManager.h"
#include "betatest/BKLogManager.h"
#include "betatest/BKMessagePack.h"
#include "betatest/BKNetworkManager.h"
#include "betatest/BKSessionManager.h"
#include "betatest/BetaKit.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceEndpoints.h"
#include "platform/loopback/LoopbackHttpServer.h"
#include "tools/lab/LabBetaDump.h"
#include "tools/lab/LabCrash.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

using platform::LoopbackHttpServer;
using platform::PropertyValue;

namespace {

// These values hold when an option is not given; an empty crash means the take-off run ends its
// session instead of dying.
struct BetaServiceOptions {
    int sessionsStatus = 200;
    int events = 3;
    std::string crash;
};

// The function-local static is built on first use, and the returned reference lets the option
// callbacks change the same object that the commands read.
BetaServiceOptions& chosenServiceOptions() {
    static BetaServiceOptions instance;
    return instance;
}

// Takes a value only if the whole text is a number in range: "12x" fails because stoi stops after
// 2 of its 3 characters. Text without a number, or too big for an int, makes stoi throw and ends
// as false. On failure out keeps its old value, which the --events option relies on.
bool parseNumber(const std::string& value, int low, int high, int& out) {
    try {
        std::size_t used = 0;
        const int number = std::stoi(value, &used);
        if (used != value.size() || number < low || number > high)
            return false;
        out = number;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Gives the types in order, separated by commas, or an empty text when "events" is missing or not
// an array.
std::string describeEvents(const PropertyValue& body) {
    const PropertyValue& events = body["events"];
    std::string text;
    if (const auto* list = events.array())
        for (const PropertyValue& event : *list)
            text += (text.empty() ? "" : ", ") + event["type"].toString();
    return text;
}

// What a crash event tells: how it died, the crashing thread's frames and the images.
void printCrash(std::FILE* out, const PropertyValue& event) {
    // The type picks both the label and the key to read: "signal" reads the "signal" entry, and
    // whatever else arrives is shown as an exception.
    const std::string type = event["crashtype"].toString();
    std::fprintf(out, "  beta crash: crashtype \"%s\", %s \"%s\"\n", type.c_str(),
                 type == "signal" ? "signal" : "exception",
                 event[type == "signal" ? "signal" : "exception"].toString().c_str());
    // The stack trace is a map of threads in which "primary_thread" holds the key of the crashing
    // one, so finding the frames takes two lookups. If they are not an array, the count prints as
    // 0 and the list is skipped.
    const PropertyValue& threads = event["stacktrace"];
    const std::string primary = threads["primary_thread"].toString();
    const auto* frames = threads[primary].array();
    std::fprintf(out, "    primary thread \"%s\", %zu frames:\n", primary.c_str(),
                 frames ? frames->size() : 0);
    if (frames)
        for (const PropertyValue& frame : *frames)
            std::fprintf(out, "      %s\n", readableFrameLine(frame.toString()).c_str());
    const auto* images = event["image_list"].array();
    std::fprintf(out, "    %zu images:\n", images ? images->size() : 0);
    if (images)
        for (const PropertyValue& image : *images)
            std::fprintf(out, "      %s\n", image.toString().c_str());
}

// Lets the SDK queue and the network queue run until both are quiet.
void settle() {
    // The queues feed each other, since a finished request can queue a task and a task can start a
    // request; one wait on each would not be enough. The empty block returns once the tasks ahead
    // of it have run. The round count is fixed, so a longer chain is not waited for.
    for (int round = 0; round < 4; ++round) {
        BKNetworkManager::sharedManager().waitUntilAllOperationsAreFinished();
        bk_sync([] {});
    }
}

// With the error code, a folder that does not exist yet counts as 0 files instead of throwing. The
// name is matched by its ending, so any prefix before "crash.mpack" counts.
std::size_t oldCrashFiles() {
    std::size_t count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(bk_sdk_cache_folder() + "/old_crashes", ec))
        count += entry.path().filename().string().ends_with("crash.mpack");
    return count;
}

// The component, which each command here starts, ends with the command, on whichever return.
class ComponentRun {
public:
    ComponentRun() = default;
    ~ComponentRun() { BetaKit::stop(); }
    // A copy would stop the component a second time, at the end of its own scope.
    ComponentRun(const ComponentRun&) = delete;
    ComponentRun& operator=(const ComponentRun&) = delete;
};

} // namespace

std::vector<platform::LaunchOptions::Extra> betaServiceOptions() {
    return {
        {"--sessions-status", "S", "serve: the status of every sessions post, 200, 404 or 503 (default 200)",
         [](const std::string& value, std::string& error) {
             int status = 0;
             // The range alone would let 301 through, so the three statuses are tested as well.
             // Parsing into a local keeps a refused number out of the shared options.
             if (parseNumber(value, 200, 503, status) && (status == 200 || status == 404 || status == 503)) {
                 chosenServiceOptions().sessionsStatus = status;
                 return true;
             }
             error = "--sessions-status wants 200, 404 or 503, not '" + value + "'";
             return false;
         }},
        {"--crash", "HOW",
         "beta takeoff: die after the take-off by a fault (segv) or an uncaught exception (throw)",
         [](const std::string& value, std::string& error) {
             if (value == "segv" || value == "throw") {
                 chosenServiceOptions().crash = value;
                 return true;
             }
             error = "--crash wants segv or throw, not '" + value + "'";
             return false;
         }},
        {"--events", "N", "beta session: the checkpoints the session passes, 0 to 1000 (default 3)",
         [](const std::string& value, std::string& error) {
             // Parsing straight into the shared option is fine here because the range is the whole
             // rule and a refused value leaves the option as it was.
             if (parseNumber(value, 0, 1000, chosenServiceOptions().events))
                 return true;
             error = "--events wants 0 to 1000, not '" + value + "'";
             return false;
         }},
    };
}

std::optional<LoopbackHttpServer::Reply> betaServiceReply(const LoopbackHttpServer::Request& request,
                                                          std::FILE* out) {
    if (request.method != "POST" ||
        (request.path != BKSessionManager::kTokensPath && request.path != BKSessionManager::kSessionsPath))
        return std::nullopt;
    // A body that does not unpack is still answered; only the printed line changes, with "?" in
    // place of the values.
    const auto body = BKMessagePack::unpack(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(request.body.data()), request.body.size()));
    if (request.path == BKSessionManager::kTokensPath) {
        std::fprintf(out, "  beta handshake: token \"%s\", app %s %s\n",
                     body ? (*body)["application_token"].toString().c_str() : "?",
                     body ? (*body)["bundle_info"]["app_name"].toString().c_str() : "?",
                     body ? (*body)["bundle_info"]["app_version"].toString().c_str() : "?");
        std::fflush(out);
        // The answer is packed as MessagePack, the format the request came in, and its bytes
        // become the reply's body.
        const auto reply = BKMessagePack::pack(PropertyValue::Dictionary{{"valid", true},
                                                                         {"send_logs", false},
                                                                         {"send_crashes", true},
                                                                         {"send_checkpoints", true},
                                                                         {"session_keep_alive_timeout", 30}});
        return LoopbackHttpServer::Reply(200, std::string(reply->bytes().begin(), reply->bytes().end()));
    }
    const int status = chosenServiceOptions().sessionsStatus;
    // The count needs a body that unpacked and has a map at its top; otherwise it stays 0 and the
    // line says "not a map".
    const std::size_t pairs = body && body->dictionary() ? body->dictionary()->size() : 0;
    std::fprintf(out, "  beta sessions post: %s; events: %s; answered %d\n",
                 pairs ? ("one map of " + std::to_string(pairs) + " pairs").c_str() : "not a map",
                 body ? describeEvents(*body).c_str() : "", status);
    if (body && (*body)["events"].array())
        for (const PropertyValue& event : *(*body)["events"].array())
            if (event["type"] == PropertyValue("crash"))
                printCrash(out, event);
    std::fflush(out);
    return LoopbackHttpServer::Reply(status);
}

int runBetaSession(std::FILE* out) {
    const ComponentRun run;
    BKLogManager::sharedManager().setLogToConsole(false);
    BKSessionManager& manager = BKSessionManager::sharedSessionManager();
    const int events = chosenServiceOptions().events;
    // The session runs as one block on the SDK queue, so the start, the checkpoints and the end
    // follow each other there without the caller's thread touching the manager.
    bk_sync([&] {
        manager.setApplicationToken("lab-token");
        manager.startSession(false);
        // Counting from 1 names the default three "lab checkpoint 1" to "lab checkpoint 3"; with 0
        // events the session has only its start and end.
        for (int i = 1; i <= events; ++i)
            manager.checkpointHit("lab checkpoint " + std::to_string(i));
        manager.endSession(false);
    });
    // The end event is queued by a task of its own; then everything goes out, one request at a time.
    bk_sync([] {});
    // Flushing before the empty block above could miss the end event, which would then stay among
    // the files counted below.
    bk_sync([] { BKEventManager::flush(); });
    for (int round = 0; round < 4; ++round) {
        BKNetworkManager::sharedManager().waitUntilAllOperationsAreFinished();
        bk_sync([] {});
    }
    // The permissions and the queue folder are read on the SDK queue, where the component changes
    // them.
    bk_sync([&] {
        const auto& p = manager.permissions();
        std::fprintf(
            out, "session %s: %d checkpoints; permissions: valid %d, checkpoints %d, crashes %d, logs %d\n",
            manager.sessionID().value_or("none").c_str(), events, p.applicationTokenValid, p.sendsCheckpoints,
            p.sendsCrashes, p.sendsLogs);
        std::size_t left = 0;
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(manager.eventManager().queueFolderPath(), ec))
            left += entry.path().extension() == ".msgpack";
        std::fprintf(out, "queue files left: %zu%s\n", left,
                     BKNetworkManager::sharedManager().isPaused() ? " (the network queue is paused)" : "");
    });
    return 0;
}

int runBetaTakeOff(const std::string& token, std::FILE* out) {
    const ComponentRun run;
    // A tester's build, which keeps a remote log and sends checkpoints; every step of the component is
    // logged on standard error.
    BKApplicationInformation::_testSetDistributionMethod(std::string("ad_hoc"));
    BKLogManager::sharedManager().setLogToConsole(false);
    // Without a service the run still goes on; nothing can be sent, so the wait below is shortened
    // from 10 seconds to 1.
    const auto url = platform::ServiceEndpoints::url(platform::ServiceEndpoints::kBeta);
    std::fprintf(out, "taking off with \"%s\" against %s\n", token.c_str(),
                 url ? url->c_str() : "no service (WAKELOOP_BETA_URL is not set): everything stays queued");
    std::fflush(out);
    BetaKit::takeOff(token);
    if (!BetaKit::tookOff()) {
        std::fprintf(out, "the component did not take off (see the log)\n");
        return 1;
    }
    // The take-off sends what earlier runs left from another queue: wait a little for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(url ? 10 : 1);
    // The body runs at least once, so the take-off settles even when no old crash is waiting. The
    // deadline is looked at only between rounds, and a slow settle can run past it.
    do {
        settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (oldCrashFiles() > 0 && std::chrono::steady_clock::now() < deadline);
    BetaKit::passCheckpoint("lab checkpoint");
    settle();
    const std::string& crash = chosenServiceOptions().crash;
    if (!crash.empty()) {
        std::fprintf(out,
                     "dying by %s; the crash file is %s/backtrace.mpack ('dump beta --backtrace' reads it, "
                     "the next take-off sends it)\n",
                     crash.c_str(), bk_sdk_cache_folder().c_str());
        // Text still buffered would be lost when the process dies on the next line.
        std::fflush(out);
        labDieBy(crash);
        // Reached only if labDieBy returns, and then the command reports failure.
        return 1;
    }
    // The session ends as the application's would, going to the background.
    platform::NotificationCenter::defaultCenter().post(platform::NotificationCenter::kWillResignActive);
    // The notification only sets the ending off; this wait lets its work finish before the report
    // and before the component is stopped.
    settle();
    std::fprintf(out, "session %s ended; old crash reports left: %zu\n",
                 BKSessionManager::sharedSessionManager().sessionID().value_or("none").c_str(),
                 oldCrashFiles());
    return 0;
}

#include "tools/lab/LabBetaService.h"

#include "betatest/BKEventManager.h"
#include "betatest/BKLogManager.h"
#include "betatest/BKMessagePack.h"
#include "betatest/BKNetworkManager.h"
#include "betatest/BKSessionManager.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/DispatchQueue.h"
#include "platform/loopback/LoopbackHttpServer.h"

#include <filesystem>
#include <string>

using platform::LoopbackHttpServer;
using platform::PropertyValue;

namespace {

struct Options {
    int sessionsStatus = 200;
    int events = 3;
};

Options& options() {
    static Options instance;
    return instance;
}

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

std::string describeEvents(const PropertyValue& body) {
    const PropertyValue& events = body["events"];
    std::string text;
    if (const auto* list = events.array())
        for (const PropertyValue& event : *list)
            text += (text.empty() ? "" : ", ") + event["type"].toString();
    return text;
}

} // namespace

std::vector<platform::LaunchOptions::Extra> betaServiceOptions() {
    return {
        {"--sessions-status", "S", "serve: the status of every sessions post, 200, 404 or 503 (default 200)",
         [](const std::string& value, std::string& error) {
             int status = 0;
             if (parseNumber(value, 200, 503, status) && (status == 200 || status == 404 || status == 503)) {
                 options().sessionsStatus = status;
                 return true;
             }
             error = "--sessions-status wants 200, 404 or 503, not '" + value + "'";
             return false;
         }},
        {"--events", "N", "beta session: the checkpoints the session passes, 0 to 1000 (default 3)",
         [](const std::string& value, std::string& error) {
             if (parseNumber(value, 0, 1000, options().events))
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
    const auto body = BKMessagePack::unpack(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(request.body.data()), request.body.size()));
    if (request.path == BKSessionManager::kTokensPath) {
        std::fprintf(out, "  beta handshake: token \"%s\", app %s %s\n",
                     body ? (*body)["application_token"].toString().c_str() : "?",
                     body ? (*body)["bundle_info"]["app_name"].toString().c_str() : "?",
                     body ? (*body)["bundle_info"]["app_version"].toString().c_str() : "?");
        std::fflush(out);
        const auto reply = BKMessagePack::pack(PropertyValue::Dictionary{{"valid", true},
                                                                         {"send_logs", false},
                                                                         {"send_crashes", true},
                                                                         {"send_checkpoints", true},
                                                                         {"session_keep_alive_timeout", 30}});
        return LoopbackHttpServer::Reply(200, std::string(reply->bytes().begin(), reply->bytes().end()));
    }
    const int status = options().sessionsStatus;
    const std::size_t pairs = body && body->dictionary() ? body->dictionary()->size() : 0;
    std::fprintf(out, "  beta sessions post: %s; events: %s; answered %d\n",
                 pairs ? ("one map of " + std::to_string(pairs) + " pairs").c_str() : "not a map",
                 body ? describeEvents(*body).c_str() : "", status);
    std::fflush(out);
    return LoopbackHttpServer::Reply(status);
}

int runBetaSession(std::FILE* out) {
    BKLogManager::sharedManager().setLogToConsole(false);
    BKSessionManager& manager = BKSessionManager::sharedSessionManager();
    const int events = options().events;
    bk_sync([&] {
        manager.setApplicationToken("lab-token");
        manager.startSession(false);
        for (int i = 1; i <= events; ++i)
            manager.checkpointHit("lab checkpoint " + std::to_string(i));
        manager.endSession(false);
    });
    // The end event is queued by a task of its own; then everything goes out, one request at a time.
    bk_sync([] {});
    bk_sync([] { BKEventManager::flush(); });
    for (int round = 0; round < 4; ++round) {
        BKNetworkManager::sharedManager().waitUntilAllOperationsAreFinished();
        bk_sync([] {});
    }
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

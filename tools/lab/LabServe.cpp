/*
 * Runs the two ends of the lab's network tests: a loopback server that plays the remote services,
 * and a client that sends one upload through the game's own analytics sender. The server hands
 * each request to the analytics route, then to the beta service, then to the Twitter service, and
 * the first that answers wins. The calling thread meanwhile only waits for a signal. The client
 * does all its work with the sender on the sender's queue and polls there until the request ends
 * or time runs out.
 */
#include "tools/lab/LabServe.h"

#include "analytics/telemetry/TelemetryBodyReader.h"
#include "analytics/telemetry/TelemetryDataSender.h"
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryNetworkUtil.h"
#include "app/shell/AppDelegate.h"
#include "betatest/BKSessionManager.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ServiceEndpoints.h"
#include "platform/loopback/LoopbackHttpServer.h"
#include "tools/lab/LabBetaService.h"
#include "tools/lab/LabRequestLog.h"
#include "tools/lab/LabTwitterService.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <string>
#include <thread>

using platform::LoopbackHttpServer;

namespace {

// The analytics service's answer to an upload: chunk 0x011E with one cookie, the visit count.
std::string analyticsReply(int visit) {
    const std::string key = "visit";
    const std::string value = std::to_string(visit);
    // Bytes 2 to 5 are left zero for the chunk's length, which is known only once the rest is
    // appended.
    std::string chunk{'\x01', '\x1E', 0, 0, 0, 0, 0, 0, 0, 1};
    // Each string follows its two-byte length, high byte first. The high byte is fixed at zero,
    // which holds because the key has 5 characters and a printed int at most 11.
    chunk += {0, static_cast<char>(key.size())};
    chunk += key;
    chunk += {0, static_cast<char>(value.size())};
    chunk += value;
    chunk += {0, 0};
    // The length counts the whole chunk, header included. For visit 7 that is 10 + 2 + 5 + 2 + 1 +
    // 2 = 22, stored as 0, 0, 0, 22.
    const auto length = static_cast<std::uint32_t>(chunk.size());
    for (int i = 0; i < 4; ++i)
        chunk[2 + i] = static_cast<char>(length >> (24 - 8 * i));
    return chunk;
}

} // namespace

int runServe(std::uint16_t port, std::FILE* out) {
    // The server's threads inherit a mask that leaves the interrupt to this thread's wait.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    // Atomic because uploads may be served on several threads at once. Declared before the server,
    // so it outlives the handler that refers to it.
    std::atomic<int> visits{0};
    LoopbackHttpServer server(
        [&](const LoopbackHttpServer::Request& request) {
            // The server's threads serve requests at once: each one's lines reach the output together.
            const LabRequestLog log(out);
            // The log ends as the handler returns, so a request's lines are written out before the
            // server has the reply to send.
            std::FILE* const printed = log.stream();
            const std::string type = request.header("Content-Type").value_or("none");
            std::fprintf(printed, "%s %s (%s, %zu bytes)\n", request.method.c_str(), request.target.c_str(),
                         type.c_str(), request.body.size());
            std::fflush(printed);
            if (request.method == "POST" && request.path == TelemetryNetworkUtil::kUploadPath) {
                std::string why;
                const auto body = TelemetryBodyReader::read(
                    std::span(reinterpret_cast<const std::uint8_t*>(request.body.data()),
                              request.body.size()),
                    &why);
                // A body that cannot be read is printed with the reason, yet it is answered and
                // counted like any other.
                std::fputs(body ? TelemetryBodyReader::describe(*body).c_str()
                                : ("  not an upload body: " + why + "\n").c_str(),
                           printed);
                std::fflush(printed);
                return LoopbackHttpServer::Reply(200, analyticsReply(++visits),
                                                 {{"Content-Type", "application/octet-stream"}});
            }
            // An empty result means the route is not that service's, and the request goes on to
            // the next, at last to the 404.
            if (auto beta = betaServiceReply(request, printed))
                return *beta;
            if (auto twitter = twitterServiceReply(request, printed))
                return *twitter;
            return LoopbackHttpServer::Reply(404, "no such service\n");
        },
        port);
    if (!server.listening()) {
        std::fprintf(stderr, "wakeloop-lab: cannot listen on 127.0.0.1:%u; see the log\n", unsigned(port));
        return 1;
    }
    std::fprintf(out, "serving on %s until interrupted\n  analytics  POST %s\n", server.url("").c_str(),
                 server.url(TelemetryNetworkUtil::kUploadPath).c_str());
    std::fprintf(out, "  beta       POST %s, POST %s\n", server.url(BKSessionManager::kTokensPath).c_str(),
                 server.url(BKSessionManager::kSessionsPath).c_str());
    std::fprintf(out, "  twitter    %s, %s, %s, %s\n", server.url("/oauth/...").c_str(),
                 server.url("/1/...").c_str(), server.url("/api/2/upload.xml").c_str(),
                 server.url("/v3/shorten").c_str());
    // Without this a redirected output could hold the addresses back for as long as the wait
    // lasts.
    std::fflush(out);
    int signal = 0;
    // Takes the blocked signal instead of letting it end the process, so the count below is still
    // printed and the exit code is 0.
    sigwait(&stop, &signal);
    std::fprintf(out, "stopped after %d analytics uploads\n", visits.load());
    return 0;
}

int runAnalyticsSend(std::FILE* out) {
    TelemetryGlobalVariableStorage::sharedInstance()->setApiKey(AppDelegate::kTelemetryKey);
    const std::optional<std::string> url = TelemetryNetworkUtil::serverURL();
    std::fprintf(out, "endpoint    %s\n", url ? url->c_str() : "none (set WAKELOOP_ANALYTICS_URL)");
    const std::shared_ptr<platform::DispatchQueue> queue = platform::DispatchQueue::serial("TelemetryQueue");
    const RefPtr<TelemetryDataSender> sender = TelemetryDataSender::setupInstanceWithQueue(queue);
    const std::string text = "wakeloop-lab analytics send";
    bool stored = false;
    // sync returns only after the block has run, so stored is set before it is printed.
    queue->sync(
        [&] { stored = sender->sendSessionsData(TelemetryDataSender::Data(text.begin(), text.end())); });
    std::fprintf(out, "stored      %s (%zu bytes)\n", stored ? "YES" : "NO", text.size());
    // The request gives up after 20 s; a little more covers the queue.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    std::size_t running = 0, waiting = 0;
    bool accepted = false;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // All three values are read in one block on the sender's queue, so they belong to the same
        // moment.
        queue->sync([&] {
            running = sender->runningTaskCount();
            waiting = sender->dataIndex()
                          ->notSentBlocksForDataKey(TelemetryDataSender::dataKey().value_or(""))
                          .size();
            accepted = sender->everSentReportSuccessfully();
        });
    } while (running > 0 && std::chrono::steady_clock::now() < end);
    std::fprintf(out, "outcome     %s; %zu blocks wait; accepted ever %s\n",
                 running > 0    ? "no answer yet"
                 : waiting == 0 ? "accepted"
                                : "not accepted",
                 waiting, accepted ? "YES" : "NO");
    TelemetryDataSender::cleanup();
    // A body that was never stored leaves nothing waiting either, so an empty list alone does not
    // prove success.
    return stored && waiting == 0 ? 0 : 1;
}

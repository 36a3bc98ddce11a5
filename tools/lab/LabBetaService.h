#pragma once

#include "platform/core/LaunchOptions.h"
#include "platform/loopback/LoopbackHttpServer.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The beta-testing service on this machine (the routes of `wakeloop-lab serve`), and a session of the dormant
// component driven against it:
//
//     wakeloop-lab serve [--port N] [--sessions-status 200|404|503]
//     WAKELOOP_BETA_URL=http://127.0.0.1:N wakeloop-lab beta session [--events N]
//     WAKELOOP_BETA_URL=http://127.0.0.1:N wakeloop-lab beta takeoff TOKEN [--crash segv|throw]
//
// The service answers the handshake (a valid token that may send crashes and checkpoints but no logs, a
// 30-second keep-alive) and every sessions post with the chosen status, printing what each request carries;
// other requests are not its own (nullopt). The session starts, passes N checkpoints, ends and flushes its
// queue files, then reports what is left. The take-off starts the component as a host would (a tester's
// build): it sends what crashes earlier runs left, passes a checkpoint, and then either dies as asked (the
// crash file waits for the next take-off) or ends its session as an application going to the background.
// The service prints a crash it is sent: how it died, the crashing thread's frames and the images.
std::optional<platform::LoopbackHttpServer::Reply>
betaServiceReply(const platform::LoopbackHttpServer::Request& request, std::FILE* out);
int runBetaSession(std::FILE* out);
int runBetaTakeOff(const std::string& token, std::FILE* out);
std::vector<platform::LaunchOptions::Extra> betaServiceOptions();

#pragma once

#include <cstdint>
#include <cstdio>

// The remote services simulated on 127.0.0.1 until the process is interrupted (Ctrl-C): every request is
// printed as it arrives. The analytics route ("POST /aas.do") answers each upload with a cookie chunk
// holding a visit count, as the service would; the beta-testing service's routes are LabBetaService's,
// Twitter's LabTwitterService's. Returns the lab's exit code: 1 when the port cannot be bound.
int runServe(std::uint16_t port, std::FILE* out);

// Stores one small upload body through the analytics sender, sends it to the endpoint of
// WAKELOOP_ANALYTICS_URL and waits for the outcome. 0 once the service accepted it; 1 when it is still
// stored (no endpoint, a failure, no answer in time) or could not be stored.
int runAnalyticsSend(std::FILE* out);

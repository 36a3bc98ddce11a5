/*
 * Shuts a program down from a destructor: the given stops run first, in their order, then the
 * platform's shared workers are stopped, and threads that ThreadHooks still lists are logged.
 */
#include "platform/core/ProgramEnd.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Log.h"
#include "platform/core/NetworkReachability.h"
#include "platform/core/ThreadHooks.h"

#include <exception>
#include <string>

namespace platform {

ProgramEnd::ProgramEnd(std::vector<Stop> stops) : _stops(std::move(stops)) {}

ProgramEnd::~ProgramEnd() {
    for (const Stop& stop : _stops) {
        // One stop that fails must not keep the others, nor the platform's, from running.
        try {
            // An empty function would throw when called, so it is skipped. Exceptions end in this
            // loop because one leaving a destructor terminates the program.
            if (stop)
                stop();
        } catch (const std::exception& e) {
            Log::error("the program's end: a stop failed: %s", e.what());
        } catch (...) {
            Log::error("the program's end: a stop failed");
        }
    }
    // The result is dropped here; the log line is the report.
    stopPlatformWorkers();
}

bool ProgramEnd::stopPlatformWorkers() {
    DispatchQueue::global().stop();
    HttpClient::shared().stop();
    NetworkReachability::shared().stopWatching();
    // Asked after the stops, so that a worker they have ended is not reported.
    const std::vector<std::string> running = ThreadHooks::running();
    if (running.empty())
        return true;
    std::string names;
    for (const std::string& role : running)
        names += (names.empty() ? "\"" : ", \"") + role + "\"";
    Log::error("%zu thread(s) of ours still run as the program ends, under statics about to be destroyed: %s",
               running.size(), names.c_str());
    return false;
}

} // namespace platform

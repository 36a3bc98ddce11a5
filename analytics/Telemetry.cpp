/*
 * Keeps the key and errors of one analytics session in a function-local static, which the methods
 * reach through session() and lock by its mutex. startSession replaces the key and drops earlier
 * errors, logError appends, and the two readers return copies made under the lock.
 */
#include "analytics/Telemetry.h"

#include "platform/Log.h"

#include <mutex>

namespace {

struct Session {
    std::mutex mutex;
    std::string key;
    std::vector<Telemetry::Error> errors;
};

Session& session() {
    static Session instance;
    return instance;
}

} // namespace

void Telemetry::startSession(const std::string& applicationKey) {
    Session& s = session();
    std::lock_guard lock(s.mutex);
    s.key = applicationKey;
    s.errors.clear();
    platform::Log::info("analytics: session started for %s", applicationKey.c_str());
}

void Telemetry::logError(const std::string& name, const std::string& message, const std::string& exception) {
    {
        Session& s = session();
        std::lock_guard lock(s.mutex);
        s.errors.push_back({name, message, exception});
    }
    // Logged after the lock is released, so slow log output does not hold up other threads that
    // use the session.
    platform::Log::error("analytics: error %s: %s (%s)", name.c_str(), message.c_str(), exception.c_str());
}

std::string Telemetry::sessionKey() {
    Session& s = session();
    std::lock_guard lock(s.mutex);
    return s.key;
}

std::vector<Telemetry::Error> Telemetry::errors() {
    Session& s = session();
    std::lock_guard lock(s.mutex);
    return s.errors;
}

void Telemetry::reset() {
    Session& s = session();
    std::lock_guard lock(s.mutex);
    s.key.clear();
    s.errors.clear();
}

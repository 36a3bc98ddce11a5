#pragma once

#include <string>
#include <vector>

// The analytics session of the running game, as far as the game starts it and reports errors into it. The
// session is kept in memory and every error also goes to the log, so that a crash report reaches stderr
// even when nothing else survives.
class Telemetry {
public:
    struct Error {
        std::string name;
        std::string message;
        std::string exception; // what the exception said; empty when there was none
    };

    Telemetry() = delete;

    // Starts the session under the application's key; a later call starts a new session.
    static void startSession(const std::string& applicationKey);
    // Records an error with the exception that caused it. Safe from any thread.
    static void logError(const std::string& name, const std::string& message, const std::string& exception);

    // The running session's key (empty before the first start) and the errors recorded in it.
    static std::string sessionKey();
    static std::vector<Error> errors();
    // Forgets the session, for tests that start the game more than once in one process.
    static void reset();
};

#pragma once

#include "platform/core/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <string>

// The public face of the beta-testing component: a host takes off once with its application token, and
// sessions then follow the application's lifecycle (or the host's own calls, with manual sessions), with
// checkpoints and feedback going out, a flush timer uploading what is queued, and crashes captured into a
// file that the next take-off sends. The game never takes off, so the component stays dormant in it.
//
// Every operation hands its work to the SDK queue, where all of the component's state lives: `takeOff`,
// `setOptions` and the ends of sessions wait for it, the rest do not. Refusals are log lines, never errors.
class BetaKit {
public:
    static constexpr std::uint64_t kDefaultFlushSeconds = 60;
    static constexpr std::uint64_t kMinimumFlushSeconds = 30;
    static constexpr const char* kTokensPage = "https://beta.wakeloop.net/tokens";

    // Once per process (every other operation makes sure of it): the folder's upgrade, then the folder.
    static void initialize();

    // Starts the component, once; a missing token or an old team token (one with "_") is refused.
    static void takeOff(const std::optional<std::string>& token);
    // Keys handled one by one; see the option names below.
    static void setOptions(const platform::PropertyValue::Dictionary& options);
    static void addCustomEnvironmentInformation(const std::string& information, const std::string& key);
    static void setDeviceIdentifier(const std::string& identifier);
    static void passCheckpoint(const std::string& name);
    static void submitFeedback(const std::optional<std::string>& feedback);
    // Only with "BKOptionManualSessions".
    static void manuallyStartSession();
    static void manuallyEndSession();
    // The lifecycle's targets: did-become-active starts, will-resign-active and will-terminate end.
    static void _automaticStartSession();
    static void _automaticEndSession();
    // Uploads what is queued now and restarts the flush timer's count.
    static void flush();
    // The component's threads ended, its work on its way done first (the take-off's look at old crashes
    // and sessions, the requests running and their replies, the log): its host calls it as it ends, so
    // that none of them runs on into static destruction. A later operation starts them again.
    static void stop();

    // What the facade holds, read on the SDK queue (for the tools and tests).
    static bool tookOff();
    static bool inSession();
    static std::uint64_t flushInterval();
    // The running flush timer's interval, none without a timer.
    static std::optional<double> flushTimerInterval();

    // For tests. The work on its way run to its end: the take-off's look at old crashes and sessions, the
    // requests (those not started are dropped) and their replies, the log.
    static void _testSettle();
    // Back to how a fresh install's first process finds the component: its work settled, its timers,
    // observers and sessions gone, its state forgotten, its folder emptied and its keys of the defaults
    // removed. For tests, which share one process; a host never calls it.
    static void _testReset();

private:
    static void _startSession(bool manual);
    static void _endSession(bool manual);
};

// The option names of `setOptions`.
namespace BKOption {
constexpr const char* kReinstallCrashHandlers = "reinstallCrashHandlers";
constexpr const char* kReportCrashes = "BKOptionReportCrashes";
constexpr const char* kLogOnCheckpoint = "BKOptionLogOnCheckpoint";
constexpr const char* kLogToConsole = "logToConsole";
constexpr const char* kLogToSTDERR = "logToSTDERR";
constexpr const char* kSendLogOnlyOnCrash = "sendLogOnlyOnCrash";
constexpr const char* kManualSessions = "BKOptionManualSessions";
constexpr const char* kDisableInAppUpdates = "disableInAppUpdates";
constexpr const char* kSessionKeepAliveTimeout = "BKOptionSessionKeepAliveTimeout";
constexpr const char* kFlushSecondsInterval = "BKOptionFlushSecondsInterval";
} // namespace BKOption

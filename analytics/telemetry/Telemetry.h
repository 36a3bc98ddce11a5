#pragma once

#include "analytics/telemetry/PageViewSource.h"

#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"

#include <exception>
#include <string>
#include <system_error>

// The analytics component as the application reaches it: class operations only. Each checks its
// arguments, asks the gate (`sendUsageInfo`, always YES here), and then stores a setting or hands the call
// to the running session (TelemetryImpl), whose queue runs it later. Calls made before `startSession` reach
// no session; settings still keep their values for it.
//
// The game calls two of them: `startSession` once at launch, and `logError` from its uncaught-exception
// handler. Names and error ids arrive as property values, as callers from data may send anything; one that
// is not text is refused with a log line.
//
//     Telemetry::startSession(AppDelegate::kTelemetryKey);
//     Telemetry::logEvent("race", PropertyValue::Dictionary{{"track", 4}});
//     Telemetry::logError("Uncaught", "Crash!", "std::out_of_range: vector::at");
class Telemetry {
public:
    using Value = platform::PropertyValue;

    Telemetry() = delete;

    // --- Start and end ---
    // Starts the component once per process: the settings take the key, the lifecycle is observed, the
    // first session starts and the saved ones are uploaded. A later call only logs.
    static void startSession(const std::string& apiKey);
    static void startSession(const std::string& apiKey, const Value& launchOptions);
    // A new session; the running one is archived.
    static void createAndSendSession();
    // Ends the session and waits until it has.
    static void endSession();
    static void pauseSession();
    static void pauseBackgroundSession();
    // Lets the whole component go (session, sender, caches, settings), after the queue has run what it
    // holds: the next `startSession` starts afresh.
    static void shutdown();

    // --- The application's lifecycle, as observed from the start ---
    // Ends the session, waits (at most 2 s) for the uploads running, and stops the component's queue and
    // cancels what still runs before the process ends.
    static void applicationWillTerminate();
    static void applicationWillResignActive();
    static void applicationWillEnterForeground();
    // Resumes the session when the pause lasted at most the continue interval; starts a new one otherwise.
    static void applicationDidBecomeActive();

    // --- Settings ---
    static void setAppVersion(const std::string& version);
    static std::string getTelemetryAgentVersion();
    static void setLogLevel(int level);
    static void setDebugLogEnabled(bool enabled);
    static int sessionContinueSeconds();
    static void setSessionContinueSeconds(int seconds);
    static void setMaxSessionsSaved(int maximum);
    static void setLaunchOptions(const Value& options);
    static void setEventLoggingEnabled(bool enabled);
    static void setServerURL(const std::string& url);
    static void setAppCloudServerToStaging(bool staging);
    static void setSecureTransportEnabled(bool enabled);
    // Stored until a crash reporter exists; one is made at start when crash reporting is on then.
    static void setCrashReportingEnabled(bool enabled);
    static void setSessionReportsOnCloseEnabled(bool enabled);
    static void setSessionReportsOnPauseEnabled(bool enabled);
    static void setBackgroundSessionEnabled(bool enabled);
    static void setShowErrorInLogEnabled(bool enabled);
    static bool sendUsageInfo() { return true; }

    // --- User data ---
    static void setLatitude(double latitude, double longitude, float horizontalAccuracy,
                            float verticalAccuracy);
    static void setUserID(const std::string& userID);
    static void setGender(const Value& gender);
    static void setAge(int years);
    // Opting out lets exactly one more upload go, the one that ends the running session.
    static void setTelemetryOptOut(bool optOut);
    static bool hasUserOptedOut();

    // --- Origins, events, errors, page views ---
    static void addOrigin(const Value& originName, const Value& originVersion,
                          const Value::Dictionary& parameters = {});
    static void logEvent(const Value& eventName, const Value& parameters = {}, bool timed = false);
    static void endTimedEvent(const Value& eventName, const Value& parameters);
    // With the crash reporter's live report when crash reporting is on.
    static void logError(const Value& errorId, const Value& message, const std::exception* exception);
    static void logError(const Value& errorId, const Value& message, const std::error_code& error);
    // The exception as its description ("std::out_of_range: vector::at").
    static void logError(const Value& errorId, const Value& message, const std::string& exception);
    // An exception that ends the process (its type's name and its text), caught where no terminate handler
    // sees it: with crash reporting on, the crash reporter writes its report of it now.
    static void recordUncaughtException(const std::string& name, const std::string& reason);
    static void logAllPageViews(const RefPtr<PageViewSource>& target);
    static void logAllPageViewsForTarget(const RefPtr<PageViewSource>& target);
    static void stopLogPageViewsForTarget(const RefPtr<PageViewSource>& target);
    static void logPageView();

    // The property-list form of launch options: every dictionary of the value (itself, or the elements
    // of an array) adds its entries as lists of text to the settings' launch options.
    static void parsePropertyList(const Value& value);
    static void parseDictionary(const Value::Dictionary& dictionary);

private:
    // The gate: NO (logged with the operation's name) when usage may not be sent.
    static bool open(const char* operation);
};

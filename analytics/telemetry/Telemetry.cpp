/*
 * Takes the application's analytics calls and passes them to the current session, to the stored
 * settings, or to both. startSession sets up crash reporting, the lifecycle observers and the
 * helper services, then createAndSendSession makes the session and replays the stored settings
 * into it. After that, lifecycle notifications pause, resume, replace or end the session. Methods
 * gated by open() only log while usage information is off, and a call meant for the session is
 * dropped when there is none. Values kept in the settings outlast a session and reach the next
 * one.
 */
#include "analytics/telemetry/Telemetry.h"

#include "analytics/telemetry/TelemetryCrashReporting.h"
#include "analytics/telemetry/TelemetryDataSender.h"
#include "analytics/telemetry/TelemetryFileCache.h"
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryHeartBeater.h"
#include "analytics/telemetry/TelemetryImpl.h"
#include "analytics/telemetry/TelemetryNetworkUtil.h"
#include "analytics/telemetry/TelemetryPageViewDelegate.h"
#include "analytics/telemetry/TelemetryPageViewDelegateOld.h"
#include "analytics/telemetry/TelemetryPageViewInterposer.h"
#include "analytics/telemetry/TelemetrySession.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/ApplicationState.h"
#include "platform/core/NotificationCenter.h"

#include <chrono>
#include <mutex>
#include <vector>

using platform::NotificationCenter;
using platform::PropertyValue;
using Protocol = TelemetryProtocolData;
using Settings = TelemetryGlobalVariableStorage;

namespace {

// How long the end of the process waits for the uploads still running.
constexpr std::chrono::seconds kUploadsWaitAtTermination{2};

// The lock around the started flag, and the lifecycle observers the start adds.
struct Lifecycle {
    std::mutex mutex;
    std::vector<NotificationCenter::Subscription> subscriptions;
};

// A function-local static is built on first use, and C++ makes that construction thread-safe, so
// the mutex exists before any caller can lock it.
Lifecycle& lifecycle() {
    static Lifecycle instance;
    return instance;
}

RefPtr<Settings> settings() {
    return Settings::sharedInstance();
}

// The live report of the moment when crash reporting is on and a reporter runs; otherwise none.
TelemetrySession::Data liveReport() {
    // An empty result covers three cases: reporting is off, no reporter is stored, or the report
    // failed. The logError overloads pass it on as it is, so an error is still recorded without a
    // report.
    const RefPtr<Settings> storage = settings();
    const RefPtr<TelemetryCrashReporting> reporter = storage->telemetryCrashReporter();
    if (!storage->crashReportingEnabled() || !reporter)
        return {};
    std::string error;
    std::optional<TelemetrySession::Data> report = reporter->generateLiveReport(&error);
    if (!report) {
        TelemetryUtil::log("TelemetrySession: Failed to generate crash report: %s", error.c_str());
        return {};
    }
    // Moves the report out of the local optional, which spares a copy of its bytes.
    return std::move(*report);
}

// What a launch option's value gives as text, one entry per value (an array gives its elements).
void appendTexts(const PropertyValue& value, PropertyValue::Array& texts, bool inArray = false) {
    // Scalars become one text each. Null, dictionaries and other types add nothing, which
    // parseDictionary relies on to leave such entries out.
    switch (value.type()) {
    case PropertyValue::Type::String:
    case PropertyValue::Type::Bool:
    case PropertyValue::Type::Integer:
    case PropertyValue::Type::Real:
        texts.emplace_back(value.toString());
        break;
    case PropertyValue::Type::Array:
        // Just one level of array is opened: for [1, [2, 3], 4] the inner array is skipped and the
        // texts come from 1 and 4.
        if (!inArray)
            for (const PropertyValue& element : *value.array())
                appendTexts(element, texts, true);
        break;
    default:
        break;
    }
}

} // namespace

// The gate the public calls go through. `operation` serves only the log line, so a call refused
// here leaves its name in the log and has no other effect.
bool Telemetry::open(const char* operation) {
    if (sendUsageInfo())
        return true;
    TelemetryUtil::log("Telemetry: %s disabled.", operation);
    return false;
}

// --- Start and end ---

void Telemetry::startSession(const std::string& apiKey) {
    {
        // The flag is tested and set under one lock, so of two threads starting at once only one
        // goes on. The block ends before the rest of the start because the mutex is not recursive
        // and is locked again below for the subscriptions.
        Lifecycle& state = lifecycle();
        std::lock_guard lock(state.mutex);
        if (settings()->startSessionCalled()) {
            TelemetryUtil::logError(
                "Telemetry: startSession has been called already. It should only be called once. Returning.");
            return;
        }
        TelemetryUtil::log("Telemetry: startSession called for the first time");
        // Set before the gate is asked, so a start made while usage information is off still
        // counts as the one start.
        settings()->setStartSessionCalled(true);
    }
    if (!open("+[Telemetry startSession:]"))
        return;
    // The key goes to the log only at the debug level, never above.
    TelemetryUtil::log("Telemetry: Start session called with apiKey[%s]", apiKey.c_str());
    TelemetryUtil::logError("Telemetry: Starting session on Agent Version [%s] ",
                            getTelemetryAgentVersion().c_str());

    const RefPtr<Settings> storage = settings();
    // A reporter that is already stored is kept and not enabled a second time.
    if (storage->crashReportingEnabled() && !storage->telemetryCrashReporter()) {
        TelemetryUtil::log("Telemetry: crash reporting enabled");
        // From here a non-empty `error` means failure. It begins with the text for the case where
        // make() gives no reporter, is cleared once there is one, and gets a general text if
        // enabling fails without giving a reason.
        std::string error = "no crash reporter is linked";
        const RefPtr<TelemetryCrashReporting> reporter =
            TelemetryCrashReporting::make(TelemetryCrashReporting::kSignalHandlerTypeSignals,
                                          TelemetryCrashReporting::kSymbolicationStrategyAll);
        if (reporter) {
            // Stored before it is enabled, so the reporter stays in the settings even if enabling
            // it fails.
            storage->setTelemetryCrashReporter(reporter);
            error.clear();
            if (reporter->enableCrashReporter(&error))
                error.clear();
            else if (error.empty())
                error = "the crash reporter could not be enabled";
        }
        if (!error.empty())
            TelemetryUtil::log("Telemetry: Failed to initialize crash reporter: %s", error.c_str());
    }
    // Must come before the file cache and createAndSendSession, which both read the key back from
    // the settings.
    storage->setApiKey(apiKey);

    {
        Lifecycle& state = lifecycle();
        std::lock_guard lock(state.mutex);
        NotificationCenter& center = NotificationCenter::defaultCenter();
        // The subscriptions are kept in the lifecycle state until shutdown or
        // applicationWillTerminate clears them. The callbacks capture nothing and look up the
        // session when they run, so they stay valid when the session is replaced.
        state.subscriptions.push_back(center.observe(NotificationCenter::kWillTerminate,
                                                     [](const auto&) { applicationWillTerminate(); }));
        state.subscriptions.push_back(center.observe(NotificationCenter::kWillResignActive,
                                                     [](const auto&) { applicationWillResignActive(); }));
        state.subscriptions.push_back(center.observe(NotificationCenter::kWillEnterForeground,
                                                     [](const auto&) { applicationWillEnterForeground(); }));
        state.subscriptions.push_back(center.observe(NotificationCenter::kDidBecomeActive,
                                                     [](const auto&) { applicationDidBecomeActive(); }));
    }

    TelemetryNetworkUtil::initNetworkReachability();
    TelemetryHeartBeater::createAndStartInstance(1.0);
    TelemetryFileCache::createInstanceWithApiKey(storage->apiKey().value_or(""),
                                                 TelemetrySession::getAgentVersion());
    // The session is looked up at each page view instead of being captured, because
    // applicationDidBecomeActive may have put a new one in its place after a long pause.
    TelemetryPageViewInterposer::setPageViewCounter([] {
        if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
            session->maybeIncrementPageView();
    });
    // Runs after the observers, the heartbeat, the file cache and the page view counter are in
    // place, so the session's first send already finds them set up.
    createAndSendSession();
    TelemetryUtil::cleanupStoredIdentifierForVendor();
    TelemetryUtil::log("Telemetry: Finish starting session with apiKey[%s]",
                       storage->apiKey().value_or("").c_str());
}

void Telemetry::startSession(const std::string& apiKey, const Value& launchOptions) {
    if (!open("+[Telemetry startSession:withOptions:]"))
        return;
    // Options go into the settings first, so they are there when startSession creates the session.
    setLaunchOptions(launchOptions);
    startSession(apiKey);
}

void Telemetry::createAndSendSession() {
    if (!open("+[Telemetry createAndSendSession]"))
        return;
    // Used by the first start and again after a long pause. The new session gets its configuration
    // from the settings, so choices made before the start or during an earlier session carry over.
    const RefPtr<Settings> storage = settings();
    const RefPtr<TelemetryImpl> session = TelemetrySession::setupCurrentSessionWithKey(storage->apiKey());
    // These setters write the same value back to the settings and hand it to the session that was
    // just made current. With setEventLoggingEnabled(false) called before the start, for example,
    // there was no session to tell; the false waits in the settings and reaches the session here.
    setSessionReportsOnCloseEnabled(storage->sessionReportsOnCloseEnabled());
    setSessionReportsOnPauseEnabled(storage->sessionReportsOnPauseEnabled());
    setBackgroundSessionEnabled(storage->backgroundSessionEnabled());
    setEventLoggingEnabled(storage->eventLoggingEnabled());
    setCrashReportingEnabled(storage->crashReportingEnabled());
    setAge(storage->age());
    // User ID and gender are optional and are passed on only if they were set, so an unset one is
    // never sent as empty text.
    if (const std::optional<std::string> userID = storage->userID())
        setUserID(*userID);
    if (const std::optional<std::string> gender = storage->gender())
        setGender(*gender);
    // Comes last so that the session already has the settings above when it is sent.
    session->sendSessionsToServerForCreateSession();
}

void Telemetry::endSession() {
    if (!open("+[Telemetry endSession]"))
        return;
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->endSession();
}

void Telemetry::pauseSession() {
    if (!open("+[Telemetry pauseSession]"))
        return;
    // Stored even when there is no session: applicationDidBecomeActive measures the length of the
    // pause from this time.
    settings()->setPauseTime(Protocol::now());
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->pauseSession();
}

void Telemetry::pauseBackgroundSession() {
    // Does nothing unless the application is in the background at the moment of the call, so it
    // cannot pause a session that is in use on screen.
    if (platform::ApplicationState::shared().state() == platform::ApplicationState::State::Background)
        pauseSession();
}

void Telemetry::shutdown() {
    if (!open("+[Telemetry shutdown]"))
        return;
    {
        // The sources of new calls go first, the observers and then the page view counter, so that
        // no callback reaches a session that is being taken down. The settings go last, after the
        // parts that were set up from them.
        Lifecycle& state = lifecycle();
        std::lock_guard lock(state.mutex);
        state.subscriptions.clear();
    }
    TelemetryPageViewInterposer::setPageViewCounter(nullptr);
    TelemetryHeartBeater::cleanup();
    TelemetrySession::cleanup();
    TelemetryFileCache::cleanup();
    Settings::cleanup();
}

// --- Lifecycle ---

void Telemetry::applicationWillTerminate() {
    // Passes the gate in endSession; the waiting and cleanup below run whether or not usage
    // information is on.
    endSession();
    // The uploads running now, the session's own last, get their answer first (within the bound the
    // uncaught-exception path also gives the queue): one cancelled after the service took its body would
    // be sent again by the next start.
    if (const RefPtr<TelemetryDataSender> sender = TelemetryDataSender::instance())
        sender->waitForRunningTasks(kUploadsWaitAtTermination);
    // The process ends next: the queue stops here, with the uploads still running cancelled (their bodies
    // stay stored for the next start), so that no upload's answer runs on it while the process is taken
    // down. The settings stay, and with them the start that was made.
    {
        Lifecycle& state = lifecycle();
        std::lock_guard lock(state.mutex);
        state.subscriptions.clear();
    }
    TelemetryHeartBeater::cleanup();
    TelemetrySession::cleanup();
}

void Telemetry::applicationWillResignActive() {
    // With background sessions enabled the session runs on here, and pausing it is left to
    // pauseSession or pauseBackgroundSession.
    if (!settings()->backgroundSessionEnabled())
        pauseSession();
}

void Telemetry::applicationWillEnterForeground() {
    if (!open("+[Telemetry applicationWillEnterForeground]"))
        return;
    // Only marks the session. Whether it is resumed or replaced is decided in
    // applicationDidBecomeActive, from the length of the pause.
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->markSessionAsResuming();
}

void Telemetry::applicationDidBecomeActive() {
    if (!open("+[Telemetry applicationDidBecomeActive]"))
        return;
    const RefPtr<Settings> storage = settings();
    const std::int64_t elapsed = Protocol::timeIntervalFrom(storage->pauseTime(), Protocol::now());
    // The elapsed time is in milliseconds and the setting in seconds; the cast comes before the
    // multiplication so that a large setting cannot overflow an int. With a setting of 10, a pause
    // of 10000 ms resumes the session and one of 10001 ms starts a new one.
    if (elapsed <= static_cast<std::int64_t>(storage->pauseSecondsBeforeStartingNewSession()) * 1000) {
        if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
            session->resumeSession();
    } else {
        createAndSendSession();
    }
}

// --- Settings ---

void Telemetry::setAppVersion(const std::string& version) {
    if (!open("+[Telemetry setAppVersion:]"))
        return;
    // The version is accepted only while there is no current session; a later call is logged and
    // leaves the stored version as it was.
    if (TelemetrySession::currentSession()) {
        TelemetryUtil::logError("Telemetry: Please call setAppVersion before startSession.");
        return;
    }
    TelemetryUtil::log("Telemetry: setAppVersion[%s]", version.c_str());
    settings()->setAppVersion(version);
}

std::string Telemetry::getTelemetryAgentVersion() {
    return TelemetrySession::getAgentVersionWithBuild();
}

void Telemetry::setLogLevel(int level) {
    TelemetryUtil::setLogLevel(level);
}

void Telemetry::setDebugLogEnabled(bool enabled) {
    // Shares one level with setLogLevel, so the later call wins. Switching debug logging off goes
    // to the default level, not back to a level set earlier.
    TelemetryUtil::setLogLevel(enabled ? TelemetryUtil::kVerboseLogLevel : TelemetryUtil::kDefaultLogLevel);
}

int Telemetry::sessionContinueSeconds() {
    return settings()->pauseSecondsBeforeStartingNewSession();
}

void Telemetry::setSessionContinueSeconds(int seconds) {
    if (open("+[Telemetry setSessionContinueSeconds:]"))
        settings()->setPauseSecondsBeforeStartingNewSession(seconds);
}

void Telemetry::setMaxSessionsSaved(int maximum) {
    if (open("+[Telemetry setMaxSessionsSaved:]"))
        TelemetrySession::setMaxSessions(maximum);
}

void Telemetry::setLaunchOptions(const Value& options) {
    if (options.isNull() || !open("+[Telemetry setLaunchOptions:]"))
        return;
    // The size before the known keys are handled; compared again at the end to tell whether any of
    // them added an entry.
    const std::size_t before = settings()->launchOptions().size();
    TelemetryUtil::log("TelemetrySession: Setting launchOptions [%s], count %lu ",
                       TelemetryUtil::describe(options).c_str(), static_cast<unsigned long>(before));
    if (const Value::Dictionary* entries = options.dictionary()) {
        // Copies one known option, if present, into the stored launch options under `storedAs`. A
        // null `logLine` stores it without a log line of its own.
        const auto wrapped = [&](const char* key, const char* storedAs, const char* logLine) {
            const auto found = entries->find(key);
            if (found == entries->end())
                return;
            if (logLine)
                TelemetryUtil::log(logLine, TelemetryUtil::describe(found->second).c_str());
            // The value is wrapped in an array of one element, the same shape that parseDictionary
            // stores: "abc" becomes ["abc"].
            const Value value(Value::Array{found->second});
            settings()->editLaunchOptions(
                [&](Settings::LaunchOptions& options) { options[storedAs] = value; });
        };
        wrapped("UIApplicationLaunchOptionsURLKey", "UIApplicationLaunchOptionsURLKey",
                "TelemetrySession: Getting launchOptions from UIApplicationLaunchOptionsURLKey[%s] ");
        wrapped("UIApplicationLaunchOptionsSourceApplicationKey",
                "UIApplicationLaunchOptionsSourceApplicationKey",
                "TelemetrySession: Getting launchOptions from "
                "UIApplicationLaunchOptionsSourceApplicationKey[%s] ");
        // Despite the "Flag" in the stored key, the entry holds the option's own value in an
        // array, not a boolean.
        wrapped("UIApplicationLaunchOptionsRemoteNotificationKey",
                "UIApplicationLaunchOptionsRemoteNotificationKeyFlag", nullptr);
        wrapped("UIApplicationLaunchOptionsLocationKey", "UIApplicationLaunchOptionsLocationKeyFlag",
                nullptr);
        if (const auto found = entries->find("UIApplicationLaunchOptionsNewsstandDownloadsKey");
            found != entries->end())
            settings()->editLaunchOptions([&](Settings::LaunchOptions& options) {
                // Stored as it came, without the array that `wrapped` puts around the other
                // values.
                options["UIApplicationLaunchOptionsNewsstandDownloadsKey"] = found->second;
            });
        // The annotation is not stored under its own key: the entries inside it become launch
        // options under their own names.
        if (const auto found = entries->find("UIApplicationLaunchOptionsAnnotationKey");
            found != entries->end())
            parsePropertyList(found->second);
    }
    // No entry was added, so the options are read as a plain property list whose own keys are
    // kept. This is how a dictionary without any of the known keys gets in.
    if (settings()->launchOptions().size() == before)
        parsePropertyList(options);
}

void Telemetry::parsePropertyList(const Value& value) {
    // Takes a dictionary or an array of dictionaries. Array elements of another type are skipped,
    // and a lone scalar stores nothing.
    if (const Value::Array* elements = value.array()) {
        for (const Value& element : *elements)
            if (const Value::Dictionary* dictionary = element.dictionary())
                parseDictionary(*dictionary);
    } else if (const Value::Dictionary* dictionary = value.dictionary()) {
        parseDictionary(*dictionary);
    }
}

void Telemetry::parseDictionary(const Value::Dictionary& dictionary) {
    for (const auto& entry : dictionary) {
        const std::string& key = entry.first;
        Value::Array texts;
        appendTexts(entry.second, texts);
        // An entry without any text, such as a nested dictionary or an empty array, is left out
        // instead of being stored empty. For "mode": ["easy", "hard"] the key "mode" gets both
        // texts; an entry already stored under that key is replaced.
        if (!texts.empty())
            settings()->editLaunchOptions(
                [&](Settings::LaunchOptions& options) { options[key] = Value(std::move(texts)); });
    }
}

void Telemetry::setEventLoggingEnabled(bool enabled) {
    if (!open("+[Telemetry setEventLoggingEnabled:]"))
        return;
    // The pattern of the session switches: the settings keep the value for sessions created later,
    // and the current session, if there is one, gets it at once.
    settings()->setEventLoggingEnabled(enabled);
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->setEventLoggingEnabled(enabled);
}

void Telemetry::setServerURL(const std::string& url) {
    // Not gated by open(), so the server can be chosen while usage information is off.
    TelemetryNetworkUtil::setServerURL(url);
}

void Telemetry::setAppCloudServerToStaging(bool staging) {
    TelemetryNetworkUtil::setAppCloudServerToStaging(staging);
}

void Telemetry::setSecureTransportEnabled(bool enabled) {
    if (open("+[Telemetry setSecureTransportEnabled:]"))
        TelemetryNetworkUtil::setSecureTransportEnabled(enabled);
}

void Telemetry::setCrashReportingEnabled(bool enabled) {
    if (!open("+[Telemetry setCrashReportingEnabled:]"))
        return;
    // This changes the switch but creates no reporter; in this class only startSession does that.
    // Switched on after the start, it has an effect on reports only if a reporter is already
    // stored.
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->setCrashReportingEnabled(enabled);
    settings()->setCrashReportingEnabled(enabled);
}

void Telemetry::setSessionReportsOnCloseEnabled(bool enabled) {
    if (!open("+[Telemetry setSessionReportsOnCloseEnabled:]"))
        return;
    settings()->setSessionReportsOnCloseEnabled(enabled);
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->setSessionReportsOnCloseEnabled(enabled);
}

void Telemetry::setSessionReportsOnPauseEnabled(bool enabled) {
    if (!open("+[Telemetry setSessionReportsOnPauseEnabled:]"))
        return;
    settings()->setSessionReportsOnPauseEnabled(enabled);
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->setSessionReportsOnPauseEnabled(enabled);
}

void Telemetry::setBackgroundSessionEnabled(bool enabled) {
    if (!open("+[Telemetry setBackgroundSessionEnabled:]"))
        return;
    TelemetryUtil::log("Telemetry: Background session enabled[%d]", enabled);
    // Goes to the settings alone, because applicationWillResignActive reads it from there.
    settings()->setBackgroundSessionEnabled(enabled);
}

void Telemetry::setShowErrorInLogEnabled(bool enabled) {
    if (open("+[Telemetry setShowErrorInLogEnabled:]"))
        TelemetryUtil::setShowErrorInLogEnabled(enabled);
}

// --- User data ---

void Telemetry::setLatitude(double latitude, double longitude, float horizontalAccuracy,
                            float verticalAccuracy) {
    if (!open("+[Telemetry setLatitude:longitude:horizontalAccuracy:verticalAccuracy:]"))
        return;
    // Unlike age or gender, the position is not kept in the settings: without a current session it
    // is dropped, and createAndSendSession does not carry it over to the next one.
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->setLatitude(latitude, longitude, horizontalAccuracy, verticalAccuracy);
}

void Telemetry::setUserID(const std::string& userID) {
    if (!open("+[Telemetry setUserID:]"))
        return;
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->setUserID(userID);
    TelemetryUtil::log("Telemetry: setUserID[%s]", userID.c_str());
    settings()->setUserID(userID);
}

void Telemetry::setGender(const Value& gender) {
    const std::string* text = gender.string();
    // The type is checked before the gate, so a wrong type is logged even while usage information
    // is off. `text` points into `gender` and is valid only during this call.
    if (!text) {
        TelemetryUtil::log("Telemetry: setGender failed -- gender must be of NSString type.");
        return;
    }
    if (!open("+[Telemetry setGender:]"))
        return;
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->setGenderAsString(*text);
    TelemetryUtil::log("Telemetry: setGender[%s]", text->c_str());
    settings()->setGender(*text);
}

void Telemetry::setAge(int years) {
    if (!open("+[Telemetry setAge:]"))
        return;
    settings()->setAge(years);
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->setAgeInYears(years);
}

void Telemetry::setTelemetryOptOut(bool optOut) {
    // The earlier state has to be read before it is overwritten. Only the change from taking part
    // to opted out goes on: repeating an opt-out, or opting back in, stops after the setting.
    const bool before = TelemetryUtil::hasUserOptedOut();
    TelemetryUtil::setTelemetryOptOut(optOut);
    if (before || !optOut)
        return;
    settings()->setOptOutSessionPending(true);
    // Ends the session directly instead of through endSession, whose gate could refuse the call
    // now that the user has opted out.
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->endSessionAsync();
}

bool Telemetry::hasUserOptedOut() {
    return TelemetryUtil::hasUserOptedOut();
}

// --- Origins, events, errors, page views ---

void Telemetry::addOrigin(const Value& originName, const Value& originVersion,
                          const Value::Dictionary& parameters) {
    const std::string* name = originName.string();
    const std::string* version = originVersion.string();
    if (!name) {
        TelemetryUtil::log("Telemetry: Origin not added -- originName must be of NSString type.");
        return;
    }
    if (!version) {
        TelemetryUtil::log("Telemetry: Origin not added -- originVersion must be of NSString type.");
        return;
    }
    // Origins are recorded in the settings and need no session, so they can be added before the
    // start.
    if (open("+[Telemetry addOrigin:withVersion:withParameters:]"))
        settings()->recordOrigin(*name, *version, parameters);
}

void Telemetry::logEvent(const Value& eventName, const Value& parameters, bool timed) {
    const std::string* name = eventName.string();
    if (!name) {
        TelemetryUtil::log("Telemetry: Event not logged -- eventName must be of NSString type.");
        return;
    }
    if (!open("+[Telemetry logEvent:withParameters:timed:]"))
        return;
    const Value::Dictionary* entries = parameters.dictionary();
    // Parameters that are not a dictionary, null included, count as none: the event is still
    // recorded, with an empty dictionary.
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->recordEvent(*name, entries ? *entries : Value::Dictionary(), timed);
}

void Telemetry::endTimedEvent(const Value& eventName, const Value& parameters) {
    const std::string* name = eventName.string();
    if (!name) {
        TelemetryUtil::log("Telemetry: Event not logged -- eventName must be of NSString type.");
        return;
    }
    if (!open("+[Telemetry endTimedEvent:withParameters:]"))
        return;
    // Parameters are treated as in logEvent, so a timed event can be ended without passing any.
    const Value::Dictionary* entries = parameters.dictionary();
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->endTimedEvent(*name, entries ? *entries : Value::Dictionary());
}

namespace {

// The id and message as text, or none with the facade's log line.
bool errorTexts(const PropertyValue& errorId, const PropertyValue& message, const std::string*& id,
                const std::string*& text) {
    // The pointers refer to text inside the caller's values, so they must not outlive them. The id
    // is checked first: when both are wrong, only the line about the id is logged.
    id = errorId.string();
    text = message.string();
    if (!id) {
        TelemetryUtil::log("Telemetry: Error not logged -- errorId must be of NSString type.");
        return false;
    }
    if (!text) {
        TelemetryUtil::log("Telemetry: Error not logged -- message must be of NSString type.");
        return false;
    }
    return true;
}

} // namespace

void Telemetry::logError(const Value& errorId, const Value& message, const std::exception* exception) {
    const std::string *id = nullptr, *text = nullptr;
    // The texts are checked before the gate, so a wrong type is logged even while usage
    // information is off.
    if (!errorTexts(errorId, message, id, text) || !open("+[Telemetry logError:message:exception:]"))
        return;
    // The live report is generated inside this condition because it is work that would be wasted
    // without a session to record it.
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->recordError(*id, *text, exception, liveReport());
}

void Telemetry::logError(const Value& errorId, const Value& message, const std::error_code& error) {
    const std::string *id = nullptr, *text = nullptr;
    if (!errorTexts(errorId, message, id, text) || !open("+[Telemetry logError:message:error:]"))
        return;
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->recordError(*id, *text, error, liveReport());
}

void Telemetry::logError(const Value& errorId, const Value& message, const std::string& exception) {
    const std::string *id = nullptr, *text = nullptr;
    if (!errorTexts(errorId, message, id, text) || !open("+[Telemetry logError:message:exception:]"))
        return;
    // An exception given as text goes to recordException, while the other two overloads use
    // recordError.
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->recordException(*id, *text, exception, liveReport());
}

void Telemetry::recordUncaughtException(const std::string& name, const std::string& reason) {
    // Needs neither the gate nor a session, only a stored reporter and crash reporting switched
    // on; otherwise the exception is dropped without a log line.
    const RefPtr<Settings> storage = settings();
    if (const RefPtr<TelemetryCrashReporting> reporter = storage->telemetryCrashReporter();
        reporter && storage->crashReportingEnabled())
        reporter->reportUncaughtException(name, reason);
}

void Telemetry::logAllPageViews(const RefPtr<PageViewSource>& target) {
    // Attaches a different delegate class from logAllPageViewsForTarget, so
    // stopLogPageViewsForTarget, which works through TelemetryPageViewDelegate, is the counterpart
    // of that method and not of this one.
    if (open("+[Telemetry logAllPageViews:]"))
        TelemetryPageViewDelegateOld::createDelegateOnTarget(target);
}

void Telemetry::logAllPageViewsForTarget(const RefPtr<PageViewSource>& target) {
    if (!sendUsageInfo()) {
        TelemetryUtil::log("Telemetry: logAllPageViews disabled.");
        return;
    }
    TelemetryPageViewDelegate::createDelegateOnTarget(target);
}

void Telemetry::stopLogPageViewsForTarget(const RefPtr<PageViewSource>& target) {
    // Not gated, so a delegate attached earlier can be removed after usage information has been
    // switched off.
    TelemetryPageViewDelegate::destroyDelegateOnTarget(target);
}

void Telemetry::logPageView() {
    if (!open("+[Telemetry logPageView]"))
        return;
    // The same session call that the page view counter set in startSession makes, so manual and
    // automatic page views are counted by one rule.
    if (const RefPtr<TelemetryImpl> session = TelemetrySession::currentSession())
        session->maybeIncrementPageView();
}

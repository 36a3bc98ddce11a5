/*
 * Turns the host's calls into tasks of the SDK queue, where they reach the session, event and log
 * managers. Take-off opens the way: it accepts the token, learns whether the build is a production
 * one and, unless sessions are manual, ties them to the application becoming active and resigning.
 * Starting a session is posted and returns at once, while ending one waits for the queue and then
 * flushes. The flush timer exists only during a session. Options that take-off reads must be set
 * before it, and stopping waits for the work that take-off left in the background.
 */
#include "betatest/BetaKit.h"

#include "betatest/BKAppUpdater.h"
#include "betatest/BKApplicationInformation.h"
#include "betatest/BKDeviceInfo.h"
#include "betatest/BKEventManager.h"
#include "betatest/BKLogManager.h"
#include "betatest/BKNetworkManager.h"
#include "betatest/BKSDKUpgradeManager.h"
#include "betatest/BKSessionManager.h"
#include "betatest/BKTimer.h"
#include "betatest/BetaKitCrash.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/core/ApplicationState.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

using platform::NotificationCenter;
using platform::PropertyValue;

namespace {

// The facade's state: touched on the SDK queue only, but for the production flag, which the operations
// that do not wait read on the caller's thread.
struct FacadeState {
    // Set by the one take-off that is accepted; a refused token leaves it false, so the host may
    // call again with a proper one.
    bool tookOff = false;
    // Cannot change after take-off, which decides by it whether to observe the application's
    // state.
    bool manualSessions = false;
    bool inSession = false;
    std::atomic<bool> isProductionBuild{true}; // nothing is sent before take-off
    // Read once, at take-off, which is why the option is refused afterwards.
    bool reportCrashes = true;
    // 0 means no timed flushes; other values set through the options are at least the minimum.
    std::uint64_t flushInterval = BetaKit::kDefaultFlushSeconds;
    // Null outside a session and while timed flushes are turned off.
    RefPtr<BKTimer> flushTimer;
    std::vector<NotificationCenter::Subscription> lifecycle;
    // The take-offs whose old crashes and sessions are still being seen to, off the SDK queue.
    std::mutex housekeepingMutex;
    std::condition_variable housekeepingDone;
    // Guarded by the mutex above rather than by the SDK queue, because the background task lowers
    // it and stop() waits on it from the caller's thread.
    int housekeeping = 0;
};

FacadeState& facade() {
    // Never destroyed: the timer's and the notifications' tasks may run while the process exits.
    static FacadeState* const state = std::make_unique<FacadeState>().release();
    return *state;
}

void startFlushTimer() {
    FacadeState& s = facade();
    // Does nothing when a timer is already there, so callers need not check and a second timer
    // cannot start beside the first.
    if (s.flushInterval == 0 || s.flushTimer)
        return;
    s.flushTimer = BKTimer::initWithInterval(static_cast<double>(s.flushInterval), bk_sdk_queue(),
                                             [] { BKEventManager::flush(); });
}

void dropFlushTimer() {
    FacadeState& s = facade();
    if (s.flushTimer)
        s.flushTimer->invalidate();
    s.flushTimer = nullptr;
}

// The seconds of "BKOptionFlushSecondsInterval": a whole count; anything that is not a number, and a
// number below 1, counts as 0.
std::uint64_t flushSeconds(const PropertyValue& value) {
    if (!value.isNumber())
        return 0;
    const double seconds = value.toDouble();
    // The negated comparison also sends NaN to 0. A value of 0.5 gives 0, which turns the timer
    // off, and 12.7 is cut to 12.
    if (!(seconds >= 1))
        return 0;
    // This is 2 to the power of 64, the first double too large for the result; converting it or
    // more would be undefined behaviour.
    if (seconds >= 18446744073709551616.0)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(seconds);
}

void setFlushInterval(std::uint64_t seconds) {
    FacadeState& s = facade();
    // 0 is let through because it means off; a positive value below the minimum is raised to it.
    if (seconds > 0 && seconds < BetaKit::kMinimumFlushSeconds)
        seconds = BetaKit::kMinimumFlushSeconds;
    s.flushInterval = seconds;
    if (seconds == 0) {
        dropFlushTimer();
        bk_log_string("BetaKit: Flush Timer turned off");
        return;
    }
    // A running timer takes the new interval and counts again from now. The start below then finds
    // it and does nothing, so it creates a timer only when flushing had been off during a session.
    if (s.flushTimer)
        s.flushTimer->setInterval(static_cast<double>(seconds));
    if (s.inSession)
        startFlushTimer();
    bk_log_format("BetaKit: Flush interval changed to %lu", static_cast<unsigned long>(seconds));
}

// One option, on the SDK queue; the first key that matches handles it.
void setOption(const std::string& key, const PropertyValue& value) {
    FacadeState& s = facade();
    if (key == BKOption::kReinstallCrashHandlers) {
        if (value.toBool())
            bk_install_crash_handlers();
    } else if (key == BKOption::kReportCrashes) {
        if (s.tookOff)
            bk_log_string(
                "**BETAKIT WARNING**: You must set the `BKOptionReportCrashes` option before calling "
                "`takeOff:`");
        else
            s.reportCrashes = value.toBool();
    } else if (key == BKOption::kLogOnCheckpoint) {
        BKLogManager::sharedManager().setLogCheckpoints(value.toBool());
    } else if (key == BKOption::kLogToConsole) {
        BKLogManager::sharedManager().setLogToConsole(value.toBool());
    } else if (key == BKOption::kLogToSTDERR) {
        BKLogManager::sharedManager().setLogToSTDERR(value.toBool());
    } else if (key == BKOption::kSendLogOnlyOnCrash) {
        BKSessionManager::sharedSessionManager().setSendLogOnlyOnCrash(value.toBool());
    } else if (key == BKOption::kManualSessions) {
        if (s.tookOff)
            bk_log_string("**BETAKIT WARNING**: You must set the `BKOptionManualSessions` option before "
                          "calling `takeOff:`");
        else
            s.manualSessions = value.toBool();
    } else if (key == BKOption::kDisableInAppUpdates) {
        BKAppUpdater::setInAppUpdatesDisabled(value.toBool());
    } else if (key == BKOption::kSessionKeepAliveTimeout) {
        BKSessionManager::sharedSessionManager().setSessionKeepAliveTimeout(value.toDouble());
    } else if (key == BKOption::kFlushSecondsInterval) {
        setFlushInterval(flushSeconds(value));
    } else {
        // An unknown key is only logged; the other options of the same call still apply.
        bk_log_format("BetaKit: The key %s is not a valid option", key.c_str());
    }
}

} // namespace

void BetaKit::initialize() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The upgrade may empty the component's folder, so the folder is created, and cleaned of
        // leftovers, only after it.
        BKSDKUpgradeManager::sharedSDKUpgradeManager().upgradeSDKIfNecessary();
        std::error_code ec;
        std::filesystem::create_directories(bk_sdk_cache_folder(), ec);
        // What writers killed at their rename left anywhere in the component's folder.
        platform::AtomicFile::removeStaleTemporariesIn(bk_sdk_cache_folder(), "beta-testing folder", true);
    });
}

void BetaKit::takeOff(const std::optional<std::string>& token) {
    initialize();
    bool installCrashHandlers = false;
    bool tookOffNow = false;
    // Waits for the SDK queue, so the outcome is known here before the crash handlers are
    // installed and the background work is posted.
    bk_sync([&] {
        FacadeState& s = facade();
        if (s.tookOff) {
            bk_log_string("**BETAKIT WARNING**: You may not call takeOff: more than once");
            return;
        }
        // An underscore is taken as the mark of a Team Token. A missing token gets the same
        // warning, and neither counts as a take-off.
        if (!token || token->find('_') != std::string::npos) {
            bk_log_format(
                "**BETAKIT WARNING**:\nIt looks like you have used a Team Token. BetaKit SDK 1.2 and "
                "higher require an Application Token. You will find your application's token on "
                "the application's page of the dashboard, %s",
                kTokensPage);
            return;
        }
        BKApplicationInformation::setApplicationToken(*token);
        BKSessionManager::sharedSessionManager().setApplicationToken(*token);
        // This flag and the next are set before a session can start below, since _startSession
        // reads both.
        s.tookOff = true;
        s.isProductionBuild = BKApplicationInformation::isProduction();
        tookOffNow = true;
        installCrashHandlers = s.reportCrashes;
        // With manual sessions the application's state is not observed at all, and sessions start
        // and end by the host's calls alone.
        if (s.manualSessions)
            return;
        // An application that is already active has had its notification, so the first session is
        // started here instead of waiting for the next one.
        if (platform::ApplicationState::shared().state() == platform::ApplicationState::State::Active)
            _automaticStartSession();
        NotificationCenter& center = NotificationCenter::defaultCenter();
        const auto start = [](const platform::Notification&) { _automaticStartSession(); };
        const auto end = [](const platform::Notification&) { _automaticEndSession(); };
        s.lifecycle.push_back(center.observe(NotificationCenter::kDidBecomeActive, start));
        s.lifecycle.push_back(center.observe(NotificationCenter::kWillResignActive, end));
        // Termination may follow a resignation. The second call then finds no session and does
        // nothing, so the session is ended once.
        s.lifecycle.push_back(center.observe(NotificationCenter::kWillTerminate, end));
    });
    if (!tookOffNow)
        return;
    // On the caller's thread, so that the crash handlers' own stack serves the host's thread, where a
    // stack overflow would happen, rather than the SDK queue's.
    if (installCrashHandlers)
        bk_install_crash_handlers();
    {
        FacadeState& s = facade();
        std::lock_guard lock(s.housekeepingMutex);
        // Counted before the task is posted: a stop() right after take-off would otherwise see 0
        // and not wait for it.
        ++s.housekeeping;
    }
    // Off the caller's thread and the SDK queue, so that take-off does not wait for old reports
    // and sessions.
    platform::DispatchQueue::global().async([] {
        bk_send_old_crashes();
        BKSessionManager::sharedSessionManager().endOldSessions();
        FacadeState& s = facade();
        {
            std::lock_guard lock(s.housekeepingMutex);
            --s.housekeeping;
        }
        // Signalled after the count has changed under the lock, so a waiter that wakes finds the
        // new value.
        s.housekeepingDone.notify_all();
    });
}

void BetaKit::setOptions(const PropertyValue::Dictionary& options) {
    initialize();
    bk_sync([&] {
        for (const auto& [key, value] : options)
            setOption(key, value);
    });
}

void BetaKit::addCustomEnvironmentInformation(const std::string& information, const std::string& key) {
    initialize();
    // The flag is true until take-off, so information added before it is dropped, as it is in a
    // production build.
    if (facade().isProductionBuild)
        return;
    bk_async([information, key] { BKDeviceInfo::addCustomEnvironmentInformation(information, key); });
}

void BetaKit::setDeviceIdentifier(const std::string&) {}

void BetaKit::passCheckpoint(const std::string& name) {
    initialize();
    // Logged on the caller's thread whether or not the component has taken off; only the recording
    // below depends on that.
    if (BKLogManager::sharedManager().logCheckpoints())
        bk_log_format("BetaKit: Checkpoint Passed - %s", name.c_str());
    // Whether the component took off is read inside the task, because that flag belongs to the SDK
    // queue. The name is copied, since the task may run after the caller's string is gone.
    bk_async([name] {
        const FacadeState& s = facade();
        if (s.tookOff && !s.isProductionBuild)
            BKSessionManager::sharedSessionManager().checkpointHit(name);
    });
}

void BetaKit::submitFeedback(const std::optional<std::string>& feedback) {
    initialize();
    // A missing text is passed on as it is, and the session manager deals with it.
    bk_async([feedback] {
        const FacadeState& s = facade();
        if (s.tookOff && !s.isProductionBuild)
            BKSessionManager::sharedSessionManager().respondToFeedbackCustom(feedback);
    });
}

void BetaKit::manuallyStartSession() {
    _startSession(true);
}

void BetaKit::manuallyEndSession() {
    _endSession(true);
}

void BetaKit::_automaticStartSession() {
    _startSession(false);
}

void BetaKit::_automaticEndSession() {
    _endSession(false);
}

void BetaKit::_startSession(bool manual) {
    initialize();
    // Runs on the caller's thread, ahead of the queued start, and even if that start is then
    // refused; the atomic flag is the only state read here.
    if (!facade().isProductionBuild)
        BKLogManager::sharedManager().prepareToStartSession();
    bk_async([manual] {
        FacadeState& s = facade();
        if (!s.tookOff) {
            bk_log_string("**BETAKIT WARNING**: You cannot start a session without properly taking off");
            return;
        }
        if (manual && !s.manualSessions) {
            bk_log_string(
                "**BETAKIT WARNING**: You cannot manually start a session without turning on manual "
                "sessions. Use option `BKOptionManualSessions`");
            return;
        }
        // A start while a session runs is ignored, for instance when take-off has started one and
        // the application then reports that it became active.
        if (s.inSession)
            return;
        s.inSession = true;
        BKSessionManager& manager = BKSessionManager::sharedSessionManager();
        // Taken before the start, which may keep the last session's identifier. If it was A and is
        // still A, the session was continued; if there was none before, or it changed to B, a new
        // one was started.
        const std::optional<std::string> before = manager.sessionID();
        manager.startSession(manual);
        startFlushTimer();
        // Must follow startSession, which settles the identifier that the log manager is given.
        if (!s.isProductionBuild)
            BKLogManager::sharedManager().setCurrentSessionID(manager.sessionID());
        bk_log_string(before && before == manager.sessionID() ? "BetaKit: Continuing Session"
                                                              : "BetaKit: Started Session");
    });
}

void BetaKit::_endSession(bool manual) {
    initialize();
    bool ended = false;
    // Waits, so that the session is closed when the call returns; a terminating application may
    // not get round to a task that is only posted.
    bk_sync([&] {
        FacadeState& s = facade();
        if (manual && !s.manualSessions) {
            bk_log_string("**BETAKIT WARNING**: You cannot manually end a session without turning on manual "
                          "sessions. Use option `BKOptionManualSessions`");
            return;
        }
        if (!s.inSession)
            return;
        s.inSession = false;
        bk_log_string("BetaKit: Ending Session");
        BKSessionManager::sharedSessionManager().endSession(manual);
        // Dropped before the flush below, which then has no timer to restart.
        dropFlushTimer();
        ended = true;
    });
    // Only a call that really ended a session flushes; a refused or repeated one does not.
    if (ended)
        flush();
}

void BetaKit::flush() {
    initialize();
    auto& application = platform::ApplicationState::shared();
    // Begun before the task is posted, so that it also covers the wait in the queue. Each one
    // begun here is ended by the task that carries its id.
    const auto task = application.beginBackgroundTask({});
    bk_async([task] {
        BKEventManager::flush();
        // The next timed flush comes a full interval after this one: with an interval of 60
        // seconds, a flush at second 50 moves it from second 60 to second 110. The timer's own
        // firings call the event manager directly and do not pass here.
        if (facade().flushTimer)
            facade().flushTimer->restart();
        platform::ApplicationState::shared().endBackgroundTask(task);
    });
}

bool BetaKit::tookOff() {
    bool result = false;
    // The flag belongs to the SDK queue, so it is read there, and the call waits for the tasks
    // ahead of it. The getters below do the same.
    bk_sync([&] { result = facade().tookOff; });
    return result;
}

bool BetaKit::inSession() {
    bool result = false;
    bk_sync([&] { result = facade().inSession; });
    return result;
}

std::uint64_t BetaKit::flushInterval() {
    std::uint64_t result = 0;
    bk_sync([&] { result = facade().flushInterval; });
    return result;
}

std::optional<double> BetaKit::flushTimerInterval() {
    std::optional<double> result;
    // Checked and read in one task, so the timer cannot be dropped in between. The result is empty
    // outside a session or with flushing turned off.
    bk_sync([&] {
        if (facade().flushTimer && facade().flushTimer->isValid())
            result = facade().flushTimer->interval();
    });
    return result;
}

void BetaKit::stop() {
    FacadeState& s = facade();
    {
        // The background work of take-off comes first, as it still needs the managers and queues
        // that are stopped below.
        std::unique_lock lock(s.housekeepingMutex);
        s.housekeepingDone.wait(lock, [&] { return s.housekeeping == 0; });
    }
    // The requests running end and their replies, on the SDK queue, run; those the network queue keeps
    // while paused stay queued on disk for the next run.
    BKNetworkManager::sharedManager().stop();
    // After the network manager, whose completions are posted to this queue, and before the log
    // manager, which the queue's tasks still call.
    bk_sdk_queue()->stop();
    BKLogManager::sharedManager().stop();
}

void BetaKit::_testSettle() {
    initialize();
    FacadeState& s = facade();
    {
        std::unique_lock lock(s.housekeepingMutex);
        s.housekeepingDone.wait(lock, [&] { return s.housekeeping == 0; });
    }
    // The running request ends and its reply runs, which may queue more.
    BKNetworkManager& network = BKNetworkManager::sharedManager();
    // Each round cancels what is queued, waits for the request in progress and then lets its reply
    // run. If a reply of the first round queues another request, the second round cancels it.
    for (int round = 0; round < 3; ++round) {
        network.cancelAllOperations();
        network.waitUntilAllOperationsAreFinished();
        // An empty task that is waited for: when it has run, the replies posted before it have run
        // too.
        bk_sync([] {});
    }
    BKLogManager::sharedManager().waitUntilIdle();
}

void BetaKit::_testReset() {
    // Outside the task below, since settling itself waits for the SDK queue.
    _testSettle();
    FacadeState& s = facade();
    BKNetworkManager& network = BKNetworkManager::sharedManager();
    // In one task of the SDK queue, where the component's state lives: nothing of it runs in between.
    bk_sync([&] {
        dropFlushTimer();
        // Cleared along with the take-off flag, so that the next take-off adds its observers to an
        // empty list rather than to the old ones.
        s.lifecycle.clear();
        s.tookOff = false;
        s.manualSessions = false;
        s.inSession = false;
        // Back to the value before take-off, so that the calls which check it on the caller's
        // thread drop their data again.
        s.isProductionBuild = true;
        s.reportCrashes = true;
        s.flushInterval = kDefaultFlushSeconds;
        network._testReset();
        BKLogManager::sharedManager()._testReset();
        BKEventManager::_testReset();
        BKApplicationInformation::_testReset();
        BKDeviceInfo::_testReset();
        BKAppUpdater::_testReset();
        // A folder without its version file is a fresh install's: the upgrade empties it.
        std::error_code ec;
        std::filesystem::remove(bk_sdk_cache_folder() + "/" + BKSDKUpgradeManager::kVersionFileName, ec);
        BKSDKUpgradeManager::sharedSDKUpgradeManager().upgradeSDKIfNecessary();
        // After the folder, whose permissions file and queue folder it reads.
        BKSessionManager::sharedSessionManager()._testReset();
    });
    // These keys live in the standard defaults, outside the component's folder, so emptying the
    // folder does not remove them.
    platform::Defaults& defaults = platform::Defaults::standard();
    defaults.remove(BKSessionManager::kFirstSessionKey);
    defaults.remove(BKAppUpdater::kSkippedVersionKey);
    defaults.synchronize();
}

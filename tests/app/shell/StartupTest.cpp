/*
 * Runs AppDelegate's launch and crash paths against state shared by the whole process: the
 * standard defaults, the default cloud store, the telemetry session and the sharing configuration.
 * Tests that launch in this process empty both stores before and after and take the singletons
 * down by hand, or the next launch would meet what the last one left. The death tests let a child
 * process fail, then read its defaults, session file or crash report back from disk, since nothing
 * in the child's memory reaches the parent.
 */
#include "analytics/telemetry/Telemetry.h"
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryImpl.h"
#include "analytics/telemetry/TelemetryUtil.h"
#include "analytics/telemetry/crash/TelemetryCrashReport.h"
#include "analytics/telemetry/crash/TelemetryCrashReporter.h"
#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "career/CloudUserDefaults.h"
#include "career/GlobalDataManager.h"
#include "career/League.h"
#include "career/PilotPlayer.h"
#include "engine/core/base/VLException.h"
#include "engine/core/scene/VLNode.h"
#include "engine/core/time/VLScheduler.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/CloudStore.h"
#include "platform/core/Defaults.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"

#include "PrivateHome.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

using platform::CloudStore;
using platform::Defaults;
using platform::PropertyValue;

// The analytics session a crashed child process left in its file, with the errors it recorded.
std::vector<std::pair<std::string, std::string>> errorsLeftByTheCrash() {
    // The session was started in the child, so this process sets the key and registers the coders
    // itself before it reads the file.
    TelemetryGlobalVariableStorage::sharedInstance()->setApiKey(AppDelegate::kTelemetryKey);
    TelemetrySession::registerCoders();
    const PropertyValue stored =
        TelemetryUtil::safeUnarchiveObjectWithFile(TelemetrySession::currentSessionFilePath());
    std::vector<std::pair<std::string, std::string>> errors;
    // If what was read is not a TelemetrySession the list stays empty, so the caller's comparison
    // fails instead of a null pointer being followed.
    if (const TelemetrySession* session = stored.objectAs<TelemetrySession>())
        for (const auto& error : session->errors())
            errors.emplace_back(error->errorString(), error->errorMessage());
    return errors;
}

// Called before a death test, so that an error from an earlier session cannot pass for one the
// child recorded. The key is set first, as in the reader above, so that both work under the same
// one.
void forgetAnalyticsSession() {
    TelemetryGlobalVariableStorage::sharedInstance()->setApiKey(AppDelegate::kTelemetryKey);
    TelemetrySession::removeCurrentSessionFile();
}

// Both stores are shared by the process and outlive a test, so a launch test calls this at its
// start for a known state and at its end to leave nothing behind.
void emptyStores() {
    for (const auto& [key, value] : Defaults::standard().snapshot())
        Defaults::standard().remove(key);
    CloudStore& cloud = CloudStore::defaultStore();
    for (const auto& [key, value] : cloud.snapshot())
        cloud.remove(key);
}

TEST(StartupTest, OldCloudSavesAreFlushedOnceOnTheFirstLaunchOnly) {
    struct Case {
        const char* what;
        PropertyValue wasLaunched;
        PropertyValue version;
        const char* cloudKey; // besides a key of the current format
        bool flushed;
    };
    // Read together, the rows say that a flush needs a launch flag other than the boolean true,
    // and besides it either the integer version 2 or a cloud key of the old format. The kind of a
    // value matters: text "2" and the real number 2.0 are not version 2, while "YES" and 1 do not
    // count as launched, so those two rows still flush.
    const Case cases[] = {
        {"a first launch", nullptr, nullptr, nullptr, false},
        {"a first launch of version 2", false, 2, nullptr, true},
        {"old-format keys in the cloud", false, 0, "?2!iCloudgold", true},
        {"old-format keys, profile 0", nullptr, nullptr, "iCloudname", true},
        {"already launched", true, 2, "iCloudgold", false},
        {"version 3", false, 3, nullptr, false},
        {"a version that is text", nullptr, "2", nullptr, false},
        {"a version that is a real number", nullptr, 2.0, nullptr, false},
        {"a launch flag that is text", "YES", 2, nullptr, true},
        {"a launch flag that is a number", 1, 2, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emptyStores();
        Defaults::standard().set(AppDelegate::kWasLaunchedKey, c.wasLaunched);
        Defaults::standard().set(AppDelegate::kVersionKey, c.version);
        CloudStore& cloud = CloudStore::defaultStore();
        // This key is there in each case, so an empty snapshot afterwards can only come from a
        // flush. The rows without a cloud key of their own, such as the first launch, also show
        // that a key of the current format does not cause one.
        cloud.set("?22!iCloudgold", "MZXW6");
        if (c.cloudKey)
            cloud.set(c.cloudKey, 1);
        AppDelegate::saveFileTransmogrification();
        EXPECT_EQ(cloud.snapshot().empty(), c.flushed);
        // The flag is written whether or not a flush took place. That is what limits the flush to
        // one launch: the old-format key added below would otherwise bring on another.
        EXPECT_EQ(Defaults::standard().object(AppDelegate::kWasLaunchedKey), PropertyValue(true));

        // The next launch leaves the cloud alone.
        cloud.set("iCloudgold", 1);
        AppDelegate::saveFileTransmogrification();
        EXPECT_FALSE(cloud.snapshot().empty());
    }
    emptyStores();
}

TEST(StartupTest, LoadingWritesTheVersionStartsAnalyticsAndConfiguresSharingOnce) {
    // The start-up's services hand out autoreleased objects, as in the frame loop that drains them.
    AutoreleasePool pool;
    emptyStores();
    // Starts one version behind, so that finding 3 afterwards proves that loading wrote it.
    Defaults::standard().set(AppDelegate::kVersionKey, 2);
    // An earlier test in this process may have left either of these running, and the kit refuses a
    // second configuration, as the throw below shows.
    Telemetry::shutdown();
    SHRConfiguration::purgeSharedInstance();
    AppDelegate::loadStuff();
    EXPECT_EQ(Defaults::standard().object(AppDelegate::kVersionKey), PropertyValue(3));
    const RefPtr<TelemetryImpl> analytics = TelemetrySession::currentSession();
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(analytics->apiKey(), "QH5GOVO1JR8JL5VPO3OP");
    ASSERT_NE(SHRConfiguration::sharedInstance(), nullptr);
    EXPECT_NE(SHRConfiguration::sharedInstance()->configurator(), nullptr);
    // Why the loading screen must load once: the sharing kit takes one configuration per process.
    EXPECT_THROW(AppDelegate::setUpSharing(), VLException);
    // The stores are emptied after the services are gone, so that anything written during the
    // teardown is cleared too.
    GlobalDataManager::destroy();
    SHR::stopReplayingOfflineQueue();
    SHR::purgeCurrentHelper();
    SHRConfiguration::purgeSharedInstance();
    Telemetry::shutdown();
    emptyStores();
}

// The career is loaded at start-up, and a rebuild reads the profile that is current then.
TEST(StartupTest, TheCareerLoadsAtStartAndARebuildReadsTheCurrentProfile) {
    // The start-up's services hand out autoreleased objects, as in the frame loop that drains them.
    AutoreleasePool pool;
    emptyStores();
    Telemetry::shutdown();
    SHRConfiguration::purgeSharedInstance();
    AppDelegate::loadStuff();
    // Both stores were empty before the launch, so this name is a default and not a saved one.
    EXPECT_EQ(CloudUserDefaults::objectForKey("name"), PropertyValue("player1"));
    ASSERT_TRUE(GlobalDataManager::sharedInstance()->getLeague(0));
    GlobalSettings::sharedInstance()->setCurrentProfile(1);
    // The value comes first and the key second. It is written after the switch to profile 1, so a
    // rebuild that kept the pilot made at launch would not answer with this name.
    CloudUserDefaults::setString("Skipper", "name");
    AppDelegate::reconstructDatas();
    EXPECT_EQ(GlobalDataManager::sharedInstance()->pilotPlayer()->name(), "Skipper");
    // The settings object is not torn down here, so the profile is put back for the tests that
    // follow.
    GlobalSettings::sharedInstance()->setCurrentProfile(0);
    GlobalDataManager::destroy();
    SHR::stopReplayingOfflineQueue();
    SHR::purgeCurrentHelper();
    SHRConfiguration::purgeSharedInstance();
    Telemetry::shutdown();
    emptyStores();
}

// An exception that escapes a frame is reported: the defaults reach the disk, analytics hears of it, and
// the process ends.
TEST(StartupDeathTest, AnExceptionFromAScheduledUpdateIsSavedReportedAndEnds) {
    // The check after the crash opens a new Defaults on this path. The parent's standard object
    // never sees the child's write, so only a value that reached the disk can satisfy it.
    const std::string file = Defaults::standard().path();
    forgetAnalyticsSession();
    // The statement runs in a child that must die, and its error output must match the pattern.
    // The doubled backslashes make the parentheses literal ones.
    EXPECT_DEATH(
        {
            Telemetry::startSession(AppDelegate::kTelemetryKey);
            Defaults::standard().set("11iCloudgold", 4242);
            const RefPtr<VLScheduler> scheduler = RefPtr<VLScheduler>::make();
            const RefPtr<VLNode> target = RefPtr<VLNode>::make();
            scheduler->scheduleBlockForKey("boom", target.get(), 0, VLTimer::RepeatForever, VLDelay(0), false,
                                           [](float) { throw std::out_of_range("boom"); });
            AppDelegate::runGuarded([&] {
                // Several frames are run so that the block need not fire on the very first update;
                // the throw ends the loop when it does.
                for (int i = 0; i < 3; ++i)
                    scheduler->update(1.0f / 60);
            });
        },
        "Uncaught: Crash! \\(boom\\)");
    EXPECT_EQ(Defaults(file).integerForKey("11iCloudgold"), 4242);
    // The whole list is compared, so the child must have recorded exactly one error. The
    // exception's own text, "boom", is looked for only in the printed line.
    const std::vector<std::pair<std::string, std::string>> expected = {{"Uncaught", "Crash!"}};
    EXPECT_EQ(errorsLeftByTheCrash(), expected);
}

// With crash reporting on, the exception reaches the crash reporter before the shell aborts: the pending
// report names it, and the abort that follows leaves that report alone.
TEST(StartupDeathTest, WithCrashReportingOnTheReportNamesTheExceptionOfAFrame) {
    // This reporter lives in the parent: it finds where the report is kept, clears an old one
    // away, and later loads what the child wrote. Removing a file that does not exist is no error.
    const RefPtr<TelemetryCrashReporter> reader = TelemetryCrashReporter::initWithConfiguration({});
    std::filesystem::remove(reader->crashReportPath());
    forgetAnalyticsSession();
    EXPECT_DEATH(
        {
            TelemetryCrashReporting::setFactory(TelemetryCrashReporter::factory());
            Telemetry::setCrashReportingEnabled(true);
            Telemetry::startSession(AppDelegate::kTelemetryKey);
            const RefPtr<VLScheduler> scheduler = RefPtr<VLScheduler>::make();
            const RefPtr<VLNode> target = RefPtr<VLNode>::make();
            scheduler->scheduleBlockForKey("boom", target.get(), 0, VLTimer::RepeatForever, VLDelay(0), false,
                                           [](float) { throw std::out_of_range("lap 4 of 3"); });
            AppDelegate::runGuarded([&] {
                for (int i = 0; i < 3; ++i)
                    scheduler->update(1.0f / 60);
            });
        },
        "Uncaught: Crash! \\(lap 4 of 3\\)");
    CrashReporterError error;
    const std::optional<TelemetryCrashReporting::Data> data =
        reader->loadPendingCrashReportDataAndReturnError(&error);
    ASSERT_TRUE(data) << error.description();
    const RefPtr<TelemetryCrashReport> report = TelemetryCrashReport::initWithData(*data, &error);
    ASSERT_TRUE(report) << error.description();
    ASSERT_TRUE(report->exceptionInfo());
    // The name and the reason come from the C++ exception, while the signal is the one abort
    // raises. Finding all three in one report shows that the abort did not replace it with a
    // report of its own.
    EXPECT_EQ(report->exceptionInfo()->exceptionName(), "std::out_of_range");
    EXPECT_EQ(report->exceptionInfo()->exceptionReason(), "lap 4 of 3");
    EXPECT_EQ(report->signalInfo().name(), "SIGABRT");
    // The report and the session file outlive the process, so both are removed before another test
    // or run can find them.
    reader->purgePendingCrashReportAndReturnError();
    forgetAnalyticsSession();
}

// An exception that leaves a thread's function cannot be caught around join: the runtime calls
// std::terminate. runGuarded takes no part here, so the handler installed beforehand has to do the
// same work alone, leaving 77 on disk and one "Uncaught" error in the session.
TEST(StartupDeathTest, AnExceptionNobodyCatchesGoesThroughTheSameHandler) {
    const std::string file = Defaults::standard().path();
    forgetAnalyticsSession();
    EXPECT_DEATH(
        {
            Telemetry::startSession(AppDelegate::kTelemetryKey);
            AppDelegate::installUncaughtExceptionHandler();
            Defaults::standard().set("11iCloudtool", 77);
            std::thread([] { throw std::runtime_error("lost on a worker"); }).join();
        },
        "Uncaught: Crash! \\(lost on a worker\\)");
    EXPECT_EQ(Defaults(file).integerForKey("11iCloudtool"), 77);
    const std::vector<std::pair<std::string, std::string>> expected = {{"Uncaught", "Crash!"}};
    EXPECT_EQ(errorsLeftByTheCrash(), expected);
}

} // namespace

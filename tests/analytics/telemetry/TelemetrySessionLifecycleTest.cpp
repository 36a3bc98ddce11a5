#include "TelemetryAnalyticsFixture.h"

#include "analytics/telemetry/Telemetry.h"
#include "analytics/telemetry/TelemetryImpl.h"

#include "PrivateHome.h"

#include <ctime>

namespace {

using platform::PropertyValue;
using Settings = TelemetryGlobalVariableStorage;

PropertyValue record(int i) {
    return PropertyValue(PropertyValue::Data{static_cast<std::uint8_t>(i)});
}

class TelemetrySessionLifecycleTest : public TelemetryAnalyticsFixture {};

TEST_F(TelemetrySessionLifecycleTest, APauseOfThreeSecondsThenAResumeAddsThemAndKeepsTheSession) {
    RefPtr<TelemetrySession> session = newSession();
    onQueue([&] {
        session->recordEvent("before");
        session->pauseSession();
    });
    advance(3);
    onQueue([&] {
        session->recordEvent("while paused");
        session->resumeSession();
    });
    EXPECT_EQ(session->totalPauseIntervalMillis(), 3000);
    EXPECT_EQ(session->startTime(), std::optional<Date>(dateWithSeconds(kStart)));
    EXPECT_FALSE(session->isPaused());
    EXPECT_EQ(session->eventLog().size(), 2u) << "the pending event joins the log";
    // The running session stays in its file, whole.
    const PropertyValue stored =
        TelemetryUtil::safeUnarchiveObjectWithFile(TelemetrySession::currentSessionFilePath());
    const TelemetrySession* reread = stored.objectAs<TelemetrySession>();
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->totalPauseIntervalMillis(), 3000);
    EXPECT_EQ(reread->eventLog().size(), 2u);
}

TEST_F(TelemetrySessionLifecycleTest,
       AFormerRunsSessionIsSavedAtTheNextStartAndAnArchiveOfAnotherVersionDropped) {
    RefPtr<TelemetrySession> former = newSession();
    onQueue([&] { former->recordError("Uncaught", "Crash!", "boom", TelemetryError::Exception, {}); });
    former = nullptr; // the run dies with its session in the file, and with a write of it cut short
    const std::filesystem::path current(TelemetrySession::currentSessionFilePath());
    // Built piecewise: GCC 12 at -O3 warns falsely on a literal prepended to a temporary string.
    std::string leftoverName = ".";
    leftoverName += current.filename().string();
    leftoverName += ".a1B2c3";
    const std::filesystem::path leftover = current.parent_path() / leftoverName;
    ASSERT_TRUE(platform::AtomicFile::write(leftover.string(), std::string("half a session")));
    advance(60);
    newSession();
    ASSERT_EQ(TelemetrySession::savedSessions().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(leftover)) << "the killed writer's temporary is swept at the start";

    // A damaged file starts nothing and loses nothing else.
    platform::AtomicFile::write(TelemetrySession::currentSessionFilePath(), std::string("not an archive"));
    newSession();
    EXPECT_EQ(TelemetrySession::savedSessions().size(), 1u);

    // A damaged saved-sessions file reads as none and goes; the next saved session starts a new list.
    platform::AtomicFile::write(TelemetrySession::sessionsFilePath(), std::string("not an archive either"));
    EXPECT_TRUE(TelemetrySession::savedSessions().empty());
    EXPECT_FALSE(std::filesystem::exists(TelemetrySession::sessionsFilePath()));
}

TEST_F(TelemetrySessionLifecycleTest, TheFiftyFirstSavedSessionDropsTheOldest) {
    PropertyValue::Array saved;
    for (int i = 0; i < 50; ++i)
        saved.push_back(record(i));
    ASSERT_TRUE(TelemetrySession::setSavedSessions(saved));
    RefPtr<TelemetrySession> session = newSession();
    onQueue([&] { TelemetrySession::addToSavedSessions(*session); });
    const PropertyValue::Array after = TelemetrySession::savedSessions();
    ASSERT_EQ(after.size(), 50u);
    EXPECT_EQ(after.front(), record(1));
    EXPECT_EQ(after[48], record(49));
}

TEST_F(TelemetrySessionLifecycleTest, OptedOutWithNoPendingUploadEmptiesTheSavedSessionsAndSendsNothing) {
    startSender();
    TelemetrySession::setSavedSessions({record(1), record(2)});
    TelemetryUtil::setTelemetryOptOut(true);
    RefPtr<TelemetrySession> session = newSession();
    bool stored = true;
    onQueue([&] { stored = session->sendSessionsToServerIncludingCurrentSession(true); });
    EXPECT_FALSE(stored);
    EXPECT_TRUE(TelemetrySession::savedSessions().empty());
    EXPECT_EQ(storedBodies(), 0u);

    // The pending upload of opting out goes once.
    Settings::sharedInstance()->setOptOutSessionPending(true);
    onQueue([&] { stored = session->sendSessionsToServerIncludingCurrentSession(true); });
    EXPECT_TRUE(stored);
    EXPECT_FALSE(Settings::sharedInstance()->optOutSessionPending());
    onQueue([&] { stored = session->sendSessionsToServerIncludingCurrentSession(true); });
    EXPECT_FALSE(stored);
    EXPECT_EQ(storedBodies(), 1u);
}

TEST_F(TelemetrySessionLifecycleTest, OptingOutTwiceMarksOnePendingUpload) {
    Telemetry::setTelemetryOptOut(true);
    EXPECT_TRUE(Telemetry::hasUserOptedOut());
    EXPECT_TRUE(Settings::sharedInstance()->optOutSessionPending());
    Settings::sharedInstance()->setOptOutSessionPending(false);
    Telemetry::setTelemetryOptOut(true);
    EXPECT_FALSE(Settings::sharedInstance()->optOutSessionPending());
}

// An upload body that cannot be stored must not take the saved sessions with it.
TEST_F(TelemetrySessionLifecycleTest, SavedSessionsStayWhenTheUploadCannotBeStored) {
    startSender();
    TelemetrySession::setSavedSessions({record(1), record(2)});
    blockTheSendersStore();
    RefPtr<TelemetrySession> session = newSession();
    bool stored = true;
    onQueue([&] {
        session->setSessionReportsOnPauseEnabled(true);
        stored = session->sendSessionsToServerForCreateSession();
    });
    EXPECT_FALSE(stored);
    EXPECT_EQ(TelemetrySession::savedSessions().size(), 2u);

    // Nor does a pause whose upload failed drop the session: it stays in its file and is saved when
    // replaced.
    onQueue([&] { session->pauseSession(); });
    advance(pastTheResume());
    EXPECT_FALSE(session->sentAtPause());
    EXPECT_TRUE(std::filesystem::exists(TelemetrySession::currentSessionFilePath()));
    onQueue([&] { session->archiveSession(); });
    EXPECT_EQ(TelemetrySession::savedSessions().size(), 3u);
}

// A session its pause uploaded is not saved again when replaced, with events or without, and what else was
// saved meanwhile stays.
TEST_F(TelemetrySessionLifecycleTest, ASessionUploadedAtItsPauseIsNotSavedAgainAndOthersSurvive) {
    startSender();
    for (const bool withEvents : {false, true}) {
        SCOPED_TRACE(withEvents ? "with events" : "without events");
        RefPtr<TelemetrySession> session = newSession();
        const std::size_t bodiesBefore = storedBodies();
        onQueue([&] {
            session->setSessionReportsOnPauseEnabled(true);
            if (withEvents)
                session->recordEvent("race");
            session->pauseSession();
        });
        advance(pastTheResume());
        EXPECT_TRUE(session->sentAtPause());
        EXPECT_EQ(storedBodies(), bodiesBefore + 1);
        EXPECT_FALSE(std::filesystem::exists(TelemetrySession::currentSessionFilePath()));
        TelemetrySession::setSavedSessions({record(7)});
        onQueue([&] { session->archiveSession(); });
        EXPECT_EQ(TelemetrySession::savedSessions(), PropertyValue::Array{record(7)});
        TelemetrySession::setSavedSessions({});
    }
}

// A session its end uploaded is not saved too, or the next start would send it a second time; one whose
// upload could not be stored, or that is not uploaded at its end, is saved for the next start.
TEST_F(TelemetrySessionLifecycleTest, ASessionEndedIsSavedOnlyWhenItsOwnUploadWasNotStored) {
    startSender();
    struct Case {
        const char* name;
        bool reportsOnClose;
        bool storeBlocked;
        std::size_t saved;
    };
    for (const Case& c : {Case{"uploaded", true, false, 0}, Case{"not uploaded at its end", false, false, 1},
                          Case{"upload not stored", true, true, 1}}) {
        SCOPED_TRACE(c.name);
        TelemetrySession::setSavedSessions({});
        if (c.storeBlocked)
            blockTheSendersStore();
        RefPtr<TelemetrySession> session = newSession();
        onQueue([&] {
            session->setSessionReportsOnCloseEnabled(c.reportsOnClose);
            session->recordEvent("race");
            session->endSession();
        });
        EXPECT_EQ(TelemetrySession::savedSessions().size(), c.saved);
        EXPECT_FALSE(std::filesystem::exists(TelemetrySession::currentSessionFilePath()));
    }
}

// What is reported in the background after the pause's upload took the session reaches the session that
// replaces it (the old one is not saved again), and no file of the uploaded session is left to send it
// again after a kill.
TEST_F(TelemetrySessionLifecycleTest, EventsAndErrorsOfTheBackgroundAfterAPauseUploadGoToTheNextSession) {
    startSender();
    RefPtr<TelemetrySession> session = newSession();
    onQueue([&] {
        session->setSessionReportsOnPauseEnabled(true);
        session->recordEvent("race");
        session->recordError("Before", "kept in the uploaded session", "nil", TelemetryError::Exception, {});
        session->pauseSession();
    });
    advance(pastTheResume());
    ASSERT_TRUE(session->sentAtPause());
    advance(5);
    onQueue([&] {
        session->recordEvent("background");
        session->recordError("Background", "reported while paused", "nil", TelemetryError::Exception, {});
    });
    EXPECT_FALSE(std::filesystem::exists(TelemetrySession::currentSessionFilePath()));
    advance(20);
    RefPtr<TelemetrySession> next;
    onQueue([&] {
        session->markSessionAsResuming();
        session->archiveSession();
        next = session->sessionWithNewEventsWithApiKey("ANALYTICSTESTKEY", now());
    });
    EXPECT_TRUE(TelemetrySession::savedSessions().empty());
    ASSERT_EQ(next->eventLog().size(), 1u);
    EXPECT_EQ(next->eventLog()[0]->name(), "background");
    ASSERT_EQ(next->errors().size(), 1u);
    EXPECT_EQ(next->errors()[0]->errorString(), "Background");
    EXPECT_EQ(next->totalErrorCount(), 1);
    EXPECT_EQ(next->startTime(), std::optional<Date>(dateWithSeconds(kStart + pastTheResume() + 5)));
    EXPECT_EQ(session->errors().size(), 1u);
    EXPECT_EQ(session->totalErrorCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(TelemetrySession::currentSessionFilePath())) << "the next one's";
}

// A paused session goes out once, whatever follows the pause: after a resume, with its end; ended in the
// background, with that end; and once it can no longer resume, from the pause, and then neither at its end
// nor when it is replaced. What was reported in the background after that goes out with a session of its
// own.
TEST_F(TelemetrySessionLifecycleTest, APausedSessionIsUploadedOnceWhateverFollowsThePause) {
    startSender();
    enum class Then { ResumeThenEnd, End, Replace };
    struct Case {
        const char* name;
        double paused;
        Then then;
        bool uploadedAtThePause;
    };
    const double gone = pastTheResume();
    for (const Case& c : {Case{"back after 3 s, then ended", 3, Then::ResumeThenEnd, false},
                          Case{"ended 3 s into the pause", 3, Then::End, false},
                          Case{"ended once it could not resume", gone + 5, Then::End, true},
                          Case{"replaced when it could not resume", gone + 5, Then::Replace, true}}) {
        SCOPED_TRACE(c.name);
        RefPtr<TelemetrySession> session = newSession();
        const std::optional<Date> start = session->startTime();
        onQueue([&] {
            session->setSessionReportsOnPauseEnabled(true);
            session->recordEvent("race");
            session->pauseSession();
        });
        EXPECT_EQ(timesStored(start), 0) << "nothing goes out while it may resume";
        advance(c.paused);
        EXPECT_EQ(session->sentAtPause(), c.uploadedAtThePause);
        RefPtr<TelemetrySession> next;
        onQueue([&] {
            session->recordError("Background", "after the upload", "nil", TelemetryError::Exception, {});
            switch (c.then) {
            case Then::ResumeThenEnd:
                session->markSessionAsResuming();
                session->resumeSession();
                session->endSession();
                break;
            case Then::End:
                session->endSession();
                break;
            case Then::Replace:
                session->archiveSession();
                next = session->sessionWithNewEventsWithApiKey("ANALYTICSTESTKEY", now());
                next->sendSessionsToServerForCreateSession();
                break;
            }
        });
        EXPECT_EQ(timesStored(start), 1);
        EXPECT_TRUE(TelemetrySession::savedSessions().empty());
        if (c.uploadedAtThePause) {
            // The error came after the pause's upload: a session of its own has it.
            const RefPtr<TelemetrySession> holder = next;
            if (holder) {
                EXPECT_EQ(holder->totalErrorCount(), 1);
                onQueue([&] { holder->endSession(); });
            }
            EXPECT_EQ(timesStored(std::optional<Date>(now())), 1) << "the background's error";
        }
        EXPECT_FALSE(std::filesystem::exists(TelemetrySession::currentSessionFilePath()));
        advance(1);
    }
}

// What a run killed at each step of storing an upload leaves is sent once at the next start, and no block
// stays unlisted: a body written whose index was not saved, a body listed whose session's file or saved
// sessions were not let go, a former run's session saved whose file was not let go.
TEST_F(TelemetrySessionLifecycleTest, WhatARunKilledWhileStoringAnUploadLeftIsSentOnceAtTheNextStart) {
    enum class Killed { BeforeTheIndex, BeforeTheFileWent, BeforeTheSavedWent, BeforeTheFormerFileWent };
    for (const Killed killed : {Killed::BeforeTheIndex, Killed::BeforeTheFileWent, Killed::BeforeTheSavedWent,
                                Killed::BeforeTheFormerFileWent}) {
        SCOPED_TRACE(static_cast<int>(killed));
        TelemetryDataSender::cleanup();
        std::filesystem::remove_all(TelemetryUtil::filePathDirectory());
        startSender();
        RefPtr<TelemetrySession> run = newSession();
        const std::optional<Date> start = run->startTime();
        onQueue([&] {
            run->recordEvent("race");
            run->finishSession();
            run->saveToDisk();
            const TelemetrySession::Data body = run->dataForSessions({PropertyValue(run.get())});
            const RefPtr<TelemetryDataSender> sender = TelemetryDataSender::instance();
            switch (killed) {
            case Killed::BeforeTheIndex:
                ASSERT_TRUE(TelemetryDataSenderBlockInfo::initWithData(body));
                break;
            case Killed::BeforeTheFileWent:
                ASSERT_TRUE(sender->storeData(body));
                break;
            case Killed::BeforeTheSavedWent:
                TelemetrySession::addToSavedSessions(*run);
                TelemetrySession::removeCurrentSessionFile();
                ASSERT_TRUE(sender->storeData(run->dataForSessions(TelemetrySession::savedSessions())));
                break;
            case Killed::BeforeTheFormerFileWent:
                TelemetrySession::addToSavedSessions(*run);
                break;
            }
        });
        run = nullptr;
        // The next start.
        TelemetryDataSender::cleanup();
        advance(60);
        startSender();
        RefPtr<TelemetrySession> next = newSession();
        onQueue([&] { next->sendSessionsToServerForCreateSession(); });
        EXPECT_EQ(timesStored(start), 1);
        EXPECT_TRUE(TelemetrySession::savedSessions().empty());
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(TelemetryUtil::filePathDirectory()))
            files += TelemetryDataSenderBlockInfo::isBlockIdentifier(entry.path().filename().string());
        EXPECT_EQ(files, storedBodies()) << "a block file no index lists";
    }
}

TEST_F(TelemetrySessionLifecycleTest, AgeGenderLocationAndPageViews) {
    RefPtr<TelemetrySession> session = newSession();
    onQueue([&] {
        for (const int unset : {0, 151, -1}) {
            session->setAgeInYears(unset);
            EXPECT_FALSE(session->age()) << unset;
        }
        session->setAgeInYears(30);
    });
    ASSERT_TRUE(session->age());
    const std::time_t born =
        static_cast<std::time_t>(TelemetryProtocolData::secondsSince1970(*session->age()));
    std::tm local{};
    ::localtime_r(&born, &local);
    EXPECT_EQ(local.tm_year + 1900, 1984);
    EXPECT_EQ(local.tm_mon, 0);
    EXPECT_EQ(local.tm_mday, 1);
    EXPECT_EQ(local.tm_hour, 0);

    onQueue([&] {
        session->setLatitude(-12.34567, 12.34567, -1.5f, 2.0f);
        session->setGenderAsString("m");
        EXPECT_EQ(session->gender(), TelemetrySession::GenderMale);
        session->setGenderAsString("x");
    });
    EXPECT_DOUBLE_EQ(session->latitude(), -12.345);
    EXPECT_DOUBLE_EQ(session->longitude(), 12.345);
    EXPECT_FLOAT_EQ(session->accuracy(), 1.75f);
    EXPECT_EQ(session->gender(), TelemetrySession::GenderUnknown);

    onQueue([&] { session->maybeIncrementPageView(); });
    advance(0.2);
    onQueue([&] { session->maybeIncrementPageView(); });
    EXPECT_EQ(session->pageViewCount(), 1) << "0.2 s apart count once";
    advance(0.4);
    onQueue([&] { session->maybeIncrementPageView(); });
    EXPECT_EQ(session->pageViewCount(), 2) << "0.4 s apart count twice";
}

TEST_F(TelemetrySessionLifecycleTest, ATrackedPropertyIsNewThenUnchangedAndAnyOtherKeyUntracked) {
    RefPtr<TelemetrySession> session = newSession();
    onQueue([&] {
        EXPECT_EQ(session->updateIfTrackedAndChangedPropertyValue("1024", "scr.width"), 1);
        EXPECT_EQ(session->updateIfTrackedAndChangedPropertyValue("1024", "scr.width"), 2);
        EXPECT_EQ(session->updateIfTrackedAndChangedPropertyValue("2048", "scr.width"), 1);
        EXPECT_EQ(session->updateIfTrackedAndChangedPropertyValue("x86_64", "device.arch"), 0);
    });
    // The digests survive in their map file, so the next run still knows the value.
    Settings::sharedInstance()->savePersistentGlobalsToDisk();
    Settings::cleanup();
    Settings::sharedInstance()->setApiKey("ANALYTICSTESTKEY");
    onQueue([&] { EXPECT_EQ(session->updateIfTrackedAndChangedPropertyValue("2048", "scr.width"), 2); });
}

TEST_F(TelemetrySessionLifecycleTest, MemoryFiguresAreWholePagesOfTheKernelsCounts) {
    const std::string meminfo =
        "MemTotal:       16000000 kB\nMemFree:         8192 kB\nActive(anon):  12 kB\n"
        "Active:          4096 kB\nInactive:        2048 kB\nUnevictable:       6 kB\n";
    const TelemetrySession::MemoryFigures figures = TelemetrySession::memoryFiguresFrom(meminfo, 4096);
    EXPECT_EQ(figures.free, 8192u * 1024);
    EXPECT_EQ(figures.active, 4096u * 1024);
    EXPECT_EQ(figures.inactive, 2048u * 1024);
    EXPECT_EQ(figures.wired, 4096u) << "6 kB is one whole page";
    // Beyond 4 GiB the figures do not wrap.
    EXPECT_EQ(TelemetrySession::memoryFiguresFrom("MemFree: 8388608 kB\n", 4096).free, 8ull << 30);
    EXPECT_EQ(TelemetrySession::memoryFiguresFrom("", 4096).free, 0u);
}

} // namespace

/*
 * Drives the audio manager through its modes, resign behaviours, interruptions and music playback,
 * and checks the session category, the current OpenAL context and whether music plays. Apart from
 * the mode table, the tests go through the shared manager, which the base fixture ends after each
 * test. Sound advances only when a test renders it, and stepping the director afterwards lets the
 * music be refilled. Events reach the manager as direct calls, as session interruptions or as
 * posted notifications, and the tests cover all three routes.
 */
#include "AudioTest.h"

#include "TempDir.h"
#include "audio/VALongAudioSource.h"
#include "engine/core/time/VLScheduler.h"
#include "platform/core/NotificationCenter.h"

#include <AL/alc.h>

#include <atomic>

namespace {

using platform::AudioSession;
using platform::NotificationCenter;

// The sound files live in a member directory, which is destroyed after TearDown() has ended the
// manager, so they outlast the player that reads them.
class VAAudioManagerTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // 22050 frames at the default 44100 Hz make half a second, short enough for a test to play
        // to the end.
        writeWav(dir.path("tune.wav"), {.frames = 22050});
        writeWav(dir.path("other.wav"), {.frames = 22050});
    }
    // Renders a frame's worth of sound and runs the director's frame, as the frame loop would; the energy
    // of the last `measured` frames is returned.
    Energy runFrames(VAAudioManager* manager, int count, int measured = 0) {
        Energy last;
        for (int i = 0; i < count; ++i) {
            // 735 frames are a sixtieth of a second at 44100 Hz, matching the step given to the
            // director. Rendering comes first, so that the step finds the queued sound already
            // used up and can refill it.
            const Energy energy = render(manager->soundEngine(), 735);
            // With a count of 150 and 30 measured, rounds 120 to 149 are summed, which is the last
            // half second. With the default of 0 no round qualifies and the energy returned is
            // zero.
            if (i >= count - measured) {
                last.left += energy.left;
                last.right += energy.right;
            }
            director()->stepFrame(1.0f / 60);
        }
        return last;
    }
    TempDir dir;
};

TEST_F(VAAudioManagerTest, ModesChooseTheCategoryAndWhetherMusicPlays) {
    struct Case {
        int mode;
        bool otherAudio;
        AudioSession::Category category;
        bool music;
    };
    // Mode 2 is the one listed both ways: it gives way to other audio and plays music without it.
    // Mode 1 plays music even when other audio is on, and the unlisted number 9 is accepted and
    // ends up ambient without music.
    const Case cases[] = {
        {0, false, AudioSession::Category::Ambient, false},
        {1, true, AudioSession::Category::SoloAmbient, true},
        {2, false, AudioSession::Category::SoloAmbient, true},
        {2, true, AudioSession::Category::Ambient, false},
        {3, false, AudioSession::Category::Playback, true},
        {4, false, AudioSession::Category::PlayAndRecord, true},
        {9, true, AudioSession::Category::Ambient, false},
    };
    RefPtr<VAAudioManager> manager = RefPtr<VAAudioManager>::make(2);
    for (const Case& c : cases) {
        // The flag is set before the mode, because setMode() is the step that weighs it. One
        // manager serves all rows, so each row also checks that nothing sticks from the row
        // before.
        manager->audioSession().setOtherAudioPlaying(c.otherAudio);
        manager->setMode(c.mode);
        EXPECT_EQ(manager->audioSession().category(), c.category) << "mode " << c.mode;
        EXPECT_EQ(manager->willPlayBackgroundMusic(), c.music) << "mode " << c.mode;
    }
    EXPECT_FALSE(manager->isDeviceMuted());
    manager->audioSession().setAudioRoute("");
    EXPECT_TRUE(manager->isDeviceMuted());
}

TEST_F(VAAudioManagerTest, WithOtherAudioPlayingMusicIsLoadedButNotPlayed) {
    VAAudioManager* manager = VAAudioManager::sharedManager();
    // Other audio has to be reported before the mode is set, or the manager would settle on
    // playing music.
    manager->audioSession().setOtherAudioPlaying(true);
    manager->setMode(VAAudioManager::FxPlusMusicIfNoOtherAudio);
    manager->playBackgroundMusic(dir.path("tune.wav"), true);
    EXPECT_TRUE(manager->backgroundMusic()->audioSourcePlayer());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // -1 stands for endless looping, which the second argument of playBackgroundMusic() asked for;
    // it is kept even though playback did not start.
    EXPECT_EQ(manager->backgroundMusic()->numberOfLoops(), -1);

    manager->audioSession().setOtherAudioPlaying(false);
    // Setting the same mode again makes the manager look at the other-audio flag anew. The music
    // loaded above is still there, so resuming is enough to start it.
    manager->setMode(VAAudioManager::FxPlusMusicIfNoOtherAudio);
    manager->setMute(true);
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying()) << "a muted manager does not start music";
    manager->setMute(false);
    manager->resumeBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(VAAudioManagerTest, ConfigureOnlyReachesTheNextManager) {
    // Makes sure that no manager exists, since the configured mode is read when the next one is
    // made.
    VAAudioManager::end();
    VAAudioManager::configure(VAAudioManager::MediaPlayback);
    EXPECT_EQ(VAAudioManager::sharedManager()->mode(), VAAudioManager::MediaPlayback);
    VAAudioManager::configure(VAAudioManager::FxOnly);
    EXPECT_EQ(VAAudioManager::sharedManager()->mode(), VAAudioManager::MediaPlayback);
    EXPECT_EQ(VAAudioManager::sharedManagerState(), VAAudioManager::Created);
    VAAudioManager::end();
    EXPECT_EQ(VAAudioManager::sharedManager()->mode(), VAAudioManager::FxOnly);
    // The configured mode outlives end(), as the check above shows, so it is set once more here
    // for the managers of later tests.
    VAAudioManager::configure(VAAudioManager::FxPlusMusicIfNoOtherAudio);
}

TEST_F(VAAudioManagerTest, PauseAndResumeBringsBackOnlyWhatWasPlaying) {
    VAAudioManager* manager = VAAudioManager::sharedManager();
    manager->setMode(VAAudioManager::FxPlusMusic);
    // The second argument makes the manager observe the application's notifications, so the posts
    // below reach it without a direct call.
    manager->setResignBehavior(VAAudioManager::PauseAndResume, true);
    manager->playBackgroundMusic(dir.path("tune.wav"), true);
    // Loaded but not started: this is the channel that must not begin to play when the application
    // comes back.
    VALongAudioSource* second = manager->audioSourceLoad(dir.path("other.wav"), 1);
    ASSERT_TRUE(second);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    ASSERT_FALSE(second->isPlaying());

    NotificationCenter::defaultCenter().post(NotificationCenter::kWillResignActive);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(manager->audioSession().category(), AudioSession::Category::Ambient);
    // The system-paused mark is set just on the source that was playing. It separates music to be
    // resumed from a channel that was silent anyway, and it is cleared again on return.
    EXPECT_TRUE(manager->backgroundMusic()->systemPaused());
    EXPECT_FALSE(second->systemPaused());

    NotificationCenter::defaultCenter().post(NotificationCenter::kDidBecomeActive);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(second->isPlaying()) << "a paused channel stays silent";
    EXPECT_FALSE(manager->backgroundMusic()->systemPaused());
    EXPECT_EQ(manager->audioSession().category(), AudioSession::Category::SoloAmbient);
}

TEST_F(VAAudioManagerTest, StopBehaviourDoesNotResume) {
    VAAudioManager* manager = VAAudioManager::sharedManager();
    // With false the manager does not observe the notifications, so the resign and activate steps
    // are called directly.
    manager->setResignBehavior(VAAudioManager::Stop, false);
    manager->playBackgroundMusic(dir.path("tune.wav"), true);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    manager->applicationWillResignActive();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->applicationDidBecomeActive();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // Not observing: the notification passes it by.
    manager->playBackgroundMusic(dir.path("tune.wav"), true);
    NotificationCenter::defaultCenter().post(NotificationCenter::kWillResignActive);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(VAAudioManagerTest, MusicIsPumpedByTheFrameLoopAndItsEndIsReported) {
    // The listener is a reference-counted object with a member function to call; the count shows
    // that the end is reported once and not on every later frame.
    struct Listener : Ref {
        void done() { ++calls; }
        int calls = 0;
    };
    RefPtr<Listener> listener = RefPtr<Listener>::make();
    VAAudioManager* manager = VAAudioManager::sharedManager();
    manager->setBackgroundMusicCompletionListener(listener.get(), &Listener::done);
    manager->playBackgroundMusic(dir.path("tune.wav"), false);
    // 60 rounds of 735 frames are 44100 frames, one second, against a file of half a second.
    runFrames(manager, 60);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying()) << "half a second of music is over after a second";
    EXPECT_EQ(listener->calls, 1);
}

TEST_F(VAAudioManagerTest, MusicGoesOnUnderAPausedDirector) {
    // Three seconds of music, far more than the second the player queues ahead.
    writeWav(dir.path("long.wav"), {.frames = 3 * 44100});
    VAAudioManager* manager = VAAudioManager::sharedManager();
    manager->playBackgroundMusic(dir.path("long.wav"), false);
    director()->pause();
    // 150 rounds are 2.5 seconds and the last 30 cover the time from 2.0 to 2.5. The second queued
    // ahead would have run dry by then, so sound there shows that the queue is refilled while the
    // director is paused.
    EXPECT_GT(runFrames(manager, 150, 30).total(), 0) << "still sounding after two and a half seconds";
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    director()->resume();
    // Another second brings the total to 3.5, past the end of the three-second file.
    runFrames(manager, 60);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying()) << "and over once the three seconds have passed";

    // A director made afresh feeds the music too.
    VLDirector::purgeSharedDirector();
    manager->playBackgroundMusic(dir.path("long.wav"), false);
    director()->pause();
    EXPECT_GT(runFrames(manager, 150, 30).total(), 0);
}

TEST_F(VAAudioManagerTest, InterruptionsReleaseAndRestoreTheContextOnce) {
    VAAudioManager* manager = VAAudioManager::sharedManager();
    ALCcontext* context = manager->soundEngine()->openALContext();
    ASSERT_EQ(alcGetCurrentContext(), context);

    manager->audioSession().beginInterruption();
    EXPECT_TRUE(manager->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // The context is made current by hand, so that a second begin that acted again would show by
    // clearing it.
    alcMakeContextCurrent(context);
    manager->audioSession().beginInterruption();
    EXPECT_EQ(alcGetCurrentContext(), context) << "a second begin acts no more";

    // Cleared again, so that the context found current at the end can only have come from
    // endInterruption().
    alcMakeContextCurrent(nullptr);
    manager->audioSession().endInterruption();
    EXPECT_FALSE(manager->interrupted());
    EXPECT_TRUE(manager->audioSessionActive());
    EXPECT_EQ(alcGetCurrentContext(), context);
}

TEST_F(VAAudioManagerTest, AFailedPlayWithoutContextRecoversThroughTheNotification) {
    VAAudioManager* manager = VAAudioManager::sharedManager();
    // Leaves the manager interrupted and OpenAL without a current context. The notification is
    // then posted by hand, in place of a play that fails for want of a context.
    manager->audioSessionInterrupted();
    NotificationCenter::defaultCenter().post(VASoundEngine::kBadAlContextNotification);
    EXPECT_FALSE(manager->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), manager->soundEngine()->openALContext());
}

TEST_F(VAAudioManagerTest, AReluctantSessionIsRetriedFromTheFrameLoopNotBySleeping) {
    VAAudioManager* manager = VAAudioManager::sharedManager();
    manager->audioSessionInterrupted();
    // The refusals must be set up before the resume, which already makes a first attempt. That
    // attempt does not count as a retry: the full number is still left afterwards.
    manager->audioSession().failNextActivations(3);
    manager->audioSessionResumed();
    EXPECT_EQ(alcGetCurrentContext(), manager->soundEngine()->openALContext()) << "OpenAL is back at once";
    EXPECT_FALSE(manager->audioSessionActive());
    EXPECT_EQ(manager->activationRetriesLeft(), VAAudioManager::ActivationRetries);
    int ticks = 0;
    // The scheduler is stepped by hand, so no real time passes. If the first attempt used up one
    // of the three refusals, ticks 1 and 2 meet the others and tick 3 succeeds. The bound of 30
    // keeps a session that stays inactive from hanging the test.
    while (!manager->audioSessionActive() && ticks < 30) {
        director()->scheduler()->update(VAAudioManager::ActivationRetryInterval);
        ++ticks;
    }
    EXPECT_TRUE(manager->audioSessionActive());
    EXPECT_GE(ticks, 3) << "one retry per interval";
    // Success drops the retries that were left, so the frame loop does not go on activating a live
    // session.
    EXPECT_EQ(manager->activationRetriesLeft(), 0);

    // A session that never comes back is given up after the last retry.
    manager->audioSessionInterrupted();
    // 100 refusals outlast the 20 ticks below, so a count of zero here means that the retries were
    // used up.
    manager->audioSession().failNextActivations(100);
    manager->audioSessionResumed();
    for (int i = 0; i < 20; ++i)
        director()->scheduler()->update(VAAudioManager::ActivationRetryInterval);
    EXPECT_EQ(manager->activationRetriesLeft(), 0);
    EXPECT_FALSE(manager->audioSessionActive());
}

TEST_F(VAAudioManagerTest, StartingInTheBackgroundTwiceMakesOneManager) {
    // The start-up state is once per process, so the check runs in a fresh one: a process started anew,
    // not a copy of this one, where earlier tests made the manager.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations inside the child process do not reach this one, so its exit code carries the
    // verdict. The second start must change nothing: one notification, and the mode of the first
    // call. sharedManager() is the only wait before the checks, so it has to return a finished
    // manager. The counter is atomic because the notification may come from another thread.
    // std::exit() destroys no locals, so the subscription and the manager are closed by hand
    // first.
    EXPECT_EXIT(
        {
            std::atomic<int> made{0};
            auto subscription = NotificationCenter::defaultCenter().observe(
                VAAudioManager::kInitialisedNotification, [&](const platform::Notification&) { ++made; });
            VAAudioManager::initAsynchronously(VAAudioManager::FxPlusMusic);
            VAAudioManager::initAsynchronously(VAAudioManager::FxOnly);
            VAAudioManager* manager = VAAudioManager::sharedManager();
            const bool ok = made.load() == 1 && manager->mode() == VAAudioManager::FxPlusMusic &&
                            VAAudioManager::sharedManagerState() == VAAudioManager::Created;
            subscription.reset();
            VAAudioManager::end();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

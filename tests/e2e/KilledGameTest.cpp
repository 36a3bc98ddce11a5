// The game killed (SIGKILL, nothing of it runs after) right after a chosen frame, as a player's machine may
// kill it, and started again: what the player saw saved is there. Each run is a fresh process of this
// program in the test's own home: the killed run tells the test, through a pipe, what the next start must
// find, and dies; the next start launches the game on the files it left and checks.
#include "PlayedGame.h"
#include "PrivateHome.h"

#include "ForkedChild.h"

#include "app/sounds/WKLSounds.h"
#include "career/BestStat.h"
#include "career/BestTimesDictionary.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "career/SaveQueue.h"
#include "menus/front/DebugLayer.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/front/OptionsLayer.h"
#include "menus/front/SceneOptions.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/loopback/LoopbackHttpServer.h"
#include "race/actors/Hero.h"
#include "sharing/core/SHRItem.h"
#include "sharing/core/SharingPUConfigurator.h"
#include "sharing/oauth/OARequestParameter.h"
#include "sharing/screens/SHRSharer.h"
#include "support/ScopedEnv.h"
#include "ui/widgets/VLSlider.h"

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

using platform::LoopbackHttpServer;
using platform::PropertyValue;

// The pipe's end a killed run writes its line into, the line handed to the next start, and the step a run
// is killed at.
constexpr const char* kPipeVariable = "WAKELOOP_TEST_KILL_PIPE";
constexpr const char* kFoundVariable = "WAKELOOP_TEST_KILL_FOUND";
constexpr const char* kStepVariable = "WAKELOOP_TEST_KILL_STEP";

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

class KilledGame : public PlayedGame {
protected:
    // Tells the test `line` and dies at once: the frame drawn last is the last thing the game did.
    [[noreturn]] static void dieTelling(const std::string& line) {
        const std::string whole = line + "\n";
        const int pipe = std::atoi(variable(kPipeVariable).c_str());
        if (::write(pipe, whole.data(), whole.size()) != static_cast<ssize_t>(whole.size()))
            std::_Exit(3);
        ::kill(::getpid(), SIGKILL);
        for (;;)
            ::pause();
    }
};

// The next start: the game launched on what the killed run left, without the fresh profile of PlayedGame.
class NextStart : public PlayedGame {
protected:
    void SetUp() override {
        GlobalDataManager::destroy();
        launch();
    }
};

// Runs `killedCase` in a fresh process until it dies by SIGKILL, then `nextCase` with the line it told;
// both in a home of this test's own. `afterKill` looks at what the kill left before the next start. Fails
// when the killed run ended otherwise or told nothing.
void killThenStartAgain(const std::string& killedCase, const std::string& step, const std::string& nextCase,
                        const std::function<void(const std::string& told)>& afterKill = {}) {
    InheritedPipe told;
    ASSERT_TRUE(told.made());
    std::string line;
    bool toldLine = false;
    {
        FreshProcess run(killedCase, {told.variable(kPipeVariable), std::string(kStepVariable) + "=" + step});
        told.closeWriting();
        ASSERT_TRUE(run.started());
        toldLine = told.readLine(line);
        const ChildEnd end = run.wait();
        EXPECT_EQ(end.signal, SIGKILL) << "the run was to die by SIGKILL";
    }
    ASSERT_TRUE(toldLine) << "the run ended before it told what to find";
    if (afterKill)
        afterKill(line);
    FreshProcess next(nextCase, {std::string(kFoundVariable) + "=" + line});
    const ChildEnd end = next.wait();
    EXPECT_TRUE(end.exited && end.status == 0) << "the next start did not find " << line;
}

// ---- An arcade race's winnings

// Run by ArcadeKillOwnProcess: two laps against one opponent from the title, driven by the computer, killed
// on the results screen. Tells the gold, the boat's class and type, the track and the best time.
TEST_F(KilledGame, ArcadeRaceKilledOnItsResults) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of ArcadeKillOwnProcess";
    ASSERT_TRUE(waitFor("start"));
    ASSERT_TRUE(DebugLayer::unlockAll());
    ASSERT_TRUE(clickTo(480, 320, "title"));
    ASSERT_TRUE(clickTo(820, 440, "arcade"));
    // Two laps (3 -> 2) against one opponent (5 -> 1).
    click(640, 215, 15);
    for (int i = 0; i < 4; ++i)
        click(625, 420, 15);
    ASSERT_TRUE(clickTo(840, 580, "race"));
    ASSERT_TRUE(waitFor("results", 60 * 90));
    ASSERT_TRUE(race() && race()->hero() && race()->hero()->bestStat());
    // The results come 0.4 s after the finish, long after the end's save has run; it is waited for here
    // only so that a loaded machine cannot make the test fail.
    SaveQueue::sharedInstance()->waitUntilIdle();
    const GameSettings settings = ProfileSettings::sharedInstance()->currentGameSettings();
    ASSERT_TRUE(settings.heroRoza);
    const float best = race()->hero()->bestStat()->bestTimeArcade();
    ASSERT_GT(best, 0.0f);
    std::ostringstream told;
    told.precision(9);
    told << GlobalDataManager::sharedInstance()->pilotPlayer()->currentGold() << ' '
         << settings.heroRoza->rozaInfos().rozaClass << ' ' << settings.heroRoza->rozaInfos().rozaType << ' '
         << settings.trackName << ' ' << best;
    dieTelling(told.str());
}

TEST_F(NextStart, FindsTheArcadeRacesWinnings) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of ArcadeKillOwnProcess";
    std::istringstream told(variable(kFoundVariable));
    int gold = -1, rozaClass = -1, rozaType = -1, track = -1;
    float best = 0;
    told >> gold >> rozaClass >> rozaType >> track >> best;
    ASSERT_TRUE(told) << told.str();
    ASSERT_TRUE(waitFor("start"));
    GlobalDataManager* career = GlobalDataManager::sharedInstance();
    EXPECT_EQ(career->pilotPlayer()->currentGold(), gold) << "the race's coins are gone";
    const BestStat* stat = career->bestTimesDic()->getBestStat(rozaClass, rozaType, track);
    ASSERT_NE(stat, nullptr);
    EXPECT_NEAR(stat->bestTimeArcade(), best, 1e-4) << "the race's best time is gone";
}

// kill -9 on an arcade race's results: the next start has its coins and its best time.
TEST(ArcadeKillOwnProcess, AnArcadeRacesCoinsAndBestTimeOutliveAKillOnItsResults) {
    OWN_PROCESS();
    killThenStartAgain("KilledGame.ArcadeRaceKilledOnItsResults", "results",
                       "NextStart.FindsTheArcadeRacesWinnings");
}

// ---- A volume dragged

// Run by VolumeKillOwnProcess: in the options, a press on the music slider's bar halfway along and a drag
// to its left end, killed right after the frame of the press ("press") or halfway through the drag
// ("drag"). Tells the volume the slider showed.
TEST_F(KilledGame, VolumeDragKilled) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of VolumeKillOwnProcess";
    const std::string step = variable(kStepVariable);
    ASSERT_TRUE(waitFor("start"));
    ASSERT_TRUE(clickTo(480, 320, "title"));
    _input.addClick({820 / kRetina, 560 / kRetina, _frame});
    frame();
    auto* scene = dynamic_cast<SceneOptions*>(_director->runningScene());
    for (int i = 0; i < 120 && !scene; ++i) {
        frame();
        scene = dynamic_cast<SceneOptions*>(_director->runningScene());
    }
    ASSERT_NE(scene, nullptr) << "no options";
    frames(60);
    VLSlider* slider = scene->optionsLayer()->sliderMusic();
    ASSERT_EQ(slider->value(), 1.0f);
    // From the middle of the bar to its left end, in window pixels (the phone's points, y down).
    const CGPoint middle =
        slider->convertToWorldSpace({slider->contentSize().width / 2, slider->contentSize().height / 2});
    const CGPoint left = slider->convertToWorldSpace({0, slider->contentSize().height / 2});
    const float height = _director->winSize().height;
    const long pressFrame = _frame;
    _input.addDrag({static_cast<int>(middle.x), static_cast<int>(height - middle.y), static_cast<int>(left.x),
                    static_cast<int>(height - left.y), pressFrame, pressFrame + 20});
    const long killAfter = step == "press" ? pressFrame : pressFrame + 10;
    while (_frame <= killAfter)
        frame();
    const float shown = slider->value();
    ASSERT_LT(shown, 0.9f) << "the " << step << " moved nothing";
    ASSERT_GT(shown, 0.0f) << "the drag was over";
    std::ostringstream told;
    told.precision(9);
    told << shown;
    dieTelling(told.str());
}

TEST_F(NextStart, FindsTheVolumeTheSliderShowed) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of VolumeKillOwnProcess";
    const float shown = std::stof(variable(kFoundVariable));
    ASSERT_TRUE(waitFor("start"));
    EXPECT_NEAR(WKLSounds::sharedInstance()->musicVolume(), shown, 1e-5);
}

// kill -9 in the options, in the frame of the press that moved the music slider and in the middle of its
// drag: the next start has the volume the slider showed.
TEST(VolumeKillOwnProcess, AVolumeOutlivesAKillInTheFrameOfItsPressAndDuringItsDrag) {
    OWN_PROCESS();
    for (const char* step : {"press", "drag"}) {
        SCOPED_TRACE(step);
        killThenStartAgain("KilledGame.VolumeDragKilled", step, "NextStart.FindsTheVolumeTheSliderShowed");
    }
}

// ---- A share replayed from the offline queue

// Twitter and its image host while a replay is killed: they take every upload and status, and once they
// have answered the killed run's first status they hold whatever comes next (it is seen, never answered)
// until that run is over, so the game stays at that reply until it dies.
class HoldingTwitter {
public:
    HoldingTwitter()
        : _server([this](const LoopbackHttpServer::Request& request) { return reply(request); }) {}
    ~HoldingTwitter() { killedRunOver(); }

    std::string url() const { return _server.url(""); }
    // The statuses that reached the service, each as sent.
    std::vector<std::string> statuses() const {
        std::lock_guard lock(_mutex);
        return _statuses;
    }
    // The next run is answered in full.
    void killedRunOver() {
        {
            std::lock_guard lock(_mutex);
            _holdAfterFirst = false;
            _holding = false;
        }
        _changed.notify_all();
    }

private:
    LoopbackHttpServer::Reply reply(const LoopbackHttpServer::Request& request) {
        std::unique_lock lock(_mutex);
        if (request.path == "/1/statuses/update.json")
            for (const OARequestParameter& parameter : OARequestParameter::parametersFromQuery(request.body))
                if (parameter.name() == "status")
                    _statuses.push_back(parameter.value());
        if (_holding) {
            _changed.wait(lock, [this] { return !_holding; });
            return LoopbackHttpServer::Reply::hangUp();
        }
        if (request.path == "/api/2/upload.xml")
            return LoopbackHttpServer::Reply(
                200, "<image><url>http://127.0.0.1/i/" + std::to_string(++_uploads) + ".jpg</url></image>",
                {{"Content-Type", "application/xml"}});
        if (request.path != "/1/statuses/update.json")
            return LoopbackHttpServer::Reply(404);
        _holding = _holdAfterFirst;
        return LoopbackHttpServer::Reply(200, R"({"id":1})", {{"Content-Type", "application/json"}});
    }

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::string> _statuses;
    int _uploads = 0;
    bool _holdAfterFirst = true;
    bool _holding = false;
    // Last, so that it goes first, once the destructor has let its held requests go.
    LoopbackHttpServer _server;
};

// The statuses of the queued shares' items, oldest first.
std::vector<std::string> queuedStatuses() {
    std::vector<std::string> statuses;
    for (const PropertyValue& entry : SHR::getOfflineQueueList())
        statuses.push_back(entry["item"]["custom"]["status"].toString());
    return statuses;
}

// Run by ShareKillOwnProcess: the game starts with two tweets queued and is killed the moment it has
// handled the service's reply to the first one's status, as "SHRSendDidFinish" tells of it. Tells that
// status.
TEST_F(KilledGame, ShareReplayKilledAtItsReply) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of ShareKillOwnProcess";
    const auto heard = platform::NotificationCenter::defaultCenter().observe(
        SHRSharer::kSendDidFinish, [](const platform::Notification& notification) {
            const auto* sharer = static_cast<const SHRSharer*>(notification.sender);
            dieTelling(sharer->item()->customValueForKey("status").value_or("no status"));
        });
    // Until the reply's notification ends the run.
    for (;;)
        frame();
}

TEST_F(NextStart, SendsWhatTheKillLeftQueued) {
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of ShareKillOwnProcess";
    // Until the replays have ended, so that a second send of anything would have reached the service.
    const auto replaying = [] {
        const platform::OperationQueue* jobs = SHR::currentHelper()->offlineQueue();
        return !SHR::getOfflineQueueList().empty() || !jobs || jobs->operationCount() > 0;
    };
    while (replaying())
        frame();
    EXPECT_EQ(queuedStatuses(), std::vector<std::string>{});
}

// kill -9 the moment a replayed tweet's reply has been handled, with a second tweet queued behind it: the
// tweet the service took has left the queue, the other waits, and the next start sends only that one, so
// the service sees each status once.
TEST(ShareKillOwnProcess, AReplayedTweetKilledAtItsReplyIsNotSentAgain) {
    OWN_PROCESS();
    HoldingTwitter twitter;
    ScopedEnv environment;
    environment.set("WAKELOOP_TWITTER_URL", twitter.url().c_str());
    environment.set("WAKELOOP_IMAGEHOST_URL", twitter.url().c_str());
    environment.set("WAKELOOP_SHORTENER_URL", nullptr);
    environment.set("WAKELOOP_NETWORK", "connected");
    SHRConfiguration::sharedInstanceWithConfigurator(RefPtr<SharingPUConfigurator>::make().get());
    {
        // The two tweets, the game's image share, queued offline by an earlier run that was logged in.
        AutoreleasePool pool;
        SHR::setAuthValue("at", "accessKey", "SHRTwitter");
        SHR::setAuthValue("as", "accessSecret", "SHRTwitter");
        for (const char* status : {"first tweet", "second tweet"}) {
            SHRItem* item = SHRItem::image(platform::PngImage(16, 16), MainMenuLayer::kTwitterTitle);
            item->setCustomValue(status, "status");
            ASSERT_TRUE(SHR::addToOfflineQueue(item, "SHRTwitter"));
        }
    }
    killThenStartAgain("KilledGame.ShareReplayKilledAtItsReply", "reply",
                       "NextStart.SendsWhatTheKillLeftQueued", [&](const std::string& told) {
                           EXPECT_EQ(told, "first tweet") << "oldest first";
                           EXPECT_EQ(queuedStatuses(), std::vector<std::string>{"second tweet"})
                               << "the tweet the service took must leave the queue with its reply";
                           twitter.killedRunOver();
                       });
    std::vector<std::string> sent = twitter.statuses();
    for (std::string& status : sent)
        status = status.substr(0, status.find(" http"));
    EXPECT_EQ(sent, (std::vector<std::string>{"first tweet", "second tweet"}));
    EXPECT_EQ(queuedStatuses(), std::vector<std::string>{});
    for (const char* key : {"accessKey", "accessSecret"})
        SHR::removeAuthValueForKey(key, "SHRTwitter");
    SHRConfiguration::purgeSharedInstance();
}

} // namespace

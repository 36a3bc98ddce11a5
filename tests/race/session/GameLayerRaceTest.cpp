#include "race/session/GameLayer.h"
#include "race/session/RaceSessionSupport.h"

#include "CareerEvents.h"
#include "PrivateHome.h"
#include "app/shell/AchievementHandler.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/GameKitManager.h"
#include "app/sounds/WKLSounds.h"
#include "audio/VAAudioManager.h"
#include "audio/VASoundSource.h"
#include "career/BestTimesDictionary.h"
#include "career/CareerCoders.h"
#include "career/Event.h"
#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/Pilot.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "career/SaveQueue.h"
#include "engine/core/input/VLTouch.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/Random.h"
#include "race/actors/GhostSaveSupport.h"
#include "race/actors/Hero.h"
#include "race/actors/Opponent.h"
#include "race/actors/Projectile.h"
#include "race/actors/Roza.h"
#include "race/actors/RozaActiveSystem.h"
#include "race/actors/RozaGun.h"
#include "race/actors/Ship.h"
#include "race/course/Box2DHelper.h"
#include "race/course/CourseTestSupport.h"
#include "race/session/Autopilot.h"
#include "race/session/HudLayer.h"
#include "race/session/SceneGame.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

constexpr int kA = ControlEvent::kA;

// The race's HUD with every message the race sends it written down; the lights are the real ones.
class RecordingHud : public HudLayer {
public:
    void updateLapLbl(int lap, int maxLaps, bool) override { laps.push_back(lap * 100 + maxLaps); }
    void updateLapLbl(int lap, int maxLaps) override { laps.push_back(lap * 100 + maxLaps); }
    void showLastLap(float seconds, bool) override { lapTimes.push_back(seconds); }
    void racerEliminated() override { ++eliminated; }
    void showTrophyFor(int place) override { trophies.push_back(place); }

    std::vector<int> laps;
    std::vector<float> lapTimes;
    std::vector<int> trophies;
    int eliminated = 0;
};

class GameLayerRaceTest : public CourseTest {
protected:
    void SetUp() override {
        // Singletons that a race's end reaches live for the process; they are made before the leak count.
        // A career race with a crowd keeps the catalogue's crowd loop.
        WKLSounds::sharedInstance()->playCrowdSfx();
        VAAudioManager::sharedManager();
        GameKitManager::sharedInstance();
        // The end of a race pays through the achievements' facts of the last race and saves on the save
        // queue, through the career's coders, as the game registers them at its start: a save without them
        // fails and waits on the queue, holding the career, for the next save of whatever test comes next.
        SaveQueue::sharedInstance();
        registerCareerCoders();
        // The player's boat keeps its record of the track in the career's best times, which outlive the test.
        GlobalDataManager* data = GlobalDataManager::sharedInstance();
        AchievementHandler::sharedInstance()->refreshAchievementData(nullptr);
        const int rozaClass = RozaStats::createRozaStatsFromType(5)->rozaInfos().rozaClass;
        data->bestTimesDic()->addBestTime(3, rozaClass, 5, 4, 0);
        for (const int type : {Event::kEliminationsType, Event::kLastManStandingType, Event::kDemolitionType})
            if (const RefPtr<Event> event = eventOfType(type, type == Event::kEliminationsType ? 5 : 0))
                data->bestTimesDic()->addBestTime(3, rozaClass, 5, event->trackName(), 0);
        GameKitManager::sharedInstance()->submitOtherLeaderboards();
        GameKitManager::sharedInstance()->submitTrackLeaderboards(30, 4);
        CourseTest::SetUp();
        platform::Random::srand(7);
    }

    void TearDown() override {
        SaveQueue::sharedInstance()->waitUntilIdle();
        releaseRaces(_races, _huds);
        _events.clear();
        settleGhostSaves(_pool);
        ProfileSettings::sharedInstance()->resetGameSettings();
        CourseTest::TearDown();
        // After the count: the other races of this program keep no best times of their own.
        GlobalDataManager::destroy();
    }

    GameLayer* race(int mode, int laps, int opponents, Event* event = nullptr, int track = 4,
                    License* license = nullptr, bool guns = true) {
        ProfileSettings::sharedInstance()->setGame(
            mode, laps, opponents, track, RozaStats::createRozaStatsFromType(5), license, "", event, guns);
        RefPtr<RecordingHud> hud = RefPtr<RecordingHud>::make();
        EXPECT_TRUE(hud->init());
        GameLayer* layer = GameLayer::layerWithHud(hud.get());
        EXPECT_TRUE(layer) << "mode " << mode;
        if (layer)
            _races.emplace_back(layer);
        _huds.push_back(hud);
        _events.emplace_back(event);
        return layer;
    }

    RecordingHud& hud() { return *_huds.back(); }

    // Opponents that never set off: they stand on the grid.
    static void holdOpponents(GameLayer& layer) {
        for (const RefPtr<Ship>& opponent : layer.opponents())
            opponent->setStartDelayTime(1e9f);
    }

    // Frames until the race is over, at most `limit`; the frames it took.
    static int runToEnd(GameLayer& layer, int limit) {
        int frames = 0;
        while (!layer.isRaceOver() && frames < limit) {
            layer.update(kDt);
            ++frames;
        }
        return frames;
    }

    static float bodyX(const Ship& ship) {
        return ship.body()->GetPosition().x * Box2DHelper::pointsPerMeter();
    }
    static void placeAt(Ship& ship, float x) {
        ship.shiftInitialPosByX(x - bodyX(ship));
        ship.updateNode();
    }

    std::vector<RefPtr<GameLayer>> _races;
    std::vector<RefPtr<RecordingHud>> _huds;
    std::vector<RefPtr<Event>> _events;
};

// An arcade race alone of 3 laps with the throttle held: it ends once, its 3 lap times add up to the total,
// the best lap is the fastest of them, and two runs of the same seed and keys match at every frame. The
// course's rocks wreck the boat on the way: it explodes, falls silent, comes back with its engine and still
// finishes; a wreck on the rocks counts no crash (only a shot's does).
TEST_F(GameLayerRaceTest, ThreeLapRaceEndsOnceAndRepeats) {
    std::vector<std::uint64_t> hashes[2];
    for (std::vector<std::uint64_t>& run : hashes) {
        platform::Random::srand(21);
        GameLayer* layer = race(4, 3, 0);
        ASSERT_TRUE(layer);
        startWithThrottle(*layer);
        int frame = 0, explosions = 0, revivals = 0, silentWhileOut = 0, heardWhenBack = 0;
        bool out = false;
        VASoundSource* engine = WKLSounds::sharedInstance()->engineSfx();
        while (!layer->isRaceOver() && frame < 20000) {
            layer->update(kDt);
            run.push_back(layer->stateHash());
            ++frame;
            const bool nowOut = layer->hero()->isIncapacitated();
            explosions += nowOut && !out;
            revivals += out && !nowOut;
            // The engine falls silent with the explosion and starts again with the boat.
            if (engine && nowOut != out)
                (nowOut ? silentWhileOut : heardWhenBack) +=
                    nowOut ? !engine->isPlaying() : engine->isPlaying();
            out = nowOut;
        }
        ASSERT_TRUE(layer->isRaceOver());
        EXPECT_GE(explosions, 1);
        EXPECT_GE(revivals, 1);
        EXPECT_EQ(layer->hero()->crashCount(), 0);
        if (engine) {
            EXPECT_EQ(silentWhileOut, explosions);
            EXPECT_EQ(heardWhenBack, revivals);
        }
        EXPECT_GT(layer->hero()->damageReceived(), 0);
        for (int i = 0; i < 30; ++i)
            layer->update(kDt);
        layer->handleGameOver();
        EXPECT_EQ(layer->gameOverCount(), 1);
        const Hero& hero = *layer->hero();
        const std::vector<float>& laps = hud().lapTimes;
        ASSERT_EQ(laps.size(), 3u);
        EXPECT_NEAR(std::accumulate(laps.begin(), laps.end(), 0.0f), hero.timeAtEndOfRace(), 1e-3);
        EXPECT_FLOAT_EQ(hero.bestLap(), *std::min_element(laps.begin(), laps.end()));
        EXPECT_EQ(hero.currentPos(), 1);
        EXPECT_GE(hero.position().x, 3 * layer->getTerrainLenght());
        EXPECT_EQ(hud().laps, (std::vector<int>{203, 303}));
    }
    ASSERT_EQ(hashes[0].size(), hashes[1].size());
    for (std::size_t frame = 0; frame < hashes[0].size(); ++frame)
        ASSERT_EQ(hashes[0][frame], hashes[1][frame]) << "frame " << frame;
}

// A career race whose player's boat cannot come back ends 4 s after the boat explodes, however many laps are
// left.
TEST_F(GameLayerRaceTest, BoatThatCannotReviveEndsTheCareerRace) {
    RefPtr<Event> event = eventOfType(Event::kDemolitionType, 0);
    ASSERT_TRUE(event);
    GameLayer* layer = race(2, 3, 0, event.get());
    ASSERT_TRUE(layer);
    startWithThrottle(*layer);
    for (int frame = 0; frame < 120; ++frame)
        layer->update(kDt);
    Hero& hero = *layer->hero();
    hero.deactivateCanRevive();
    hero.showExplosionAnim();
    ASSERT_TRUE(hero.isIncapacitated());
    const int frames = runToEnd(*layer, 600);
    ASSERT_TRUE(layer->isRaceOver());
    EXPECT_TRUE(hero.isReadyForGameOver());
    EXPECT_TRUE(hero.isIncapacitated()) << "never back";
    EXPECT_NEAR(float(frames) * kDt, Ship::kGameOverDelay, 2 * kDt);
    EXPECT_EQ(hero.currentLap(), 0);
    EXPECT_EQ(layer->gameOverCount(), 1);
}

// The credits race has no HUD: its opponents explode and come back all the same, on screen and off it.
TEST_F(GameLayerRaceTest, CreditsOpponentsExplodeWithoutAHud) {
    ProfileSettings::sharedInstance()->setGame(7, 1, 3, 25, RozaStats::createRozaStatsFromType(5), nullptr,
                                               "", nullptr, true);
    RefPtr<GameLayer> layer = GameLayer::layerWithHud(nullptr);
    ASSERT_TRUE(layer);
    _races.push_back(layer);
    ASSERT_EQ(layer->raceHud(), nullptr);
    layer->createOpponents(2, 5, false, true, 70);
    ASSERT_EQ(layer->opponents().size(), 2u);
    layer->startRace();
    Ship& near = *layer->opponents()[0];
    Ship& far = *layer->opponents()[1];
    far.disableStuffWhenOutOfScreen();
    for (Ship* ship : {&near, &far}) {
        ship->tmxRoza()->destroyZozazAt({0, 0}, 1000, ship->tmxRoza()->zozazOriginalCount());
        ship->updateZozazLevel();
        EXPECT_TRUE(ship->isIncapacitated());
    }
    for (int frame = 0; frame < 200; ++frame)
        layer->update(kDt);
    EXPECT_FALSE(near.isIncapacitated());
    EXPECT_FALSE(far.isIncapacitated());
}

// The credits race runs at full throttle, and its camera zooms out with the speed as any race's does.
TEST_F(GameLayerRaceTest, CreditsCameraAtTopSpeed) {
    ProfileSettings::sharedInstance()->setGame(7, 0, 0, 25, nullptr, nullptr, "", nullptr, true);
    RefPtr<GameLayer> layer = GameLayer::layerWithHud(nullptr);
    ASSERT_TRUE(layer);
    _races.push_back(layer);
    layer->startRace();
    ASSERT_TRUE(layer->hero()->isGazButtonPressed());
    for (int frame = 0; frame < 900; ++frame)
        layer->update(kDt);
    EXPECT_GT(layer->hero()->getSpeed(), 15);
    EXPECT_NEAR(layer->scale(), std::max(GameLayer::kMinScale, 1 - layer->hero()->getSpeed() / 35), 0.01f);
}

// Against 3 opponents idling on the grid the player finishes first, and each opponent gets the time its
// average speed would have taken; the race shows the player's place.
TEST_F(GameLayerRaceTest, IdleOpponentsGetExtrapolatedTimes) {
    GameLayer* layer = race(3, 1, 3);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->opponents().size(), 3u);
    holdOpponents(*layer);
    startWithThrottle(*layer);
    runToEnd(*layer, 8000);
    ASSERT_TRUE(layer->isRaceOver());
    const Hero& hero = *layer->hero();
    EXPECT_EQ(hero.currentPos(), 1);
    EXPECT_EQ(hud().trophies, std::vector<int>{1});
    const float finish = layer->getTerrainLenght();
    for (const RefPtr<Ship>& opponent : layer->opponents()) {
        EXPECT_TRUE(opponent->ownRaceIsOver());
        const float x = opponent->position().x;
        ASSERT_GT(x, 0);
        EXPECT_NEAR(opponent->timeAtEndOfRace(), finish * opponent->currentTimeInLap() / x, 1e-2);
        EXPECT_GT(opponent->timeAtEndOfRace(), hero.timeAtEndOfRace());
    }
    std::vector<RefPtr<Ship>> racers = layer->getArrayOfRacers();
    GameLayer::orderByTime(racers);
    EXPECT_EQ(racers.front().get(), layer->hero());
}

// Eliminations with 5 opponents: after lap 1 the racer in position 6 drops out, after lap 2 position 5,
// and only real eliminations are announced; a player in the target position ends the race at once.
TEST_F(GameLayerRaceTest, EliminationsDropTheLastRacers) {
    RefPtr<Event> event = eventOfType(Event::kEliminationsType, 5);
    ASSERT_TRUE(event) << "the career has an Eliminations event";
    ASSERT_EQ(event->getPilotsArray().size(), 5u);
    GameLayer* layer = race(2, 3, 5, event.get());
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->opponents().size(), 5u);
    holdOpponents(*layer);
    startWithThrottle(*layer);
    runToEnd(*layer, 14000);
    ASSERT_TRUE(layer->isRaceOver());
    // The grid's first boats stand furthest behind once the player has passed them all.
    EXPECT_TRUE(layer->opponents()[0]->isIncapacitated());
    EXPECT_TRUE(layer->opponents()[1]->isIncapacitated());
    EXPECT_FALSE(layer->opponents()[2]->isIncapacitated());
    EXPECT_EQ(hud().eliminated, 2);
    EXPECT_EQ(layer->gameOverCount(), 1);

    GameLayer* behind = race(2, 3, 5, event.get());
    ASSERT_TRUE(behind);
    for (const RefPtr<Ship>& opponent : behind->opponents())
        placeAt(*opponent, 60000);
    startWithThrottle(*behind);
    runToEnd(*behind, 5000);
    EXPECT_TRUE(behind->isRaceOver()) << "last after lap 1 is out";
    EXPECT_EQ(behind->hero()->currentPos(), 6);
    EXPECT_EQ(hud().eliminated, 0);
}

// A Demolition event without opponents has nobody to share the lap's ammunition with: the default refill.
TEST_F(GameLayerRaceTest, DemolitionWithoutOpponentsEnds) {
    RefPtr<Event> event = eventOfType(Event::kDemolitionType, 0);
    ASSERT_TRUE(event) << "the career has a Demolition event";
    GameLayer* layer = race(2, 2, 0, event.get());
    ASSERT_TRUE(layer);
    layer->createOpponents(0, -1, true, true, 70);
    ASSERT_TRUE(layer->opponents().empty());
    startWithThrottle(*layer);
    runToEnd(*layer, 10000);
    EXPECT_TRUE(layer->isRaceOver());
    EXPECT_EQ(layer->hero()->lastRefill(), GameLayer::kDemolitionRefillWithoutOpponents);
}

TEST_F(GameLayerRaceTest, DemolitionRefill) {
    struct Case {
        int opponents, pos, refill;
    };
    const Case cases[] = {{4, 5, 0}, {4, 1, 70}, {4, 3, 35}, {1, 1, 70}, {1, 2, 0}, {0, 1, 20}, {0, 3, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(GameLayer::demolitionRefill(c.opponents, c.pos), c.refill) << c.opponents << " " << c.pos;
}

// Each mode's end: by laps (career without an event too), by the intro's high jump, never in training, the
// credits (which have no HUD) or a licence test (its referee decides).
TEST_F(GameLayerRaceTest, EndConditionPerMode) {
    struct Case {
        int mode;
        bool endsByLaps;
        bool endsByJump;
    };
    const Case cases[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, true, false},
                          {4, true, false},  {5, false, false}, {6, false, true}, {7, false, false}};
    for (const Case& c : cases) {
        GameLayer* layer = race(c.mode, 1, 0);
        ASSERT_TRUE(layer) << c.mode;
        layer->startRace();
        Hero& hero = *layer->hero();
        placeAt(hero, 1.2f * layer->getTerrainLenght());
        for (int i = 0; i < 3; ++i)
            layer->update(kDt);
        EXPECT_EQ(layer->isRaceOver(), c.endsByLaps) << "laps, mode " << c.mode;
        hero.body()->SetTransform({hero.body()->GetPosition().x, 1000 * Box2DHelper::metersPerPoint()}, 0);
        hero.setVelocity({30, 0});
        layer->update(kDt);
        EXPECT_EQ(layer->isRaceOver(), c.endsByLaps || c.endsByJump) << "jump, mode " << c.mode;
        EXPECT_LE(layer->gameOverCount(), 1);
    }
}

// The intro ends on its high jump: the boat spins up to its top rotation speed and explodes there, which
// ends the spin for good (the boat cannot come back).
TEST_F(GameLayerRaceTest, IntroEndsInAnExplosion) {
    GameLayer* layer = race(6, 1000, 0);
    ASSERT_TRUE(layer);
    layer->startRace();
    Hero& hero = *layer->hero();
    hero.body()->SetTransform({hero.body()->GetPosition().x, 1000 * Box2DHelper::metersPerPoint()}, 0);
    hero.setVelocity({30, 0});
    layer->update(kDt);
    ASSERT_TRUE(layer->isRaceOver());
    ASSERT_TRUE(hero.hasCrazyRotation());
    const int spinUp = static_cast<int>(std::ceil(Ship::kCrazyRotationTop / Ship::kCrazyRotationStep));
    int frames = 0;
    while (!hero.isIncapacitated() && frames < 2 * spinUp) {
        layer->update(kDt);
        ++frames;
    }
    EXPECT_TRUE(hero.isIncapacitated()) << "exploded after " << frames << " frames";
    EXPECT_NEAR(frames, spinUp, 2);
    for (int i = 0; i < 120; ++i)
        layer->update(kDt);
    EXPECT_FALSE(hero.hasCrazyRotation());
    const float angle = hero.getAngle();
    for (int i = 0; i < 30; ++i)
        layer->update(kDt);
    EXPECT_FLOAT_EQ(hero.getAngle(), angle) << "the wreck spins no more";
    EXPECT_TRUE(hero.isIncapacitated()) << "never back";
}

// A racer keeps the place it crossed the line in: an opponent that finished first stays first while one
// that finished after it drives past, the player finishing last of the three stays third however far it
// runs on, and a winner that stops is not passed by the boats behind it.
TEST_F(GameLayerRaceTest, FinishedRacersKeepTheirPlaces) {
    auto runFrames = [](GameLayer& layer, int frames) {
        for (int i = 0; i < frames; ++i)
            layer.update(kDt);
    };
    GameLayer* layer = race(3, 1, 2);
    ASSERT_TRUE(layer);
    const float finish = layer->getTerrainLenght();
    startWithThrottle(*layer);
    runFrames(*layer, 30);
    Ship& first = *layer->opponents()[0];
    Ship& second = *layer->opponents()[1];
    Hero& hero = *layer->hero();
    placeAt(first, finish + 10);
    runFrames(*layer, 3);
    ASSERT_TRUE(first.ownRaceIsOver());
    EXPECT_EQ(first.currentPos(), 1);
    placeAt(second, finish + 600);
    runFrames(*layer, 3);
    ASSERT_TRUE(second.ownRaceIsOver());
    EXPECT_EQ(second.currentPos(), 2);
    EXPECT_EQ(first.currentPos(), 1) << "passed after its finish";
    EXPECT_EQ(layer->getPosInRaceFor(&hero), 3);
    placeAt(hero, finish + 900);
    runFrames(*layer, 3);
    ASSERT_TRUE(layer->isRaceOver());
    EXPECT_EQ(hero.currentPos(), 3);
    EXPECT_EQ(hud().trophies, std::vector<int>{3});
    runFrames(*layer, 30);
    EXPECT_EQ(hero.currentPos(), 3);
    EXPECT_EQ(first.currentPos(), 1);
    EXPECT_EQ(second.currentPos(), 2);

    GameLayer* won = race(3, 1, 2);
    ASSERT_TRUE(won);
    startWithThrottle(*won);
    runFrames(*won, 30);
    placeAt(*won->hero(), finish + 10);
    runFrames(*won, 3);
    ASSERT_TRUE(won->isRaceOver());
    EXPECT_EQ(won->hero()->currentPos(), 1);
    for (const RefPtr<Ship>& opponent : won->opponents())
        placeAt(*opponent, finish + 2000);
    runFrames(*won, 30);
    EXPECT_EQ(won->hero()->currentPos(), 1) << "a stopped winner is not passed";
    EXPECT_EQ(won->getPosInRaceFor(won->hero()), 1);
    EXPECT_EQ(won->opponents()[0]->currentPos() + won->opponents()[1]->currentPos(), 2 + 3);
}

// Ties share the better position; in Last Man Standing a destroyed boat ranks behind every running one.
TEST_F(GameLayerRaceTest, PositionsTiesAndLastManStanding) {
    GameLayer* layer = race(3, 3, 3);
    ASSERT_TRUE(layer);
    const auto& o = layer->opponents();
    Hero& hero = *layer->hero();
    placeAt(hero, 500);
    placeAt(*o[0], 500);
    placeAt(*o[1], 900);
    placeAt(*o[2], 100);
    EXPECT_EQ(layer->getPosInRaceFor(&hero), 2);
    EXPECT_EQ(layer->getPosInRaceFor(o[0].get()), 2);
    EXPECT_EQ(layer->getPosInRaceFor(o[1].get()), 1);
    EXPECT_EQ(layer->getPosInRaceFor(o[2].get()), 4);
    o[1]->eliminate();
    EXPECT_EQ(layer->getPosInRaceFor(o[1].get()), 1) << "distance alone outside Last Man Standing";
    EXPECT_EQ(layer->getCurrentRacersCount(), 3);

    RefPtr<Event> event = eventOfType(Event::kLastManStandingType, 3);
    ASSERT_TRUE(event);
    GameLayer* lms = race(2, 3, 3, event.get());
    ASSERT_TRUE(lms);
    lms->createOpponentsWithArray({event->getPilotsArray().begin(), event->getPilotsArray().begin() + 3},
                                  true, true);
    const auto& p = lms->opponents();
    placeAt(*lms->hero(), 500);
    placeAt(*p[0], 900);
    placeAt(*p[1], 2000);
    placeAt(*p[2], 100);
    p[1]->eliminate();
    p[0]->eliminate();
    EXPECT_EQ(lms->getPosInRaceFor(lms->hero()), 1);
    EXPECT_EQ(lms->getPosInRaceFor(p[2].get()), 2);
    EXPECT_EQ(lms->getPosInRaceFor(p[1].get()), 3);
    EXPECT_EQ(lms->getPosInRaceFor(p[0].get()), 4);

    p[2]->setKillCount(2);
    lms->hero()->setKillCount(1);
    EXPECT_EQ(lms->getKillPosInRaceFor(p[2].get()), 1);
    EXPECT_EQ(lms->getKillPosInRaceFor(lms->hero()), 2);
    EXPECT_EQ(lms->getKillPosInRaceFor(p[0].get()), 3);
    EXPECT_EQ(lms->getBestKillCount(), 2);
}

// Index n (the opponents' count) is the player's boat; anything beyond reads as nothing.
TEST_F(GameLayerRaceTest, OpponentIndexingReachesThePlayer) {
    GameLayer* layer = race(3, 3, 2);
    ASSERT_TRUE(layer);
    Hero& hero = *layer->hero();
    placeAt(hero, 321);
    layer->opponents()[1]->eliminate();
    EXPECT_FLOAT_EQ(layer->getOpponentPos(2).x, hero.position().x);
    EXPECT_FLOAT_EQ(layer->getOpponentPos(1).x, layer->opponents()[1]->position().x);
    EXPECT_FLOAT_EQ(layer->getOpponentPos(3).x, 0);
    EXPECT_FLOAT_EQ(layer->getOpponentPos(-1).y, 0);
    EXPECT_TRUE(layer->getOpponentIncapacited(1));
    EXPECT_FALSE(layer->getOpponentIncapacited(2));
    EXPECT_FALSE(layer->getOpponentIncapacited(3));
}

// Touches: the middle counts as the left half; a second finger on the right lifted keeps the throttle.
TEST_F(GameLayerRaceTest, TouchHalves) {
    GameLayer* layer = race(4, 3, 0);
    ASSERT_TRUE(layer);
    const float half = static_cast<float>(layer->screenW() / 2);
    VLTouch first(1, {0, 0});
    VLTouch second(2, {0, 0});
    EXPECT_FALSE(layer->touchBeganAt(half, 10, &first)) << "the left half before the start";
    EXPECT_FALSE(layer->isRaceStarted());
    EXPECT_TRUE(layer->touchBeganAt(half + 1, 10, &first));
    EXPECT_TRUE(layer->isRaceStarted());
    EXPECT_TRUE(layer->hero()->isGazButtonPressed());
    EXPECT_FALSE(layer->touchBeganAt(half + 50, 10, &second)) << "the throttle is held already";
    layer->touchEndedAt(half + 50, 10, &second);
    EXPECT_TRUE(layer->hero()->isGazButtonPressed());
    EXPECT_TRUE(layer->touchBeganAt(half, 10, &second)) << "the middle fires";
    EXPECT_TRUE(layer->hero()->isGazButtonPressed());
    layer->touchEndedAt(half + 1, 10, &first);
    EXPECT_FALSE(layer->hero()->isGazButtonPressed());
}

// The controller: the first throttle button holds it; others are ignored until it lets go or is pressed
// again.
TEST_F(GameLayerRaceTest, ControllerThrottleButtons) {
    GameLayer* layer = race(4, 3, 0);
    ASSERT_TRUE(layer);
    Hero& hero = *layer->hero();
    layer->handleControl(true, kA);
    EXPECT_TRUE(hero.isGazButtonPressed());
    layer->handleControl(true, kR);
    layer->handleControl(false, kR);
    EXPECT_TRUE(hero.isGazButtonPressed()) << "Right does not hold it";
    layer->handleControl(true, kA);
    EXPECT_FALSE(hero.isGazButtonPressed()) << "a second press of A lets go";
    layer->handleControl(true, kR);
    EXPECT_TRUE(hero.isGazButtonPressed());
    layer->handleControl(false, kR);
    EXPECT_FALSE(hero.isGazButtonPressed());
    layer->handleControl(true, kR);
    layer->handleControl(true, ControlEvent::kPause);
    EXPECT_FALSE(hero.isGazButtonPressed()) << "the pause lets go of the throttle";
}

// The second fire control (X, or a left-half touch above the diagonal) holds the active system once the race
// runs, unless the boat is stunned; the first fire control leaves it alone. Its energy is part of the race's
// state.
TEST_F(GameLayerRaceTest, SecondFireControlHoldsTheActiveSystem) {
    GameLayer* layer = race(4, 3, 0);
    ASSERT_TRUE(layer);
    Hero& hero = *layer->hero();
    ASSERT_TRUE(hero.attachActiveSystem(RozaActiveSystem::kShield, 3));
    RozaActiveSystem& system = *hero.activeSystem();
    const std::uint64_t empty = layer->stateHash();
    system.refillEnergyPercentage(100);
    EXPECT_NE(layer->stateHash(), empty) << "the energy is part of the race's state";
    layer->handleControl(true, ControlEvent::kX);
    EXPECT_FALSE(system.isActive()) << "before the start";
    layer->handleControl(false, ControlEvent::kX);
    startWithThrottle(*layer);
    layer->handleControl(true, ControlEvent::kX);
    EXPECT_TRUE(system.isActive());
    layer->update(kDt);
    EXPECT_TRUE(hero.isActiveShieldOn());
    layer->handleControl(false, ControlEvent::kX);
    EXPECT_FALSE(system.isActive());
    layer->update(kDt);
    EXPECT_FALSE(hero.isActiveShieldOn());

    const float third = static_cast<float>(layer->screenW() / 3);
    layer->handleControl(true, ControlEvent::kY);
    EXPECT_FALSE(system.isActive()) << "the first fire control";
    layer->handleControl(false, ControlEvent::kY);
    VLTouch finger(3, {0, 0});
    EXPECT_TRUE(layer->touchBeganAt(third, third + 1, &finger));
    EXPECT_TRUE(system.isActive());
    layer->touchEndedAt(third, third + 1, &finger);
    EXPECT_FALSE(system.isActive());

    hero.addStunTimer(1);
    layer->handleControl(true, ControlEvent::kRightShoulder);
    EXPECT_FALSE(system.isActive()) << "stunned";
    layer->handleControl(false, ControlEvent::kRightShoulder);
}

// The lights: green 1.0 to 2.794 s after the first touch; a left-half touch does nothing; a press at or
// just after green gets the strong boost; a throttle held from before green gets the weak one at the start
// and is pressed by itself, after which any right-half finger lets go; one lifted early gets nothing.
TEST_F(GameLayerRaceTest, StartLightsAndBoosts) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        platform::Random::srand(seed);
        GameLayer* layer = race(3, 3, 0);
        ASSERT_TRUE(layer);
        EXPECT_TRUE(layer->touchBeganAt(10, 10, nullptr)) << "any first touch shows the lights";
        EXPECT_TRUE(layer->isInCountdown());
        EXPECT_GE(layer->preciseTimeUntilStart(), 1.0f);
        EXPECT_LE(layer->preciseTimeUntilStart(), 2.7941f);
    }

    enum class Press { AtGreen, Early, EarlyLifted };
    for (const Press press : {Press::AtGreen, Press::Early, Press::EarlyLifted}) {
        platform::Random::srand(5);
        GameLayer* layer = race(3, 3, 0);
        ASSERT_TRUE(layer);
        Hero& hero = *layer->hero();
        const float w = static_cast<float>(layer->screenW());
        VLTouch finger(9, {0, 0});
        layer->touchBeganAt(w - 10, 10, nullptr);
        // Let go at once: held on, the press that showed the lights would be a throttle held from before
        // green.
        layer->touchEndedAt(w - 10, 10, nullptr);
        EXPECT_FALSE(layer->touchBeganAt(w / 4, 10, &finger)) << "the left half during the lights";
        EXPECT_EQ(layer->startType(), GameLayer::kStartNone);
        if (press != Press::AtGreen) {
            EXPECT_TRUE(layer->touchBeganAt(w - 10, 10, &finger));
            EXPECT_EQ(layer->startType(), GameLayer::kStartHeldEarly);
            EXPECT_FALSE(hero.isGazButtonPressed()) << "not before the start";
            if (press == Press::EarlyLifted)
                layer->touchEndedAt(w - 10, 10, &finger);
        }
        while (layer->preciseTimeUntilStart() - layer->timeSinceLightStart() > 0)
            layer->update(kDt);
        if (press == Press::AtGreen) {
            EXPECT_TRUE(layer->touchBeganAt(w - 10, 10, &finger));
            EXPECT_TRUE(layer->isRaceStarted());
            EXPECT_FLOAT_EQ(hero.accelerateBooster(), GameLayer::kStrongBoost);
            EXPECT_FLOAT_EQ(hero.accelerateBoosterTimer(), GameLayer::kStrongBoostTime);
            EXPECT_TRUE(hero.isGazButtonPressed());
            continue;
        }
        for (int i = 0; i < 13 && !layer->isRaceStarted(); ++i)
            layer->update(kDt);
        EXPECT_TRUE(layer->isRaceStarted()) << "0.2 s after green";
        if (press == Press::EarlyLifted) {
            EXPECT_FLOAT_EQ(hero.accelerateBooster(), 1.0f);
            EXPECT_FALSE(hero.isGazButtonPressed());
            continue;
        }
        EXPECT_FLOAT_EQ(hero.accelerateBooster(), GameLayer::kWeakBoost);
        EXPECT_TRUE(hero.isGazButtonPressed());
        EXPECT_TRUE(layer->startedWithoutTouch());
        VLTouch other(10, {0, 0});
        layer->touchEndedAt(w - 20, 10, &other);
        EXPECT_FALSE(hero.isGazButtonPressed()) << "any right-half finger lets go after an automatic start";
    }
}

// A throttle down when the lights' race starts drives, with the weak boost of a throttle held from before
// green: the key or the finger that showed the lights and stayed down. One let go before the start, or a
// finger resting on the left half, drives nothing and gets no boost. A controller's pause during the lights
// pauses nothing but lets go of the throttle: the key still down drives, without the boost.
TEST_F(GameLayerRaceTest, ThrottleHeldFromTheLightsDrivesAtTheStart) {
    enum class Hold { Right, A, FingerRight, FingerLeft, RightLetGo, RightControllerPause };
    const struct {
        Hold hold;
        bool drives, boost;
    } cases[] = {{Hold::Right, true, true},        {Hold::A, true, true},
                 {Hold::FingerRight, true, true},  {Hold::FingerLeft, false, false},
                 {Hold::RightLetGo, false, false}, {Hold::RightControllerPause, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.hold));
        platform::Random::srand(5);
        GameLayer* layer = race(3, 3, 0);
        ASSERT_TRUE(layer);
        Hero& hero = *layer->hero();
        const float w = static_cast<float>(layer->screenW());
        VLTouch finger(4, {0, 0});
        switch (c.hold) {
        case Hold::Right:
        case Hold::RightLetGo:
        case Hold::RightControllerPause:
            layer->handleControl(true, kR);
            break;
        case Hold::A:
            layer->handleControl(true, kA);
            break;
        case Hold::FingerRight:
            EXPECT_TRUE(layer->touchBeganAt(w - 10, 10, &finger));
            break;
        case Hold::FingerLeft:
            EXPECT_TRUE(layer->touchBeganAt(10, 10, &finger));
            break;
        }
        ASSERT_TRUE(layer->isInCountdown());
        if (c.hold == Hold::RightLetGo)
            layer->handleControl(false, kR);
        if (c.hold == Hold::RightControllerPause)
            layer->handleControl(true, ControlEvent::kPause);
        for (int i = 0; i < 400 && !layer->isRaceStarted(); ++i)
            layer->update(kDt);
        ASSERT_TRUE(layer->isRaceStarted());
        EXPECT_EQ(hero.isGazButtonPressed(), c.drives);
        EXPECT_FLOAT_EQ(hero.accelerateBooster(), c.boost ? GameLayer::kWeakBoost : 1.0f);
        if (!c.drives)
            continue;
        if (c.hold == Hold::Right || c.hold == Hold::A || c.hold == Hold::RightControllerPause)
            layer->handleControl(false, c.hold == Hold::A ? kA : kR);
        else
            layer->touchEndedAt(w - 10, 10, &finger);
        EXPECT_FALSE(hero.isGazButtonPressed()) << "letting go lets go";
    }
}

// The pause lets go of the throttle; once the race has the controls back, a throttle key or a finger on the
// throttle half still down drives again, and one lifted under the menu does not.
TEST_F(GameLayerRaceTest, ThrottleStillHeldAfterThePauseDrives) {
    enum class Hold { Key, Finger, Lifted };
    for (const Hold hold : {Hold::Key, Hold::Finger, Hold::Lifted}) {
        SCOPED_TRACE(static_cast<int>(hold));
        GameLayer* layer = race(4, 3, 0);
        ASSERT_TRUE(layer);
        Hero& hero = *layer->hero();
        const float w = static_cast<float>(layer->screenW());
        VLTouch finger(6, {0, 0});
        if (hold == Hold::Key)
            layer->handleControl(true, kR);
        else
            EXPECT_TRUE(layer->touchBeganAt(w - 10, 10, &finger));
        ASSERT_TRUE(layer->isRaceStarted());
        ASSERT_TRUE(hero.isGazButtonPressed());
        layer->handleControl(true, ControlEvent::kPause);
        EXPECT_FALSE(hero.isGazButtonPressed()) << "the pause lets go of the throttle";
        if (hold == Hold::Lifted)
            layer->touchEndedAt(w - 10, 10, &finger);
        layer->resumeHeldControls();
        EXPECT_EQ(hero.isGazButtonPressed(), hold != Hold::Lifted);
        if (hold == Hold::Key)
            layer->handleControl(false, kR);
        else
            layer->touchEndedAt(w - 10, 10, &finger);
        EXPECT_FALSE(hero.isGazButtonPressed()) << "the throttle that drives again lets go as before";
    }
}

} // namespace

// ---- Computer-driven boats, with the player's boat under the same driver

class DrivenRaceTest : public GameLayerRaceTest {
protected:
    void SetUp() override {
        // Records of the tracks and the licence boat these races use, made before the leak count.
        BestTimesDictionary* times = GlobalDataManager::sharedInstance()->bestTimesDic();
        const int rozaClass = RozaStats::createRozaStatsFromType(5)->rozaInfos().rozaClass;
        for (int track = 0; track <= 24; ++track)
            times->addBestTime(3, rozaClass, 5, track, 0);
        {
            RefPtr<License> licence = RefPtr<License>::make();
            if (licence->initWithName(kDuelLicence))
                if (RozaStats* roza = licence->getCurrentRoza())
                    times->addBestTime(3, roza->rozaInfos().rozaClass, roza->rozaInfos().rozaType,
                                       licence->trackName(), 0);
        }
        GameLayerRaceTest::SetUp();
    }

    static constexpr int kDuelLicence = 6;

    // Frames with the driver at the player's controls until `done`, at most `limit`; the frames it took.
    static int drive(GameLayer& layer, Autopilot& pilot, int limit, const std::function<bool()>& done) {
        int frames = 0;
        while (!done() && frames < limit) {
            pilot.drive();
            layer.update(kDt);
            ++frames;
        }
        return frames;
    }
    static Opponent* opponent(const GameLayer& layer, std::size_t index) {
        return dynamic_cast<Opponent*>(layer.opponents()[index].get());
    }
};

// An arcade race of 3 laps with 5 opponents runs to its end: every boat has a time, the places run 1 to 6,
// and each opponent drives on to its end distance past the finish and stops there.
TEST_F(DrivenRaceTest, ArcadeRaceRunsToItsEnd) {
    GameLayer* layer = race(3, 3, 5);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->opponents().size(), 5u);
    RefPtr<Autopilot> pilot = Autopilot::autopilotFor(layer);
    drive(*layer, *pilot, 20000, [&] { return layer->isRaceOver(); });
    ASSERT_TRUE(layer->isRaceOver());
    auto allStopped = [&] {
        for (std::size_t i = 0; i < layer->opponents().size(); ++i)
            if (!opponent(*layer, i)->raceOverAndShouldStop())
                return false;
        return true;
    };
    drive(*layer, *pilot, 20000, allStopped);
    ASSERT_TRUE(allStopped());
    const float finish = 3 * layer->getTerrainLenght();
    std::vector<float> stoppedAt;
    for (std::size_t i = 0; i < layer->opponents().size(); ++i) {
        const Opponent& o = *opponent(*layer, i);
        EXPECT_GT(o.position().x - finish, o.oppoEndPos()) << i;
        EXPECT_TRUE(o.started()) << i;
        EXPECT_GT(o.aiListSize(), 10) << i;
        stoppedAt.push_back(o.position().x);
    }
    for (int i = 0; i < 30; ++i)
        layer->update(kDt);
    for (std::size_t i = 0; i < layer->opponents().size(); ++i)
        EXPECT_FLOAT_EQ(layer->opponents()[i]->position().x, stoppedAt[i]) << "stopped for good " << i;

    std::vector<RefPtr<Ship>> racers = layer->getArrayOfRacers();
    std::vector<int> places;
    for (const RefPtr<Ship>& racer : racers) {
        EXPECT_TRUE(racer->ownRaceIsOver());
        EXPECT_GT(racer->timeAtEndOfRace(), 20);
        EXPECT_LT(racer->timeAtEndOfRace(), Ship::kUnfinishedTime);
        places.push_back(layer->getPosInRaceFor(racer.get()));
    }
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Last Man Standing with guns: a boat destroyed during the race ranks behind every boat still running when
// the race ends.
TEST_F(DrivenRaceTest, LastManStandingRanksTheDestroyedBehind) {
    RefPtr<Event> event = eventOfType(Event::kLastManStandingType, 3);
    ASSERT_TRUE(event);
    GameLayer* layer =
        race(2, 2, static_cast<int>(event->getPilotsArray().size()), event.get(), event->trackName());
    ASSERT_TRUE(layer);
    ASSERT_GE(layer->opponents().size(), 3u);
    for (std::size_t i = 0; i < layer->opponents().size(); ++i)
        EXPECT_FALSE(opponent(*layer, i)->canRevive()) << "nobody comes back in Last Man Standing";
    RefPtr<Autopilot> pilot = Autopilot::autopilotFor(layer);
    drive(*layer, *pilot, 900, [] { return false; });
    Ship& leader = *layer->opponents().back();
    leader.eliminate();
    drive(*layer, *pilot, 30000, [&] { return layer->isRaceOver(); });
    ASSERT_TRUE(layer->isRaceOver());
    layer->forceUpdateRacersPos();
    const int n = static_cast<int>(layer->getArrayOfRacers().size());
    int running = 0;
    for (const RefPtr<Ship>& racer : layer->getArrayOfRacers())
        if (!racer->isIncapacitated())
            ++running;
    for (const RefPtr<Ship>& racer : layer->getArrayOfRacers()) {
        if (racer->isIncapacitated()) {
            EXPECT_GT(racer->currentPos(), running) << "destroyed";
        } else {
            EXPECT_LE(racer->currentPos(), running) << "running";
        }
        EXPECT_LE(racer->currentPos(), n);
    }
    EXPECT_TRUE(leader.isIncapacitated());
}

// The duel licence 6: its one opponent starts behind the player and the test runs without a fault.
TEST_F(DrivenRaceTest, DuelLicenceStartsTheOpponentBehind) {
    RefPtr<License> licence = RefPtr<License>::make();
    ASSERT_TRUE(licence->initWithName(kDuelLicence));
    GameLayer* layer = race(1, 1, 0, nullptr, licence->trackName(), licence.get());
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->opponents().size(), 1u);
    Opponent* rival = opponent(*layer, 0);
    ASSERT_TRUE(rival);
    EXPECT_LT(rival->position().x, layer->hero()->position().x);
    RefPtr<Autopilot> pilot = Autopilot::autopilotFor(layer);
    drive(*layer, *pilot, 3000, [] { return false; });
    EXPECT_TRUE(layer->isRaceStarted());
    EXPECT_TRUE(rival->started());
    EXPECT_GT(rival->position().x, 1000);
}

// Two runs of a 20-opponent race with the same seed and keys match at every frame, AI state included; a run
// with another seed does not.
TEST_F(DrivenRaceTest, TwentyOpponentsRepeatBySeed) {
    std::vector<std::uint64_t> runs[3];
    const unsigned seeds[3] = {11, 11, 12};
    for (int run = 0; run < 3; ++run) {
        platform::Random::srand(seeds[run]);
        GameLayer* layer = race(3, 3, 20);
        ASSERT_TRUE(layer);
        ASSERT_EQ(layer->opponents().size(), 20u);
        for (int frame = 0; frame < 1500; ++frame) {
            if (frame == 1)
                layer->handleControl(true, kA);
            if (frame == 2)
                layer->handleControl(false, kA);
            if (frame == 150)
                layer->handleControl(true, kR);
            if (frame == 700)
                layer->handleControl(false, kR);
            if (frame == 760)
                layer->handleControl(true, kR);
            layer->update(kDt);
            runs[run].push_back(layer->stateHash());
        }
        EXPECT_TRUE(layer->isRaceStarted());
        for (std::size_t i = 0; i < layer->opponents().size(); ++i)
            EXPECT_TRUE(opponent(*layer, i)->started()) << i;
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (std::size_t frame = 0; frame < runs[0].size(); ++frame)
        ASSERT_EQ(runs[0][frame], runs[1][frame]) << "frame " << frame;
    EXPECT_NE(runs[0].back(), runs[2].back());
}

// On every track type a computer-driven boat drives a whole lap without stalling, the tuned course and the
// ones that take their approach speeds from the course's shape alike.
TEST_F(DrivenRaceTest, EveryTrackIsDrivenToTheEndOfALap) {
    for (int track = 0; track <= 24; ++track) {
        // Without guns: a boat shot out of action would stand still for reasons of its own.
        GameLayer* layer = race(3, 1, 1, nullptr, track, nullptr, false);
        ASSERT_TRUE(layer) << track;
        ASSERT_EQ(layer->getTrackName(), track);
        Opponent* rival = opponent(*layer, 0);
        ASSERT_TRUE(rival);
        // Without mistakes: the approach speeds alone are on trial.
        rival->setAIMistakeProb(-1000);
        RefPtr<Autopilot> pilot = Autopilot::autopilotFor(layer);
        const float length = layer->getTerrainLenght();
        float lastX = rival->position().x;
        int still = 0, longestStill = 0;
        drive(*layer, *pilot, 60 * 90, [&] {
            const float x = rival->position().x;
            still = layer->isRaceStarted() && x - lastX < 0.5f ? still + 1 : 0;
            longestStill = std::max(longestStill, still);
            lastX = x;
            return layer->isRaceOver() && x >= length;
        });
        EXPECT_TRUE(layer->isRaceOver()) << "the player's boat under the driver, track " << track;
        EXPECT_GE(rival->position().x, length) << "track " << track;
        EXPECT_LT(longestStill, 120) << "frames standing still, track " << track;
        // One race at a time: each lets go of its course before the next is built.
        layer->cleanup();
        for (const RefPtr<RecordingHud>& each : _huds)
            each->cleanup();
        _races.clear();
        _huds.clear();
        _events.clear();
    }
}

// Opponents without guns or an active system, random ones and the pilots of an event, race a lap and stop
// like any other: nothing they decide reaches for a weapon they do not have.
TEST_F(DrivenRaceTest, OpponentsWithoutWeaponsRace) {
    RefPtr<Event> event = eventOfType(Event::kLastManStandingType, 3);
    ASSERT_TRUE(event);
    for (const bool pilots : {false, true}) {
        GameLayer* layer = race(3, 1, 3);
        ASSERT_TRUE(layer);
        if (pilots)
            layer->createOpponentsWithArray(event->getPilotsArray(), false, true);
        else
            layer->createOpponents(3, -1, false, true, 0);
        ASSERT_GE(layer->opponents().size(), 3u);
        for (std::size_t i = 0; i < layer->opponents().size(); ++i) {
            const Opponent& o = *opponent(*layer, i);
            EXPECT_FALSE(o.activeSystem()) << i;
            EXPECT_EQ(o.pilotInfos() != nullptr, pilots) << i;
            if (!pilots) {
                EXPECT_FLOAT_EQ(o.aiMistakeProb(), 100) << "a skill range of 0 counts as 1";
            }
        }
        RefPtr<Autopilot> pilot = Autopilot::autopilotFor(layer);
        auto allStopped = [&] {
            for (std::size_t i = 0; i < layer->opponents().size(); ++i)
                if (!opponent(*layer, i)->raceOverAndShouldStop())
                    return false;
            return layer->isRaceOver();
        };
        drive(*layer, *pilot, 20000, allStopped);
        EXPECT_TRUE(allStopped()) << (pilots ? "pilots" : "random");
    }
}

// ---- Shots in the race

namespace {

// A shot of the type from the pool, put in play in the race by `owner` at `at`.
Projectile* shotIn(GameLayer& layer, int type, GameObject* owner, CGPoint at, CGPoint trajectory) {
    Projectile* shot = Projectile::PopProjectileFromCache();
    EXPECT_TRUE(shot);
    if (!shot || !shot->spawnWithType(type, at, trajectory, &layer, owner, 5, 10, 1))
        return nullptr;
    return shot;
}

// The opponents' hulls broken down to just above the explosion level, so that the player's pass along the
// grid breaks some of them.
void batter(GameLayer& layer) {
    for (const RefPtr<Ship>& opponent : layer.opponents()) {
        Roza* hull = opponent->tmxRoza();
        const int full = hull->zozazOriginalCount();
        const int keep = int(float(full) * Ship::kExplosionLevel) + 3;
        for (int i = 0; i < 50 && hull->zozazCurrentCount() > keep; ++i)
            hull->destroyZozazAt({float(i % 10) * 6, float(i / 10) * 6}, 6, hull->zozazCurrentCount() - keep);
    }
}

} // namespace

// A mode-3 race of 2 laps against 3 battered opponents idling on the grid, the player holding throttle and
// fire: it runs to its end, every boat the player broke is one crash of an opponent (its gun has no beam,
// which would count a kill without a crash), and two runs of the same seed match at every frame, shots
// included.
TEST_F(GameLayerRaceTest, ShootingRaceCountsKillsAndRepeats) {
    std::vector<std::uint64_t> hashes[2];
    int kills[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        platform::Random::srand(33);
        GameLayer* layer = race(3, 2, 3);
        ASSERT_TRUE(layer);
        ASSERT_EQ(layer->opponents().size(), 3u);
        holdOpponents(*layer);
        batter(*layer);
        Hero& hero = *layer->hero();
        ASSERT_TRUE(hero.primaryGun());
        ASSERT_NE(hero.primaryGun()->gunType(), RozaGun::kLaser);
        startWithThrottle(*layer);
        hero.refillAmmo(100);
        layer->handleControl(true, ControlEvent::kY);
        EXPECT_TRUE(hero.getIsShooting());
        int frame = 0;
        bool fired = false;
        while (!layer->isRaceOver() && frame < 20000) {
            layer->update(kDt);
            fired = fired || !layer->projectiles().empty();
            hashes[run].push_back(layer->stateHash());
            ++frame;
        }
        ASSERT_TRUE(layer->isRaceOver());
        EXPECT_TRUE(fired);
        int crashes = 0;
        for (const RefPtr<Ship>& opponent : layer->opponents())
            crashes += opponent->crashCount();
        EXPECT_GT(hero.killCount(), 0);
        EXPECT_EQ(hero.killCount(), crashes);
        kills[run] = hero.killCount();
    }
    EXPECT_EQ(kills[0], kills[1]);
    ASSERT_EQ(hashes[0].size(), hashes[1].size());
    for (std::size_t frame = 0; frame < hashes[0].size(); ++frame)
        ASSERT_EQ(hashes[0][frame], hashes[1][frame]) << "frame " << frame;
}

// A Demolition event played the same way ranks the player by its kills.
TEST_F(GameLayerRaceTest, DemolitionRanksByKills) {
    RefPtr<Event> event = eventOfType(Event::kDemolitionType, 3);
    ASSERT_TRUE(event) << "the career has a Demolition event";
    GameLayer* layer = race(2, event->lapNumber(), int(event->getPilotsArray().size()), event.get());
    ASSERT_TRUE(layer);
    ASSERT_FALSE(layer->opponents().empty());
    holdOpponents(*layer);
    batter(*layer);
    Hero& hero = *layer->hero();
    ASSERT_TRUE(hero.primaryGun());
    startWithThrottle(*layer);
    hero.refillAmmo(100);
    layer->handleControl(true, ControlEvent::kY);
    runToEnd(*layer, 30000);
    ASSERT_TRUE(layer->isRaceOver());
    EXPECT_GT(hero.killCount(), 0);
    EXPECT_EQ(layer->getKillPosInRaceFor(&hero), 1);
    EXPECT_EQ(hero.currentKillPos(), 1);
}

// The pass over the shots: a shot whose owner or sprite has left the race goes back to the pool in the same
// frame; rockets home only on objects ahead of them, aiming above a boat's corner; a rocket near its target
// rolls the countermeasure once.
TEST_F(GameLayerRaceTest, ShotPassRemovesHomesAndRollsOnce) {
    GameLayer* layer = race(3, 2, 3);
    ASSERT_TRUE(layer);
    holdOpponents(*layer);
    startWithThrottle(*layer);
    Ship& first = *layer->opponents()[0];
    Ship& second = *layer->opponents()[1];
    Ship& third = *layer->opponents()[2];
    const int pool = Projectile::cachedProjectileCount();

    RefPtr<Projectile> orphan = shotIn(*layer, 2, &third, {0, 900}, {10, 0});
    RefPtr<Projectile> unseen = shotIn(*layer, 2, &third, {0, 900}, {10, 0});
    ASSERT_TRUE(orphan && unseen);
    ASSERT_EQ(layer->projectiles().size(), 2u);
    layer->removeGameObject(&third);
    unseen->sprite()->removeFromParentAndCleanup(true);
    layer->updateProjectileAndCheckCollisions(kDt);
    EXPECT_TRUE(layer->projectiles().empty());
    EXPECT_EQ(Projectile::cachedProjectileCount(), pool);

    const CGRect firstBox = first.getTouchBox();
    const CGRect secondBox = second.getTouchBox();
    const float between = (firstBox.origin.x + secondBox.origin.x) / 2;
    RefPtr<Projectile> chasing = shotIn(*layer, Projectile::kRocket, layer->hero(), {between, 900}, {150, 0});
    RefPtr<Projectile> ahead = shotIn(*layer, Projectile::kRocket, layer->hero(), {20000, 900}, {150, 0});
    ASSERT_TRUE(chasing && ahead);
    const CGRect chasingBox = chasing->getTouchBox();
    layer->updateProjectileAndCheckCollisions(0);
    EXPECT_FLOAT_EQ(chasing->targetDirection().x, secondBox.origin.x - chasingBox.origin.x + 10);
    EXPECT_FLOAT_EQ(chasing->targetDirection().y, secondBox.origin.y - chasingBox.origin.y + 20);
    EXPECT_EQ(ahead->targetDirection(), (CGPoint{1, 1}));
    // Far from its target (900 points up) nothing is rolled.
    second.setDisablingChance(100);
    layer->updateProjectileAndCheckCollisions(0);
    EXPECT_FALSE(chasing->isDisabled() || chasing->hasDisablingFailed());

    struct Case {
        float chance;
        bool disabled, failed;
    };
    for (const Case c : {Case{100, true, false}, Case{0, false, false}, Case{1e-3f, false, true}}) {
        second.setDisablingChance(c.chance);
        const CGPoint near{secondBox.origin.x - 100, secondBox.origin.y + 40};
        RefPtr<Projectile> rocket = shotIn(*layer, Projectile::kRocket, layer->hero(), near, {0, 0});
        ASSERT_TRUE(rocket);
        for (int i = 0; i < 5; ++i) {
            layer->updateProjectileAndCheckCollisions(0);
            // Once rolled, a shot keeps its lot whatever the chance becomes.
            if (i == 0 && c.chance > 0)
                second.setDisablingChance(100 - c.chance);
        }
        EXPECT_EQ(rocket->isDisabled(), c.disabled) << c.chance;
        EXPECT_EQ(rocket->hasDisablingFailed(), c.failed) << c.chance;
    }
}

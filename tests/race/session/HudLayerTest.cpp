// The race's HUD on real races: what each mode and device builds, the gauges, labels and icons that follow
// the player's boat, the messages, the mini-map, the begin-race window, the conversations, that the HUD
// changes nothing of the race, and a whole career event under the computer's driver.
#include "race/session/HudLayer.h"

#include "BundledLicence.h"
#include "CareerEvents.h"
#include "app/shell/AchievementHandler.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/GameKitManager.h"
#include "app/shell/RacerInfo.h"
#include "app/sounds/WKLSounds.h"
#include "audio/VAAudioManager.h"
#include "career/BestTimesDictionary.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "career/SaveQueue.h"
#include "engine/core/input/VLTouch.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/time/VLScheduler.h"
#include "engine/nodes/VLClippingNode.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Random.h"
#include "race/actors/GhostSaveSupport.h"
#include "race/actors/Hero.h"
#include "race/actors/Ship.h"
#include "race/course/CourseTestSupport.h"
#include "race/session/Autopilot.h"
#include "race/session/BeginRaceLayer.h"
#include "race/session/ConversationLauncher.h"
#include "race/session/GameLayer.h"
#include "race/session/LicenseInfoLayer.h"
#include "race/session/LightStartLayer.h"
#include "race/session/MiniMapLayer.h"
#include "race/session/RaceSessionSupport.h"
#include "race/session/RecordingLauncher.h"
#include "race/session/SceneGame.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLWindow.h"

#include <functional>
#include <set>

namespace {

// A HUD that shows nothing of the race: the lights only.
class BareHud : public HudLayer {
public:
    void createWithGameSettings(const GameSettings&) override {}
};

// A racer of the begin window's table.
class ListedRacer final : public RacerInfo {
public:
    int type() const override { return kTypeOpponent; }
    Pilot* pilotInfos() const override { return nullptr; }
    vlColor3B color() const override { return {200, 0, 0}; }
    RozaRef* getRozaRef() const override { return nullptr; }
    int killCount() const override { return 0; }
    int crashCount() const override { return 0; }
    int nbSpeedUsed() const override { return 0; }
    int nbPwerUsed() const override { return 0; }
    bool hasNotFiredInARaceWithGuns() const override { return false; }
    std::string formatTotalTime() const override { return "-"; }
};

// The race below the begin window: it counts the times it takes the controller back.
class ControllerOwner : public GameLayer {
public:
    void setupControllerForLayer() override { ++takeBacks; }
    int takeBacks = 0;
};

class HudLayerTest : public CourseTest {
protected:
    void SetUp() override {
        // Singletons that a race's end reaches live for the process; they are made before the leak count.
        WKLSounds::sharedInstance()->playCrowdSfx();
        VAAudioManager::sharedManager();
        GameKitManager::sharedInstance();
        // The end of a race pays through the achievements' facts of the last race and saves on the save
        // queue.
        SaveQueue::sharedInstance();
        AchievementHandler::sharedInstance()->refreshAchievementData(nullptr);
        GlobalDataManager* data = GlobalDataManager::sharedInstance();
        const int rozaClass = RozaStats::createRozaStatsFromType(5)->rozaInfos().rozaClass;
        for (int track = 0; track <= 25; ++track)
            data->bestTimesDic()->addBestTime(3, rozaClass, 5, track, 0);
        GameKitManager::sharedInstance()->submitOtherLeaderboards();
        GameKitManager::sharedInstance()->submitTrackLeaderboards(30, 4);
        CourseTest::SetUp();
        platform::Random::srand(7);
        _launcher = RefPtr<RecordingLauncher>::make();
        HudLayer::setConversationLauncher(_launcher);
    }

    void TearDown() override {
        SaveQueue::sharedInstance()->waitUntilIdle();
        HudLayer::setConversationLauncher(nullptr);
        _launcher = nullptr;
        releaseRaces(_races, _huds);
        _events.clear();
        _touches.clear();
        settleGhostSaves(_pool);
        ProfileSettings::sharedInstance()->resetGameSettings();
        ProfileSettings::sharedInstance()->resetMenuSettings();
        CourseTest::TearDown();
        GlobalDataManager::destroy();
    }

    // A race of the settings over the HUD (a full one unless another is given); the HUD runs, so that its
    // tick and actions step with the scheduler.
    GameLayer* race(int mode, int laps, int opponents, Event* event = nullptr, RefPtr<HudLayer> hud = nullptr,
                    int track = 4) {
        ProfileSettings::sharedInstance()->setGame(mode, laps, opponents, event ? event->trackName() : track,
                                                   RozaStats::createRozaStatsFromType(5), nullptr, "", event,
                                                   true);
        if (!hud) {
            hud = RefPtr<HudLayer>::make();
            EXPECT_TRUE(hud->init());
        }
        GameLayer* layer = GameLayer::layerWithHud(hud.get());
        EXPECT_TRUE(layer) << "mode " << mode;
        if (layer)
            _races.emplace_back(layer);
        hud->onEnter();
        _huds.push_back(hud);
        _events.emplace_back(event);
        return layer;
    }

    HudLayer& hud() { return *_huds.back(); }

    // A HUD of the settings on the device, with no race behind it.
    HudLayer* loneHud(platform::DeviceProfile::Kind device, const GameSettings& settings) {
        useCourseDevice(device);
        RefPtr<HudLayer> lone = RefPtr<HudLayer>::make();
        EXPECT_TRUE(lone->init());
        _huds.push_back(lone);
        lone->createWithGameSettings(settings);
        return lone.get();
    }

    // One finger at a point of the screen in GL points, through the director's dispatcher.
    void touch(VLTouchType phase, CGPoint glPoint, long id = 0) {
        const CGPoint view{glPoint.x, VLDirector::sharedDirector()->winSize().height - glPoint.y};
        RefPtr<VLTouch> t = RefPtr<VLTouch>::make(id, view);
        _touches.push_back(t);
        const VLTouchSet set{t.get()};
        VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher();
        if (phase == VLTouchType::Began)
            dispatcher->touchesBegan(set, nullptr);
        else
            dispatcher->touchesEnded(set, nullptr);
    }

    RefPtr<RecordingLauncher> _launcher;
    std::vector<RefPtr<GameLayer>> _races;
    std::vector<RefPtr<HudLayer>> _huds;
    std::vector<RefPtr<Event>> _events;
    std::vector<RefPtr<VLTouch>> _touches;
};

// Every game mode builds its HUD on every device, with or without a race, a licence or an event behind it,
// and every message reaches a HUD that has no label for it without harm: modes 0, 1 and 7 have no lap
// label, modes 0 and 7 no mini-map. The menu the title menu reopens is written per mode.
TEST_F(HudLayerTest, EveryModeBuildsItsHudOnEveryDevice) {
    for (const auto device : {platform::DeviceProfile::Kind::Phone, platform::DeviceProfile::Kind::Retina4,
                              platform::DeviceProfile::Kind::Tablet}) {
        useCourseDevice(device);
        for (int mode = 0; mode <= 7; ++mode) {
            ProfileSettings::sharedInstance()->resetMenuSettings();
            RefPtr<HudLayer> lone = RefPtr<HudLayer>::make();
            ASSERT_TRUE(lone->init());
            _huds.push_back(lone);
            GameSettings settings;
            settings.gamemode = mode;
            lone->createWithGameSettings(settings);
            lone->createWithGameSettings(settings);
            EXPECT_EQ(lone->labelLap() != nullptr, mode >= 2 && mode <= 6) << mode;
            EXPECT_EQ(lone->labelBestTime() != nullptr, mode >= 2 && mode <= 5) << mode;
            EXPECT_EQ(lone->miniMapLayer() != nullptr, mode >= 1 && mode <= 6) << mode;
            EXPECT_TRUE(lone->labelTimeToGoal() && lone->labelSpeed() && lone->gazButton() &&
                        lone->pauseButton());
            lone->update(0.1f);
            lone->forceUpdate();
            lone->updateLapLbl(2, 3, true);
            lone->updateLapLbl(2, 1);
            lone->showLastLap(12.5f, true);
            lone->racerEliminated();
            lone->showTrophyFor(5);
            lone->startVictoryAnim();
            lone->flashTime();
            lone->getRidOfButtons();
            lone->showLight();
            lone->hideLight();
            const MenuSettings menu = ProfileSettings::sharedInstance()->currentMenuSettings();
            const int expected = mode == 1 ? 3 : mode == 2 ? 5 : mode == 5 ? 4 : 1;
            EXPECT_EQ(menu.careerMenuMode, expected) << mode;
            EXPECT_EQ(menu.sectionToLoad, mode == 2 ? 2 : 0) << mode;
        }
        for (int mode = 0; mode <= 6; ++mode) {
            GameLayer* layer = race(mode, 2, mode == 2 ? 0 : 3);
            ASSERT_TRUE(layer) << mode;
            ASSERT_EQ(layer->hudLayer(), &hud());
            EXPECT_TRUE(hud().isCreated());
            EXPECT_EQ(hud().currentMode(), mode);
            for (int i = 0; i < 20; ++i)
                raceFrame(*layer);
        }
    }
}

// On a tablet the labels come out twice as tall as on a retina phone, the speed's included.
TEST_F(HudLayerTest, ATabletDrawsTheHudTwiceAsLarge) {
    struct Sizes {
        float time, lap, speed;
    };
    auto measure = [this](platform::DeviceProfile::Kind device) {
        GameSettings settings;
        settings.gamemode = 3;
        HudLayer* lone = loneHud(device, settings);
        lone->labelTimeToGoal()->setString("12.5 s");
        return Sizes{lone->labelTimeToGoal()->contentSize().height * lone->labelTimeToGoal()->scale(),
                     lone->labelLap()->contentSize().height * lone->labelLap()->scale(),
                     lone->labelSpeed()->contentSize().height * lone->labelSpeed()->scale()};
    };
    const Sizes phone = measure(platform::DeviceProfile::Kind::Retina);
    const Sizes tablet = measure(platform::DeviceProfile::Kind::Tablet);
    ASSERT_GT(phone.time, 0);
    EXPECT_FLOAT_EQ(tablet.time, 2 * phone.time);
    EXPECT_FLOAT_EQ(tablet.lap, 2 * phone.lap);
    EXPECT_FLOAT_EQ(tablet.speed, 2 * phone.speed);
}

// The licence's trophy row keeps the phone's room between a time and its trophy and between a time and the
// trophy before it, doubled on a tablet with the row: the tablet's times stood 5 points from their trophies.
TEST_F(HudLayerTest, ATabletKeepsTheTrophyRowsRoomDoubled) {
    struct Room {
        float toTrophy[3];
        float toTrophyBefore[2];
    };
    auto measure = [this](platform::DeviceProfile::Kind device) {
        GameSettings settings;
        settings.gamemode = GameSettings::kLicenseTest;
        settings.license = bundledLicence(0);
        const HudLayer* lone = loneHud(device, settings);
        Room room{};
        for (int medal = 0; medal < 3; ++medal) {
            const VLSprite* trophy = lone->licenseTrophy(medal);
            const VLLabelBMFont* time = lone->licenseTime(medal);
            EXPECT_TRUE(trophy && time) << medal;
            if (!trophy || !time)
                return room;
            room.toTrophy[medal] = trophy->boundingBox().minX() - time->boundingBox().maxX();
            if (medal > 0)
                room.toTrophyBefore[medal - 1] =
                    time->boundingBox().minX() - lone->licenseTrophy(medal - 1)->boundingBox().maxX();
        }
        return room;
    };
    const Room phone = measure(platform::DeviceProfile::Kind::Retina);
    const Room tablet = measure(platform::DeviceProfile::Kind::Tablet);
    for (int medal = 0; medal < 3; ++medal) {
        EXPECT_GT(phone.toTrophy[medal], 0) << medal;
        EXPECT_FLOAT_EQ(tablet.toTrophy[medal], 2 * phone.toTrophy[medal]) << medal;
    }
    for (int medal = 0; medal < 2; ++medal) {
        EXPECT_GT(phone.toTrophyBefore[medal], 0) << medal;
        EXPECT_FLOAT_EQ(tablet.toTrophyBefore[medal], 2 * phone.toTrophyBefore[medal]) << medal;
    }
}

// The gauges show one frame each, the one the boat's speed and ammunition give; the time label follows the
// lap clock at 10 Hz on counters 1, 3 and 5, every tick in a career event, and shows kills in Demolition.
TEST_F(HudLayerTest, GaugesAndLabelCadence) {
    GameLayer* layer = race(4, 3, 0);
    ASSERT_TRUE(layer);
    startWithThrottle(*layer, raceFrame);
    for (int i = 0; i < 120; ++i)
        raceFrame(*layer);
    const Hero& boat = *layer->hero();
    hud().update(0);
    EXPECT_GT(boat.getSpeed(), 0);
    EXPECT_EQ(hud().shownSpeedFrame(), HudLayer::speedGaugeIndex(boat.getSpeed(), boat.getTopSpeed()));
    EXPECT_EQ(hud().shownAmmoFrame(), HudLayer::ammoGaugeIndex(boat.getAmmoFillPercent()));
    EXPECT_EQ(
        hud().labelSpeed()->string(),
        std::to_string(static_cast<int>(std::round(HudLayer::speedLabelValue(boat.velocity().x, false)))));

    // Arcade: a new time on 3 ticks of 7, with one decimal.
    std::vector<bool> changed;
    std::string last = hud().labelTimeToGoal()->string();
    for (int tick = 0; tick < 14; ++tick) {
        const int counter = hud().labelCounter() > HudLayer::kLabelCycle ? 0 : hud().labelCounter();
        for (int i = 0; i < 6; ++i)
            layer->update(kDt);
        hud().updateLabels(false);
        const std::string now = hud().labelTimeToGoal()->string();
        changed.push_back(now != last);
        EXPECT_EQ(now != last, counter == 1 || counter == 3 || counter == 5) << "counter " << counter;
        last = now;
    }
    EXPECT_EQ(std::count(changed.begin(), changed.end(), true), 6);
    EXPECT_NE(last.find(" s"), std::string::npos);
    EXPECT_EQ(last.find('.'), last.size() - 4) << last << ": one decimal";

    // A career event: a time of two decimals on every tick.
    RefPtr<Event> cup = eventOfType(0, 3);
    ASSERT_TRUE(cup);
    GameLayer* career = race(2, 2, static_cast<int>(cup->getPilotsArray().size()), cup.get());
    ASSERT_TRUE(career);
    startWithThrottle(*career, raceFrame);
    last = hud().labelTimeToGoal()->string();
    for (int tick = 0; tick < 7; ++tick) {
        for (int i = 0; i < 6; ++i)
            career->update(kDt);
        hud().updateLabels(false);
        EXPECT_NE(hud().labelTimeToGoal()->string(), last) << "tick " << tick;
        last = hud().labelTimeToGoal()->string();
    }
    EXPECT_EQ(last.find('.'), last.size() - 5) << last << ": two decimals";

    // Demolition: the kills, and the best kill count on the best label.
    RefPtr<Event> demolition = eventOfType(Event::kDemolitionType, 1);
    ASSERT_TRUE(demolition);
    GameLayer* kills = race(2, 2, static_cast<int>(demolition->getPilotsArray().size()), demolition.get());
    ASSERT_TRUE(kills);
    hud().updateLabels(false);
    EXPECT_EQ(hud().labelTimeToGoal()->string(), "0 kills");
    EXPECT_EQ(hud().labelBestTime()->string(), "Best: 0 kills");
}

// A boat with one weapon shows one gun button and one gauge; a second weapon adds a button and a gauge, and
// weapons linked to one control keep the gauge but not the second button. The gauges read the fills.
TEST_F(HudLayerTest, SecondWeaponButtonAndGauge) {
    GameLayer* layer = race(4, 3, 0);
    ASSERT_TRUE(layer);
    Hero& boat = *layer->hero();
    ASSERT_TRUE(boat.primaryGun()) << "the player's boat carries its gun";
    auto build = [&] {
        RefPtr<HudLayer> lone = RefPtr<HudLayer>::make();
        EXPECT_TRUE(lone->init());
        lone->setGameRef(layer);
        GameSettings settings;
        settings.gamemode = 4;
        lone->createWithGameSettings(settings);
        _huds.push_back(lone);
        return lone;
    };
    const bool secondFromTheStart = boat.hasMultipleWeapons();
    if (!secondFromTheStart) {
        RefPtr<HudLayer> single = build();
        EXPECT_EQ(single->gunButton2(), nullptr);
        EXPECT_FALSE(single->hasSecondaryGauge());
        ASSERT_TRUE(boat.attachActiveSystem(2, 10));
    }
    ASSERT_TRUE(boat.hasMultipleWeapons());
    boat.setHasLinkedWeapons(false);
    RefPtr<HudLayer> two = build();
    EXPECT_NE(two->gunButton2(), nullptr);
    EXPECT_TRUE(two->hasSecondaryGauge());
    boat.setHasLinkedWeapons(true);
    RefPtr<HudLayer> linked = build();
    EXPECT_EQ(linked->gunButton2(), nullptr);
    EXPECT_TRUE(linked->hasSecondaryGauge());
    linked->update(0);
    EXPECT_EQ(linked->shownAmmoFrame(), HudLayer::ammoGaugeIndex(boat.getAmmoFillPercent()));
}

// A speed boost shows its icon and notice, blinks under 2 s and hides at its end; the magnet icon never
// shows.
TEST_F(HudLayerTest, BoostIconFollowsTheBoost) {
    GameLayer* layer = race(4, 3, 0);
    ASSERT_TRUE(layer);
    startWithThrottle(*layer, raceFrame);
    Hero& boat = *layer->hero();
    boat.activateSpeedBoost();
    ASSERT_GT(boat.speedBoosterTimer(), 2);
    hud().manageMiniIcons();
    EXPECT_EQ(hud().miniIconStatus(1), 1);
    EXPECT_TRUE(hud().speedMiniIcon()->visible());
    EXPECT_TRUE(hud().labelPowerUpNotice()->visible());
    EXPECT_EQ(hud().labelPowerUpNotice()->string(), "Speed Boost");
    EXPECT_EQ(hud().miniIconStatus(2), 0) << "no damage boost";
    std::vector<int> states;
    for (int i = 0; i < 60 * 30 && boat.speedBoosterTimer() > 0; ++i) {
        raceFrame(*layer);
        if (i % 6 == 0) {
            hud().manageMiniIcons();
            if (states.empty() || states.back() != hud().miniIconStatus(1))
                states.push_back(hud().miniIconStatus(1));
        }
    }
    hud().manageMiniIcons();
    if (states.back() != hud().miniIconStatus(1))
        states.push_back(hud().miniIconStatus(1));
    EXPECT_EQ(states, (std::vector<int>{1, 2, 0}));
    EXPECT_FALSE(hud().speedMiniIcon()->visible());
    EXPECT_FALSE(hud().magnetMiniIcon()->visible());
}

// The last lap shows only for 0 < t < 999, orange when it cannot count; the place shows its text and, for
// the first three, a cup; the lap label counts the race's laps.
TEST_F(HudLayerTest, RaceMessages) {
    GameLayer* layer = race(3, 3, 2);
    ASSERT_TRUE(layer);
    VLLabelBMFont* lastLap = hud().labelLastLap();
    ASSERT_TRUE(lastLap);
    const std::string before = lastLap->string();
    for (const float t : {0.0f, -1.0f, 999.0f, 1500.0f})
        hud().showLastLap(t, false);
    EXPECT_EQ(lastLap->string(), before);
    hud().showLastLap(42.125f, true);
    EXPECT_EQ(lastLap->string(), "Last Lap: 42.12 s");
    EXPECT_EQ(lastLap->color().g, 127);
    waitSeconds(6.5f);
    EXPECT_EQ(lastLap->color().g, 255) << "white again after it faded";

    hud().updateLapLbl(2, 3, true);
    EXPECT_EQ(hud().labelLap()->string(), "Lap 2/3 ");
    EXPECT_EQ(hud().lapOverLabel()->parent(), &hud());
    EXPECT_EQ(hud().lapOverLabel()->string(), "Lap 1 ");
    hud().updateLapLbl(4, 1);
    EXPECT_EQ(hud().labelLap()->string(), "Lap 4 ");

    for (const int place : {1, 2, 3, 4, 9}) {
        const std::size_t cups = hud().trophyWindowContainer()->children().size();
        hud().showTrophyFor(place);
        EXPECT_EQ(hud().trophyWindowLabel()->string(), HudLayer::placeTextFor(place));
        EXPECT_TRUE(hud().trophyWindowLabel()->visible());
        EXPECT_EQ(hud().trophyWindowContainer()->children().size(), cups + (place <= 3 ? 1 : 0)) << place;
    }
    // The victory banner takes the top row while it shows: the mini-map and the lap label step aside.
    hud().startVictoryAnim();
    waitSeconds(0.2f);
    EXPECT_TRUE(hud().victorySprite()->visible());
    EXPECT_FALSE(hud().miniMapLayer()->visible());
    EXPECT_FALSE(hud().labelLap()->visible());
    waitSeconds(3);
    EXPECT_FALSE(hud().victorySprite()->visible());
    EXPECT_TRUE(hud().miniMapLayer()->visible());
    EXPECT_TRUE(hud().labelLap()->visible());
}

// Each mode counts its laps and times as it is raced: with a total where laps end the race, without one in
// training and the intro (whatever laps the settings hold); two decimals in a career event, one elsewhere.
TEST_F(HudLayerTest, LapLabelAndTimePerMode) {
    const struct {
        int mode;
        const char* firstLap;
        const char* secondLap;
        int decimals;
    } cases[] = {{3, "Lap 1/3 ", "Lap 2/3 ", 1},
                 {4, "Lap 1/3 ", "Lap 2/3 ", 1},
                 {5, "Lap 1 ", "Lap 2 ", 1},
                 {6, "Lap 1 ", "Lap 2 ", 1}};
    for (const auto& c : cases) {
        GameLayer* layer = race(c.mode, 3, 0);
        ASSERT_TRUE(layer) << c.mode;
        EXPECT_EQ(hud().labelLap()->string(), c.firstLap) << c.mode;
        layer->hero()->performActionsEndOfLap(0);
        hud().forceUpdate();
        EXPECT_EQ(hud().labelLap()->string(), c.secondLap) << c.mode;
        const std::string time = hud().labelTimeToGoal()->string();
        EXPECT_EQ(time.size() - time.find('.'), std::size_t(c.decimals + 3)) << c.mode << ": " << time;
    }
}

// One marker per racer, up to 21; the player's green, larger and above all; an eliminated opponent's marker
// leaves the bar; a race alone shows the player's only.
TEST_F(HudLayerTest, MiniMapMarkers) {
    GameLayer* layer = race(3, 3, 20);
    ASSERT_TRUE(layer);
    MiniMapLayer* map = hud().miniMapLayer();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->markersOnLine(), 21);
    startWithThrottle(*layer, raceFrame);
    for (int i = 0; i < 90; ++i)
        raceFrame(*layer);
    layer->forceUpdateRacersPos();
    map->update();
    const Hero& boat = *layer->hero();
    VLSprite* mine = map->markers()[std::size_t(boat.currentPos() - 1)].get();
    EXPECT_EQ(mine->zOrder(), MiniMapLayer::kHeroZ);
    EXPECT_FLOAT_EQ(mine->scale(), MiniMapLayer::kHeroScale);
    EXPECT_EQ(mine->color().g, 255);
    EXPECT_EQ(mine->color().r, 0);
    EXPECT_FLOAT_EQ(mine->position().x, map->getRelativePosOnLine(boat.position().x));
    for (const RefPtr<Ship>& opponent : layer->opponents()) {
        const VLSprite* marker = map->markers()[std::size_t(opponent->currentPos() - 1)].get();
        EXPECT_EQ(marker->zOrder(), 100 - opponent->currentPos());
        const vlColor3B c = MiniMapLayer::colorForPosition(opponent->currentPos());
        EXPECT_EQ(marker->color().r, c.r);
        EXPECT_EQ(marker->color().b, c.b);
    }
    Ship& out = *layer->opponents().back();
    out.setCanRevive(false);
    out.eliminate();
    map->update();
    EXPECT_EQ(map->markersOnLine(), 20);
    map->update();
    EXPECT_EQ(map->markersOnLine(), 20);

    // More racers than there are markers: the first 21 positions are shown.
    layer->createOpponents(24, -1, false, true, 70);
    RefPtr<MiniMapLayer> crowded = MiniMapLayer::layerWith(layer);
    ASSERT_TRUE(crowded);
    EXPECT_EQ(crowded->markers().size(), 21u);
    crowded->update();
    EXPECT_EQ(crowded->markersOnLine(), 21);

    GameLayer* solo = race(4, 3, 0);
    ASSERT_TRUE(solo);
    ASSERT_TRUE(hud().miniMapLayer());
    EXPECT_EQ(hud().miniMapLayer()->markersOnLine(), 1);
}

// A HUD frame missing from the sheet leaves its sprite out, and the HUD works on without it.
TEST_F(HudLayerTest, AMissingFrameIsLeftOut) {
    GameLayer* layer = race(3, 3, 2);
    ASSERT_TRUE(layer);
    RefPtr<HudLayer> lone = RefPtr<HudLayer>::make();
    ASSERT_TRUE(lone->init());
    _huds.push_back(lone);
    VLSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName("gazButton.png");
    VLSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName("speedFrame4.png");
    lone->setGameRef(layer);
    GameSettings settings;
    settings.gamemode = 3;
    lone->createWithGameSettings(settings);
    EXPECT_EQ(lone->gazButton(), nullptr);
    EXPECT_NE(lone->gunButton(), nullptr);
    startWithThrottle(*layer, raceFrame);
    for (int i = 0; i < 600; ++i) {
        layer->update(kDt);
        if (i % 6 == 0)
            lone->update(kDt);
    }
    lone->invisButtons();
    lone->getRidOfButtons();
    EXPECT_NE(lone->shownSpeedFrame(), 3) << "the missing frame is never shown";
}

// The table scrolls between its ends; a second finger is refused; a touch on the window's frame neither
// scrolls nor closes; a touch outside and a controller press in the same frame close it once: one slide,
// one hand-back. An empty list and one of more than 21 racers still make a window.
TEST_F(HudLayerTest, BeginWindowScrollsAndClosesOnce) {
    std::vector<ListedRacer> racers(10);
    std::vector<RacerInfo*> list;
    for (ListedRacer& r : racers)
        list.push_back(&r);
    RefPtr<ControllerOwner> below = RefPtr<ControllerOwner>::make();
    RefPtr<BeginRaceLayer> window = BeginRaceLayer::layerWithRacersList(list, below.get());
    ASSERT_TRUE(window);
    below->addChild(window.get());
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    window->setPosition({screen.width / 2, screen.height / 2});
    below->onEnter();
    const BeginRaceLayer::DeviceConstants c = BeginRaceLayer::deviceConstants();
    WKLGrid* grid = window->resultGrid();
    ASSERT_FLOAT_EQ(grid->totalHeight(), 10 * c.rowHeight);
    const float floor = BeginRaceLayer::scrollFloor(window->clipper()->contentSize().height,
                                                    grid->totalHeight(), c.lineWidth);
    EXPECT_FLOAT_EQ(floor, c.maxGridHeight - c.lineWidth - 10 * c.rowHeight + c.lineWidth);

    const CGPoint inGrid = window->clipper()->convertToWorldSpace({20, 20});
    ASSERT_TRUE(window->touchBeganAt(inGrid));
    EXPECT_TRUE(window->isScrolling());
    EXPECT_FALSE(window->touchBeganAt(inGrid)) << "a second finger";
    window->touchMovedTo({inGrid.x, inGrid.y - 40});
    EXPECT_FLOAT_EQ(grid->position().y, -40);
    window->touchMovedTo({inGrid.x, inGrid.y - 1000});
    EXPECT_FLOAT_EQ(grid->position().y, floor);
    window->touchMovedTo({inGrid.x, inGrid.y + 1000});
    EXPECT_FLOAT_EQ(grid->position().y, 0);
    window->touchEnded();

    const CGPoint onFrame = window->resultsWindow()->convertToWorldSpace({2, 2});
    EXPECT_TRUE(window->touchBeganAt(onFrame));
    EXPECT_FALSE(window->isScrolling());
    EXPECT_FALSE(window->isClosing());
    window->touchEnded();

    const float x = window->position().x;
    EXPECT_TRUE(window->touchBeganAt({2, 2}));
    window->handleControl(true, ControlEvent::kA);
    window->handleControl(true, ControlEvent::kRight);
    EXPECT_TRUE(window->isClosing());
    EXPECT_FALSE(window->touchBeganAt({2, 2})) << "a closing window takes no touch";
    waitSeconds(BeginRaceLayer::kSlideTime / 2);
    EXPECT_NEAR(window->position().x, x - screen.width / 2, screen.width / 10)
        << "one slide, at its own pace";
    waitSeconds(BeginRaceLayer::kSlideTime);
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_EQ(below->takeBacks, 1);
    below->onExit();
    below->cleanup();

    std::vector<ListedRacer> many(25);
    std::vector<RacerInfo*> manyList;
    for (ListedRacer& r : many)
        manyList.push_back(&r);
    for (const std::span<RacerInfo* const> racersOf :
         {std::span<RacerInfo* const>(), std::span<RacerInfo* const>(manyList)}) {
        RefPtr<BeginRaceLayer> other = BeginRaceLayer::layerWithRacersList(racersOf, nullptr);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->racerCount(), std::min<int>(static_cast<int>(racersOf.size()), 21));
        EXPECT_GT(other->resultsWindow()->contentSize().width, 0);
        other->cleanup();
    }
}

// A career event's begin window stands above the race's touches: the first touch closes it and leaves the
// lights off, the next one shows them.
TEST_F(HudLayerTest, TheFirstTouchClosesTheBeginWindowTheNextShowsTheLights) {
    RefPtr<Event> cup = eventOfType(0, 3);
    ASSERT_TRUE(cup);
    GameLayer* layer = race(2, 2, static_cast<int>(cup->getPilotsArray().size()), cup.get());
    ASSERT_TRUE(layer);
    RefPtr<BeginRaceLayer> window = layer->beginRaceLayer();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->parent(), &hud());
    EXPECT_EQ(window->racerCount(), static_cast<int>(layer->opponents().size()) + 1);
    layer->onEnter();
    waitSeconds(0.5f);
    EXPECT_NEAR(window->position().x, VLDirector::sharedDirector()->winSize().width / 2, 1) << "slid in";
    touch(VLTouchType::Began, {4, 4});
    touch(VLTouchType::Ended, {4, 4});
    EXPECT_TRUE(window->isClosing());
    EXPECT_FALSE(layer->isInCountdown());
    waitSeconds(0.5f);
    EXPECT_EQ(window->parent(), nullptr);
    window = nullptr;
    _pool.drain();
    EXPECT_EQ(layer->beginRaceLayer(), nullptr);
    touch(VLTouchType::Began, {4, 4}, 1);
    touch(VLTouchType::Ended, {4, 4}, 1);
    EXPECT_TRUE(layer->isInCountdown());
    EXPECT_TRUE(hud().lightLayer()->visible());
    layer->onExit();
}

// Once-only licence conversations play on the first run only, and are marked even when none could be made;
// the intro's and the champion's play every time; the category of the race's event picks the champion's.
// A HUD off the stage starts none and marks none.
TEST_F(HudLayerTest, ConversationsFollowTheTable) {
    RefPtr<HudLayer> lone = RefPtr<HudLayer>::make();
    ASSERT_TRUE(lone->init());
    _huds.push_back(lone);
    lone->launchAfterBreakConvo();
    lone->launchAfterExploConvo();
    EXPECT_TRUE(_launcher->started.empty());
    EXPECT_TRUE(_launcher->done.empty());
    lone->onEnter();
    lone->launchAfterBreakConvo();
    lone->launchAfterBreakConvo();
    lone->launchAfterStickyConvo();
    lone->launchAfterObstacleConvo();
    lone->launchAfterObstacleConvo2();
    lone->launchAfterObstacleConvoA();
    lone->launchAfterClassSLicense();
    lone->launchAfterExploConvo();
    lone->launchAfterExploConvo();
    EXPECT_EQ(_launcher->started, (std::vector<int>{4, 5, 6, 40, 41, 42, 2, 2}));
    EXPECT_EQ(_launcher->done, (std::set<int>{4, 5, 6, 40, 41, 42}));
    EXPECT_EQ(_launcher->hosts.front(), lone.get());

    _launcher->started.clear();
    _launcher->done.clear();
    _launcher->makes = false;
    lone->launchAfterStickyConvo();
    lone->launchAfterStickyConvo();
    EXPECT_EQ(_launcher->started, std::vector<int>{5});
    EXPECT_EQ(_launcher->done, std::set<int>{5});

    // Scheduled after set-up, for a licence that has one.
    _launcher->started.clear();
    _launcher->done.clear();
    lone->scheduleLicenseConvo(1);
    lone->scheduleLicenseConvo(11);
    waitSeconds(0.2f);
    EXPECT_TRUE(_launcher->started.empty());
    waitSeconds(0.1f);
    EXPECT_EQ(_launcher->started, std::vector<int>{40});

    _launcher->started.clear();
    for (int category = 0; category <= 3; ++category) {
        EventBundle* bundle = GlobalDataManager::sharedInstance()->getEventForCategory(category);
        ASSERT_TRUE(bundle && !bundle->events().empty()) << category;
        ProfileSettings::sharedInstance()->setGame(2, 3, 0, 4, RozaStats::createRozaStatsFromType(5), nullptr,
                                                   "", bundle->events().front().get(), true);
        lone->launchAfterWinChampionConvo();
        lone->launchAfterLoseChampionConvo();
    }
    EXPECT_EQ(_launcher->started, (std::vector<int>{29, 28, 33, 39, 38, 34, 51, 52}));

    HudLayer::setConversationLauncher(nullptr);
    lone->launchAfterBreakConvo();
}

// The licence's start window waits under a conversation over the race, whose speaker's name would cross its
// title, and comes back on the HUD's tick once the conversation is over; with no conversation made it stays.
TEST_F(HudLayerTest, TheLicenceStartWindowWaitsUnderAConversation) {
    RefPtr<License> braking = RefPtr<License>::make();
    ASSERT_TRUE(braking->initWithName(0));
    for (const bool makes : {true, false}) {
        SCOPED_TRACE(makes);
        _launcher->makes = makes;
        _launcher->done.clear();
        RefPtr<HudLayer> lone = RefPtr<HudLayer>::make();
        ASSERT_TRUE(lone->init());
        _huds.push_back(lone);
        GameSettings settings;
        settings.gamemode = GameSettings::kLicenseTest;
        settings.license = braking.get();
        lone->createWithGameSettings(settings);
        LicenseInfoLayer* window = lone->licenseWindow();
        ASSERT_TRUE(window && window->isStartWindow());
        const std::size_t before = lone->children().size();
        lone->onEnter();
        lone->launchAfterBreakConvo();
        EXPECT_EQ(window->visible(), !makes);
        lone->update(0);
        EXPECT_EQ(window->visible(), !makes) << "the conversation still plays";
        if (makes)
            lone->children().back()->removeFromParentAndCleanup(true);
        EXPECT_EQ(lone->children().size(), before);
        lone->update(0);
        EXPECT_TRUE(window->visible());
    }
}

// The HUD only reads the race: the same seeded career race under the same driver hashes the same at every
// frame with the whole HUD ticking as with a HUD that shows nothing.
TEST_F(HudLayerTest, TheHudChangesNothingOfTheRace) {
    RefPtr<Event> cup = eventOfType(0, 5);
    ASSERT_TRUE(cup);
    std::vector<std::uint64_t> hashes[2];
    for (int run = 0; run < 2; ++run) {
        platform::Random::srand(11);
        RefPtr<HudLayer> hud;
        if (run == 1) {
            hud = RefPtr<BareHud>::make();
            ASSERT_TRUE(hud->init());
        }
        GameLayer* layer = race(2, 1, static_cast<int>(cup->getPilotsArray().size()), cup.get(), hud);
        ASSERT_TRUE(layer);
        EXPECT_EQ(this->hud().isCreated(), run == 0);
        RefPtr<Autopilot> pilot = Autopilot::autopilotFor(layer);
        for (int i = 0; i < 1500 && !layer->isRaceOver(); ++i) {
            pilot->drive();
            raceFrame(*layer);
            hashes[run].push_back(layer->stateHash());
        }
        // Only this race's HUD ticks from here on.
        this->hud().onExit();
    }
    ASSERT_EQ(hashes[0].size(), hashes[1].size());
    for (std::size_t i = 0; i < hashes[0].size(); ++i)
        ASSERT_EQ(hashes[0][i], hashes[1][i]) << "frame " << i;
}

// A career event with 5 opponents under the computer's driver runs to its end with the HUD: the lap label
// reads "Lap 3/3 " before the finish, the place text is the player's final place, the mini-map holds a marker
// per racer still in, and the conversation the results start is the table's for that result.
TEST_F(HudLayerTest, ACareerEventRunsToItsEndUnderTheHud) {
    // The career's second event: a Cup of 3 laps against 5 opponents.
    EventBundle* bundle = GlobalDataManager::sharedInstance()->getEventForCategory(0);
    ASSERT_TRUE(bundle && bundle->events().size() > 1);
    RefPtr<Event> championship = bundle->events()[1];
    const int opponents = static_cast<int>(championship->getPilotsArray().size());
    ASSERT_EQ(opponents, 5);
    GameLayer* layer = race(2, 3, opponents, championship.get());
    ASSERT_TRUE(layer);
    const int laps = layer->maxLaps();
    ASSERT_GE(laps, 1);
    RefPtr<Autopilot> pilot = Autopilot::autopilotFor(layer);
    std::string lapBeforeTheEnd;
    int frames = 0;
    for (; frames < 60 * 400 && !layer->isRaceOver(); ++frames) {
        lapBeforeTheEnd = hud().labelLap()->string();
        pilot->drive();
        raceFrame(*layer);
    }
    ASSERT_TRUE(layer->isRaceOver()) << frames << " frames";
    EXPECT_GT(frames, 60 * 20 * laps) << "every lap raced";
    EXPECT_EQ(lapBeforeTheEnd, HudLayer::lapLabelFor(laps, laps));
    if (laps == 3) {
        EXPECT_EQ(lapBeforeTheEnd, "Lap 3/3 ");
    }
    const int place = layer->hero()->currentPos();
    EXPECT_EQ(hud().trophyWindowLabel()->string(), HudLayer::placeTextFor(place));
    waitSeconds(0.2f);
    int stillIn = 1;
    for (const RefPtr<Ship>& opponent : layer->opponents())
        if (!(opponent->isIncapacitated() && !opponent->canRevive()))
            ++stillIn;
    EXPECT_EQ(hud().miniMapLayer()->markersOnLine(), stillIn);

    // The results screen starts the championship's conversation by the result.
    if (place == 1)
        hud().launchAfterWinChampionConvo();
    else
        hud().launchAfterLoseChampionConvo();
    const int category = championship->eventBundle() ? championship->eventBundle()->licenseCategory() : 0;
    EXPECT_EQ(_launcher->started, std::vector<int>{HudLayer::convoForChampion(category, place == 1)});
}

} // namespace

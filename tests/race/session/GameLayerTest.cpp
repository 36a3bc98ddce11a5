#include "race/session/GameLayer.h"

#include "app/sounds/WKLSounds.h"
#include "career/License.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "platform/core/Random.h"
#include "race/actors/GameObject.h"
#include "race/actors/Hero.h"
#include "race/actors/Ship.h"
#include "race/course/Box2DHelper.h"
#include "race/course/CourseTestSupport.h"
#include "race/course/Sky.h"
#include "race/session/HudLayer.h"
#include "race/session/RaceSessionSupport.h"
#include "race/session/SceneGame.h"

#include <box2d/box2d.h>
#include <cmath>
#include <functional>

namespace {

using Kind = platform::DeviceProfile::Kind;

// Counts what the race asks of it; may add another object on its first update.
class CountingObject : public GameObject {
public:
    void update(float) override {
        ++updates;
        if (onUpdate)
            std::exchange(onUpdate, nullptr)();
    }
    void despawnObject() override { ++despawns; }
    int updates = 0;
    int despawns = 0;
    std::function<void()> onUpdate;
};

class GameLayerTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        platform::Random::srand(7);
    }

    void TearDown() override {
        releaseRaces(_races, _huds);
        ProfileSettings::sharedInstance()->resetGameSettings();
        CourseTest::TearDown();
    }

    GameLayer* race(int mode, int opponents, int track = 4, int roza = 5, License* license = nullptr) {
        ProfileSettings::sharedInstance()->setGame(
            mode, 3, opponents, track, RozaStats::createRozaStatsFromType(roza), license, "", nullptr, true);
        RefPtr<HudLayer> hud = HudLayer::node();
        GameLayer* layer = GameLayer::layerWithHud(hud.get());
        EXPECT_TRUE(layer) << "mode " << mode;
        if (layer)
            _races.emplace_back(layer);
        _huds.push_back(hud);
        return layer;
    }

    static float bodyX(const Ship& ship) { return ship.body()->GetPosition().x * 32; }

    std::vector<RefPtr<GameLayer>> _races;
    std::vector<RefPtr<HudLayer>> _huds;
};

// Every mode is built through the race layer, which hands its boats the world; the messages that would go to
// a missing HUD, licence or event go nowhere, and the race runs 300 frames.
TEST_F(GameLayerTest, EveryModeBuildsThroughTheRaceLayerAndRuns) {
    for (int mode = 0; mode <= 7; ++mode) {
        GameLayer* layer = race(mode, mode == 3 ? 2 : 0);
        ASSERT_TRUE(layer) << mode;
        Ship* hero = layer->hero();
        ASSERT_TRUE(hero) << mode;
        EXPECT_EQ(hero->gameRef(), layer) << mode;
        EXPECT_EQ(hero->physicsWorld(), layer->world()) << mode;
        EXPECT_EQ(hero->type(), GameObject::kHero);
        for (const RefPtr<Ship>& opponent : layer->opponents()) {
            EXPECT_EQ(opponent->physicsWorld(), layer->world()) << mode;
            EXPECT_EQ(opponent->type(), GameObject::kOpponent);
        }
        EXPECT_EQ(layer->hudLayer() == nullptr, mode == 7) << mode;
        for (int frame = 0; frame < 300; ++frame)
            layer->update(kDt);
        EXPECT_TRUE(std::isfinite(hero->position().y)) << mode;
    }
    EXPECT_EQ(_races[0]->opponents().size(), 12u) << "the default race";
    EXPECT_EQ(_races[0]->getTrackName(), 4);
    EXPECT_EQ(_races[7]->getTrackName(), 25);
}

// The player's boat starts behind every opponent: -50, then 220, 490 ... (doubled on a tablet), and every
// racer is ranked from there.
TEST_F(GameLayerTest, StartGrid) {
    for (const bool tablet : {false, true}) {
        useCourseDevice(tablet ? Kind::Tablet : Kind::Phone);
        const float k = tablet ? 2.0f : 1.0f;
        GameLayer* layer = race(3, 3);
        ASSERT_TRUE(layer);
        EXPECT_FLOAT_EQ(bodyX(*layer->hero()), -50 * k);
        ASSERT_EQ(layer->opponents().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(bodyX(*layer->opponents()[i]), (-50 + 270 * float(i + 1)) * k) << i;
        // Every racer has its place on the grid before the first frame.
        EXPECT_EQ(layer->hero()->currentPos(), 4);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(layer->opponents()[i]->currentPos(), 3 - int(i)) << i;
        // Each boat sits on the water at its place.
        const Ship& first = *layer->opponents()[0];
        EXPECT_NEAR(first.body()->GetPosition().y * 32, layer->getTerrainHeightAtX(220 * k) + 14 * k, 6 * k);
    }
}

// A duel against the licence's boat: the grid, the licence's shift of its opponent back past the player,
// and the grid once more, which puts the player ahead.
TEST_F(GameLayerTest, DuelGridIsAppliedTwice) {
    RefPtr<License> duel = RefPtr<License>::make();
    ASSERT_TRUE(duel->initWithName(6));
    GameLayer* layer = race(1, 0, 4, 5, duel.get());
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->opponents().size(), 1u);
    EXPECT_FLOAT_EQ(bodyX(*layer->hero()), -100);
    EXPECT_FLOAT_EQ(bodyX(*layer->opponents()[0]), -360);
    EXPECT_EQ(layer->hero()->currentPos(), 1);
    EXPECT_EQ(layer->opponents()[0]->currentPos(), 2);
    EXPECT_EQ(layer->currentLicense(), duel.get());
}

// A long frame moves the race as far as a frame of 0.05 s; the constructor's own frame of no time has placed
// every node on its body and the camera on the boat.
TEST_F(GameLayerTest, FrameTimeIsClampedAndTheFirstFrameTakesNoTime) {
    GameLayer* slow = race(4, 0);
    GameLayer* capped = race(4, 0);
    ASSERT_TRUE(slow && capped);
    Ship* hero = slow->hero();
    EXPECT_FLOAT_EQ(hero->position().x, bodyX(*hero));
    EXPECT_FLOAT_EQ(slow->terrain()->offsetX(), hero->position().x);
    EXPECT_FLOAT_EQ(hero->velocity().x, 0);
    EXPECT_EQ(slow->stateHash(), capped->stateHash());
    for (GameLayer* layer : {slow, capped})
        layer->hero()->setIsGazButtonPressed(true);
    slow->update(0.2f);
    capped->update(0.05f);
    EXPECT_EQ(slow->stateHash(), capped->stateHash());
    EXPECT_GT(slow->hero()->velocity().x, 0);
}

// Objects are hidden beyond W x ((1 - zoom) + 1.3) of the player's boat: 1.88 W at the widest zoom, 1.3 W
// at 1.
TEST_F(GameLayerTest, CullingDistanceFollowsTheZoom) {
    GameLayer* layer = race(4, 0);
    ASSERT_TRUE(layer);
    const float w = float(layer->screenW());
    const float hero = layer->getHeroPosX();
    EXPECT_FLOAT_EQ(layer->scale(), 1);
    EXPECT_FALSE(layer->isOffScreen(hero + 1.3f * w - 1));
    EXPECT_TRUE(layer->isOffScreen(hero + 1.3f * w + 1));
    EXPECT_TRUE(layer->isOffScreen(hero - 1.3f * w - 1));
    // Flying fast and high pushes the zoom down to its floor.
    layer->hero()->setVelocity({40, 0});
    for (int i = 0; i < 600; ++i)
        layer->updateScale();
    EXPECT_NEAR(layer->scale(), 0.42f, 1e-3);
    EXPECT_FALSE(layer->isOffScreen(hero + 1.87f * w));
    EXPECT_TRUE(layer->isOffScreen(hero + 1.89f * w));
}

// The zoom eases a thirtieth of the way to its target each frame; the sky scrolls at 0.06 of the camera.
TEST_F(GameLayerTest, ZoomEasesAndTheSkyFollowsTheCamera) {
    GameLayer* layer = race(4, 0);
    ASSERT_TRUE(layer);
    const float before = layer->scale();
    layer->hero()->setVelocity({35 * 0.3f, 0}); // target 0.7 at rest height
    layer->updateScale();
    EXPECT_NEAR(layer->scale(), before + (0.7f - before) / 30, 1e-5);
    EXPECT_FLOAT_EQ(layer->terrain()->scale(), layer->scale());
    EXPECT_FLOAT_EQ(layer->skyOffsetX(), layer->terrain()->offsetX() * 0.06f);
    EXPECT_FLOAT_EQ(layer->skyScale(), 1 - 0.75f * (1 - layer->scale()));
    ASSERT_TRUE(layer->sky());
    EXPECT_EQ(layer->sky()->parent(), layer);
    EXPECT_EQ(layer->sky()->zOrder(), -3);
}

// Once the race runs the camera never scrolls back; before, it follows the boat either way.
// The credits race starts its tune: the sound catalogue and the music player outlive the test.
class CreditsRaceTest : public GameLayerTest {
protected:
    void SetUp() override {
        WKLSounds::sharedInstance();
        WKLSounds::startBackGroundMusic("WKL_tune_1.m4a", true);
        WKLSounds::stopBackGroundMusic();
        GameLayerTest::SetUp();
    }
};

TEST_F(CreditsRaceTest, CameraNeverScrollsBackDuringTheRace) {
    GameLayer* layer = race(7, 0);
    ASSERT_TRUE(layer);
    layer->onEnter();
    EXPECT_FALSE(layer->isRaceStarted());
    for (int frame = 0; frame < 20; ++frame)
        director()->stepFrame(kDt);
    EXPECT_TRUE(layer->isRaceStarted()) << "the credits race starts by itself after 0.2 s";
    EXPECT_EQ(layer->hudLayer(), nullptr);
    const float camera = layer->terrain()->offsetX();
    Ship* hero = layer->hero();
    hero->body()->SetTransform({(camera - 300) / 32, hero->body()->GetPosition().y}, 0);
    hero->updateNode();
    layer->updateScale();
    EXPECT_FLOAT_EQ(layer->terrain()->offsetX(), camera);
    hero->body()->SetTransform({(camera + 300) / 32, hero->body()->GetPosition().y}, 0);
    hero->updateNode();
    layer->updateScale();
    EXPECT_FLOAT_EQ(layer->terrain()->offsetX(), camera + 300);
    layer->onExit();
    WKLSounds::stopBackGroundMusic();
}

// Tilt turns the boat outside a dead zone of 0.1, a step at most 0.3, a full step against the turn, and a
// decay of max(0, 1 - 4 dt) while level.
TEST_F(GameLayerTest, TiltSteering) {
    GameLayer* layer = race(4, 0);
    ASSERT_TRUE(layer);
    Ship* hero = layer->hero();
    hero->wake();
    struct Case {
        float before, tiltX, tiltY, after;
        int side;
    };
    const float step = 0.1f * kDt * 0.2f * 20 / 0.1f;
    const Case cases[] = {
        {1, 0, 0.05f, 1 * (1 - 4 * kDt), 2},
        {1, 0, -0.1f, 1 * (1 - 4 * kDt), 2},
        {0, -1, 0.2f, step, 1},
        {0, -1, -0.2f, -step, 0},
        {0, 1, 0.2f, -step, 0},
        {0, -1, 1.5f, 0.3f, 1},
        {-1, -1, 0.2f, -1 + 0.3f, 1},
        {1, 1, 0.2f, 1 - 0.3f, 0},
    };
    for (const Case& c : cases) {
        hero->setRotationSpeed(c.before);
        layer->updateRotation(c.tiltX, c.tiltY, kDt);
        EXPECT_NEAR(hero->rotationSpeed(), c.after, 1e-5) << c.before << " " << c.tiltX << " " << c.tiltY;
        EXPECT_EQ(layer->rotationSide(), c.side) << c.before << " " << c.tiltX << " " << c.tiltY;
    }
    // A level boat stops turning within a quarter of a second.
    hero->setRotationSpeed(1);
    layer->updateRotation(0, 0, 0.25f);
    EXPECT_EQ(hero->rotationSpeed(), 0);
}

// The registry: an object added while the objects update is updated in the same frame; clearing despawns each
// object once; far objects are hidden and shown again.
TEST_F(GameLayerTest, RaceObjectRegistry) {
    GameLayer* layer = race(4, 0);
    ASSERT_TRUE(layer);
    const std::size_t boats = layer->getGameObjectArray().size();
    RefPtr<CountingObject> first = RefPtr<CountingObject>::make();
    RefPtr<CountingObject> late = RefPtr<CountingObject>::make();
    first->onUpdate = [&] { layer->addGameObject(late.get()); };
    layer->addGameObject(first.get());
    EXPECT_EQ(first->gameRef(), layer);
    EXPECT_EQ(first->parent(), layer->terrain());
    layer->updateGameObject(kDt);
    EXPECT_EQ(first->updates, 1);
    EXPECT_EQ(late->updates, 1);
    EXPECT_EQ(layer->getGameObjectArray().size(), boats + 2);

    late->setPosition({layer->getHeroPosX() + 5 * float(layer->screenW()), 0});
    layer->updateGameObject(kDt);
    EXPECT_FALSE(late->visible());
    EXPECT_TRUE(late->isNotOnScreen());
    late->setPosition({layer->getHeroPosX(), 0});
    layer->updateGameObject(kDt);
    EXPECT_TRUE(late->visible());
    EXPECT_FALSE(late->isNotOnScreen());

    layer->removeGameObject(first.get());
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(layer->getGameObjectArray().size(), boats + 1);
    layer->clearGameObjects();
    EXPECT_TRUE(layer->getGameObjectArray().empty());
    EXPECT_EQ(late->despawns, 1);
    EXPECT_EQ(first->despawns, 0);
    EXPECT_EQ(late->parent(), nullptr);

    // Projectiles: removing one despawns it once, clearing despawns each that is left.
    RefPtr<CountingObject> shot = RefPtr<CountingObject>::make();
    RefPtr<CountingObject> other = RefPtr<CountingObject>::make();
    layer->addProjectile(shot.get(), 2);
    layer->addProjectile(other.get(), 2);
    EXPECT_EQ(shot->parent(), layer->terrain());
    EXPECT_EQ(shot->gameRef(), layer);
    layer->removeProjectile(shot.get());
    layer->removeProjectile(shot.get());
    EXPECT_EQ(shot->despawns, 1);
    EXPECT_EQ(shot->parent(), nullptr);
    layer->clearProjectiles();
    EXPECT_EQ(other->despawns, 1);
    EXPECT_TRUE(layer->projectiles().empty());
}

// The arctic track snows from two holders that leapfrog as the boat advances; the storm track rains.
TEST_F(GameLayerTest, WeatherOnTheHud) {
    GameLayer* snowy = race(4, 0, 12);
    ASSERT_TRUE(snowy);
    ASSERT_TRUE(snowy->weather());
    EXPECT_EQ(snowy->weather()->parent(), snowy->hudLayer());
    EXPECT_EQ(snowy->weather()->zOrder(), -100);
    VLNode* a = snowy->snowContainer();
    VLNode* b = snowy->snowContainer2();
    ASSERT_TRUE(a && b);
    const float w = float(snowy->screenW());
    EXPECT_EQ(b->position().x, w);
    Ship* hero = snowy->hero();
    const float start = snowy->lastXPosHero();
    hero->setPosition({start + 100, hero->position().y});
    snowy->manageSnowEffect();
    EXPECT_FLOAT_EQ(a->position().x, -20);
    EXPECT_FLOAT_EQ(b->position().x, w - 20);
    hero->setPosition({start + 100 + 5 * w, hero->position().y});
    snowy->manageSnowEffect();
    EXPECT_FLOAT_EQ(a->position().x, w) << "below -W it jumps to W";

    GameLayer* rainy = race(4, 0, 13);
    ASSERT_TRUE(rainy && rainy->weather());
    EXPECT_EQ(rainy->snowContainer(), nullptr);
    EXPECT_EQ(rainy->weather()->children().size(), 1u);
    GameLayer* dry = race(4, 0, 3);
    ASSERT_TRUE(dry);
    EXPECT_EQ(dry->weather(), nullptr);
}

// Two runs of the same seed and the same throttle give the same race, frame after frame.
TEST_F(GameLayerTest, SameSeedSameRace) {
    std::vector<std::uint64_t> hashes[2];
    for (std::vector<std::uint64_t>& run : hashes) {
        platform::Random::srand(11);
        GameLayer* layer = race(3, 5);
        ASSERT_TRUE(layer);
        for (int frame = 0; frame < 600; ++frame) {
            layer->hero()->setIsGazButtonPressed(frame >= 30 && frame < 400);
            layer->update(kDt);
            run.push_back(layer->stateHash());
        }
        EXPECT_GT(layer->hero()->position().x, 1000) << "the boat raced";
    }
    for (std::size_t frame = 0; frame < hashes[0].size(); ++frame)
        ASSERT_EQ(hashes[0][frame], hashes[1][frame]) << "frame " << frame;
}

} // namespace

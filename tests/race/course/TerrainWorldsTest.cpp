#include "race/course/Terrain.h"

#include "CourseTestSupport.h"
#include "RaceStandIn.h"
#include "career/License.h"
#include "career/ProfileSettings.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLParticleBatchNode.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Random.h"
#include "race/course/FastTMXLayer.h"
#include "race/course/QVParticleCoin.h"
#include "race/course/TerrainAnimation.h"
#include "race/course/TileCollisionInfos.h"
#include "race/course/TileWorld.h"

#include <functional>

namespace {

class TerrainWorldsTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        platform::Random::srand(3);
        raceWith(GameSettings::kArcade, true);
    }

    void TearDown() override {
        // The worlds' animated layers are scheduled; a terrain that never ran is cleaned up by its maker.
        for (const RefPtr<Terrain>& terrain : _built)
            terrain->cleanup();
        _built.clear();
        TerrainAnimation::ClearBatchNode();
        ProfileSettings::sharedInstance()->resetGameSettings();
        GlobalSettings::sharedInstance()->setLowEffects(false);
        CourseTest::TearDown();
    }

    static void raceWith(int mode, bool guns) {
        ProfileSettings::sharedInstance()->setGame(mode, 1, 0, 0, nullptr, nullptr, "", nullptr, guns);
    }

    // A terrain of the track with its worlds, as the race has it once its boats are built.
    RefPtr<Terrain> courseFor(int type) {
        RefPtr<Terrain> terrain = Terrain::terrainWithWorld(world(), Track::trackWithName(type), &_race);
        EXPECT_TRUE(terrain) << "track " << type;
        if (terrain) {
            terrain->finalizeCreation();
            _built.push_back(terrain);
        }
        return terrain;
    }

    // Visits every cell of a world's working layer until `visit` returns false.
    static void forEachCell(const TileWorld& tiles, const std::function<bool(CGPoint, int)>& visit) {
        const FastTMXLayer* layer = tiles.tileLayer();
        if (!layer)
            return;
        for (int x = 0; x < int(layer->layerSize().width); ++x)
            for (int y = 0; y < int(layer->layerSize().height); ++y) {
                const CGPoint cell{float(x), float(y)};
                if (!visit(cell, TileCollisionInfos::getPhysicsFromGid(layer->tileGIDAt(cell))))
                    return;
            }
    }

    static int countFlag(const TileWorld& tiles, int flag) {
        int count = 0;
        forEachCell(tiles, [&](CGPoint, int f) {
            count += f == flag;
            return true;
        });
        return count;
    }

    // A course point over the first cell of the world holding `flag`.
    static CGPoint pointOver(const TileWorld& tiles, int flag) {
        CGPoint found{-1, -1};
        forEachCell(tiles, [&](CGPoint cell, int f) {
            if (f != flag)
                return true;
            found = cell;
            return false;
        });
        EXPECT_GE(found.x, 0) << "no cell of flag " << flag;
        const float tile = 32, rows = tiles.mapSize().height;
        return {tiles.position().x + tile * found.x + 5, tiles.position().y + tile * (rows - found.y) - 5};
    }

    RaceStandIn _race;
    std::vector<RefPtr<Terrain>> _built;
};

// Track 6's two maps fill its course exactly (280 + 280 tiles of 32 points): each world jumps by whole laps
// once it lies 400 points behind the hero.
TEST_F(TerrainWorldsTest, WorldsLeapfrogAheadOfTheHero) {
    RefPtr<Terrain> terrain = courseFor(6);
    ASSERT_TRUE(terrain);
    TileWorld* first = terrain->tileWorld();
    TileWorld* second = terrain->tileWorld2();
    ASSERT_TRUE(first && second);
    const float w1 = first->contentSize().width, w2 = second->contentSize().width, lenght = terrain->lenght();
    ASSERT_EQ(w1 + w2, lenght);
    EXPECT_EQ(first->position(), (CGPoint{0, 0}));
    EXPECT_EQ(second->position(), (CGPoint{w1, 0}));

    struct Step {
        float hero, first, second;
    };
    const Step steps[] = {
        {w1 + 400, 0, w1},                            // not yet beyond the margin
        {w1 + 401, lenght, w1},                       // the first world jumps a lap
        {w1 + w2 + 400, lenght, w1},                  //
        {w1 + w2 + 401, lenght, lenght + w1},         // the second follows the first
        {lenght + w1 + 401, 2 * lenght, lenght + w1}, // and so on, lap after lap
    };
    for (const Step& step : steps) {
        _race.hero = step.hero;
        terrain->updateWorld(1.0f / 60, 100);
        EXPECT_EQ(first->position().x, step.first) << "hero at " << step.hero;
        EXPECT_EQ(second->position().x, step.second) << "hero at " << step.hero;
    }
    // Both ends of a world's span belong to it; where the two meet, the first world answers.
    EXPECT_EQ(terrain->getWorldAtX(int(2 * lenght + w1)), first);
    EXPECT_EQ(terrain->getWorldAtX(int(2 * lenght)), first);
    EXPECT_EQ(terrain->getWorldAtX(int(2 * lenght - 1)), second);
    EXPECT_EQ(terrain->getWorldAtX(int(lenght + w1)), second);
    EXPECT_EQ(terrain->getWorldAtX(int(lenght + w1 - 1)), nullptr);
    EXPECT_EQ(terrain->getWorldAtX(int(2 * lenght + w1 + 1)), nullptr);
}

TEST_F(TerrainWorldsTest, TheMarginDoublesOnATablet) {
    useCourseDevice(platform::DeviceProfile::Kind::Tablet);
    RefPtr<Terrain> terrain = courseFor(6);
    ASSERT_TRUE(terrain);
    const float w1 = terrain->tileWorld()->contentSize().width;
    _race.hero = w1 + 401;
    terrain->updateWorld(0, 100);
    EXPECT_EQ(terrain->tileWorld()->position().x, 0);
    _race.hero = w1 + 801;
    terrain->updateWorld(0, 100);
    EXPECT_EQ(terrain->tileWorld()->position().x, terrain->lenght());
}

TEST_F(TerrainWorldsTest, TypesLoadTheirPairOfMaps) {
    struct Case {
        int type;
        const char* first;
        const char* second;
        int z;
    };
    const Case cases[] = {{24, "introA1.tmx", "introA1.tmx", 0},
                          {99, "sunset1.tmx", "sunset2.tmx", 0},
                          {9, "razor1.tmx", "razor2.tmx", -10}};
    for (const Case& c : cases) {
        RefPtr<Terrain> terrain = courseFor(c.type);
        ASSERT_TRUE(terrain);
        EXPECT_EQ(terrain->tileWorld()->tileSet(), c.first) << "track " << c.type;
        EXPECT_EQ(terrain->tileWorld2()->tileSet(), c.second) << "track " << c.type;
        EXPECT_EQ(terrain->tileWorld()->zOrder(), c.z);
        EXPECT_EQ(terrain->tileWorld2()->position().x, terrain->tileWorld()->contentSize().width);
    }
}

// Licence tests, training and lone arcade races have no rewards; the credits neither rewards nor coins.
TEST_F(TerrainWorldsTest, GameModesSetUpRewardsAndCoins) {
    struct Case {
        int mode;
        bool rewards, coins;
    };
    const Case cases[] = {
        {GameSettings::kArcade, true, true},       {GameSettings::kCareerEvent, true, true},
        {GameSettings::kLicenseTest, false, true}, {GameSettings::kTraining, false, true},
        {GameSettings::kArcadeAlone, false, true}, {GameSettings::kCreditsRace, false, false}};
    for (const Case& c : cases) {
        raceWith(c.mode, true);
        RefPtr<Terrain> terrain = courseFor(0);
        ASSERT_TRUE(terrain);
        for (const TileWorld* tiles : {terrain->tileWorld(), terrain->tileWorld2()}) {
            EXPECT_EQ(!tiles->allRewardList().empty(), c.rewards) << "mode " << c.mode;
            EXPECT_EQ(countFlag(*tiles, 2) > 0, c.coins) << "mode " << c.mode;
            int rewards = 0;
            for (int flag = 3; flag <= 8; ++flag)
                rewards += countFlag(*tiles, flag);
            EXPECT_EQ(rewards > 0, c.rewards) << "mode " << c.mode;
        }
    }
}

TEST_F(TerrainWorldsTest, PointsFindTheTileOfTheWorldUnderThem) {
    RefPtr<Terrain> terrain = courseFor(3);
    ASSERT_TRUE(terrain);
    TileWorld* second = terrain->tileWorld2();
    const CGPoint coin = pointOver(*second, 2);
    const TileInfos info = terrain->getTileInfoAtPoint(coin);
    EXPECT_EQ(info.flag, 2);
    EXPECT_EQ(info, terrain->getTileInfoAtPoint(coin, second));
    EXPECT_LE(info.rect.origin.x, coin.x);
    EXPECT_GE(info.rect.origin.y, coin.y);
    for (const CGPoint nowhere : {CGPoint{coin.x, 0}, CGPoint{-50, 100}, CGPoint{terrain->lenght() + 5, 100}})
        EXPECT_TRUE(terrain->getTileInfoAtPoint(nowhere).isEmpty()) << nowhere.x << ", " << nowhere.y;
    EXPECT_TRUE(terrain->getTileInfoAtPoint(coin, nullptr).isEmpty());
}

// The bursts are used in turn from the second one on; an eaten pick-up is cleared and counted, an eaten
// reward's slot waits to be refilled, and a record of no tile eats nothing.
TEST_F(TerrainWorldsTest, EatenPickUpsBurstInTurnAndAreCounted) {
    RefPtr<Terrain> terrain = courseFor(3);
    ASSERT_TRUE(terrain);
    ASSERT_EQ(terrain->partSysList().size(), 4u);
    TileWorld* first = terrain->tileWorld();
    const vlColor4F colour{0.88f, 0.92f, 0, 1};
    const int expected[] = {1, 2, 3, 0, 1};
    for (int i = 0; i < 5; ++i) {
        const TileInfos info = terrain->getTileInfoAtPoint(pointOver(*first, 2));
        terrain->eatCoinsAt(info, true, colour, first);
        EXPECT_EQ(terrain->currentPartSysIdx(), expected[i]) << "pick-up " << i;
        const QVParticleCoin* burst = terrain->partSysList()[std::size_t(expected[i])].get();
        EXPECT_EQ(burst->position(), info.rect.origin);
        EXPECT_EQ(burst->startColor(), colour);
        EXPECT_EQ(burst->endColor(), colour);
        EXPECT_TRUE(burst->active());
        EXPECT_EQ(first->tileLayer()->tileGIDAt(info.pt), 0u);
    }
    EXPECT_EQ(_race.coins, 5);

    const TileInfos reward = terrain->getTileInfoAtPoint(pointOver(*first, 3));
    terrain->eatCoinsAt(reward, false, colour, first);
    EXPECT_EQ(terrain->currentPartSysIdx(), 1) << "no burst without show";
    ASSERT_EQ(first->getEmptyRewardCount(), 1);
    EXPECT_EQ(first->emptyRewardList().front(), reward.pt);
    EXPECT_EQ(_race.coins, 6);

    const std::uint32_t corner = first->tileLayer()->tileGIDAt({0, 0});
    first->tileLayer()->setTileGID(46, {0, 0});
    terrain->eatCoinsAt(TileInfos{}, true, colour, first);
    terrain->eatCoinsAt(reward, true, colour, nullptr);
    EXPECT_EQ(first->tileLayer()->tileGIDAt({0, 0}), 46u) << "no tile is no pick-up";
    EXPECT_EQ(_race.coins, 6);
    first->tileLayer()->setTileGID(corner, {0, 0});
}

TEST_F(TerrainWorldsTest, EmptySlotsComeBackAtRandom) {
    RefPtr<Terrain> terrain = courseFor(3);
    ASSERT_TRUE(terrain);
    TileWorld* second = terrain->tileWorld2();
    const TileInfos reward = terrain->getTileInfoAtPoint(pointOver(*second, 3));
    terrain->eatCoinsAt(reward, false, {1, 1, 1, 1}, second);
    ASSERT_EQ(second->getEmptyRewardCount(), 1);
    // A chance of dt / 11 a frame: at 11 seconds it is certain.
    terrain->manageEmptyRewards(11);
    EXPECT_EQ(second->getEmptyRewardCount(), 0);
    EXPECT_TRUE(TileCollisionInfos::isReward(
        TileCollisionInfos::getPhysicsFromGid(second->tileLayer()->tileGIDAt(reward.pt))));
}

TEST_F(TerrainWorldsTest, NoEmptySlotDrawsNoRandomNumber) {
    raceWith(GameSettings::kArcadeAlone, true);
    RefPtr<Terrain> terrain = courseFor(3);
    ASSERT_TRUE(terrain);
    platform::Random::srand(11);
    terrain->manageEmptyRewards(11);
    EXPECT_EQ(std::uint32_t(platform::Random::rand()), platform::Random(11).next());
}

// The coin bursts of every terrain share one batch until it is let go: a second terrain takes it over, and
// the next one after ClearBatchNode makes its own. Low effects make smaller bursts in a smaller batch.
TEST_F(TerrainWorldsTest, TerrainsShareTheCoinBatchUntilItIsCleared) {
    RefPtr<Terrain> one = terrainFor(3);
    VLParticleBatchNode* batch = Terrain::coinBatchNode();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->parent(), one.get());
    EXPECT_EQ(one->partSysList().front()->batchNode(), batch);
    EXPECT_EQ(one->partSysList().front()->totalParticles(), 30u);
    EXPECT_FALSE(one->partSysList().front()->active());

    RefPtr<Terrain> two = terrainFor(3);
    EXPECT_EQ(Terrain::coinBatchNode(), batch);
    EXPECT_EQ(batch->parent(), two.get());
    EXPECT_EQ(batch->children().size(), 8u);
    one = nullptr;
    _pool.drain();
    EXPECT_EQ(batch->children().size(), 4u) << "a terrain's bursts leave the shared batch with it";

    Terrain::ClearBatchNode();
    EXPECT_EQ(Terrain::coinBatchNode(), nullptr);
    GlobalSettings::sharedInstance()->setLowEffects(true);
    RefPtr<Terrain> three = terrainFor(3);
    ASSERT_TRUE(Terrain::coinBatchNode());
    EXPECT_NE(Terrain::coinBatchNode(), batch);
    EXPECT_EQ(three->partSysList().front()->totalParticles(), 20u);

    // Once the HUD sheet is loaded the bursts take their square from it: a batch of the former picture
    // could not draw them, so they get one of their own.
    VLParticleBatchNode* fileBatch = Terrain::coinBatchNode();
    VLSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("hud.plist");
    RefPtr<Terrain> four = terrainFor(3);
    ASSERT_TRUE(Terrain::coinBatchNode());
    EXPECT_NE(Terrain::coinBatchNode(), fileBatch);
    EXPECT_EQ(Terrain::coinBatchNode()->texture(), four->partSysList().front()->texture());
    EXPECT_EQ(Terrain::coinBatchNode()->children().size(), 4u);
    EXPECT_EQ(fileBatch->parent(), three.get());
    Terrain::ClearBatchNode();
}

TEST_F(TerrainWorldsTest, ThePreviewCourseHasWorldsButNoBursts) {
    RefPtr<Terrain> simple = Terrain::createSimpleTerrainFor(Track::trackWithName(5), world());
    ASSERT_TRUE(simple);
    _built.push_back(simple);
    ASSERT_TRUE(simple->tileWorld() && simple->tileWorld2());
    EXPECT_EQ(simple->tileWorld()->tileSet(), "lostVegas1.tmx");
    EXPECT_TRUE(simple->partSysList().empty());
    simple->updateWorld(1, 100);
    EXPECT_EQ(simple->tileWorld()->position().x, 0) << "no race, no leapfrog";
}

// The crowds' animation and height by the event's category; category 2's row for any other.
TEST_F(TerrainWorldsTest, CrowdsTakeTheirEventsClass) {
    struct Row {
        int category;
        const char* animation;
        float height;
    };
    for (const Row row :
         {Row{0, TerrainAnimation::kCrowdAnimation, 182}, Row{1, TerrainAnimation::kCrowdAnimationB, 192},
          Row{2, TerrainAnimation::kCrowdAnimationA, 226}, Row{3, TerrainAnimation::kCrowdAnimationS, 226},
          Row{4, TerrainAnimation::kCrowdAnimationA, 226},
          Row{-1, TerrainAnimation::kCrowdAnimationA, 226}}) {
        EXPECT_STREQ(Terrain::crowdAnimationForCategory(row.category), row.animation) << row.category;
        EXPECT_EQ(Terrain::crowdHeightForCategory(row.category), row.height) << row.category;
    }
}

// Without an event, class C's crowds cheer at 300 and 700, twice as large, and the start gate waves between
// its poles, the front pole over the flag; all of them behind the water, shown only near the hero.
TEST_F(TerrainWorldsTest, ARaceHasCrowdsAndAStartGate) {
    RefPtr<Terrain> terrain = courseFor(2);
    ASSERT_TRUE(terrain->crowd() && terrain->crowd2() && terrain->flagAnim());
    VLSpriteBatchNode* batch = TerrainAnimation::GetTerrainBatchNode();
    EXPECT_EQ(batch->parent(), terrain.get());
    EXPECT_EQ(batch->zOrder(), -4);
    EXPECT_EQ(batch->children().size(), 5u);
    const float screenW = float(terrain->screenW());
    const TerrainAnimation& crowd = *terrain->crowd();
    EXPECT_EQ(crowd.position(), (CGPoint{300, 182}));
    EXPECT_EQ(terrain->crowd2()->position(), (CGPoint{700, 182}));
    EXPECT_EQ(crowd.scale(), 2);
    EXPECT_EQ(crowd.visibilityWidth(), 2.5f * screenW);
    EXPECT_EQ(crowd.terrainLenght(), terrain->lenght());
    EXPECT_EQ(crowd.animate()->animation(),
              VLAnimationCache::sharedAnimationCache()->animationByName(TerrainAnimation::kCrowdAnimation));
    EXPECT_EQ(terrain->flagAnim()->position(), (CGPoint{-20, 214}));
    EXPECT_EQ(terrain->flagPole(1)->position(), (CGPoint{0, 185}));
    EXPECT_EQ(terrain->flagPole(2)->position(), (CGPoint{-40, 180}));
    EXPECT_EQ(terrain->flagPole(2)->zOrder(), 5);
    EXPECT_EQ(terrain->flagPole(1)->visibilityWidth(), 2 * screenW);
    EXPECT_EQ(terrain->flagAnim2(), nullptr);

    // Far past the start, everything jumps a lap ahead.
    terrain->adjustAnimationsVisibility({700 + 2.5f * screenW + 1, 0});
    EXPECT_FALSE(crowd.visible());
    EXPECT_EQ(terrain->crowd2()->position().x, 700 + terrain->lenght());
    EXPECT_EQ(terrain->flagPole(1)->position().x, terrain->lenght());

    useCourseDevice(platform::DeviceProfile::Kind::Tablet);
    RefPtr<Terrain> tablet = courseFor(2);
    EXPECT_EQ(tablet->crowd()->position(), (CGPoint{600, 364}));
    EXPECT_EQ(tablet->flagPole(2)->position(), (CGPoint{-80, 360}));
}

// A licence test has no crowds, a gate at its final distance, and one at its minimal distance when it has
// one; the credits have neither crowds nor gates.
TEST_F(TerrainWorldsTest, LicenceTestsAndTheCreditsPlaceTheirOwnGates) {
    RefPtr<License> sticky = RefPtr<License>::make();
    ASSERT_TRUE(sticky->initWithName(2));
    RefPtr<License> braking = RefPtr<License>::make();
    ASSERT_TRUE(braking->initWithName(0));
    raceWith(GameSettings::kLicenseTest, false);
    _race.license = sticky.get();
    RefPtr<Terrain> test = courseFor(19);
    EXPECT_EQ(test->crowd(), nullptr);
    EXPECT_EQ(test->crowd2(), nullptr);
    ASSERT_TRUE(test->flagAnim() && test->flagAnim2());
    EXPECT_EQ(test->flagAnim2()->position(), (CGPoint{5200 - 20, 214}));
    EXPECT_EQ(test->flagPole(3)->position(), (CGPoint{5200, 185}));
    EXPECT_EQ(test->flagPole(4)->position(), (CGPoint{5200 - 40, 180}));
    EXPECT_EQ(test->flagAnim3(), nullptr);
    EXPECT_EQ(TerrainAnimation::GetTerrainBatchNode()->children().size(), 6u);
    // The licence gates stay where they are, however far the hero goes.
    test->adjustAnimationsVisibility({50000, 0});
    EXPECT_EQ(test->flagPole(3)->position().x, 5200);

    _race.license = braking.get();
    RefPtr<Terrain> stopZone = courseFor(17);
    ASSERT_TRUE(stopZone->flagAnim3());
    EXPECT_EQ(stopZone->flagPole(5)->position(), (CGPoint{2200, 185}));
    EXPECT_EQ(stopZone->flagPole(3)->position(), (CGPoint{2600, 185}));

    raceWith(GameSettings::kCreditsRace, true);
    RefPtr<Terrain> credits = courseFor(0);
    EXPECT_EQ(credits->crowd(), nullptr);
    EXPECT_EQ(credits->flagAnim(), nullptr);
    _race.license = nullptr;
}

} // namespace

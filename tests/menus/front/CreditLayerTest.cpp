/*
 * Runs the credits race headless and checks the scrolling column of names, the targets that appear
 * ahead of the boat, the removal of objects left behind, touch and laser handling, and the parsing
 * of the credits text. The fixture installs a factory, and building the race scene calls it, which
 * is how a test gets hold of the layer. Tests then drive the layer by hand through scroll,
 * spawnTargets and cleanUp, so results depend on the step counts they choose and not on a clock.
 * The scene has to exist before the helpers that look into the game are used.
 */
#include "menus/front/CreditLayer.h"

#include "career/TargetStats.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "menus/front/CreditInfo.h"
#include "menus/front/MainMenuTestSupport.h"
#include "platform/core/Random.h"
#include "race/actors/Hero.h"
#include "race/actors/Target.h"
#include "race/session/GameLayer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The credits race as the options start it, with the credits the game's main hands the race.
class CreditLayerTest : public MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        // The factory captures the fixture, so TearDown has to take it out before the fixture
        // dies; a race built later would otherwise write through a dangling pointer.
        GameLayer::setCreditsLayerFactory([this](GameLayer* game) -> VLNode* {
            CreditLayer* layer = CreditLayer::layerWithGame(game);
            _credits = layer;
            return layer;
        });
    }
    void TearDown() override {
        GameLayer::setCreditsLayerFactory(nullptr);
        _credits = nullptr;
        // Null when a test made no race or has already cleaned up its own.
        if (_race)
            _race->cleanup();
        _race = nullptr;
        MainMenuTest::TearDown();
    }

    // Building the scene runs the factory, which fills _credits. A second call overwrites both
    // members, so a test that loops over devices cleans up the old race first.
    CreditLayer* race() {
        ProfileSettings::sharedInstance()->setGame(GameSettings::kCreditsRace, 0, 0, -1, nullptr, nullptr, "",
                                                   nullptr, true);
        _race = SceneGame::scene();
        EXPECT_TRUE(_race);
        EXPECT_TRUE(_credits);
        return _credits.get();
    }
    GameLayer* game() const { return _race->gameLayer(); }
    Target* targetAt(float x) {
        auto stats = RefPtr<TargetStats>::make();
        EXPECT_TRUE(stats->initWith({x, 100}, CreditLayer::kTargetMap, CreditLayer::kTargetHp));
        Target* target = Target::targetWith(stats.get());
        game()->addGameObject(target, CreditLayer::kTargetZ);
        return target;
    }
    // Compares addresses without reading through the pointer asked about.
    bool inRace(const GameObject* object) const {
        for (const auto& held : game()->getGameObjectArray())
            if (held.get() == object)
                return true;
        return false;
    }
    int targets() const {
        int count = 0;
        // The cast's result counts as 1 for a target and 0 for other objects, the boat among them.
        for (const auto& object : game()->getGameObjectArray())
            count += dynamic_cast<Target*>(object.get()) != nullptr;
        return count;
    }

    RefPtr<SceneGame> _race;
    // Weak, so the fixture does not keep the layer alive: it is valid while the scene in _race
    // holds it.
    WeakRef<CreditLayer> _credits;
};

TEST_F(CreditLayerTest, ALineTakesSevenPointEightSecondsFromTheBottomToTheRecyclingLine) {
    CreditLayer* credits = race();
    VLLabelBMFont* lowest = credits->labels().back().get();
    ASSERT_FLOAT_EQ(lowest->position().y, -40);
    EXPECT_EQ(credits->topLine(), 350);
    EXPECT_EQ(lowest->position().x, 300) << "five-eighths of the phone's width";
    const std::string text = lowest->string();
    // From -40 to 350 is 390 points, which at 50 points a second takes 7.8 s or 468 frames. After
    // 467 frames the label is one step of 50/60 = 0.8333 short of the line.
    for (int frame = 0; frame < 467; ++frame)
        credits->scroll(1.0f / 60);
    EXPECT_NEAR(lowest->position().y, 350 - 0.8333f, 0.01f);
    EXPECT_EQ(lowest->string(), text) << "a label changes its text only when it is recycled";
    // Two frames, because the 468th lands on the line itself, where rounding could decide either
    // way. The column spans 300, so the lowest label is then near 50 and the recycled one goes to
    // about 20.
    credits->scroll(1.0f / 60);
    credits->scroll(1.0f / 60);
    EXPECT_NEAR(lowest->position().y, 20, 1) << "past the line it went 30 under the lowest label";
    EXPECT_EQ(credits->bottomLabel(), lowest);
}

// The column and Back have their own values on each screen: the tablet's 2.4 times the 3.5-inch phone's.
TEST_F(CreditLayerTest, EachScreenHasItsOwnColumnAndBackButton) {
    using Kind = platform::DeviceProfile::Kind;
    struct Case {
        Kind kind;
        float x, firstY, spacing, top;
        CGPoint back;
    };
    // The x values are five-eighths of widths 480, 568 and 1024. Back's x is 5 scaled by the
    // width, as in 5 * 568 / 480 = 5.9167, while its y on the tablet is 315 * 2.4 = 756.
    for (const Case& c : {Case{Kind::Phone, 300, 260, 30, 350, {5, 315}},
                          Case{Kind::Retina4, 355, 260, 30, 350, {5.9167f, 315}},
                          Case{Kind::Tablet, 640, 624, 72, 840, {10.6667f, 756}}}) {
        SCOPED_TRACE(platform::DeviceProfile::forKind(c.kind).name);
        useStoryDevice(c.kind);
        CreditLayer* credits = race();
        const auto& labels = credits->labels();
        EXPECT_NEAR(labels[0]->position().x, c.x, 0.01f);
        EXPECT_FLOAT_EQ(labels[0]->position().y, c.firstY);
        EXPECT_FLOAT_EQ(labels[1]->position().y, c.firstY - c.spacing);
        EXPECT_FLOAT_EQ(labels.back()->position().y, c.firstY - 10 * c.spacing);
        EXPECT_FLOAT_EQ(credits->topLine(), c.top);
        EXPECT_FLOAT_EQ(credits->bottomLine(), -c.spacing);
        ASSERT_FALSE(credits->menu()->children().empty());
        const VLNode* back = credits->menu()->children().front().get();
        EXPECT_NEAR(back->position().x, c.back.x, 0.001f);
        EXPECT_FLOAT_EQ(back->position().y, c.back.y);
        // A label past the top comes back a line under the lowest.
        VLLabelBMFont* top = labels[0].get();
        // Read before the scroll, since the recycled label is placed under the lowest one's
        // position from before this step. On the phone the label passes 350 from 349.9 and lands
        // at -40 - 30 = -70.
        const float lowest = labels.back()->position().y;
        top->setPosition({top->position().x, c.top - 0.1f});
        credits->scroll(1.0f / 60);
        EXPECT_FLOAT_EQ(top->position().y, lowest - c.spacing);
        // TearDown cleans up just the race still held, so each pass ends its own before the next
        // device is set.
        _race->cleanup();
        _race = nullptr;
    }
    useStoryDevice(platform::DeviceProfile::Kind::Phone);
}

TEST_F(CreditLayerTest, TheIndicesWrapOverTheThirtySevenLinesBothWays) {
    CreditLayer* credits = race();
    ASSERT_EQ(credits->credits().size(), static_cast<std::size_t>(CreditsList::kLineCount));
    std::vector<int> lows;
    while (lows.size() < 30) {
        const int before = credits->lowIndex();
        // A step of 0.1 s moves the column 5 points, well under the spacing of 30, so no index
        // change is missed between two reads.
        credits->scroll(0.1f);
        if (credits->lowIndex() != before)
            lows.push_back(credits->lowIndex());
    }
    EXPECT_EQ(lows[25], 36);
    EXPECT_EQ(lows[26], 0);
    // Adding 37 before the remainder keeps it from going negative: the loop ends with low index 3,
    // and (3 + 37 - 10) % 37 = 30.
    EXPECT_EQ(credits->topIndex(), (credits->lowIndex() + 37 - 10) % 37);
    EXPECT_EQ(credits->topLabel()->string(), credits->credits()[credits->topIndex()]->txt());

    credits->setCurrentSpeed(-50);
    while (credits->topIndex() != 0)
        credits->scroll(0.1f);
    // Running backwards, the top index steps from 0 to 36, and the low index stays ten lines on:
    // (36 + 10) % 37 = 9.
    while (credits->topIndex() == 0)
        credits->scroll(0.1f);
    EXPECT_EQ(credits->topIndex(), 36);
    EXPECT_EQ(credits->lowIndex(), 9);
}

TEST_F(CreditLayerTest, TargetsComeOnlyAtExactlyTheTopSpeedFarAhead) {
    CreditLayer* credits = race();
    Hero* hero = game()->hero();
    const int before = targets();
    // A fixed seed makes the number of targets repeatable; the bounds below still allow 3 to 24
    // new ones.
    platform::Random::srand(7);
    hero->setVelocity({hero->getTopSpeed() * 0.99f, 0});
    for (int frame = 0; frame < 1000; ++frame)
        credits->spawnTargets();
    EXPECT_EQ(targets(), before);
    hero->setVelocity({hero->getTopSpeed(), 0});
    // The spawn needs exact equality, so this makes sure that the speed worked out from the
    // velocity has not been rounded away from the top speed.
    ASSERT_EQ(hero->getSpeed(), hero->getTopSpeed());
    for (int frame = 0; frame < 1000; ++frame)
        credits->spawnTargets();
    EXPECT_GT(targets(), before + 2);
    EXPECT_LT(targets(), before + 25);
    const auto& last = game()->getGameObjectArray().back();
    EXPECT_FLOAT_EQ(last->position().x, hero->position().x + 1400);
    EXPECT_FLOAT_EQ(last->scale(), 0.85f);
}

TEST_F(CreditLayerTest, ObjectsFarBehindGoNoneSkipped) {
    for (const auto kind : {platform::DeviceProfile::Kind::Phone, platform::DeviceProfile::Kind::Tablet}) {
        useStoryDevice(kind);
        GlobalSettings::sharedInstance()->setIsOnIpad(kind == platform::DeviceProfile::Kind::Tablet);
        CreditLayer* credits = race();
        const float k = kind == platform::DeviceProfile::Kind::Tablet ? 2 : 1;
        const float x = game()->getHeroPosX();
        const int before = targets();
        // Two gone side by side: the second must not be skipped by the walk.
        Target* kept = targetAt(x - 299 * k);
        Target* gone1 = targetAt(x - 301 * k);
        Target* gone2 = targetAt(x - 400 * k);
        Target* ahead = targetAt(x + 1400);
        credits->cleanUp();
        EXPECT_TRUE(inRace(kept));
        EXPECT_TRUE(inRace(ahead));
        EXPECT_FALSE(inRace(gone1));
        EXPECT_FALSE(inRace(gone2));
        EXPECT_FALSE(gone2->parent());
        // Four were added and two removed, so the targets the race already had are untouched as
        // well.
        EXPECT_EQ(targets(), before + 2);
        EXPECT_TRUE(game()->hero()) << "the boat itself stays";
        _race->cleanup();
        _race = nullptr;
    }
    GlobalSettings::sharedInstance()->setIsOnIpad(false);
}

TEST_F(CreditLayerTest, ATouchReachesTheRaceAndAnyHitExplodesATarget) {
    race();
    _race->onEnter();
    wait(0.3f); // the race starts by itself
    ASSERT_TRUE(game()->isRaceStarted());
    Hero* hero = game()->hero();
    // Starts from a boat that is not firing, so the touch alone can account for the shooting seen
    // next.
    hero->stopShoot();
    ASSERT_FALSE(hero->getIsShooting());
    // A finger on the left half, over the credits: the race fires.
    auto touch = RefPtr<VLTouch>::make(7L, CGPoint{50, 100});
    const VLTouchSet set{touch.get()};
    VLDirector::sharedDirector()->touchDispatcher()->touchesBegan(set, nullptr);
    EXPECT_TRUE(hero->getIsShooting());
    VLDirector::sharedDirector()->touchDispatcher()->touchesEnded(set, nullptr);
    EXPECT_FALSE(hero->getIsShooting());

    Target* target = targetAt(game()->getHeroPosX() + 50);
    target->handleLaserCollision({}, nullptr, nullptr);
    EXPECT_TRUE(target->isDead());
    _race->onExit();
}

// The list has 37 entries with headings at fixed places, and the text just fills the slots under
// them. Missing sections, unknown ones and broken headers leave their slots empty, and spaces and
// carriage returns around a name are trimmed.
TEST(CreditsListTest, TheListKeepsItsShapeWhateverTheFileHolds) {
    const struct {
        const char* text;
        const char* production;
        const char* copyright;
    } cases[] = {
        {"", "", ""},
        {"[Production]\nAda\nBob\n[Copyright]\n(c) Us\n", "Ada", "(c) Us"},
        {"# comment\n  [Production]  \r\n  Ada  \r\n[Nowhere]\nEve\n", "Ada", ""},
        {"stray line\n[\n]\n[]\n[Copyright", "", ""},
    };
    for (const auto& c : cases) {
        const auto list = CreditsList::fromText(c.text);
        ASSERT_EQ(list.size(), 37u) << c.text;
        EXPECT_EQ(list[1]->txt(), "Wakeloop Credits");
        EXPECT_EQ(list[3]->txt(), "Production");
        EXPECT_EQ(list[4]->txt(), c.production) << c.text;
        EXPECT_EQ(list[6]->txt(), "Programmation");
        EXPECT_EQ(list[32]->txt(), c.copyright) << c.text;
        EXPECT_FLOAT_EQ(list[1]->scale(), 1.3f);
        EXPECT_FLOAT_EQ(list[4]->scale(), 0.7f);
    }
}

} // namespace

#include "ui/widgets/UiTest.h"

#include "app/shell/RacerInfo.h"
#include "app/sounds/WKLSounds.h"
#include "career/GlobalDataManager.h"
#include "career/Pilot.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotPlayer.h"
#include "career/RozaInfos.h"
#include "career/RozaStats.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLClippingNode.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Defaults.h"
#include "platform/core/Localization.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WindowFrameTestSupport.h"

#include <cmath>
#include <memory>

namespace {

// A racer of a finished race, as the race's boats answer.
class TestRacer final : public RacerInfo, public RacerInfo::RozaRef {
public:
    TestRacer(int type, int rozaType, vlColor3B color, Pilot* pilot = nullptr)
        : mType(type), mColor(color), mPilot(pilot), mStats(boatOfType(rozaType)) {}

    int type() const override { return mType; }
    Pilot* pilotInfos() const override { return mPilot.get(); }
    vlColor3B color() const override { return mColor; }
    RacerInfo::RozaRef* getRozaRef() const override { return const_cast<TestRacer*>(this); }
    RozaStats* stats() const override { return mStats.get(); }
    int killCount() const override { return 7; }
    int crashCount() const override { return 0; }
    int nbSpeedUsed() const override { return 0; }
    int nbPwerUsed() const override { return 0; }
    bool hasNotFiredInARaceWithGuns() const override { return false; }
    std::string formatTotalTime() const override { return time; }

    std::string time = "1:02.50s";

private:
    // A type outside the boat table has no factory; its boat carries the number all the same.
    static RozaStats* boatOfType(int rozaType) {
        if (rozaType >= 0 && rozaType < RozaStats::kRozaTypeCount)
            return RozaStats::createRozaStatsFromType(rozaType, false, false);
        auto* boat = newAutoreleased<RozaStats>();
        RozaInfos infos;
        infos.rozaType = rozaType;
        EXPECT_TRUE(boat->initWithInfos(infos, RozaAttributes{}, false));
        return boat;
    }

    int mType;
    vlColor3B mColor;
    RefPtr<Pilot> mPilot;
    RefPtr<RozaStats> mStats;
};

Pilot* pilotNamed(const std::string& name) {
    auto* pilot = newAutoreleased<Pilot>();
    EXPECT_TRUE(pilot->initWithName(name));
    return pilot;
}

class WKLGridTest : public UiTest {
protected:
    void SetUp() override {
        // The sound catalogue is asked for the volumes while the career loads; it outlives the test.
        WKLSounds::sharedInstance();
        UiTest::SetUp();
        GlobalDataManager::sharedInstance()->pilotPlayer()->setName("Zoe");
    }
    void TearDown() override {
        _racers.clear();
        GlobalDataManager::destroy();
        for (const auto& [key, value] : platform::Defaults::standard().snapshot())
            platform::Defaults::standard().remove(key);
        UiTest::TearDown();
    }

    TestRacer* racer(int type, int rozaType, vlColor3B color, Pilot* pilot = nullptr) {
        _racers.push_back(std::make_unique<TestRacer>(type, rozaType, color, pilot));
        return _racers.back().get();
    }

    // The grey of the cell around a point of the table (from its bottom left), read from the texture that
    // shows it; -1 when no texture does.
    static int greyAt(WKLGrid* grid, CGPoint point) {
        for (const RefPtr<VLSprite>& sprite : grid->gridSprites()) {
            const CGPoint origin = sprite->position();
            const CGSize size = sprite->contentSize();
            if (point.y < origin.y || point.y >= origin.y + size.height)
                continue;
            VLTexture2D* texture = sprite->texture();
            const auto w = static_cast<int>(texture->pixelsWide()),
                       h = static_cast<int>(texture->pixelsHigh());
            const std::vector<std::uint8_t> pixels = readTexture(texture->name(), w, h);
            if (pixels.empty())
                return -1;
            // The rendered rows run bottom-up; the sprite shows them flipped back upright.
            const Pixel p = at(pixels, w, static_cast<int>(point.x), static_cast<int>(point.y - origin.y));
            return p[0] == p[1] && p[1] == p[2] ? p[0] : -2;
        }
        return -1;
    }

    std::vector<std::unique_ptr<TestRacer>> _racers;
};

// Rows beyond what one texture holds go into further textures, stacked, so that every row is drawn and the
// grid is as tall as the table says.
TEST_F(WKLGridTest, ALongTableIsDrawnWholeInStackedTextures) {
    auto* grid = newAutoreleased<WKLGrid>();
    ASSERT_TRUE(grid->initWithSize({60, 40}, 2, 30));
    EXPECT_FLOAT_EQ(grid->totalHeight(), 1200);
    EXPECT_EQ(grid->contentSize().height, 1200);
    EXPECT_EQ(grid->contentSize().width, 120);
    // 25 rows of 40 fit into 1024 points; 26 would not.
    EXPECT_EQ(grid->nbRowBatchGrid(), 25);
    ASSERT_EQ(grid->gridSprites().size(), 2u);
    EXPECT_EQ(grid->gridSprites()[0]->contentSize().height, 1000);
    EXPECT_EQ(grid->gridSprites()[0]->position().y, 200);
    EXPECT_EQ(grid->gridSprites()[1]->position().y, 0);
    // Every row shows its cell, the chequer running on across the textures.
    for (int fromBottom = 0; fromBottom < 30; ++fromBottom)
        for (int column = 0; column < 2; ++column) {
            const int expected = (fromBottom + column) % 2 ? 85 : 170;
            EXPECT_EQ(greyAt(grid, {30.0f + 60.0f * column, 20.0f + 40.0f * fromBottom}), expected)
                << "row " << fromBottom << " from the bottom, column " << column;
        }
    // The nodes of a later texture are that texture's own rows, placed within it.
    std::vector<RefPtr<VLNode>> cells;
    std::vector<VLNode*> nodes;
    for (int i = 0; i < 30; ++i) {
        cells.emplace_back(VLNode::node());
        nodes.push_back(cells.back().get());
    }
    auto* numbered = newAutoreleased<WKLGrid>();
    ASSERT_TRUE(numbered->initWithSize({60, 40}, 1, 30, nodes));
    ASSERT_EQ(numbered->labelsToNode().size(), 5u);
    EXPECT_EQ(numbered->labelsToNode().front().get(), nodes[25]);
    EXPECT_FLOAT_EQ(nodes[25]->position().y, 180);
    EXPECT_FLOAT_EQ(nodes[29]->position().y, 20);
    EXPECT_FLOAT_EQ(nodes[0]->position().y, 980);
    // A smaller maximum splits sooner; a table within it stays one texture.
    auto* small = newAutoreleased<WKLGrid>();
    const float width = 60, height = 40;
    ASSERT_TRUE(small->initWithSize(std::span(&width, 1), true, std::span(&height, 1), true, 1, 5, 100, {}));
    EXPECT_EQ(small->nbRowBatchGrid(), 2);
    EXPECT_EQ(small->gridSprites().size(), 3u);
    EXPECT_EQ(small->contentSize().height, 200);
    auto* fits = newAutoreleased<WKLGrid>();
    ASSERT_TRUE(fits->initWithSize({60, 40}, 1, 25));
    EXPECT_EQ(fits->gridSprites().size(), 1u);
    EXPECT_FLOAT_EQ(fits->totalHeightPerBatch(), 1000);
}

TEST_F(WKLGridTest, CellsAlternateGreysFromTheBottomLeftWithBlackLinesBetween) {
    auto* grid = newAutoreleased<WKLGrid>();
    ASSERT_TRUE(grid->initWithSize({30, 20}, 3, 2));
    ASSERT_EQ(grid->gridSprites().size(), 1u);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(greyAt(grid, {15.0f + 30.0f * column, 10.0f + 20.0f * row}),
                      (row + column) % 2 ? 85 : 170)
                << "row " << row << " column " << column;
    // The vertical line at the second column's left edge, and the top row's top edge.
    EXPECT_EQ(greyAt(grid, {30, 10}), 0);
    EXPECT_EQ(greyAt(grid, {45, 39}), 0);
}

// Heights count from the top like the nodes; the background stacks them from the bottom in reverse, so each
// node sits in the middle of its own cell.
TEST_F(WKLGridTest, UnequalRowsPutEachNodeInItsOwnCell) {
    std::vector<RefPtr<VLNode>> cells;
    std::vector<VLNode*> nodes;
    for (int i = 0; i < 4; ++i) {
        cells.emplace_back(VLNode::node());
        nodes.push_back(cells.back().get());
    }
    const float widths[] = {20, 40};
    const float heights[] = {30, 10};
    auto* grid = newAutoreleased<WKLGrid>();
    ASSERT_TRUE(grid->initWithSize(widths, false, heights, false, 2, 2, nodes));
    EXPECT_FLOAT_EQ(grid->totalHeight(), 40);
    EXPECT_EQ(grid->labelsToNode().size(), 4u);
    const CGPoint expected[] = {{10, 25}, {40, 25}, {10, 5}, {40, 5}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(nodes[i]->position().x, expected[i].x) << "node " << i;
        EXPECT_FLOAT_EQ(nodes[i]->position().y, expected[i].y) << "node " << i;
    }
    // The tall top row is one cell around its nodes: dark (second row from the bottom) on the left.
    EXPECT_EQ(greyAt(grid, {10, 15}), 85);
    EXPECT_EQ(greyAt(grid, {10, 35}), 85);
    EXPECT_EQ(greyAt(grid, {10, 5}), 170);
}

TEST_F(WKLGridTest, SizesAndCountsThatMakeNoTable) {
    const float zero = 0, forty = 40, negative = -3;
    const float two[] = {40, 40};
    struct Case {
        const char* what;
        std::span<const float> widths;
        bool fixedWidth;
        std::span<const float> heights;
        bool fixedHeight;
        int columns, rows, maxHeight;
    };
    const Case refused[] = {
        {"first width 0", std::span(&zero, 1), true, std::span(&forty, 1), true, 2, 2, 1024},
        {"first height 0", std::span(&forty, 1), true, std::span(&zero, 1), true, 2, 2, 1024},
        {"no widths", {}, true, std::span(&forty, 1), true, 2, 2, 1024},
        {"negative height", std::span(&forty, 1), true, std::span(&negative, 1), true, 2, 2, 1024},
        {"too few widths", two, false, std::span(&forty, 1), true, 3, 2, 1024},
        {"too few heights", std::span(&forty, 1), true, two, false, 2, 3, 1024},
        {"negative rows", std::span(&forty, 1), true, std::span(&forty, 1), true, 2, -1, 1024},
        {"no texture height", std::span(&forty, 1), true, std::span(&forty, 1), true, 2, 2, 0},
    };
    for (const Case& c : refused) {
        auto* grid = newAutoreleased<WKLGrid>();
        EXPECT_FALSE(grid->initWithSize(c.widths, c.fixedWidth, c.heights, c.fixedHeight, c.columns, c.rows,
                                        c.maxHeight, {}))
            << c.what;
    }
    // No rows: an empty grid of height 0, with nothing to divide by.
    auto* empty = newAutoreleased<WKLGrid>();
    ASSERT_TRUE(empty->initWithSize({40, 40}, 3, 0));
    EXPECT_EQ(empty->totalHeight(), 0);
    EXPECT_EQ(empty->contentSize().height, 0);
    EXPECT_TRUE(empty->gridSprites().empty());
    // Fewer nodes than cells leave the last cells empty.
    RefPtr<VLNode> only(VLNode::node());
    VLNode* nodes[] = {only.get()};
    auto* sparse = newAutoreleased<WKLGrid>();
    ASSERT_TRUE(sparse->initWithSize({40, 20}, 2, 2, nodes));
    EXPECT_EQ(sparse->labelsToNode().size(), 1u);
    EXPECT_FLOAT_EQ(only->position().x, 20);
    EXPECT_FLOAT_EQ(only->position().y, 30);
}

TEST_F(WKLGridTest, TheTitleGridNamesTheResultsColumnsInYellow) {
    for (bool withStats : {false, true}) {
        WKLGrid* grid = WKLGrid::createTitleGrid(30, withStats);
        ASSERT_NE(grid, nullptr);
        const std::vector<std::string> names =
            withStats ? std::vector<std::string>{"pos", "name", "roza", "kills2", "time"}
                      : std::vector<std::string>{"pos", "name", "roza"};
        ASSERT_EQ(grid->labels().size(), names.size());
        EXPECT_FLOAT_EQ(grid->totalWidth(), withStats ? 381 : 259);
        EXPECT_EQ(grid->nbRow(), 1);
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto* label = dynamic_cast<VLLabelBMFont*>(grid->labels()[i].get());
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->string(), platform::Localization::localized(names[i]));
            EXPECT_EQ(label->color(), (vlColor3B{255, 255, 0}));
            // "pos" and "roza" at 0.95, the others at the font's size; "pos" overflows its narrow column
            // there and is scaled down to the room it has.
            if (i == 0)
                EXPECT_FLOAT_EQ(label->contentSize().width * label->scale(),
                                WKLGrid::textRoom({35, 30}).width);
            else
                EXPECT_FLOAT_EQ(label->scale(), i == 2 ? 0.95f : 1.0f) << names[i];
        }
    }
}

TEST_F(WKLGridTest, ResultsRowsNumberTheRacersWithTheirNamesAndBoats) {
    RacerInfo* racers[] = {
        racer(RacerInfo::kTypeOpponent, 9, {200, 40, 40}, pilotNamed("Brigitte")),
        racer(RacerInfo::kTypeHero, 3, {250, 250, 0}),
        racer(RacerInfo::kTypeOpponent, 99, {10, 20, 30}),
        racer(5, 4, {1, 2, 3}),
        nullptr,
    };
    auto* grid = newAutoreleased<WKLGrid>();
    ASSERT_TRUE(grid->initWithForResults(racers, 30, true));
    EXPECT_EQ(grid->nbColumn(), 5);
    EXPECT_EQ(grid->nbRow(), 5);
    const auto& cells = grid->labels();
    ASSERT_EQ(cells.size(), 25u);
    auto colorOf = [&](std::size_t i) {
        auto* label = dynamic_cast<VLLabelBMFont*>(cells[i].get());
        return label ? label->color() : vlColor3B{1, 2, 3};
    };
    auto text = [&](std::size_t i) {
        auto* label = dynamic_cast<VLLabelBMFont*>(cells[i].get());
        return label ? label->string() : std::string("<no label>");
    };
    for (std::size_t row = 0; row < 5; ++row) {
        EXPECT_EQ(text(row * 5), std::string("#").append(std::to_string(row + 1)));
        EXPECT_EQ(colorOf(row * 5), (vlColor3B{255, 255, 0}));
    }
    EXPECT_EQ(text(1), "Brigitte");
    EXPECT_EQ(colorOf(1), (vlColor3B{255, 255, 255}));
    // The player's own name, in blue.
    EXPECT_EQ(text(6), "Zoe");
    EXPECT_EQ(colorOf(6), (vlColor3B{0, 150, 255}));
    // An opponent without pilot, and a racer that is neither player nor opponent.
    EXPECT_EQ(text(11), "Anonymous");
    EXPECT_EQ(text(16), "Anonymous");
    EXPECT_EQ(text(21), "Anonymous");
    // Boats: the type's picture tinted and shown at 0.6; a type outside the table shows the wooden boat; a
    // racer of neither kind has an empty cell.
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    auto* shark = dynamic_cast<VLSprite*>(cells[2].get());
    ASSERT_NE(shark, nullptr);
    EXPECT_TRUE(shark->isFrameDisplayed(frames->spriteFrameByName(RozaStats::spriteNameForRozaType(9))));
    EXPECT_EQ(shark->color(), (vlColor3B{200, 40, 40}));
    EXPECT_FLOAT_EQ(shark->scale(), 0.6f);
    auto* wooden = dynamic_cast<VLSprite*>(cells[12].get());
    ASSERT_NE(wooden, nullptr);
    EXPECT_TRUE(wooden->isFrameDisplayed(frames->spriteFrameByName("woodenboat.png")));
    EXPECT_EQ(dynamic_cast<VLSprite*>(cells[17].get()), nullptr);
    EXPECT_EQ(dynamic_cast<VLSprite*>(cells[22].get()), nullptr);
    // Statistics: kills and the total time; none for a missing racer.
    EXPECT_EQ(text(3), "7");
    EXPECT_EQ(text(4), "1:02.50s");
    EXPECT_EQ(text(23), "<no label>");
    // Every row is a cell tall and the nodes stand in the middle of their cells.
    EXPECT_FLOAT_EQ(grid->totalHeight(), 150);
    EXPECT_FLOAT_EQ(cells[0]->position().y, 135);
    EXPECT_FLOAT_EQ(cells[0]->position().x, 17.5f);
    EXPECT_FLOAT_EQ(cells[1]->position().x, 35 + 80);
}

// The titles read as words, not as the keys they are looked up by; and no number, kill count, time or
// title runs into its cell's lines, "#10" to "#21" in the narrow first column included: each is scaled down
// to the room its column leaves, and no further.
TEST_F(WKLGridTest, EveryTextKeepsClearOfItsColumnsLines) {
    for (const bool tablet : {false, true}) {
        if (tablet)
            useTablet();
        const std::vector<float> widths = WKLGrid::resultColumnWidths(true);
        const float k = tablet ? 2 : 1;
        auto fits = [&](VLNode* cell, std::size_t column) {
            auto* label = dynamic_cast<VLLabelBMFont*>(cell);
            if (!label)
                return false;
            const float room = WKLGrid::textRoom({widths[column], 0}).width;
            const float width = label->contentSize().width * label->scale();
            return width <= room + 1e-3f &&
                   (label->scale() == 1 || label->scale() == 0.95f || std::abs(width - room) < 1e-3f);
        };
        WKLGrid* titles = WKLGrid::createTitleGrid(30 * k, true);
        ASSERT_NE(titles, nullptr);
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < titles->labels().size(); ++i) {
            shown.push_back(dynamic_cast<VLLabelBMFont*>(titles->labels()[i].get())->string());
            EXPECT_TRUE(fits(titles->labels()[i].get(), i)) << shown.back() << ", tablet " << tablet;
        }
        EXPECT_EQ(shown, (std::vector<std::string>{"pos", "name", "boat", "KO", "time"}));

        std::vector<RacerInfo*> racers;
        for (int i = 0; i < 21; ++i)
            racers.push_back(racer(RacerInfo::kTypeOpponent, 0, {0, 0, 0}, pilotNamed("Al")));
        const std::vector<RefPtr<VLNode>> cells = WKLGrid::createGridObjectArrayFor(racers, true);
        ASSERT_EQ(cells.size(), 21u * 5);
        EXPECT_EQ(dynamic_cast<VLLabelBMFont*>(cells[20 * 5].get())->string(), "#21");
        EXPECT_FLOAT_EQ(cells[0]->scale(), 1) << "\"#1\" fits";
        EXPECT_LT(cells[9 * 5]->scale(), 1) << "\"#10\" would not";
        for (std::size_t row = 0; row < 21; ++row)
            for (const std::size_t column : {0u, 3u, 4u})
                EXPECT_TRUE(fits(cells[row * 5 + column].get(), column))
                    << "row " << row << ", column " << column << ", tablet " << tablet;
    }
}

TEST_F(WKLGridTest, ALongNameIsScaledToItsColumnLessTheMargin) {
    const std::string longName(60, 'W');
    struct Case {
        bool tablet;
        float room;
    };
    for (const Case& c : {Case{false, 160 - 5}, Case{true, 320 - 10}}) {
        if (c.tablet)
            useTablet();
        RacerInfo* racers[] = {racer(RacerInfo::kTypeOpponent, 0, {0, 0, 0}, pilotNamed(longName)),
                               racer(RacerInfo::kTypeOpponent, 0, {0, 0, 0}, pilotNamed("Al"))};
        const std::vector<RefPtr<VLNode>> cells = WKLGrid::createGridObjectArrayFor(racers, false);
        ASSERT_EQ(cells.size(), 6u);
        auto* name = dynamic_cast<VLLabelBMFont*>(cells[1].get());
        ASSERT_NE(name, nullptr);
        EXPECT_NEAR(name->contentSize().width * name->scale(), c.room, 1e-3) << "tablet " << c.tablet;
        EXPECT_FLOAT_EQ(cells[4]->scale(), WKLGrid::kTextScale) << "a short name keeps the rows' size";
    }
}

// The results' texts stand at the font's own size where a row of 25 points (50 on the tablet) leaves them
// more than a device pixel clear of its lines, on the retina phone and the tablet; on the plain phone a line
// of the font would run its outline into the line above, and every text of a row is scaled down just enough
// to keep clear of it. A time is scaled down only where it would overflow its column.
TEST_F(WKLGridTest, TextsShrinkOnlyWhereTheyWouldRunIntoTheirCellsLines) {
    using Kind = platform::DeviceProfile::Kind;
    struct Case {
        Kind kind;
        float scale;
        float k;
    };
    for (const Case& device : {Case{Kind::Phone, 1, 1}, Case{Kind::Retina, 2, 1}, Case{Kind::Tablet, 1, 2}}) {
        SCOPED_TRACE(platform::DeviceProfile::forKind(device.kind).name);
        if (device.kind == Kind::Tablet) {
            useTablet();
        } else {
            useDevice(device.kind, device.scale);
            VLSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
            VLLabelBMFont::purgeCachedData();
            VLTextureCache::purgeSharedTextureCache();
        }
        const float rowHeight = 25 * device.k;
        const CGSize room = WKLGrid::textRoom({WKLGrid::resultColumnWidths(true)[4], rowHeight});
        for (const char* time : {"9.87s", "1:02.50s", "2:59:59.99s"}) {
            SCOPED_TRACE(time);
            TestRacer* timed = racer(RacerInfo::kTypeOpponent, 0, {0, 0, 0}, pilotNamed("Al"));
            timed->time = time;
            RacerInfo* racers[] = {timed};
            auto* grid = newAutoreleased<WKLGrid>();
            ASSERT_TRUE(grid->initWithForResults(racers, rowHeight, true));
            const auto& cells = grid->labels();
            ASSERT_EQ(cells.size(), 5u);
            for (const std::size_t i : {0u, 1u, 3u}) {
                const auto* label = dynamic_cast<const VLLabelBMFont*>(cells[i].get());
                ASSERT_NE(label, nullptr);
                const float height = label->contentSize().height * label->scale();
                if (device.kind == Kind::Phone)
                    EXPECT_NEAR(height, room.height, 1e-3f) << label->string();
                else
                    EXPECT_FLOAT_EQ(label->scale(), 1) << label->string();
                EXPECT_LE(height, room.height + 1e-3f) << label->string();
            }
            const auto* shown = dynamic_cast<const VLLabelBMFont*>(cells[4].get());
            ASSERT_NE(shown, nullptr);
            const float width = shown->contentSize().width * shown->scale();
            EXPECT_LE(width, room.width + 1e-3f);
            if (std::string(time) == "2:59:59.99s") {
                EXPECT_NEAR(width, room.width, 1e-3f) << "scaled to its column's room";
            } else if (device.kind != Kind::Phone) {
                EXPECT_FLOAT_EQ(shown->scale(), 1);
            }
        }
    }
}

// A results table laid out in its window reaches the frame at the margin, where the bottom corner pieces
// carry their rivets: it is drawn over the frame, so that no piece of it shows in the table's cells, with the
// phone's art and the tablet's.
TEST_F(WKLGridTest, AResultsTableCoversTheFrameItReaches) {
    for (const bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        if (tablet)
            useTablet();
        const float k = tablet ? 2.0f : 1.0f;
        auto* rows = newAutoreleased<WKLGrid>();
        ASSERT_TRUE(rows->initWithSize({60 * k, 25 * k}, 3, 2));
        rows->setAnchorPoint({0, 0});
        const float margin = 7 * k;
        const float height = rows->totalHeight();
        auto* window = newAutoreleased<WKLWindow>();
        ASSERT_TRUE(window->initWithSize({rows->totalWidth() + 2 * margin, height + 2 * margin}, 0, "", 0,
                                         {0, 0}, false, 4, 0, {0, 0, 255}, {235, 110, 45}));
        const VLClippingNode* clipper =
            WKLGrid::clipResultsInWindow(window, nullptr, rows, margin, k, height);
        ASSERT_TRUE(clipper);
        const FrameInArea frame = frameIn(*window, {clipper->position(), clipper->contentSize()});
        EXPECT_GT(frame.inked, 0) << "the frame reaches into the table";
        EXPECT_TRUE(frame.shown.empty()) << frame.shown.size() << " points of the frame show in the cells";
    }
}

} // namespace

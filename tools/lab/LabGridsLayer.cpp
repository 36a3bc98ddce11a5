/*
 * Builds three grids once, in init(), and prints their measurements. sampleRacers() makes up the
 * racers from the career, LabRacer answers the results grid's questions about them, and placed()
 * hangs each grid by its top left corner. The long table is made of plain labels instead, handed
 * over row by row. When a grid cannot be made, init() returns false and the page is not shown.
 */
#include "tools/lab/LabGridsLayer.h"

#include "app/shell/RacerInfo.h"
#include "app/shell/Tools.h"
#include "career/GlobalDataManager.h"
#include "career/League.h"
#include "career/Pilot.h"
#include "career/PilotNpc.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayerGradient.h"
#include "tools/lab/LabWidgets.h"
#include "ui/widgets/WKLGrid.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// The player and up to eleven opponents.
constexpr int kRacers = 12;
constexpr int kLongRows = 30;
// The long table's rows and the texture height that splits it into three.
constexpr float kLongRowHeight = 10;
constexpr int kLongTextureHeight = 100;

// A racer at the end of a race, as the race's boats will answer: made up from a pilot of the career.
class LabRacer : public Ref, public RacerInfo, public RacerInfo::RozaRef {
public:
    // The pilot may be null, as it is for the player.
    LabRacer(int type, Pilot* pilot, RozaStats* boat, vlColor3B color, int kills, float seconds)
        : mType(type), mPilot(pilot), mBoat(boat), mColor(color), mKills(kills), mSeconds(seconds) {}

    int type() const override { return mType; }
    // Opponents alone answer with a pilot; for the player's type the answer is null whatever was
    // passed in.
    Pilot* pilotInfos() const override { return mType == kTypeOpponent ? mPilot.get() : nullptr; }
    vlColor3B color() const override { return mColor; }
    // The racer is its own RozaRef. The method is const but hands out a mutable pointer, hence the
    // cast.
    RacerInfo::RozaRef* getRozaRef() const override { return const_cast<LabRacer*>(this); }
    RozaStats* stats() const override { return mBoat.get(); }
    int killCount() const override { return mKills; }
    int crashCount() const override { return 0; }
    int nbSpeedUsed() const override { return 0; }
    int nbPwerUsed() const override { return 0; }
    // Derived from the kills: a racer with none counts as one who never fired.
    bool hasNotFiredInARaceWithGuns() const override { return mKills == 0; }
    std::string formatTotalTime() const override { return Tools::formatPreciseTime(mSeconds); }

private:
    int mType;
    // Counted references: the pilot and the boat stay alive with the racer, after sampleRacers()
    // has released the career lock.
    RefPtr<Pilot> mPilot;
    RefPtr<RozaStats> mBoat;
    vlColor3B mColor;
    int mKills;
    float mSeconds;
};

// The player first (in the current boat of class C, or the first boat), then the league's first pilots,
// finishing one after another; an opponent's boat is its pilot's own.
std::vector<RefPtr<LabRacer>> sampleRacers() {
    // Held until the return, since the player, the league and its pilots are all read from the
    // shared career.
    std::lock_guard lock(GlobalDataManager::careerLock());
    GlobalDataManager* career = GlobalDataManager::sharedInstance();
    std::vector<RefPtr<LabRacer>> racers;
    // A missing player and a player without a current boat of the class both end in the fallback
    // below, so the first racer has the stats of type 0 at least.
    RozaStats* own =
        career->pilotPlayer() ? career->pilotPlayer()->currentRozaStatsFor(RozaStats::kClassC) : nullptr;
    if (!own)
        own = RozaStats::createRozaStatsFromType(0, false, false);
    racers.push_back(
        RefPtr<LabRacer>::make(RacerInfo::kTypeHero, nullptr, own, vlColor3B{255, 255, 255}, 3, 121.5f));
    League* league = career->getLeague(GlobalDataManager::kLeagueCategory);
    // Takes every seventh pilot, at 0, 7, 14 and so on up to 70. A null league ends the loop
    // before it starts, leaving the player alone, and an entry that is not a PilotNpc is skipped,
    // so the list can be shorter than kRacers.
    for (int i = 0; league && i < kRacers - 1; ++i) {
        auto* pilot = dynamic_cast<PilotNpc*>(league->pilotAt(i * 7));
        if (!pilot)
            continue;
        RozaStats* boat = RozaStats::createRozaStatsFromType(pilot->currentRozaType(), false, false);
        // The kills run 0, 1, 2, 3 and start again. The times go from 123 seconds to 150.5 for i =
        // 10, all behind the player's 121.5; a skipped pilot leaves a gap but the order of arrival
        // holds.
        racers.push_back(RefPtr<LabRacer>::make(RacerInfo::kTypeOpponent, pilot, boat, pilot->rozaColor(),
                                                (i * 5) % 4, 123.0f + 2.75f * static_cast<float>(i)));
    }
    return racers;
}

// Passes a null grid through, so that a caller can wrap a factory call and test the result once.
// With the anchor at (0, 1), the position is the grid's top left corner.
WKLGrid* placed(VLNode* parent, WKLGrid* grid, CGPoint topLeft) {
    if (!grid)
        return nullptr;
    grid->setAnchorPoint({0, 1});
    grid->setPosition(topLeft);
    parent->addChild(grid);
    return grid;
}

} // namespace

VLScene* LabGridsLayer::scene() {
    return lab::sceneWith<LabGridsLayer>();
}

bool LabGridsLayer::init() {
    if (!VLLayer::init())
        return false;
    addChild(VLLayerGradient::layerWithColor({24, 32, 64, 255}, {70, 110, 150, 255}), -10);
    lab::report("grids", "page grids");
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    // Laid out for the phone's 480 points (doubled on a tablet), centred on wider screens.
    const float left = (screen.width - lab::points(480)) / 2 + lab::points(4);
    const float top = screen.height - lab::points(14);
    if (VLLabelBMFont* title = lab::label(this, {255, 236, 170}, {0.5f, 1},
                                          {screen.width / 2, screen.height - lab::points(2)}, 20))
        title->setString("GRIDS   RESULTS OF A RACE, AND A LONG TABLE IN THREE TEXTURES");

    const float rowHeight = lab::points(22);
    WKLGrid* header = placed(this, WKLGrid::createTitleGrid(rowHeight, true), {left, top});
    if (!header)
        return false;
    lab::report("grids", "title: " + std::to_string(header->nbColumn()) + " columns, " +
                             std::to_string(static_cast<int>(header->totalWidth())) + " points wide");

    // This vector owns the racers while infos holds bare pointers to them, so it has to outlive
    // the call that reads infos.
    const std::vector<RefPtr<LabRacer>> racers = sampleRacers();
    std::vector<RacerInfo*> infos;
    for (const RefPtr<LabRacer>& racer : racers)
        infos.push_back(racer.get());
    auto* results = newAutoreleased<WKLGrid>();
    if (!results->initWithForResults(infos, rowHeight, true))
        return false;
    // One row height below the top, just under the header, which was built with the same height.
    placed(this, results, {left, top - rowHeight});
    lab::report("grids", "results: " + std::to_string(results->nbRow()) + " racers, " +
                             std::to_string(static_cast<int>(results->totalHeight())) + " points high");

    // Thirty numbered rows, each telling the texture it was rendered into.
    std::vector<RefPtr<VLNode>> cells;
    // 100 / 10 gives 10 rows a texture: rows 0 to 9 say T1, 10 to 19 say T2 and 20 to 29 say T3.
    // The number is worked out here, not asked of the grid, so it tells the truth only while the
    // grid splits its rows the same way.
    const int perTexture = static_cast<int>(lab::points(kLongTextureHeight) / lab::points(kLongRowHeight));
    for (int row = 0; row < kLongRows; ++row) {
        // Two cells a row, the row's number and then its texture, 60 in all. This order has to
        // match the two widths and the 2 columns given to initWithSize() below.
        for (const std::string& text :
             {std::to_string(row + 1), std::string("T").append(std::to_string(row / perTexture + 1))}) {
            VLLabelBMFont* label = VLLabelBMFont::labelWithString(text, lab::kFont);
            if (!label)
                return false;
            label->setScale(0.4f);
            cells.emplace_back(label);
        }
    }
    std::vector<VLNode*> nodes;
    for (const RefPtr<VLNode>& cell : cells)
        nodes.push_back(cell.get());
    const float widths[] = {lab::points(30), lab::points(30)};
    // A named variable because the span below points at it: one height stands for all thirty rows.
    const float height = lab::points(kLongRowHeight);
    auto* longTable = newAutoreleased<WKLGrid>();
    if (!longTable->initWithSize(widths, false, std::span(&height, 1), true, 2, kLongRows,
                                 static_cast<int>(lab::points(kLongTextureHeight)), nodes))
        return false;
    // With left 4 points in, the two columns of 30 points run from 409 to 469 of the 480.
    placed(this, longTable, {left + lab::points(405), top});
    lab::report("grids", "long table: " + std::to_string(longTable->nbRow()) + " rows in " +
                             std::to_string(longTable->gridSprites().size()) + " textures, " +
                             std::to_string(static_cast<int>(longTable->contentSize().height)) + " of " +
                             std::to_string(static_cast<int>(longTable->totalHeight())) + " points shown");
    return true;
}

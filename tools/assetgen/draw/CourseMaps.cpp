#include "tools/assetgen/draw/CourseMaps.h"

#include "race/surface/CourseSurface.h"
#include "race/surface/TrackData.h"
#include "tools/assetgen/draw/Prng.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace assetgen {

namespace {

using Obstacle = CourseTileset::Obstacle;
using Content = CourseMaps::Content;
constexpr int kRows = CourseMaps::kMapHeight;
constexpr float kTile = CourseMaps::kTilePoints;
// The first map keeps the start line clear; every map keeps its last columns clear for the seam.
constexpr int kStartClear = 14;
constexpr int kEndClear = 6;
// Reward slots come in pairs about this many tiles apart.
constexpr int kRewardInterval = 44;
// Tiles of flat water an obstacle needs before and after it.
constexpr int kFlatBefore = 8;
constexpr int kFlatAfter = 8;

// What stands on the maps of one family ("sunset" names sunset1.tmx and sunset1_mini.tmx alike).
struct Style {
    std::string_view stem;
    const char* look;
    Content content;
    std::vector<Obstacle> obstacles;
    // Tiles between one obstacle and the next, at least and at most.
    int gapMin, gapMax;
};

const std::array<Style, 18> kCourseStyles{{
    {"mightyBeach",
     "beach",
     Content::Race,
     {Obstacle::CoralReef, Obstacle::SmallStone, Obstacle::MarkerBuoy},
     26,
     44},
    {"longRiver",
     "river",
     Content::Race,
     {Obstacle::LogPile, Obstacle::SmallStone, Obstacle::Barrel, Obstacle::Boulder},
     24,
     40},
    {"sunset",
     "sunset",
     Content::Race,
     {Obstacle::Stone1, Obstacle::Stone2, Obstacle::Stone3, Obstacle::Boulder, Obstacle::RockReef},
     22,
     38},
    {"bigwave",
     "bigwave",
     Content::Race,
     {Obstacle::MarkerBuoy, Obstacle::Boulder, Obstacle::SmallStone},
     26,
     44},
    {"lostVegas",
     "vegas",
     Content::Race,
     {Obstacle::Barrel, Obstacle::Crate, Obstacle::ChannelMarker, Obstacle::Wreck},
     22,
     36},
    {"fuzzyDusk",
     "dusk",
     Content::Race,
     {Obstacle::Stone1, Obstacle::Stone3, Obstacle::SmallStone, Obstacle::Boulder},
     24,
     40},
    {"badrocks",
     "badrocks",
     Content::Race,
     {Obstacle::GreatRock, Obstacle::Boulder, Obstacle::Spire, Obstacle::Stone2, Obstacle::RockReef},
     14,
     26},
    {"luminous",
     "luminous",
     Content::Race,
     {Obstacle::SeaMine, Obstacle::MooredMine, Obstacle::Spire},
     20,
     34},
    {"razor",
     "razor",
     Content::Race,
     {Obstacle::Spire, Obstacle::Pillar, Obstacle::Stone1, Obstacle::Stone2},
     14,
     26},
    {"mountainView",
     "mountain",
     Content::Race,
     {Obstacle::GreatRock, Obstacle::Boulder, Obstacle::LogPile, Obstacle::SmallStone},
     14,
     24},
    {"emerald",
     "emerald",
     Content::Race,
     {Obstacle::CoralReef, Obstacle::RockReef, Obstacle::Wreck, Obstacle::Boulder},
     14,
     24},
    {"artic", "arctic", Content::Race, {Obstacle::IceBlock, Obstacle::IceSpike, Obstacle::Floe}, 12, 22},
    {"cliff",
     "cliff",
     Content::Race,
     {Obstacle::GreatRock, Obstacle::Pillar, Obstacle::Stone3, Obstacle::SmallStone},
     14,
     26},
    {"pyramids",
     "pyramids",
     Content::Race,
     {Obstacle::Pillar, Obstacle::Boulder, Obstacle::SmallStone},
     22,
     36},
    {"wildWest", "wildwest", Content::Race, {Obstacle::Spire, Obstacle::Pillar, Obstacle::Barrel}, 22, 36},
    {"licensePlain", "license", Content::Bare, {}, 0, 0},
    {"licenseObstacle", "license", Content::Bare, {}, 0, 0},
    {"introA", "beach", Content::Race, {Obstacle::SmallStone, Obstacle::MarkerBuoy}, 34, 50},
}};

// The course of a licence test on its track's maps (phone points): its boat starts at `start` (the race
// shifts it along the course) and the test ends at `finish`. No obstacle of a race's layout stands between
// the two. One rock touched fails an obstacle test, or a duel without damage, and on flat water nothing
// throws a boat over it; a sticky test's boat keeps to the water, where it cannot miss one, and each costs it
// time the test does not allow.
// An obstacle test's own obstacles stand behind its waves instead (`x` their left edge, on a tile), where the
// boat that takes the wave at speed flies over them, whether it keeps the throttle in the air or lets go of
// it to come down sooner, as the instructor tells.
struct LicenceCourse {
    int track;
    float start, finish;
    struct At {
        float x;
        Obstacle kind;
    };
    std::vector<At> obstacles;
};

const std::array<LicenceCourse, 7> kLicenceCourses{{
    // The obstacle tests.
    {10, 9450, 13500, {{11392, Obstacle::SmallStone}, {12736, Obstacle::Boulder}}},
    {11, 7450, 13500, {{8768, Obstacle::CoralReef}, {9984, Obstacle::Wreck}, {12640, Obstacle::RockReef}}},
    {12, 10450, 16000, {{12576, Obstacle::IceSpike}, {12864, Obstacle::IceBlock}}},
    // "Avoid the rock!"
    {20, -50, 5500, {{1760, Obstacle::Boulder}}},
    {21, -50, 6500, {{1728, Obstacle::Barrel}, {3680, Obstacle::Boulder}, {5760, Obstacle::ChannelMarker}}},
    // The sticky test on a race's maps that starts far along them (those from the start line leave time for
    // the rocks they meet).
    {15, 8750, 16000, {}},
    // The duel without damage.
    {10, -50, 8000, {}},
}};
// Tiles kept clear before a licence test's start, and after its finish, where the boat coasts out.
constexpr int kTestStartClear = 4;
constexpr int kTestRunOut = 24;

const Style& styleOf(const std::string& file) {
    for (const Style& style : kCourseStyles)
        if (file.starts_with(style.stem))
            return style;
    throw std::invalid_argument("no style for the course map " + file);
}

// The laid-out water of every track, on a phone.
const CourseSurface& surfaceOf(int track) {
    static const std::vector<CourseSurface> surfaces = [] {
        std::vector<CourseSurface> all;
        for (int type = 0; type < TrackData::kTrackTypeCount; ++type) {
            TrackData data;
            data.buildTrack(type);
            CourseSurface surface(false);
            surface.generateHillKeyPoints(data, 480);
            all.push_back(surface);
        }
        return all;
    }();
    return surfaces.at(std::size_t(track));
}

int tilesOf(int track) {
    return static_cast<int>(std::floor(surfaceOf(track).lenght() / kTile));
}

// The widths of every map: tracks are taken from the shortest course up, each splitting what it has left
// between its maps, so that every pair fits every course it serves.
std::map<std::string, int> mapWidths() {
    std::vector<int> tracks(TrackData::kTrackTypeCount);
    for (int i = 0; i < TrackData::kTrackTypeCount; ++i)
        tracks[std::size_t(i)] = i;
    std::stable_sort(tracks.begin(), tracks.end(), [](int a, int b) { return tilesOf(a) < tilesOf(b); });
    std::map<std::string, int> widths;
    for (int track : tracks) {
        const TrackTileMaps maps = TrackData::tileMapsForTrack(track);
        const int tiles = tilesOf(track);
        const auto first = widths.find(maps.first), second = widths.find(maps.second);
        if (std::string_view(maps.first) == maps.second) {
            if (first == widths.end())
                widths[maps.first] = tiles / 2;
        } else if (first == widths.end() && second == widths.end()) {
            widths[maps.first] = (tiles + 1) / 2;
            widths[maps.second] = tiles - (tiles + 1) / 2;
        } else if (first == widths.end()) {
            widths[maps.first] = tiles - second->second;
        } else if (second == widths.end()) {
            widths[maps.second] = tiles - first->second;
        }
    }
    for (int track : tracks) {
        const TrackTileMaps maps = TrackData::tileMapsForTrack(track);
        if (widths.at(maps.first) + widths.at(maps.second) > tilesOf(track))
            throw std::logic_error("the maps of track " + std::to_string(track) + " do not fit its course");
    }
    return widths;
}

std::vector<CourseMaps::Plan> buildPlans() {
    const std::map<std::string, int> widths = mapWidths();
    std::vector<CourseMaps::Plan> plans;
    auto planFor = [&](const std::string& file) -> CourseMaps::Plan& {
        for (CourseMaps::Plan& plan : plans)
            if (plan.file == file)
                return plan;
        const Style& style = styleOf(file);
        CourseMaps::Plan plan;
        plan.file = file;
        plan.look = style.look;
        plan.content = style.content;
        plan.width = widths.at(file);
        plans.push_back(std::move(plan));
        return plans.back();
    };
    for (int track = 0; track < TrackData::kTrackTypeCount; ++track) {
        const TrackTileMaps maps = TrackData::tileMapsForTrack(track);
        const int firstWidth = widths.at(maps.first);
        planFor(maps.first).placements.push_back({track, 0});
        planFor(maps.second).placements.push_back({track, float(firstWidth) * kTile});
    }
    return plans;
}

// The row (from the top) of the cell that holds course height y; -1 off the map.
int rowOf(float y) {
    const int fromBottom = static_cast<int>(std::floor(y / kTile));
    const int row = kRows - 1 - fromBottom;
    return row >= 0 && row < kRows ? row : -1;
}

// Lays one map out over the surfaces of every track it serves.
class CourseLayout {
public:
    CourseLayout(const CourseMaps::Plan& plan, TmxMap::Layer& layer) : plan_(plan), layer_(layer) {}

    void put(int x, int row, std::uint32_t gid) {
        if (x >= 0 && x < plan_.width && row >= 0 && row < kRows)
            layer_.gids[std::size_t(x + row * plan_.width)] = gid;
    }
    bool empty(int x, int row) const {
        return x >= 0 && x < plan_.width && row >= 0 && row < kRows &&
               layer_.gids[std::size_t(x + row * plan_.width)] == 0;
    }

    // The row every served surface puts `lift` points above the water at column x; -1 where they disagree.
    int rowAbove(int x, float lift) const {
        int agreed = -1;
        for (const CourseMaps::Placement& at : plan_.placements) {
            const float h = surfaceOf(at.track).getHeightAtX(at.offset + (float(x) + 0.5f) * kTile);
            const int row = rowOf(h + lift);
            if (row < 0 || (agreed >= 0 && row != agreed))
                return -1;
            agreed = row;
        }
        return agreed;
    }

    // The lowest and highest water over columns [x, x + w) on every served surface.
    void waterSpan(int x, int w, float& low, float& high) const {
        low = std::numeric_limits<float>::max();
        high = std::numeric_limits<float>::lowest();
        for (const CourseMaps::Placement& at : plan_.placements)
            for (float px = float(x) * kTile; px <= float(x + w) * kTile; px += kTile / 4) {
                const float h = surfaceOf(at.track).getHeightAtX(at.offset + px);
                low = std::min(low, h);
                high = std::max(high, h);
            }
    }

    // A line of coins riding just above the water; columns where the surfaces disagree are skipped.
    void coinRun(int x, int length) {
        for (int i = 0; i < length; ++i)
            if (const int row = rowAbove(x + i, 20); row >= 0 && empty(x + i, row))
                put(x + i, row, CourseTileset::kCoin);
    }

    // An obstacle standing in the waterline at column x, with an arc of coins over it; false where the water
    // is not flat enough there or the cells are taken. The water stays flat for a run after it too: an
    // obstacle at the foot of a wave would stand on the wave's ramp, where a boat taking the jump at full
    // speed cannot miss it and loses the speed the jump needs.
    bool obstacle(int x, Obstacle kind) {
        const CourseTileset::Shape shape = CourseTileset::shape(kind);
        float low = 0, high = 0;
        waterSpan(x - kFlatBefore, shape.columns + kFlatBefore + kFlatAfter, low, high);
        if (high - low > 12)
            return false;
        const int top = topInWaterline(x, shape);
        if (top < 1)
            return false;
        for (int c = 0; c < shape.columns; ++c)
            for (int r = top; r < top + shape.rows; ++r)
                if (!empty(x + c, r))
                    return false;
        Placed& placed = place(x, top, shape);
        // The arc to catch on the jump over it.
        const int span = shape.columns + 4;
        for (int i = 0; i < span; ++i) {
            const double t = double(i) / (span - 1);
            const int row = top - 3 + int(std::lround(2.0 * (2 * t - 1) * (2 * t - 1)));
            if (empty(x - 2 + i, row)) {
                put(x - 2 + i, row, CourseTileset::kCoin);
                placed.cells.push_back({x - 2 + i, row});
            }
        }
        return true;
    }

    // An obstacle test's obstacle at column x: in the waterline wherever the water is, a wave's back too,
    // over whatever the cells held. One that does not fit on the map is a mistake of the test's course.
    void testObstacle(int x, Obstacle kind) {
        const CourseTileset::Shape shape = CourseTileset::shape(kind);
        const int top = topInWaterline(x, shape);
        if (top < 1 || x < 0 || x + shape.columns > plan_.width)
            throw std::logic_error("an obstacle of an obstacle test off the map " + plan_.file);
        place(x, top, shape);
    }

    // Takes away every obstacle, with its arc of coins, that stands on columns [from, to).
    void clearObstacles(int from, int to) {
        std::erase_if(placed_, [&](const Placed& placed) {
            if (placed.x + placed.columns <= from || placed.x >= to)
                return false;
            for (const auto& [c, r] : placed.cells)
                put(c, r, 0);
            return true;
        });
    }

    // A pair of reward slots at coin height.
    void rewardPair(int x) {
        for (int c : {x, x + 2})
            if (const int row = rowAbove(c, 20); row >= 0 && empty(c, row))
                put(c, row, CourseTileset::kReward);
    }

    // A floating buoy where the water stands still in the upper half of its cell.
    void buoy(int x) {
        float low = 0, high = 0;
        waterSpan(x, 1, low, high);
        if (high - low < 2 && std::fmod(low, kTile) > 8 && std::fmod(low, kTile) < 22 && empty(x, rowOf(low)))
            put(x, rowOf(low), CourseTileset::kBuoy);
    }

private:
    // What an obstacle put on the map: its cells and those of its coins.
    struct Placed {
        int x, columns;
        std::vector<std::pair<int, int>> cells;
    };

    // The top row of a shape standing in the waterline at column x: its foot in the cell of the lowest water
    // over its columns; below 1 where it does not fit.
    int topInWaterline(int x, const CourseTileset::Shape& shape) const {
        float low = 0, high = 0;
        waterSpan(x, shape.columns, low, high);
        const int foot = rowOf(low);
        return foot < 0 ? -1 : foot - shape.rows + 1;
    }

    Placed& place(int x, int top, const CourseTileset::Shape& shape) {
        Placed& placed = placed_.emplace_back(Placed{x, shape.columns, {}});
        for (std::size_t i = 0; i < shape.gids.size(); ++i) {
            const int c = x + int(i) % shape.columns, r = top + int(i) / shape.columns;
            put(c, r, shape.gids[i]);
            placed.cells.push_back({c, r});
        }
        return placed;
    }

    const CourseMaps::Plan& plan_;
    TmxMap::Layer& layer_;
    std::vector<Placed> placed_;
};

std::uint32_t seedOf(const std::string& file) {
    std::uint32_t hash = 2166136261u;
    for (const char c : file)
        hash = (hash ^ std::uint8_t(c)) * 16777619u;
    return hash;
}

void layOutRace(CourseLayout& layout, const CourseMaps::Plan& plan, const Style& style, Prng& rng,
                int start) {
    const int end = plan.width - kEndClear;
    // Reward slots first, at their intervals; then the rest fills around them.
    for (int x = start + rng.range(4, 12); x < end - 3; x += kRewardInterval + rng.range(-6, 6))
        layout.rewardPair(x);
    int nextObstacle = start + rng.range(style.gapMin / 2, style.gapMax / 2);
    for (int x = start; x < end;) {
        if (!style.obstacles.empty() && x >= nextObstacle) {
            const Obstacle kind = style.obstacles[std::size_t(rng.range(0, int(style.obstacles.size()) - 1))];
            const int columns = CourseTileset::shape(kind).columns;
            if (x + columns + 2 < end && layout.obstacle(x, kind)) {
                nextObstacle = x + rng.range(style.gapMin, style.gapMax);
                x += columns + rng.range(3, 5);
                continue;
            }
        }
        switch (rng.range(0, 5)) {
        case 0:
        case 1:
        case 2: { // a run of coins along the water
            const int length = rng.range(5, 10);
            layout.coinRun(x, std::min(length, end - x));
            x += length + rng.range(3, 6);
            break;
        }
        case 4:
            layout.buoy(x);
            x += rng.range(3, 6);
            break;
        default:
            x += rng.range(3, 8);
            break;
        }
    }
    // Gulls over the course.
    for (int x = start; x < plan.width; x += rng.range(20, 40))
        layout.put(x, rng.range(2, 6), CourseTileset::kGull);
}

// The licence tests run on this map: their courses cleared of the race's obstacles, then their own.
void layOutLicenceCourses(CourseLayout& layout, const CourseMaps::Plan& plan) {
    for (const CourseMaps::Placement& at : plan.placements)
        for (const LicenceCourse& course : kLicenceCourses) {
            if (course.track != at.track)
                continue;
            const auto column = [&](float x) { return int(std::floor((x - at.offset) / kTile)); };
            layout.clearObstacles(column(course.start) - kTestStartClear,
                                  column(course.finish) + kTestRunOut);
            for (const LicenceCourse::At& obstacle : course.obstacles)
                if (const int x = column(obstacle.x); x >= 0 && x < plan.width)
                    layout.testObstacle(x, obstacle.kind);
        }
}

} // namespace

const std::vector<CourseMaps::Plan>& CourseMaps::plans() {
    static const std::vector<Plan> all = buildPlans();
    return all;
}

const CourseMaps::Plan& CourseMaps::plan(const std::string& file) {
    for (const Plan& plan : plans())
        if (plan.file == file)
            return plan;
    throw std::invalid_argument("no course map " + file);
}

TmxMap CourseMaps::map(const Plan& plan, int tilePixels, const std::string& image) {
    TmxMap m;
    m.width = plan.width;
    m.height = kMapHeight;
    m.tileWidth = m.tileHeight = tilePixels;
    TmxMap::Tileset set;
    set.name = plan.look;
    set.tileWidth = set.tileHeight = tilePixels;
    set.image = image;
    set.imageWidth = CourseTileset::kColumns * tilePixels;
    set.imageHeight = CourseTileset::kRows * tilePixels;
    for (const CourseTileset::Frame& frame : CourseTileset::animations())
        set.tileProperties.push_back(
            {int(frame.gid) - 1, {{"Next", std::to_string(frame.next)}, {"Delay", frame.delay}}});
    m.tilesets.push_back(set);

    TmxMap::Layer layer;
    layer.name = "layer";
    layer.gids.assign(std::size_t(m.width) * m.height, 0);
    CourseLayout layout(plan, layer);
    const Style& style = styleOf(plan.file);
    Prng rng(seedOf(plan.file));
    const bool startsTheCourse = std::any_of(plan.placements.begin(), plan.placements.end(),
                                             [](const Placement& at) { return at.offset == 0; });
    const int start = startsTheCourse ? kStartClear : 4;
    if (startsTheCourse && plan.content == Content::Race)
        layout.put(3, layout.rowAbove(3, 20), CourseTileset::kFlag);
    switch (plan.content) {
    case Content::Race:
        layOutRace(layout, plan, style, rng, start);
        break;
    case Content::Bare:
        break;
    }
    layOutLicenceCourses(layout, plan);
    m.layers.push_back(std::move(layer));
    return m;
}

void CourseMaps::write(BundleWriter& bundle) {
    CourseTileset::write(bundle);
    for (const Plan& plan : plans()) {
        const std::string stem = plan.file.substr(0, plan.file.size() - 4);
        bundle.writeText(plan.file,
                         TmxWriter::write(map(plan, 2 * CourseTileset::kTile, plan.look + ".png")));
        bundle.writeText(stem + "-hd.tmx",
                         TmxWriter::write(map(plan, 4 * CourseTileset::kTile, plan.look + "-hd.png")));
    }
}

} // namespace assetgen

/*
 * Holds the fixed data of the courses and copies one course at a time into a TrackData. The row
 * number in each per-track table is the track type, so the tables have to stay in step.
 * buildTrack() empties the lists, appends the wave and sky orders, then the bumps; after that the
 * water surface takes the bumps one by one through a cursor, and painting code asks for colours
 * and widths by order and band. Names, music and maps are answered from the type alone, without a
 * built track. Bad types and indices get fallback values instead of reaching a table.
 */
#include "race/surface/TrackData.h"

#include <algorithm>
#include <limits>
#include <span>

namespace {

// The key is the index of the surface key point that the bump shapes. It has to lie from 2 to the
// course's key-point count minus 2, the range in which the surface asks for bumps, and keys must
// rise within a list: the cursor waits on a bump until its key is met, so one out of order would
// hold back all that follow it.
struct Bump {
    int key;
    float width, height;
};

// The water surface of one course: its key-point count and its bumps, in the order the surface consumes
// them.
struct CourseShape {
    // Counts the run-up point, the start point and the end point as well. With 80, keys 2 to 78
    // are the ones a bump can shape.
    int keyPoints;
    // Views a constant table of static lifetime; nothing is owned or freed.
    std::span<const Bump> bumps;
};

// Order and wave colours are opaque; the tables give only red, green and blue.
struct Rgb {
    // Channels run from 0 to 1; opaque() adds an alpha of 1.
    float r, g, b;
    constexpr CourseColor opaque() const { return {r, g, b, 1}; }
};

// One run of bands between two colours. The step from band to band is the colour difference
// divided by lines, so the last band stops one step short of `to`; the next order can start at
// that colour without painting it twice.
struct Order {
    Rgb from, to;
    int width, lines, increase;
};

// The strings are literals, so the pointers handed out stay valid for the whole run and must not
// be freed.
struct Names {
    const char* name;
    const char* music;
    TrackTileMaps maps;
};

// The row number is the track type, shared with kShapes, kWaveOrderLists, kSkyOrderLists and
// kWaveColors: a track put in the middle here has to be put at the same place in those four. Too
// few rows still compile and leave null names at the end. Tracks may share files, as types 4 and
// 16 do with their maps.
constexpr std::array<Names, TrackData::kTrackTypeCount> kNames{{
    {"Mighty Beach", "WKL_tune_1.m4a", {"mightyBeach1.tmx", "mightyBeach2.tmx"}},
    {"Long River", "WKL_tune_5.m4a", {"longRiver1.tmx", "longRiver2.tmx"}},
    {"Sunset Islands A", "WKL_tune_7.m4a", {"sunset1_mini.tmx", "sunset2_mini.tmx"}},
    {"Big Waves", "WKL_tune_10.m4a", {"bigwave1.tmx", "bigwave2.tmx"}},
    {"Sunset Islands B", "WKL_tune_7.m4a", {"sunset1.tmx", "sunset2.tmx"}},
    {"Lost Vegas", "WKL_tune_4.m4a", {"lostVegas1.tmx", "lostVegas2.tmx"}},
    {"Fuzzy Dusk", "WKL_tune_7.m4a", {"fuzzyDusk1.tmx", "fuzzyDusk2.tmx"}},
    {"Bad Rocks", "WKL_tune_6.m4a", {"badrocks1.tmx", "badrocks2.tmx"}},
    {"Neon Abysses", "WKL_tune_10.m4a", {"luminous1.tmx", "luminous2.tmx"}},
    {"Razor Caverns", "WKL_tune_6.m4a", {"razor1.tmx", "razor2.tmx"}},
    {"Mountain Lake", "WKL_tune_5.m4a", {"mountainView1.tmx", "mountainView2.tmx"}},
    {"Emerald Sea", "WKL_tune_1.m4a", {"emerald1.tmx", "emerald2.tmx"}},
    {"Arctic Point", "WKL_tune_10.m4a", {"artic1.tmx", "artic2.tmx"}},
    {"Storm Peak", "WKL_tune_4.m4a", {"cliff1.tmx", "cliff2.tmx"}},
    {"Pyramids City", "WKL_tune_11.m4a", {"pyramids1.tmx", "pyramids2.tmx"}},
    {"Monument Rally", "WKL_tune_11.m4a", {"wildWest1.tmx", "wildWest2.tmx"}},
    {"Blood Sea", "WKL_tune_1.m4a", {"sunset1.tmx", "sunset2.tmx"}},
    {"Breaking License", "WKL_tune_1.m4a", {"licensePlain1.tmx", "licensePlain2.tmx"}},
    {"Figure License", "WKL_tune_1.m4a", {"licensePlain1.tmx", "licensePlain2.tmx"}},
    {"Obstacle License", "WKL_tune_1.m4a", {"licensePlain1.tmx", "licensePlain2.tmx"}},
    {"Sticky License", "WKL_tune_1.m4a", {"licenseObstacle1.tmx", "licensePlain2.tmx"}},
    // Hosts a licence test but has no name of its own.
    {TrackData::kNoTrackName, "WKL_tune_1.m4a", {"licenseObstacle2.tmx", "licensePlain2.tmx"}},
    {"Target License", "WKL_tune_1.m4a", {"licensePlain1.tmx", "licensePlain2.tmx"}},
    {"Intro Race 1", "WKL_tune_1.m4a", {"introA1.tmx", "introA2.tmx"}},
    {"Practice Race", "WKL_tune_1.m4a", {"introA1.tmx", "introA1.tmx"}},
}};

// Key index, width from the previous key point and height of each bump, in phone points.
constexpr Bump kBumps0[] = {{10, 160, 170}, {14, 160, 170}, {18, 160, 170}, {31, 160, 130}, {35, 160, 130},
                            {39, 160, 130}, {43, 160, 130}, {52, 160, 190}, {70, 300, 240}, {71, 300, 140}};
// Heights are absolute, not offsets from the still water at 146: 240 is a crest, 140 a trough just
// under the surface. The keys between 52 and 58 that are not listed fall back to 146, which makes
// four equal crests 320 points apart.
constexpr Bump kBumps1[] = {{15, 300, 240}, {16, 300, 140}, {25, 200, 200}, {26, 200, 140}, {35, 160, 170},
                            {52, 160, 190}, {54, 160, 190}, {56, 160, 190}, {58, 160, 190}};
// Keys 31 to 39 climb like a saw, up by 20 or 30 and down by 10, from 130 to 200. Key 40 is not
// listed, so the water drops back to 146 over one plain segment.
constexpr Bump kBumps2[] = {{10, 160, 163}, {12, 160, 163}, {14, 160, 163}, {16, 160, 163}, {18, 160, 163},
                            {31, 160, 130}, {32, 160, 160}, {33, 160, 150}, {34, 160, 180}, {35, 160, 170},
                            {36, 160, 190}, {37, 160, 180}, {38, 160, 210}, {39, 160, 200}, {48, 150, 190},
                            {49, 150, 100}, {51, 150, 100}, {53, 150, 100}, {54, 150, 170}, {63, 160, 130},
                            {64, 160, 170}};
// Has the widest and the highest bumps of the tables. Key 22 rises to 440 over 600 points and key
// 23 falls to 150 over 1100, which is 1100 / 12 = 91 sub-segments on a phone; a tablet doubles
// both numbers and gets the same 91.
constexpr Bump kBumps3[] = {{14, 400, 340},  {15, 900, 150}, {18, 500, 390}, {19, 1000, 150}, {22, 600, 440},
                            {23, 1100, 150}, {30, 200, 170}, {31, 200, 70},  {32, 200, 170},  {36, 660, 340},
                            {37, 660, 240},  {38, 660, 290}, {39, 660, 240}, {40, 660, 340},  {41, 660, 220},
                            {42, 660, 150},  {52, 200, 220}, {53, 350, 80},  {54, 500, 340},  {55, 500, 140},
                            {76, 200, 220},  {77, 200, 140}, {83, 200, 220}, {84, 200, 140},  {90, 200, 220},
                            {91, 200, 140}};
// Keys 31 to 39 repeat those of kBumps2, so a change to that climb belongs in both. Here the
// widths are the plain 160 throughout, and the list goes on after key 64.
constexpr Bump kBumps4[] = {{10, 160, 170}, {12, 160, 170}, {14, 160, 170}, {16, 160, 170}, {18, 160, 170},
                            {31, 160, 130}, {32, 160, 160}, {33, 160, 150}, {34, 160, 180}, {35, 160, 170},
                            {36, 160, 190}, {37, 160, 180}, {38, 160, 210}, {39, 160, 200}, {48, 160, 190},
                            {49, 160, 100}, {51, 160, 100}, {53, 160, 100}, {54, 160, 170}, {63, 160, 130},
                            {64, 160, 170}, {68, 160, 130}, {69, 160, 200}, {73, 160, 130}, {74, 160, 240},
                            {83, 160, 155}, {86, 160, 155}, {89, 160, 155}};
// Single crests, each followed by an unlisted key that brings the water back to 146. Since each
// width equals a plain segment, the bumps don't lengthen the course: 73 segments of 160 plus the
// final 440 make 12120 phone points.
constexpr Bump kBumps5[] = {{10, 160, 170}, {14, 160, 170}, {18, 160, 170}, {31, 160, 200}, {35, 160, 200},
                            {39, 160, 200}, {43, 160, 200}, {55, 160, 210}, {65, 160, 200}, {69, 160, 200}};
// Bumps come in pairs, a crest and then a fall to 145. The second row is what keeps the fall as
// wide as the rise: without it key 9 would be a plain key point, and the drop from 300 would take
// 160 points instead of 650.
constexpr Bump kBumps6[] = {{8, 650, 300},  {9, 650, 145},  {13, 250, 180}, {14, 250, 145}, {18, 650, 300},
                            {19, 650, 145}, {23, 250, 200}, {24, 250, 145}, {28, 650, 300}, {29, 650, 145},
                            {33, 250, 220}, {34, 250, 145}, {38, 650, 300}, {39, 650, 145}, {46, 250, 200},
                            {47, 250, 145}, {49, 160, 180}, {50, 160, 145}, {53, 250, 200}, {54, 250, 145},
                            {56, 160, 180}, {57, 160, 145}, {60, 250, 200}, {61, 250, 145}, {64, 160, 180},
                            {65, 160, 145}};
// Mostly pairs of crest and trough. The low swells at keys 50 and 54 rise only 24 points over 400,
// while the crests at 75 and 90 rise 124 over 300.
constexpr Bump kBumps7[] = {{14, 400, 230}, {15, 400, 140}, {18, 160, 170}, {22, 400, 230}, {23, 400, 140},
                            {29, 300, 230}, {30, 300, 140}, {37, 400, 230}, {38, 400, 140}, {50, 400, 170},
                            {51, 400, 145}, {54, 400, 170}, {55, 400, 145}, {60, 300, 250}, {61, 300, 140},
                            {75, 300, 270}, {76, 300, 145}, {90, 300, 270}, {91, 300, 145}};
// The first crests stand five keys apart, 800 points, and from key 40 to 49 three apart, 480
// points. Keys 79 to 81 run on without touching still water: up to 340, down to 170 over 900, up
// to 230, and only the unlisted key 82 returns to 146.
constexpr Bump kBumps8[] = {{15, 160, 170}, {20, 160, 170}, {25, 160, 170}, {30, 160, 170}, {35, 160, 170},
                            {40, 160, 170}, {43, 160, 170}, {46, 160, 170}, {49, 160, 170}, {56, 800, 300},
                            {57, 800, 145}, {62, 800, 300}, {63, 800, 145}, {69, 180, 180}, {70, 180, 145},
                            {79, 400, 340}, {80, 900, 170}, {81, 160, 230}, {83, 160, 180}, {85, 160, 180}};
// A key at 130 is a dip below still water; with the key at 170 after it, the boat meets a hollow
// and then a crest.
constexpr Bump kBumps9[] = {{16, 160, 130}, {17, 160, 170}, {26, 160, 130}, {27, 160, 170},
                            {44, 160, 180}, {48, 400, 230}, {49, 400, 145}, {53, 160, 180},
                            {57, 400, 230}, {58, 400, 145}, {62, 160, 180}, {70, 300, 240},
                            {71, 300, 145}, {79, 160, 180}, {87, 160, 130}, {88, 160, 170}};
// Two neighbouring keys of equal height give a flat stretch, as the half-cosine between them has
// no amplitude. Keys 36 and 37 go down to 100 over 400 points and stay there for 400 more, then
// key 38 climbs back over 160.
constexpr Bump kBumps10[] = {{15, 160, 190}, {16, 160, 100}, {18, 160, 100}, {20, 160, 100}, {21, 160, 170},
                             {30, 400, 230}, {31, 400, 140}, {36, 400, 100}, {37, 400, 100}, {40, 400, 100},
                             {41, 400, 100}, {44, 400, 100}, {45, 400, 100}, {56, 600, 300}, {57, 600, 145},
                             {62, 160, 180}, {66, 160, 180}, {70, 160, 180}, {74, 160, 180}};
// Keys 15 to 23 stay between 280 and 380, a raised stretch that comes down only at key 24, over
// 800 points. Keys 72 to 81 do the same a second time. Leaving out the closing row would end the
// stretch in a fall of 160 points width.
constexpr Bump kBumps11[] = {{15, 500, 300}, {16, 300, 280}, {17, 400, 380}, {18, 400, 300}, {19, 400, 380},
                             {20, 400, 300}, {21, 400, 380}, {22, 400, 280}, {23, 400, 300}, {24, 800, 145},
                             {36, 160, 130}, {37, 160, 170}, {40, 160, 130}, {41, 160, 170}, {44, 160, 130},
                             {45, 160, 170}, {60, 160, 130}, {61, 160, 170}, {64, 160, 130}, {65, 160, 170},
                             {72, 500, 300}, {73, 300, 280}, {74, 200, 310}, {75, 200, 280}, {76, 200, 310},
                             {77, 200, 280}, {78, 200, 310}, {79, 200, 280}, {80, 400, 300}, {81, 800, 145}};
// From key 67 the swell dies down: the crests go 390, 350, 300, 250, 215 and 160, the troughs
// between them 300, 250, 200, 175 and 130, while the widths shrink from 500 to 200.
constexpr Bump kBumps12[] = {{10, 500, 250}, {11, 500, 145}, {13, 200, 180}, {14, 200, 145}, {22, 500, 250},
                             {23, 500, 145}, {25, 200, 180}, {26, 200, 145}, {33, 160, 180}, {35, 160, 180},
                             {40, 160, 180}, {42, 160, 180}, {47, 160, 180}, {49, 160, 180}, {67, 500, 390},
                             {68, 500, 300}, {69, 400, 350}, {70, 400, 250}, {71, 300, 300}, {72, 300, 200},
                             {73, 200, 250}, {74, 200, 175}, {75, 200, 215}, {76, 200, 130}, {77, 200, 160}};
// Keys 10 to 23 grow and shrink again around the crest of 350 at key 16, widths and heights
// together. With 38 bumps this is the longest list; kMaxBumps has to hold it, because addPoint()
// refuses bumps beyond that and buildTrack() goes on without them.
constexpr Bump kBumps13[] = {{10, 200, 200}, {11, 200, 145}, {12, 300, 250}, {13, 300, 145}, {14, 400, 300},
                             {15, 400, 145}, {16, 500, 350}, {17, 500, 145}, {18, 400, 300}, {19, 400, 145},
                             {20, 300, 250}, {21, 300, 145}, {22, 200, 200}, {23, 200, 145}, {33, 160, 130},
                             {34, 160, 160}, {40, 160, 130}, {41, 160, 160}, {47, 160, 130}, {48, 160, 160},
                             {57, 400, 300}, {58, 400, 145}, {59, 400, 300}, {60, 400, 145}, {61, 400, 300},
                             {62, 400, 145}, {64, 200, 200}, {65, 200, 145}, {67, 200, 200}, {68, 200, 145},
                             {70, 200, 200}, {71, 200, 145}, {73, 400, 300}, {74, 400, 145}, {75, 400, 300},
                             {76, 400, 145}, {77, 400, 300}, {78, 400, 145}};
// From key 67 to 76 tall crests of 210 alternate with short ones of 170, with a trough of 145
// after each. Keys 44 and 80 start swells 1600 points long, 800 up and 800 down.
constexpr Bump kBumps14[] = {
    {15, 200, 180}, {16, 200, 145}, {17, 200, 180}, {18, 200, 145}, {19, 200, 180}, {20, 200, 145},
    {24, 200, 130}, {26, 200, 130}, {30, 200, 190}, {31, 200, 145}, {32, 200, 190}, {33, 200, 145},
    {34, 200, 190}, {35, 200, 145}, {39, 200, 125}, {41, 200, 125}, {44, 800, 220}, {45, 800, 145},
    {52, 200, 210}, {53, 200, 145}, {54, 200, 170}, {55, 200, 145}, {56, 200, 210}, {57, 200, 145},
    {67, 200, 210}, {68, 200, 145}, {69, 200, 170}, {70, 200, 145}, {71, 200, 210}, {72, 200, 145},
    {73, 200, 170}, {74, 200, 145}, {75, 200, 210}, {76, 200, 145}, {80, 800, 220}, {81, 800, 145}};
// A width of 100 is narrower than a plain segment, so such a bump shortens the course by 60 points
// and is sampled in 100 / 12 = 8 sub-segments on a phone. Keys 46 to 48 and 50 to 52 hold level
// shelves at 170 and 230.
constexpr Bump kBumps15[] = {{16, 400, 230}, {17, 400, 120}, {18, 400, 230}, {19, 400, 145}, {28, 500, 260},
                             {29, 500, 120}, {30, 500, 260}, {31, 500, 145}, {36, 100, 160}, {39, 100, 160},
                             {45, 300, 180}, {46, 300, 170}, {47, 300, 170}, {48, 300, 170}, {49, 300, 240},
                             {50, 300, 230}, {51, 300, 230}, {52, 300, 230}, {53, 300, 160}, {54, 300, 200},
                             {55, 300, 120}, {56, 300, 160}, {68, 200, 180}, {70, 100, 160}, {72, 100, 160},
                             {74, 100, 160}, {76, 100, 160}};
// One wave on an otherwise flat course. Of its 98 segments before the last, two are 400 wide and
// 96 are plain: 800 + 15360 + 440 gives a course of 16600 phone points.
constexpr Bump kBumps18[] = {{14, 400, 320}, {15, 400, 145}};
constexpr Bump kBumps19[] = {{14, 160, 180}, {20, 160, 180}, {28, 400, 220}, {29, 400, 145}};
constexpr Bump kBumps20[] = {{10, 300, 240}, {11, 300, 145}, {20, 300, 240}, {21, 300, 145}};
// The wave at key 20 is lopsided: 400 points up to 280, then 300 down to 145.
constexpr Bump kBumps21[] = {{10, 300, 200}, {14, 160, 170}, {20, 400, 280},
                             {21, 300, 145}, {31, 300, 240}, {32, 300, 145}};
constexpr Bump kBumps22[] = {{14, 250, 200}, {15, 250, 145}};
// The crests at 13, 15, 27, 30 and 33 have no row for the fall, so they rise over 250 points and
// drop over the plain 160.
constexpr Bump kBumps23[] = {{13, 250, 160}, {15, 250, 160}, {27, 250, 170}, {30, 250, 170},
                             {33, 250, 170}, {50, 230, 230}, {51, 230, 145}};
// Same keys as kBumps23, but the crests at 27, 30 and 33 grow from 160 to 180 to 200.
constexpr Bump kBumps24[] = {{13, 250, 160}, {15, 250, 160}, {27, 250, 160}, {30, 250, 180},
                             {33, 250, 200}, {50, 250, 210}, {51, 250, 145}};

// Indexed by track type. Types 16 and 17 have no bumps and stay flat: 98 plain segments and the
// final 440 make 16120 phone points. Type 0 with 80 key points has 75 plain-width segments and two
// of 300, thus 12000 + 600 + 440 = 13040. A row left out at the end would compile as zero key
// points, which the surface raises to 3.
constexpr std::array<CourseShape, TrackData::kTrackTypeCount> kShapes{{
    {80, kBumps0},   {80, kBumps1},   {72, kBumps2},   {101, kBumps3},  {101, kBumps4},
    {76, kBumps5},   {81, kBumps6},   {101, kBumps7},  {95, kBumps8},   {95, kBumps9},
    {85, kBumps10},  {90, kBumps11},  {86, kBumps12},  {84, kBumps13},  {90, kBumps14},
    {84, kBumps15},  {101, {}},       {101, {}},       {101, kBumps18}, {101, kBumps19},
    {101, kBumps20}, {101, kBumps21}, {101, kBumps22}, {70, kBumps23},  {70, kBumps24},
}};

// The wave orders: colour from, colour to, band width, band count and width increase per band, in the
// order the stripes are painted from the top of the water down. Tracks without them paint their wave
// colours instead.
constexpr Order kWaveOrders0[] = {{{0, 0.3, 0.3}, {0, 0.1, 0.4}, 3, 1, 15},
                                  {{0, 1, 0.3}, {0, 1, 0.9}, 4, 3, 2},
                                  {{0, 1, 1}, {0, 0.1, 0.3}, 10, 10, 4}};
// The orders restart their gradient instead of continuing it: red goes 0.9, 0.8, 0.7 and jumps
// back to 0.9, which gives stripes. The widths alternate between 8 and 12 with no increase.
constexpr Order kWaveOrders1[] = {
    {{0, 0, 0}, {0, 0.1, 0.4}, 3, 1, 15},        {{0.9, 0.5, 0.1}, {0.6, 0.4, 0}, 8, 3, 0},
    {{0.9, 0.5, 0.1}, {0.6, 0.4, 0}, 12, 3, 0},  {{0.9, 0.5, 0.1}, {0.6, 0.4, 0}, 8, 3, 0},
    {{0.9, 0.5, 0.1}, {0.6, 0.4, 0}, 12, 3, 0},  {{0.9, 0.5, 0.1}, {0.6, 0.4, 0}, 8, 3, 0},
    {{0.7, 0.35, 0.1}, {0.4, 0.2, 0}, 12, 3, 0}, {{0.7, 0.35, 0.1}, {0.4, 0.2, 0}, 8, 3, 0},
    {{0.7, 0.35, 0.1}, {0.4, 0.2, 0}, 12, 3, 0}};
// The start colours carry on from order to order, while each order darkens or shifts within
// itself. The lists for types 4 and 23 differ from this one only in the end colours of the last
// three orders.
constexpr Order kWaveOrders2[] = {
    {{0, 0, 0.3}, {0, 0.1, 0.4}, 3, 1, 15},   {{1, 0.5, 0.2}, {0.6, 0.3, 0.9}, 4, 3, 1},
    {{0.3, 0.6, 1}, {0.3, 0.4, 1}, 8, 2, 6},  {{0, 0.55, 0.9}, {0, 0.35, 0.9}, 20, 2, 6},
    {{0, 0.5, 0.8}, {0, 0.3, 0.8}, 32, 2, 6}, {{0, 0.45, 0.7}, {0, 0.25, 0.7}, 44, 2, 6}};
// Red loses 0.09 per band over ten bands, so the last one is at 0.09 and not yet black.
constexpr Order kWaveOrders3[] = {{{0.3, 0, 0}, {0, 0.1, 0.4}, 3, 1, 15},
                                  {{0.9, 0, 0.2}, {0, 0, 0}, 3, 10, 3}};
constexpr Order kWaveOrders4[] = {
    {{0, 0, 0.3}, {0, 0.1, 0.4}, 3, 1, 15},     {{1, 0.5, 0.2}, {0.6, 0.3, 0.9}, 4, 3, 1},
    {{0.3, 0.6, 1}, {0.3, 0.4, 1}, 8, 2, 6},    {{0, 0.55, 0.9}, {0, 0.3, 0.85}, 20, 2, 6},
    {{0, 0.5, 0.8}, {0, 0.25, 0.75}, 32, 2, 6}, {{0, 0.45, 0.7}, {0, 0.2, 0.65}, 44, 2, 6}};
// A single fade from grey 0.4 in steps of 0.04. As in the other wave lists, the opening order has
// one band, and band 0 shows just its start colour.
constexpr Order kWaveOrders6[] = {{{0, 0, 0}, {0, 0.1, 0.4}, 3, 1, 15},
                                  {{0.4, 0.4, 0.4}, {0, 0, 0}, 6, 10, 6}};
// Ten orders of two bands, their widths growing from 4 to 22. The second band lies halfway to the
// end colour: blue 0.9 then 0.8 in the third order, and the fourth starts at 0.8 again. With 11
// orders this is the longest wave list, to be held by kMaxOrders.
constexpr Order kWaveOrders7[] = {
    {{0, 0, 0.3}, {0, 0.1, 0.4}, 3, 1, 15},   {{0.2, 0.5, 1}, {0.15, 0.4, 0.8}, 4, 2, 2},
    {{0, 0.2, 0.9}, {0, 0.2, 0.7}, 6, 2, 2},  {{0, 0.2, 0.8}, {0, 0.2, 0.6}, 8, 2, 2},
    {{0, 0.1, 0.7}, {0, 0.1, 0.5}, 10, 2, 2}, {{0, 0.1, 0.6}, {0, 0.1, 0.4}, 12, 2, 2},
    {{0, 0, 0.5}, {0, 0, 0.3}, 14, 2, 2},     {{0, 0, 0.4}, {0, 0, 0.2}, 16, 2, 2},
    {{0, 0, 0.3}, {0, 0, 0.1}, 18, 2, 2},     {{0, 0, 0.2}, {0, 0, 0}, 20, 2, 2},
    {{0, 0, 0.1}, {0, 0, 0}, 22, 2, 2}};
// Five bands of blue: 1, 0.8, 0.6, 0.4 and 0.2.
constexpr Order kWaveOrders8[] = {{{0, 0, 0}, {0, 0.1, 0.4}, 3, 1, 15}, {{0, 0, 1}, {0, 0, 0}, 6, 5, 4}};
constexpr Order kWaveOrders10[] = {
    {{0.15, 0.15, 0.15}, {0, 0.1, 0.4}, 3, 1, 15}, {{0.5, 0.5, 0.7}, {0.4, 0.4, 0.5}, 5, 3, 0},
    {{0.4, 0.4, 0.5}, {0.2, 0.2, 0.3}, 10, 3, 0},  {{0.4, 0.4, 0.5}, {0.2, 0.2, 0.3}, 15, 3, 0},
    {{0.3, 0.3, 0.4}, {0.1, 0.1, 0.2}, 20, 3, 0},  {{0.3, 0.3, 0.4}, {0.1, 0.1, 0.2}, 25, 3, 0},
    {{0.3, 0.3, 0.4}, {0.1, 0.1, 0.2}, 30, 3, 0}};
// The wide orders have one band each, so the end colour in the fourth one does not show at band 0:
// that band is green 0.4, not 0.5.
constexpr Order kWaveOrders11[] = {{{0, 0.2, 0}, {0, 0.1, 0.4}, 3, 1, 15},
                                   {{0.2, 1, 0.5}, {0, 0.3, 0.1}, 5, 6, 5},
                                   {{0, 0.3, 0.1}, {0, 0.3, 0.1}, 150, 1, 0},
                                   {{0, 0.4, 0.1}, {0, 0.5, 0.1}, 20, 1, 0},
                                   {{0, 0.3, 0.1}, {0, 0.3, 0.1}, 100, 1, 0}};
// The last order has equal ends, so its ten bands are one colour, the one the order before it was
// heading for.
constexpr Order kWaveOrders12[] = {{{0.2, 0, 0.2}, {0, 0.1, 0.4}, 3, 1, 15},
                                   {{0.8, 0, 1}, {0.05, 0, 0.2}, 5, 10, 5},
                                   {{0.05, 0, 0.2}, {0.05, 0, 0.2}, 150, 10, 5}};
constexpr Order kWaveOrders13[] = {{{0, 0, 0.2}, {0, 0.1, 0.4}, 3, 1, 15},
                                   {{0.3, 0.3, 0.5}, {0.06, 0.06, 0.1}, 5, 10, 5},
                                   {{0.06, 0.06, 0.12}, {0.05, 0, 0.2}, 150, 10, 5}};
constexpr Order kWaveOrders14[] = {{{0.2, 0.1, 0}, {0, 0.1, 0.4}, 3, 1, 15},
                                   {{0.9, 0.45, 0}, {0.7, 0.5, 0}, 5, 3, 2},
                                   {{0.6, 0.45, 0}, {0.1, 0.05, 0}, 10, 10, 5}};
// Same values as kWaveOrders4; a change meant for both looks has to be made twice.
constexpr Order kWaveOrders23[] = {
    {{0, 0, 0.3}, {0, 0.1, 0.4}, 3, 1, 15},     {{1, 0.5, 0.2}, {0.6, 0.3, 0.9}, 4, 3, 1},
    {{0.3, 0.6, 1}, {0.3, 0.4, 1}, 8, 2, 6},    {{0, 0.55, 0.9}, {0, 0.3, 0.85}, 20, 2, 6},
    {{0, 0.5, 0.8}, {0, 0.25, 0.75}, 32, 2, 6}, {{0, 0.45, 0.7}, {0, 0.2, 0.65}, 44, 2, 6}};

// Indexed by track type. An empty entry means the track has a list in kWaveColors instead; type 16
// has neither.
constexpr std::array<std::span<const Order>, TrackData::kTrackTypeCount> kWaveOrderLists{{
    kWaveOrders0,
    kWaveOrders1,
    kWaveOrders2,
    kWaveOrders3,
    kWaveOrders4,
    {},
    kWaveOrders6,
    kWaveOrders7,
    kWaveOrders8,
    {},
    kWaveOrders10,
    kWaveOrders11,
    kWaveOrders12,
    kWaveOrders13,
    kWaveOrders14,
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    kWaveOrders23,
    {},
}};

// The sky orders, read by the sky's gradient.
constexpr Order kSkyOrders0[] = {
    {{0.3, 0.8, 0.9}, {0, 0.2, 0}, 125, 1, 0}, {{0.4, 0.9, 1}, {0, 0.3, 0}, 20, 1, 0},
    {{0.4, 1, 1}, {0, 0.4, 0}, 4, 1, 0},       {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{0.9, 0.9, 1}, {0, 0.3, 1}, 4, 5, 3},     {{0, 0.3, 1}, {0, 0, 0.7}, 20, 8, 20}};
// The longest sky list: 13 orders, which kMaxOrders has to hold or the dark end of the gradient
// would be refused. Its bands add up to 11 single ones and two runs of five, 21 in all.
constexpr Order kSkyOrders1[] = {
    {{0.3, 0.15, 0}, {0.2, 0.2, 0.4}, 125, 1, 0}, {{0.4, 0.2, 0}, {0.25, 0.25, 0.45}, 20, 1, 0},
    {{0.5, 0.25, 0}, {0.3, 0.3, 0.5}, 4, 1, 0},   {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{0.8, 0.4, 0}, {1, 1, 1}, 40, 1, 5},         {{0.8, 0, 0.8}, {0, 0.5, 0.9}, 4, 1, 5},
    {{0.7, 0.35, 0}, {0.88, 0.95, 1}, 20, 1, 5},  {{0.7, 0, 0.7}, {0, 0.5, 0.9}, 20, 1, 5},
    {{0.6, 0.3, 0}, {0.75, 0.9, 1}, 8, 1, 5},     {{0.6, 0, 0.6}, {0, 0.5, 0.9}, 10, 1, 5},
    {{0.5, 0.25, 0}, {0.65, 0.85, 1}, 4, 1, 5},   {{0.6, 0, 0.6}, {0, 0, 0.6}, 20, 5, 10},
    {{0, 0, 0.5}, {0, 0, 0.1}, 50, 5, 15}};
// Types 4 and 23 carry the same values in lists of their own. Like the other sky lists it opens
// with four single bands of width 125, 20, 4 and 2, the fourth black; the run of colours begins
// with the fifth order.
constexpr Order kSkyOrders2[] = {
    {{0.5, 0.25, 0.4}, {0, 0, 0.7}, 125, 1, 0}, {{0.7, 0.35, 0.3}, {0, 0.2, 0.8}, 20, 1, 0},
    {{0.8, 0.4, 0.2}, {0, 0.4, 0.8}, 4, 1, 0},  {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{1, 0.2, 0}, {0.2, 0.4, 1}, 4, 1, 4},      {{1, 0.5, 0}, {0.2, 0.4, 1}, 4, 7, 4},
    {{0, 0.4, 0.9}, {0, 0.1, 0.4}, 40, 6, 15}};
constexpr Order kSkyOrders3[] = {
    {{0.3, 0, 0.3}, {0.3, 0, 0.3}, 125, 1, 0}, {{0.4, 0, 0.3}, {0.4, 0, 0.3}, 20, 1, 0},
    {{0.5, 0, 0.3}, {0.5, 0, 0.3}, 4, 1, 0},   {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{0.5, 0, 0.3}, {0.3, 0, 0.3}, 4, 3, 5},   {{0.2, 0.1, 0.3}, {0.2, 0.1, 0.3}, 4, 1, 20},
    {{0.3, 0, 0.3}, {0.3, 0, 0.3}, 20, 1, 5},  {{0.2, 0.1, 0.3}, {0.2, 0.1, 0.3}, 10, 1, 20},
    {{0.3, 0, 0.3}, {0.3, 0, 0.3}, 4, 1, 5},   {{0.2, 0.1, 0.3}, {0, 0, 0.1}, 20, 8, 20}};
constexpr Order kSkyOrders4[] = {
    {{0.5, 0.25, 0.4}, {0, 0, 0.7}, 125, 1, 0}, {{0.7, 0.35, 0.3}, {0, 0.2, 0.8}, 20, 1, 0},
    {{0.8, 0.4, 0.2}, {0, 0.4, 0.8}, 4, 1, 0},  {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{1, 0.2, 0}, {0.2, 0.4, 1}, 4, 1, 4},      {{1, 0.5, 0}, {0.2, 0.4, 1}, 4, 7, 4},
    {{0, 0.4, 0.9}, {0, 0.1, 0.4}, 40, 6, 15}};
// The orders go to a colour and come back from it, first yellow, then green, then violet, with
// grey between. That takes 30 bands, the most of the sky lists.
constexpr Order kSkyOrders5[] = {
    {{0.2, 0.2, 0.1}, {0, 0.2, 0}, 125, 1, 0},  {{0.2, 0.2, 0.2}, {0, 0.3, 0}, 20, 1, 0},
    {{0.1, 0.25, 0.1}, {0, 0.4, 0}, 4, 1, 0},   {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{0.2, 0.2, 0.2}, {0.5, 0.5, 0}, 3, 3, 3},  {{0.5, 0.5, 0}, {0.2, 0.2, 0.2}, 3, 3, 3},
    {{0.2, 0.2, 0.2}, {0, 0.5, 0}, 4, 4, 5},    {{0, 0.5, 0}, {0.1, 0.1, 0.1}, 4, 4, 5},
    {{0.2, 0.2, 0.2}, {0.5, 0, 0.5}, 5, 6, 10}, {{0.5, 0, 0.5}, {0.2, 0.2, 0.2}, 5, 6, 10}};
// The sixth order blends yellow into blue: its band 3 of 6 is {0.4, 0.4, 0.45}. The seventh starts
// at the blue it was heading for.
constexpr Order kSkyOrders6[] = {
    {{0.3, 0.3, 0}, {0.3, 0.3, 0}, 125, 1, 0}, {{0.5, 0.5, 0}, {0.5, 0.5, 0}, 20, 1, 0},
    {{0.7, 0.7, 0}, {0.7, 0.7, 0}, 4, 1, 0},   {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{0.8, 0.8, 0}, {0.8, 0.8, 0}, 80, 1, 3},  {{0.8, 0.8, 0.2}, {0, 0, 0.7}, 6, 6, 5},
    {{0, 0, 0.7}, {0, 0, 0.1}, 30, 6, 20}};
// Same values as kSkyOrders17, so the two looks change together only if both lists are edited.
constexpr Order kSkyOrders7[] = {
    {{0.3, 0, 0.8}, {0, 0.4, 0.2}, 125, 1, 0}, {{0.4, 0, 0.9}, {0.05, 0.45, 0.25}, 20, 1, 0},
    {{0.5, 0, 1}, {0.1, 0.5, 0.3}, 4, 1, 0},   {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{0.8, 0.8, 1}, {1, 1, 1}, 10, 1, 5},      {{0.5, 0.7, 0.9}, {0, 0.5, 0.9}, 4, 1, 5},
    {{0.7, 0.7, 1}, {0.88, 0.95, 1}, 6, 1, 5}, {{0.3, 0.6, 0.9}, {0, 0.5, 0.9}, 10, 1, 5},
    {{0.6, 0.6, 1}, {0.75, 0.9, 1}, 4, 1, 5},  {{0, 0.5, 0.9}, {0, 0, 0.7}, 40, 8, 25}};
// The last order starts at green 0.2 and loses 0.025 per band, so band 7, the last, is at 0.025.
constexpr Order kSkyOrders8[] = {{{0, 0.2, 0}, {0, 0.2, 0}, 125, 1, 0}, {{0, 0.3, 0}, {0, 0.3, 0}, 20, 1, 0},
                                 {{0, 0.4, 0}, {0, 0.4, 0}, 4, 1, 0},   {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
                                 {{0, 0.5, 0}, {0, 0.2, 0}, 4, 5, 3},   {{0, 0.2, 0}, {0, 0, 0}, 20, 8, 20}};
constexpr Order kSkyOrders9[] = {
    {{0.3, 0, 0.1}, {0, 0.2, 0}, 125, 1, 0}, {{0.4, 0, 0.2}, {0, 0.3, 0}, 20, 1, 0},
    {{0.5, 0, 0.3}, {0, 0.4, 0}, 4, 1, 0},   {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{0.9, 0, 0}, {0, 0, 0.75}, 4, 5, 3},    {{0, 0, 0.75}, {0, 0, 0.45}, 20, 8, 20}};
constexpr Order kSkyOrders10[] = {
    {{0.2, 0.2, 0.4}, {0.2, 0.2, 0.4}, 125, 1, 0}, {{0.25, 0.25, 0.45}, {0.25, 0.25, 0.45}, 20, 1, 0},
    {{0.3, 0.3, 0.5}, {0.3, 0.3, 0.5}, 4, 1, 0},   {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{0.6, 0, 0.6}, {1, 1, 1}, 40, 1, 5},          {{0, 0.5, 0.9}, {0, 0.5, 0.9}, 4, 1, 5},
    {{0.5, 0, 0.5}, {0.88, 0.95, 1}, 20, 1, 5},    {{0, 0.5, 0.8}, {0, 0.5, 0.9}, 20, 1, 5},
    {{0.4, 0, 0.4}, {0.75, 0.9, 1}, 8, 1, 5},      {{0, 0.5, 0.7}, {0, 0.5, 0.9}, 10, 1, 5},
    {{0.3, 0, 0.3}, {0.65, 0.85, 1}, 4, 1, 5},     {{0, 0.5, 0.7}, {0, 0, 0.5}, 40, 6, 25}};
// Pale and blue single bands alternate, and all orders but the last have equal ends. The pale ones
// narrow from 40 to 20, 8 and 4.
constexpr Order kSkyOrders11[] = {{{0, 0.4, 0.2}, {0, 0.4, 0.2}, 125, 1, 0},
                                  {{0.05, 0.45, 0.25}, {0.05, 0.45, 0.25}, 20, 1, 0},
                                  {{0.1, 0.5, 0.3}, {0.1, 0.5, 0.3}, 4, 1, 0},
                                  {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
                                  {{1, 1, 1}, {1, 1, 1}, 40, 1, 5},
                                  {{0, 0.5, 0.9}, {0, 0.5, 0.9}, 4, 1, 5},
                                  {{0.88, 0.95, 1}, {0.88, 0.95, 1}, 20, 1, 5},
                                  {{0, 0.5, 0.9}, {0, 0.5, 0.9}, 20, 1, 5},
                                  {{0.75, 0.9, 1}, {0.75, 0.9, 1}, 8, 1, 5},
                                  {{0, 0.5, 0.9}, {0, 0.5, 0.9}, 10, 1, 5},
                                  {{0.65, 0.85, 1}, {0.65, 0.85, 1}, 4, 1, 5},
                                  {{0, 0.5, 0.9}, {0, 0, 0.7}, 40, 6, 25}};
// The closing order spreads grey 0.9 to 0.6 over twelve bands, a step of 0.025.
constexpr Order kSkyOrders12[] = {{{0.3, 0, 0.5}, {0, 0.4, 0.2}, 125, 1, 0},
                                  {{0.4, 0.1, 0.6}, {0.05, 0.45, 0.25}, 20, 1, 0},
                                  {{0.5, 0.2, 0.7}, {0.1, 0.5, 0.3}, 4, 1, 0},
                                  {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
                                  {{0.7, 0.7, 1}, {1, 1, 1}, 4, 1, 5},
                                  {{0.5, 0.6, 1}, {1, 1, 1}, 8, 1, 5},
                                  {{1, 1, 1}, {1, 1, 1}, 4, 1, 5},
                                  {{0.4, 0.5, 1}, {1, 1, 1}, 12, 1, 5},
                                  {{0.95, 0.95, 0.95}, {0.88, 0.95, 1}, 8, 1, 5},
                                  {{0.4, 0.5, 1}, {1, 1, 1}, 4, 1, 5},
                                  {{0.9, 0.9, 0.9}, {0.6, 0.6, 0.6}, 20, 12, 15}};
constexpr Order kSkyOrders13[] = {
    {{0.24, 0.24, 0.4}, {0.24, 0.24, 0.4}, 125, 1, 0}, {{0.27, 0.27, 0.45}, {0.27, 0.27, 0.45}, 20, 1, 0},
    {{0.3, 0.3, 0.5}, {0.3, 0.3, 0.5}, 4, 1, 0},       {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{0.65, 0.65, 0.65}, {0.25, 0.25, 0.25}, 4, 5, 3}, {{0.25, 0.25, 0.25}, {0.1, 0.1, 0.1}, 20, 8, 20}};
// Yellow runs to red, red to blue and blue to a darker blue. The second run starts at red 0.9, not
// 1, just below the colour the first was heading for.
constexpr Order kSkyOrders14[] = {
    {{0.4, 0.35, 0}, {0, 0.2, 0}, 125, 1, 0}, {{0.45, 0.4, 0}, {0, 0.3, 0}, 20, 1, 0},
    {{0.5, 0.3, 0}, {0, 0.4, 0}, 4, 1, 0},    {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{1, 1, 0}, {1, 0, 0}, 4, 5, 2},          {{0.9, 0, 0}, {0, 0, 0.8}, 12, 5, 3},
    {{0, 0, 0.8}, {0, 0, 0.3}, 20, 8, 20}};
constexpr Order kSkyOrders15[] = {
    {{0.3, 0, 0.6}, {0, 0.2, 0}, 125, 1, 0},    {{0.25, 0, 0.5}, {0, 0.3, 0}, 20, 1, 0},
    {{0.2, 0, 0.4}, {0, 0.4, 0}, 4, 1, 0},      {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{0.8, 0.1, 0}, {1, 1, 1}, 40, 1, 5},       {{0.7, 0, 0.8}, {0, 0.5, 0.9}, 4, 1, 5},
    {{0.7, 0.2, 0}, {0.88, 0.95, 1}, 20, 1, 5}, {{0.6, 0, 0.7}, {0, 0.5, 0.9}, 20, 1, 5},
    {{0.6, 0.25, 0}, {0.75, 0.9, 1}, 8, 1, 5},  {{0.5, 0, 0.6}, {0, 0.5, 0.9}, 10, 1, 5},
    {{0.5, 0.3, 0}, {0.65, 0.85, 1}, 4, 1, 5},  {{0.5, 0, 0.6}, {0, 0, 0.3}, 40, 6, 25}};
constexpr Order kSkyOrders17[] = {
    {{0.3, 0, 0.8}, {0, 0.4, 0.2}, 125, 1, 0}, {{0.4, 0, 0.9}, {0.05, 0.45, 0.25}, 20, 1, 0},
    {{0.5, 0, 1}, {0.1, 0.5, 0.3}, 4, 1, 0},   {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{0.8, 0.8, 1}, {1, 1, 1}, 10, 1, 5},      {{0.5, 0.7, 0.9}, {0, 0.5, 0.9}, 4, 1, 5},
    {{0.7, 0.7, 1}, {0.88, 0.95, 1}, 6, 1, 5}, {{0.3, 0.6, 0.9}, {0, 0.5, 0.9}, 10, 1, 5},
    {{0.6, 0.6, 1}, {0.75, 0.9, 1}, 4, 1, 5},  {{0, 0.5, 0.9}, {0, 0, 0.7}, 40, 8, 25}};
constexpr Order kSkyOrders19[] = {
    {{0.3, 0, 0.8}, {0, 0.2, 0}, 125, 1, 0}, {{0.4, 0, 0.9}, {0, 0.3, 0}, 20, 1, 0},
    {{0.5, 0, 1}, {0, 0.4, 0}, 4, 1, 0},     {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{1, 0.5, 0}, {0, 0, 0.8}, 4, 5, 2},     {{0, 0, 0.8}, {0, 0, 0.3}, 20, 8, 20}};
constexpr Order kSkyOrders20[] = {
    {{0.3, 0, 0.7}, {0, 0.2, 0}, 125, 1, 0}, {{0.4, 0, 0.8}, {0, 0.3, 0}, 20, 1, 0},
    {{0.5, 0, 0.9}, {0, 0.4, 0}, 4, 1, 0},   {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{1, 0, 0.3}, {0.5, 0, 0.8}, 4, 5, 2},   {{0.4, 0, 0.8}, {0, 0, 0.3}, 20, 8, 20}};
constexpr Order kSkyOrders21[] = {
    {{0.3, 0.3, 0}, {0, 0.2, 0}, 125, 1, 0}, {{0.4, 0.4, 0}, {0, 0.3, 0}, 20, 1, 0},
    {{0.5, 0.5, 0}, {0, 0.4, 0}, 4, 1, 0},   {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{0.8, 0.8, 0}, {0.5, 0.5, 0}, 4, 5, 3}, {{0.5, 0.5, 0}, {0.1, 0.1, 0.1}, 20, 8, 20}};
constexpr Order kSkyOrders22[] = {
    {{0.2, 0, 0.5}, {0, 0.2, 0}, 125, 1, 0},    {{0.3, 0, 0.6}, {0, 0.3, 0}, 20, 1, 0},
    {{0.4, 0, 0.7}, {0, 0.4, 0}, 4, 1, 0},      {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{0.4, 0, 0.4}, {1, 1, 1}, 40, 1, 5},       {{0, 0.5, 0.9}, {0, 0.5, 0.9}, 4, 1, 5},
    {{0.3, 0, 0.3}, {0.88, 0.95, 1}, 20, 1, 5}, {{0, 0.5, 0.7}, {0, 0.5, 0.9}, 20, 1, 5},
    {{0.2, 0, 0.2}, {0.75, 0.9, 1}, 8, 1, 5},   {{0, 0.3, 0.6}, {0, 0.5, 0.9}, 10, 1, 5},
    {{0.2, 0, 0.2}, {0.65, 0.85, 1}, 4, 1, 5},  {{0, 0.2, 0.5}, {0, 0, 0.3}, 40, 6, 25}};
constexpr Order kSkyOrders23[] = {
    {{0.5, 0.25, 0.4}, {0, 0, 0.7}, 125, 1, 0}, {{0.7, 0.35, 0.3}, {0, 0.2, 0.8}, 20, 1, 0},
    {{0.8, 0.4, 0.2}, {0, 0.4, 0.8}, 4, 1, 0},  {{0, 0, 0}, {0, 0, 0}, 2, 1, 0},
    {{1, 0.2, 0}, {0.2, 0.4, 1}, 4, 1, 4},      {{1, 0.5, 0}, {0.2, 0.4, 1}, 4, 7, 4},
    {{0, 0.4, 0.9}, {0, 0.1, 0.4}, 40, 6, 15}};

// Indexed by track type. Types 16, 18 and 24 have no list of their own, and a track built with an
// empty list has no sky orders: widths and band counts read as 0 and colours as opaque black.
constexpr std::array<std::span<const Order>, TrackData::kTrackTypeCount> kSkyOrderLists{{
    kSkyOrders0,  kSkyOrders1,  kSkyOrders2,  kSkyOrders3,  kSkyOrders4,  kSkyOrders5,  kSkyOrders6,
    kSkyOrders7,  kSkyOrders8,  kSkyOrders9,  kSkyOrders10, kSkyOrders11, kSkyOrders12, kSkyOrders13,
    kSkyOrders14, kSkyOrders15, {},           kSkyOrders17, {},           kSkyOrders19, kSkyOrders20,
    kSkyOrders21, kSkyOrders22, kSkyOrders23, {},
}};

// The wave colours of the tracks without wave orders, the stripes' sixteen bands from the top down;
// track 16 sets none.
constexpr Rgb kWaveColors5[] = {
    {0, 0, 0.2}, {0.6, 0, 0},  {0, 0, 0.5}, {0, 0.4, 0}, {0, 0, 0.3}, {0.25, 0, 0}, {0, 0, 0.2}, {0, 0.15, 0},
    {0, 0, 0.1}, {0.05, 0, 0}, {0, 0, 0},   {0, 0, 0},   {0, 0, 0},   {0, 0, 0},    {0, 0, 0},   {0, 0, 0}};
constexpr Rgb kWaveColors9[] = {{0, 0, 0.2},   {0.9, 0.3, 0}, {0.7, 0.2, 0}, {0.5, 0.1, 0.2},
                                {0.3, 0, 0.4}, {0.2, 0, 0.6}, {0.1, 0, 0.5}, {0, 0, 0.4},
                                {0, 0, 0.3},   {0, 0, 0.2},   {0, 0, 0.1},   {0, 0, 0.1},
                                {0, 0, 0.1},   {0, 0, 0.1},   {0, 0, 0.1},   {0, 0, 0.1}};
constexpr Rgb kWaveColors15[] = {{0, 0, 0.2},    {0.9, 0, 0.9}, {0.6, 0, 0.7},  {0.4, 0, 0.6},
                                 {0.3, 0, 0.5},  {0.2, 0, 0.4}, {0.15, 0, 0.3}, {0.1, 0, 0.2},
                                 {0.05, 0, 0.1}, {0, 0, 0},     {0, 0, 0},      {0, 0, 0},
                                 {0, 0, 0},      {0, 0, 0},     {0, 0, 0},      {0, 0, 0}};
// The greens go up and down from band to band, 0.9, 0.75, 0.82, 0.6, so neighbouring stripes stay
// apart while the water gets bluer.
constexpr Rgb kWaveColors17[] = {{0, 0, 0.2},    {0, 0.9, 0.85},  {0, 0.75, 0.85}, {0, 0.82, 0.88},
                                 {0, 0.6, 0.9},  {0, 0.67, 0.92}, {0, 0.45, 0.94}, {0, 0.52, 0.96},
                                 {0, 0.3, 0.98}, {0, 0.37, 1},    {0, 0.15, 1},    {0, 0.22, 1},
                                 {0, 0, 1},      {0, 0.7, 1},     {0, 0, 1},       {0, 0, 1}};
// The pattern of kWaveColors17 with the green lowered by 0.2 in bands 1 to 8.
constexpr Rgb kWaveColors18[] = {{0, 0, 0.2},    {0, 0.7, 0.85},  {0, 0.55, 0.85}, {0, 0.62, 0.88},
                                 {0, 0.4, 0.9},  {0, 0.47, 0.92}, {0, 0.25, 0.94}, {0, 0.32, 0.96},
                                 {0, 0.1, 0.98}, {0, 0.17, 1},    {0, 0, 1},       {0, 0, 1},
                                 {0, 0, 1},      {0, 0, 1},       {0, 0, 1},       {0, 0, 1}};
constexpr Rgb kWaveColors19[] = {{0, 0, 0.2},     {0.7, 0.6, 0.85},  {0.6, 0.45, 0.85}, {0.5, 0.52, 0.88},
                                 {0.4, 0.3, 0.9}, {0.3, 0.37, 0.92}, {0.2, 0.15, 0.94}, {0.2, 0.22, 0.96},
                                 {0.1, 0, 0.98},  {0, 0.07, 1},      {0, 0, 1},         {0, 0, 1},
                                 {0, 0, 1},       {0, 0, 1},         {0, 0, 1},         {0, 0, 1}};
constexpr Rgb kWaveColors20[] = {{0, 0, 0.2},     {0.5, 0.6, 0.65},  {0.5, 0.45, 0.65}, {0.4, 0.52, 0.68},
                                 {0.4, 0.3, 0.7}, {0.3, 0.37, 0.72}, {0.3, 0.15, 0.74}, {0.3, 0.22, 0.76},
                                 {0.2, 0, 0.78},  {0.1, 0.07, 0.8},  {0, 0, 0.8},       {0, 0, 0.8},
                                 {0, 0, 0.8},     {0, 0, 0.8},       {0, 0, 0.8},       {0, 0, 0.8}};
// Grey falls by 0.05 per band from 0.4 to 0.05, and the rest is black.
constexpr Rgb kWaveColors21[] = {{0, 0, 0.2},        {0.4, 0.4, 0.4}, {0.35, 0.35, 0.35}, {0.3, 0.3, 0.3},
                                 {0.25, 0.25, 0.25}, {0.2, 0.2, 0.2}, {0.15, 0.15, 0.15}, {0.1, 0.1, 0.1},
                                 {0.05, 0.05, 0.05}, {0, 0, 0},       {0, 0, 0},          {0, 0, 0},
                                 {0, 0, 0},          {0, 0, 0},       {0, 0, 0},          {0, 0, 0}};
constexpr Rgb kWaveColors22[] = {{0, 0, 0.2},     {0.4, 0.5, 0.65},  {0.4, 0.35, 0.65}, {0.4, 0.42, 0.68},
                                 {0.4, 0.2, 0.7}, {0.3, 0.27, 0.72}, {0.3, 0.05, 0.74}, {0.3, 0.12, 0.76},
                                 {0.3, 0, 0.78},  {0.3, 0, 0.8},     {0.1, 0, 0.8},     {0.1, 0, 0.8},
                                 {0.1, 0, 0.8},   {0, 0, 0.8},       {0, 0, 0.8},       {0, 0, 0.8}};
constexpr Rgb kWaveColors24[] = {{0, 0, 0.2},   {0.8, 0, 0.2},  {0.7, 0, 0.2}, {0.6, 0, 0.25},
                                 {0.5, 0, 0.3}, {0.4, 0, 0.35}, {0.3, 0, 0.4}, {0.2, 0, 0.4},
                                 {0.1, 0, 0.4}, {0, 0, 0.35},   {0, 0, 0.3},   {0, 0, 0.25},
                                 {0, 0, 0.35},  {0, 0, 0.3},    {0, 0, 0.2},   {0, 0, 0.1}};

// Indexed by track type and filled just where kWaveOrderLists is empty, apart from type 16. A
// track given both would have its colours copied and its orders appended as well.
constexpr std::array<std::span<const Rgb>, TrackData::kTrackTypeCount> kWaveColors{{
    {},
    {},
    {},
    {},
    {},
    kWaveColors5,
    {},
    {},
    {},
    kWaveColors9,
    {},
    {},
    {},
    {},
    {},
    kWaveColors15,
    {},
    kWaveColors17,
    kWaveColors18,
    kWaveColors19,
    kWaveColors20,
    kWaveColors21,
    kWaveColors22,
    {},
    kWaveColors24,
}};
// Has to pass before a type is used as an index: cast to std::size_t, a negative type would become
// a huge number.
bool isTrackType(int type) {
    return type >= 0 && type < TrackData::kTrackTypeCount;
}

} // namespace

const char* TrackData::nameKeyForType(int type) {
    return isTrackType(type) ? kNames[std::size_t(type)].name : kNoTrackName;
}

// Tracks 0 to 15 fall into groups of four, each with one bit: 0-3 give 1, 4-7 give 2, 8-11 give 4
// and 12-15 give 8. Track 6 gives 1 << 1 = 2. The other tracks belong to no group and answer 0, so
// the result can be tested as a mask.
int TrackData::rozaClassForTrack(int type) {
    if (type < 0 || type > 15)
        return 0;
    return 1 << (type / 4);
}

const char* TrackData::getMusicForTrack(int type) {
    return isTrackType(type) ? kNames[std::size_t(type)].music : kDefaultMusic;
}

// kFallbackMapsTrack is used as an index without a check, so it has to be a valid type itself.
TrackTileMaps TrackData::tileMapsForTrack(int type) {
    return kNames[std::size_t(isTrackType(type) ? type : kFallbackMapsTrack)].maps;
}

// Tells whose colours a track wears. The credits track borrows those of the fallback track, and it
// is tested first so that this holds whether or not its own number is in the tables. Only the
// colours go through here: buildTrack() looks up the bumps with the type it was given.
int TrackData::lookOfTrack(int type) {
    if (type == kCreditsTrack)
        return kFallbackMapsTrack;
    return isTrackType(type) ? type : -1;
}

// An unknown type still gives a usable track: no orders, no bumps and kMaxKeyPoints key points,
// which is flat water.
void TrackData::buildTrack(int type) {
    // The counts go to zero before the colours are built, because the orders are appended at the
    // count; otherwise a second build would add its orders behind those of the first.
    mWaveOrdersNumber = 0;
    mSkyOrdersNumber = 0;
    buildWaveColors(type);
    buildSkyColors(type);
    mName = type;
    mBumbsNumber = 0;
    mKeyPointsNumber = kMaxKeyPoints;
    // A placeholder under the cursor that the first bump overwrites; on a course without bumps it stays,
    // and since the surface never asks for key index 0 it never matches.
    mTrackPoints[0] = {0, 10, 0};
    if (!isTrackType(type))
        return;
    const CourseShape& shape = kShapes[std::size_t(type)];
    for (const Bump& bump : shape.bumps)
        addPoint(bump.key, bump.width, bump.height);
    mKeyPointsNumber = shape.keyPoints;
}

void TrackData::buildWaveColors(int type) {
    type = lookOfTrack(type);
    if (!isTrackType(type))
        return;
    const std::span<const Rgb> colors = kWaveColors[std::size_t(type)];
    // Bounded by both sizes, so a list longer than mWaveColors is cut and a shorter one leaves the
    // later bands as they were.
    for (std::size_t i = 0; i < colors.size() && i < mWaveColors.size(); ++i)
        mWaveColors[i] = colors[i].opaque();
    for (const Order& order : kWaveOrderLists[std::size_t(type)])
        addWaveOrder(order.from.opaque(), order.to.opaque(), order.width, order.lines, order.increase);
}

void TrackData::buildSkyColors(int type) {
    type = lookOfTrack(type);
    if (!isTrackType(type))
        return;
    for (const Order& order : kSkyOrderLists[std::size_t(type)])
        addSkyOrder(order.from.opaque(), order.to.opaque(), order.width, order.lines, order.increase);
}

// Appends behind the last bump. False when the list is full, and then nothing changes. The key is
// stored as a float beside the width and height; keys this small convert back to int exactly.
bool TrackData::addPoint(int keyIndex, float width, float height) {
    if (mBumbsNumber < 0 || mBumbsNumber >= kMaxBumps)
        return false;
    mTrackPoints[std::size_t(mBumbsNumber)] = {static_cast<float>(keyIndex), width, height};
    ++mBumbsNumber;
    return true;
}

// Answers -1 without a current bump, which equals no key index, so the surface lays a plain key
// point.
int TrackData::getCurrentTrackBumpLocation() const {
    return cursorInList() ? static_cast<int>(mTrackPoints[std::size_t(mCurrentPoint)][0]) : -1;
}

float TrackData::getCurrentBumpWidth() const {
    return cursorInList() ? mTrackPoints[std::size_t(mCurrentPoint)][1] : 0;
}

float TrackData::getCurrentBumpHeight() const {
    return cursorInList() ? mTrackPoints[std::size_t(mCurrentPoint)][2] : 0;
}

// The cursor may come to rest at kMaxBumps, one past the last slot, and goes no further however
// often this is called.
void TrackData::nextPoint() {
    if (mCurrentPoint < kMaxBumps)
        ++mCurrentPoint;
}

CourseColor TrackData::getWaveColor(int n) const {
    return waveColorInRange(n) ? mWaveColors[std::size_t(n)] : CourseColor{};
}

// Writes one order across the five parallel arrays at index count and raises the count last, so an
// order is counted once all its fields are set. A full set answers false and stays as it is.
bool TrackData::add(Orders& orders, int& count, CourseColor from, CourseColor to, int width, int lines,
                    int increase) {
    if (count < 0 || count >= kMaxOrders)
        return false;
    const auto i = std::size_t(count);
    orders.ColorFrom[i] = from;
    orders.ColorTo[i] = to;
    orders.LineWidth[i] = width;
    orders.Lines[i] = lines;
    orders.Increase[i] = increase;
    ++count;
    return true;
}

bool TrackData::addWaveOrder(CourseColor from, CourseColor to, int width, int lines, int increase) {
    return add(mWaveOrders, mWaveOrdersNumber, from, to, width, lines, increase);
}

// mOrders holds the sky's orders, mWaveOrders those of the water; each set has its own count.
bool TrackData::addSkyOrder(CourseColor from, CourseColor to, int width, int lines, int increase) {
    return add(mOrders, mSkyOrdersNumber, from, to, width, lines, increase);
}

// Bounds the index by the number of orders in use, not by the array size, so leftovers of a longer
// earlier list are not read. Outside it answers 0, which a caller sees as an order with no width
// and no bands.
int TrackData::field(const std::array<int, kMaxOrders>& values, int count, int order) {
    return order >= 0 && order < count ? values[std::size_t(order)] : 0;
}

int TrackData::getWaveOrderWidth(int order) const {
    return field(mWaveOrders.LineWidth, mWaveOrdersNumber, order);
}

int TrackData::getWaveOrderLines(int order) const {
    return field(mWaveOrders.Lines, mWaveOrdersNumber, order);
}

int TrackData::getWaveOrderIncrease(int order) const {
    return field(mWaveOrders.Increase, mWaveOrdersNumber, order);
}

int TrackData::getSkyOrderWidth(int order) const {
    return field(mOrders.LineWidth, mSkyOrdersNumber, order);
}

int TrackData::getSkyOrderLines(int order) const {
    return field(mOrders.Lines, mSkyOrdersNumber, order);
}

int TrackData::getSkyOrderIncrease(int order) const {
    return field(mOrders.Increase, mSkyOrdersNumber, order);
}

// An order out of range is opaque black. The band number is not bounded: from 0 to lines - 1 it
// walks from the start colour to one step before the end colour, and a band equal to lines gives
// the end colour itself. In the second order of kWaveOrders0 blue runs from 0.3 to 0.9 in three
// bands, so bands 0, 1 and 2 have 0.3, 0.5 and 0.7.
CourseColor TrackData::color(const Orders& orders, int count, int order, int line) {
    if (order < 0 || order >= count)
        return {0, 0, 0, 1};
    const auto i = std::size_t(order);
    const CourseColor from = orders.ColorFrom[i];
    const CourseColor to = orders.ColorTo[i];
    const int lines = orders.Lines[i];
    // An order without bands has no steps to divide into: it stays at its start colour.
    if (lines == 0)
        return {from.r, from.g, from.b, 1};
    const auto j = static_cast<float>(line);
    const auto n = static_cast<float>(lines);
    return {from.r + j * (to.r - from.r) / n, from.g + j * (to.g - from.g) / n,
            from.b + j * (to.b - from.b) / n, 1};
}

CourseColor TrackData::getWaveOrderColor(int order, int line) const {
    return color(mWaveOrders, mWaveOrdersNumber, order, line);
}

CourseColor TrackData::getSkyOrderColor(int order, int line) const {
    return color(mOrders, mSkyOrdersNumber, order, line);
}

// Adds in a wider type and holds the sum to the range of int, so large band counts cannot overflow
// it. The second loop bound keeps the index inside the array whatever the count says. Track 0's
// wave orders give 1 + 3 + 10 = 14.
int TrackData::totalLines(const Orders& orders, int count) {
    long long total = 0;
    for (int i = 0; i < count && i < kMaxOrders; ++i)
        total += orders.Lines[std::size_t(i)];
    return static_cast<int>(
        std::clamp<long long>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int TrackData::getTotalWaveLines() const {
    return totalLines(mWaveOrders, mWaveOrdersNumber);
}

int TrackData::getTotalSkyLines() const {
    return totalLines(mOrders, mSkyOrdersNumber);
}

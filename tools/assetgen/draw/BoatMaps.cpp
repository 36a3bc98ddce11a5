#include "tools/assetgen/draw/BoatMaps.h"

#include "tools/assetgen/draw/SpriteSheetPacker.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

using Point = PixelCanvas::Point;

// The boat inks. Hulls are mostly the light ones, so that a pilot's tint still reads on them.
constexpr Color kBoatMapWhite = Color::hex(0xf2efe6);
constexpr Color kShade = Color::hex(0xb4b2c6);
constexpr Color kCream = Color::hex(0xfff1c8);
constexpr Color kSilver = Color::hex(0xd8dce6);
constexpr Color kBoatMapRed = Color::hex(0xd6323f);
constexpr Color kRedDark = Color::hex(0x8c1f3a);
constexpr Color kFlame = Color::hex(0xff6a2a);
constexpr Color kOrange = Color::hex(0xff9a3c);
constexpr Color kBoatMapYellow = Color::hex(0xffe14d);
constexpr Color kBoatMapGold = Color::hex(0xe0a830);
constexpr Color kBoatMapLeaf = Color::hex(0x6cc24a);
constexpr Color kLeafDark = Color::hex(0x3a8a3a);
constexpr Color kSky = Color::hex(0xa8d4ff);
constexpr Color kBlue = Color::hex(0x4a7ad8);
constexpr Color kGlass = Color::hex(0x8fd3e8);
constexpr Color kPink = Color::hex(0xffb0d0);
constexpr Color kBoatMapPurple = Color::hex(0xa070d8);
constexpr Color kBoatMapTan = Color::hex(0xd8a36a);
constexpr Color kBoatMapWood = Color::hex(0x9a6238);
constexpr Color kWoodDark = Color::hex(0x6b3f2a);
constexpr Color kChrome = Color::hex(0x6f7690);
constexpr Color kGrey = Color::hex(0x4a4a58);
constexpr Color kBoatMapInk = Color::hex(0x120b1e);

constexpr std::array kInks{
    kBoatMapWhite,  kShade,       kCream,       kSilver,   kBoatMapRed, kRedDark, kFlame,     kOrange,
    kBoatMapYellow, kBoatMapGold, kBoatMapLeaf, kLeafDark, kSky,        kBlue,    kGlass,     kPink,
    kBoatMapPurple, kBoatMapTan,  kBoatMapWood, kWoodDark, kChrome,     kGrey,    kBoatMapInk};

constexpr std::array<BoatMaps::Type, BoatMaps::kTypes> kBoatTypes{{
    {"woodenboat.tmx", "woodenboat.png", 15},
    {"chaloupeboat.tmx", "chaloupeboat.png", 17},
    {"sapinboat.tmx", "sapinboat.png", 15},
    {"flameboat.tmx", "flameboat.png", 10},
    {"zazounboat.tmx", "zazounboat.png", 15},
    {"lutinboat.tmx", "lutinboat.png", 10},
    {"cocoonboat.tmx", "cocoonboat.png", 15},
    {"whaleboat.tmx", "whaleboat.png", 12},
    {"skidooboat.tmx", "skidooboat.png", 17},
    {"sharkboat.tmx", "sharkboat.png", 15},
    {"casualFridayboat.tmx", "casualFridayRoza.png", 17},
    {"wizardboat.tmx", "wizardboat.png", 12},
    {"circusboatII.tmx", "circusboatII.png", 17},
    {"couciboat.tmx", "couciboat.png", 15},
    {"beastboat.tmx", "beastRoza.png", 17},
    {"sharkboatII.tmx", "sharkboatII.png", 17},
    {"antagonistboat.tmx", "antagonistboat.png", 17},
    {"blueribbonboat.tmx", "blueribbonboat.png", 15},
    {"miniSpeedboat.tmx", "miniSpeedRoza.png", 17},
    {"bluebirdboat.tmx", "bluebirdboat.png", 17},
    {"planeboat.tmx", "planeRoza.png", 17},
    {"oysterboat.tmx", "oysterboat.png", 15},
    {"circusboat.tmx", "circusboat.png", 17},
    {"cigarboat.tmx", "cigarboat.png", 17},
    {"rocketboat.tmx", "rocketboat.png", 10},
    {"speedboat.tmx", "speedRoza.png", 17},
    {"veyronboat.tmx", "veyronboat.png", 15},
    {"yellowstrikeboat.tmx", "yellowstrikeboat.png", 13},
    {"codeXboat.tmx", "codeXRoza.png", 17},
    {"silverboat.tmx", "silverboat.png", 13},
    {"supercigarboat.tmx", "supercigarboat.png", 17},
    {"darkKnightboat.tmx", "darkKnightboat.png", 17},
    {"spaceboat.tmx", "spaceRoza.png", 17},
    {"centurionboat.tmx", "centurionboat.png", 17},
    {"spearArrowboat.tmx", "spearArrowRoza.png", 17},
    {"cigarboatII.tmx", "cigarboatII.png", 17},
    {"dolphinboat.tmx", "dolphinboat.png", 12},
    {"redfuryboat.tmx", "redfuryboat.png", 12},
    {"triangleboat.tmx", "triangleboat.png", 17},
    {"noseboat.tmx", "noseboat.png", 15},
    {"mohawkboat.tmx", "mohawkboat.png", 15},
    {"wingmenboat.tmx", "wingmenboat.png", 17},
    {"potatoeboat.tmx", "potatoeboat.png", 17},
    {"cobraboat.tmx", "cobraboat.png", 17},
    {"coneboat.tmx", "coneboat.png", 17},
    {"spikeboat.tmx", "spikeboat.png", 17},
    {"silverboatSpecial.tmx", "silverboatSpecial.png", 13},
    {"zazounboatSpecial.tmx", "zazounboatSpecial.png", 15},
    {"antagonistboatSpecial.tmx", "antagonistboatSpecial.png", 17},
    {"steamboat.tmx", "steamboat.png", 17},
    {"blastboat.tmx", "blastboat.png", 17},
    {"splipboat.tmx", "splipboat.png", 17},
}};

std::uint32_t gidOf(Color colour) {
    for (std::size_t i = 0; i < kInks.size(); ++i)
        if (kInks[i] == colour)
            return std::uint32_t(i + 1);
    throw std::invalid_argument("boat art uses a colour outside the boat inks");
}

// The drawing kit of the boats: a canvas as long as a boat and as high as its depth, with hulls whose keel
// is the bottom row. Rows are canvas rows (0 at the top); `h` is the canvas height.
class Shipwright {
public:
    explicit Shipwright(int depth, int length = BoatMaps::kLength) : c(length, depth), h(depth) {}

    int deck(int rows) const { return h - rows; }

    // A speedboat: a flat deck from the stern at x0, rising to the bow's point at x1, the underside
    // sweeping up to it from a flat keel.
    void speedHull(int x0, int x1, int rows, Color body, int rise = 2) {
        const int top = deck(rows);
        const std::array<Point, 6> hull{
            {{x0, top}, {x1 - 7, top}, {x1, top - rise}, {x1 - 3, h - 2}, {x1 - 7, h - 1}, {x0 + 1, h - 1}}};
        c.fillPolygon(hull, body);
    }
    // A rowing boat's curve: both ends higher than the waist, the keel shorter than the gunwale.
    void roundHull(int x0, int x1, int rows, Color body) {
        const int top = deck(rows);
        const std::array<Point, 6> hull{
            {{x0, top - 1}, {x0 + 3, top}, {x1 - 3, top}, {x1, top - 1}, {x1 - 4, h - 1}, {x0 + 4, h - 1}}};
        c.fillPolygon(hull, body);
    }
    // Recolours what is already drawn on row y between x0 and x1.
    void band(int y, Color colour, int x0 = 0, int x1 = BoatMaps::kLength - 1) {
        for (int x = x0; x <= x1; ++x)
            if (!c.at(x, y).transparent())
                c.set(x, y, colour);
    }
    void keel(Color colour) { band(h - 1, colour); }
    // A pilot's helmet (3 x 3) with its visor looking right, its top-left at (x, y).
    void pilot(int x, int y, Color helmet) {
        c.fillRect(x, y, 3, 3, helmet);
        c.set(x + 2, y + 1, kGlass);
    }
    // A slanted windshield rising from the deck at (x, y): 3 wide at the foot.
    void windshield(int x, int y, int tall = 3) {
        const std::array<Point, 4> glass{{{x, y}, {x + 1, y - tall + 1}, {x + 2, y - tall + 1}, {x + 3, y}}};
        c.fillPolygon(glass, kGlass);
        c.set(x + 2, y - tall + 2, kBoatMapWhite);
    }
    // An outboard motor hanging off the stern, its top at row y.
    void outboard(int y, int tall = 4, int x = 0) {
        c.fillRect(x, y, 2, tall, kChrome);
        c.set(x + 1, y, kShade);
    }
    PixelCanvas finish() {
        c.outline(kBoatMapInk);
        return std::move(c);
    }

    PixelCanvas c;
    int h;
};

// ---- The boats, by type

PixelCanvas wooden(int d) {
    Shipwright s(d);
    s.roundHull(2, 27, 6, kBoatMapTan);
    for (int y = s.deck(6); y < d; y += 2)
        s.band(y, kBoatMapWood);
    s.band(s.deck(6), kWoodDark);
    // A rower in a straw hat and his oar.
    s.c.fillRect(13, d - 9, 3, 3, kBoatMapRed);
    s.c.fillRect(12, d - 11, 5, 1, kBoatMapYellow);
    s.c.fillRect(13, d - 12, 3, 1, kBoatMapYellow);
    s.c.line({9, d - 8}, {4, d - 2}, kWoodDark);
    s.c.fillRect(2, d - 2, 3, 1, kBoatMapWood);
    return s.finish();
}

PixelCanvas chaloupe(int d) {
    Shipwright s(d);
    s.roundHull(2, 27, 6, kBoatMapWhite);
    s.band(d - 5, kBoatMapRed);
    s.keel(kShade);
    // Mast, sail and pennant.
    s.c.vline(13, d - 16, d - 7, kBoatMapWood);
    const std::array<Point, 3> sail{{{14, d - 15}, {14, d - 7}, {23, d - 7}}};
    s.c.fillPolygon(sail, kCream);
    s.c.line({15, d - 12}, {19, d - 8}, kShade);
    s.c.fillRect(10, d - 16, 3, 2, kBoatMapRed);
    return s.finish();
}

PixelCanvas sapin(int d) {
    Shipwright s(d);
    s.speedHull(1, 28, 5, kBoatMapWhite);
    s.band(d - 3, kLeafDark);
    s.keel(kShade);
    // A fir tree on deck with a star on top.
    s.c.fillRect(13, d - 7, 2, 2, kBoatMapWood);
    for (int i = 0; i < 3; ++i) {
        const int base = d - 7 - i * 2;
        const std::array<Point, 3> tier{{{9 + i, base}, {13, base - 4 + i}, {18 - i, base}}};
        s.c.fillPolygon(tier, i % 2 ? kLeafDark : kBoatMapLeaf);
    }
    s.c.set(13, d - 15, kBoatMapYellow);
    s.c.set(11, d - 9, kBoatMapRed);
    s.c.set(15, d - 11, kBoatMapYellow);
    s.pilot(22, d - 8, kBoatMapRed);
    s.outboard(d - 6);
    return s.finish();
}

PixelCanvas flame(int d) {
    Shipwright s(d);
    s.speedHull(2, 28, 5, kCream, 1);
    // Flames licking back along the hull.
    for (int x = 4; x < 24; x += 4) {
        const std::array<Point, 3> tongue{{{x, d - 2}, {x + 6, d - 3}, {x + 1, d - 5}}};
        s.c.fillPolygon(tongue, x % 8 ? kFlame : kOrange);
        s.c.set(x + 2, d - 3, kBoatMapYellow);
    }
    s.pilot(12, d - 8, kFlame);
    s.windshield(17, d - 6, 2);
    // Fire from the stern.
    s.c.fillRect(0, d - 6, 2, 2, kOrange);
    s.c.set(0, d - 7, kBoatMapYellow);
    s.c.set(1, d - 4, kFlame);
    return s.finish();
}

// Icarus' wings, spread over the deck from (x, y).
void wings(Shipwright& s, int x, int y, Color feather, Color tip) {
    for (int i = 0; i < 4; ++i) {
        s.c.hline(x + i, x + 11 - i, y - i * 2, feather);
        s.c.hline(x + i + 1, x + 10 - i, y - i * 2 - 1, feather);
        s.c.set(x + i, y - i * 2, tip);
    }
    s.c.hline(x + 2, x + 9, y + 1, tip);
}

PixelCanvas zazoun(int d, bool special) {
    Shipwright s(d);
    const Color body = special ? kCream : kBoatMapWhite, trim = special ? kBoatMapGold : kSky;
    s.speedHull(1, 28, 5, body);
    s.band(d - 3, trim);
    s.keel(kShade);
    wings(s, 6, d - 7, special ? kBoatMapYellow : kBoatMapWhite, special ? kBoatMapGold : kShade);
    s.pilot(19, d - 8, special ? kBoatMapGold : kBlue);
    s.windshield(22, d - 6);
    s.outboard(d - 6);
    return s.finish();
}

PixelCanvas lutin(int d) {
    Shipwright s(d);
    s.speedHull(2, 27, 4, kBoatMapLeaf, 1);
    s.band(d - 3, kBoatMapRed);
    s.keel(kLeafDark);
    // An elf: a face under a tall pointed hat whose tip flops back with a bell.
    s.c.fillRect(13, d - 6, 3, 2, kPink);
    s.c.set(15, d - 6, kBoatMapInk);
    const std::array<Point, 3> hat{{{12, d - 6}, {16, d - 6}, {9, d - 10}}};
    s.c.fillPolygon(hat, kLeafDark);
    s.c.set(8, d - 10, kBoatMapYellow);
    s.c.hline(12, 16, d - 6, kBoatMapRed);
    s.outboard(d - 5, 3);
    return s.finish();
}

PixelCanvas cocoon(int d) {
    Shipwright s(d);
    s.c.fillEllipse(15, d - 6, 13, 5, kCream);
    // Silk wound round it, and a round window.
    for (int x = 5; x < 27; x += 4)
        s.c.line({x, d - 10}, {x + 2, d - 2}, kShade);
    s.c.fillCircle(20, d - 7, 2, kGlass);
    s.c.set(20, d - 8, kBoatMapWhite);
    s.c.fillRect(3, d - 1, 24, 1, kShade);
    s.c.fillRect(15, d - 14, 1, 3, kShade);
    return s.finish();
}

PixelCanvas whale(int d) {
    Shipwright s(d);
    // A whale's body, its tail raised at the stern, its spout on top.
    s.c.fillEllipse(17, d - 4, 11, 4, kSky);
    s.c.fillRect(6, d - 3, 10, 3, kSky);
    s.band(d - 1, kBoatMapWhite);
    s.band(d - 2, kBoatMapWhite, 14, 28);
    const std::array<Point, 4> tail{{{6, d - 3}, {2, d - 8}, {5, d - 7}, {8, d - 4}}};
    s.c.fillPolygon(tail, kSky);
    s.c.fillRect(1, d - 9, 3, 1, kSky);
    s.c.set(24, d - 5, kBoatMapInk);
    s.c.hline(22, 27, d - 2, kBlue);
    s.c.vline(16, d - 11, d - 9, kGlass);
    s.c.hline(14, 18, d - 12, kGlass);
    return s.finish();
}

PixelCanvas skidoo(int d) {
    Shipwright s(d);
    // A jet ski and its rider standing at the handlebars.
    s.speedHull(6, 26, 4, kBoatMapYellow, 2);
    s.band(d - 3, kBoatMapWhite);
    s.keel(kShade);
    s.c.fillRect(11, d - 6, 6, 2, kGrey);
    s.c.line({18, d - 5}, {20, d - 9}, kChrome);
    s.c.hline(19, 21, d - 9, kGrey);
    s.c.fillRect(13, d - 12, 3, 6, kBoatMapRed);
    s.c.line({15, d - 10}, {19, d - 9}, kPink);
    s.pilot(13, d - 15, kBoatMapWhite);
    s.c.fillRect(2, d - 3, 4, 1, kGlass);
    s.c.set(3, d - 4, kBoatMapWhite);
    return s.finish();
}

PixelCanvas shark(int d, bool second) {
    Shipwright s(d);
    const Color skin = second ? kSky : kSilver;
    s.speedHull(1, 28, 7, skin, 1);
    s.band(d - 1, kBoatMapWhite);
    s.band(d - 2, kBoatMapWhite, 10, 29);
    // Dorsal fin, gills, eye and teeth.
    const std::array<Point, 3> fin{{{10, d - 7}, {14, d - 13}, {16, d - 7}}};
    s.c.fillPolygon(fin, skin);
    if (second) {
        const std::array<Point, 3> small{{{4, d - 7}, {5, d - 10}, {7, d - 7}}};
        s.c.fillPolygon(small, skin);
        for (int x = 6; x < 20; x += 4)
            s.c.vline(x, d - 6, d - 4, kBlue);
    }
    for (int x = 18; x <= 20; x += 2)
        s.c.vline(x, d - 6, d - 4, kShade);
    s.c.set(24, d - 6, kBoatMapInk);
    for (int x = 21; x < 27; x += 2)
        s.c.set(x, d - 3, kBoatMapInk);
    return s.finish();
}

PixelCanvas casualFriday(int d) {
    Shipwright s(d);
    s.roundHull(2, 27, 5, kBoatMapWhite);
    s.band(d - 3, kSky);
    s.keel(kShade);
    // A deck chair under a striped parasol, with a drink.
    const std::array<Point, 3> parasol{{{7, d - 12}, {15, d - 16}, {23, d - 12}}};
    s.c.fillPolygon(parasol, kBoatMapRed);
    for (int x = 9; x <= 21; x += 4)
        s.c.line({x, d - 12}, {15, d - 16}, kBoatMapWhite);
    s.c.vline(15, d - 12, d - 6, kBoatMapWood);
    s.c.line({9, d - 6}, {12, d - 9}, kOrange);
    s.c.hline(12, 17, d - 6, kOrange);
    s.c.fillRect(19, d - 8, 2, 2, kBoatMapYellow);
    s.c.set(20, d - 9, kBoatMapLeaf);
    return s.finish();
}

PixelCanvas wizard(int d) {
    Shipwright s(d);
    s.speedHull(1, 28, 5, kBoatMapPurple);
    s.band(d - 3, kBoatMapYellow);
    s.keel(kShade);
    for (int x = 4; x < 22; x += 5)
        s.c.set(x, d - 4, kBoatMapYellow);
    // The wizard: a face with a white beard under a tall starred hat.
    s.c.fillRect(14, d - 8, 3, 2, kPink);
    s.c.fillRect(14, d - 6, 3, 2, kBoatMapWhite);
    const std::array<Point, 3> hat{{{12, d - 8}, {18, d - 8}, {15, d - 12}}};
    s.c.fillPolygon(hat, kBoatMapPurple);
    s.c.set(15, d - 10, kBoatMapYellow);
    s.c.line({19, d - 10}, {20, d - 5}, kBoatMapWood);
    s.c.set(19, d - 11, kBoatMapYellow);
    return s.finish();
}

PixelCanvas circus(int d, bool second) {
    Shipwright s(d);
    const Color stripe = second ? kBlue : kBoatMapRed, body = second ? kBoatMapWhite : kBoatMapYellow;
    s.roundHull(1, 28, 5, body);
    s.band(d - 3, stripe);
    s.keel(kShade);
    // The big top: striped walls, a peaked roof and its pennant.
    for (int x = 8; x <= 21; ++x)
        s.c.vline(x, d - 9, d - 6, (x / 2) % 2 ? stripe : kBoatMapWhite);
    const std::array<Point, 3> roof{{{7, d - 9}, {14, d - 14}, {22, d - 9}}};
    s.c.fillPolygon(roof, stripe);
    s.c.line({10, d - 10}, {14, d - 13}, kBoatMapWhite);
    s.c.line({18, d - 10}, {14, d - 13}, kBoatMapWhite);
    s.c.vline(14, d - 16, d - 14, kBoatMapWood);
    s.c.fillRect(15, d - 16, 2, 1, kBoatMapYellow);
    s.c.fillRect(13, d - 8, 3, 2, kBoatMapInk);
    return s.finish();
}

PixelCanvas couci(int d) {
    Shipwright s(d);
    // A cuckoo-clock boat: a little chalet on the hull, its bird darting out at the bow.
    s.roundHull(2, 25, 5, kBoatMapTan);
    s.band(d - 5, kBoatMapWood);
    s.keel(kWoodDark);
    s.c.fillRect(6, d - 10, 10, 5, kCream);
    const std::array<Point, 3> roof{{{4, d - 10}, {11, d - 14}, {18, d - 10}}};
    s.c.fillPolygon(roof, kWoodDark);
    s.c.fillCircle(11, d - 8, 1, kBoatMapInk);
    s.c.line({12, d - 8}, {20, d - 9}, kBoatMapWood);
    s.c.fillRect(20, d - 11, 4, 3, kSky);
    s.c.set(23, d - 11, kBoatMapInk);
    s.c.fillRect(24, d - 10, 2, 1, kOrange);
    s.c.fillRect(19, d - 10, 1, 2, kBlue);
    return s.finish();
}

PixelCanvas beast(int d) {
    Shipwright s(d);
    s.speedHull(1, 28, 7, kBoatMapLeaf, 1);
    s.keel(kLeafDark);
    // Jaws at the bow, a great eye, horns and spines on the back.
    for (int x = 19; x < 27; x += 2) {
        s.c.set(x, d - 4, kBoatMapWhite);
        s.c.set(x + 1, d - 3, kBoatMapWhite);
    }
    s.c.hline(18, 27, d - 4, kRedDark);
    s.c.fillRect(19, d - 7, 3, 2, kBoatMapYellow);
    s.c.set(20, d - 7, kBoatMapInk);
    s.c.line({17, d - 8}, {15, d - 12}, kCream);
    s.c.line({21, d - 8}, {23, d - 12}, kCream);
    for (int x = 3; x < 15; x += 3) {
        const std::array<Point, 3> spine{{{x, d - 7}, {x + 1, d - 10}, {x + 2, d - 7}}};
        s.c.fillPolygon(spine, kLeafDark);
    }
    return s.finish();
}

PixelCanvas antagonist(int d, bool special) {
    Shipwright s(d);
    const Color body = special ? kBoatMapPurple : kShade, spike = special ? kBoatMapYellow : kBoatMapRed;
    s.speedHull(1, 28, 6, body);
    s.band(d - 3, kGrey);
    s.keel(kGrey);
    // Spikes along the deck and a skull on the bow.
    for (int x = 2; x < 21; x += 3) {
        const std::array<Point, 3> point{{{x, d - 6}, {x + 1, d - 9}, {x + 2, d - 6}}};
        s.c.fillPolygon(point, spike);
    }
    s.c.fillRect(19, d - 5, 3, 2, kBoatMapWhite);
    s.c.set(19, d - 5, kBoatMapInk);
    s.c.set(21, d - 5, kBoatMapInk);
    s.c.set(20, d - 3, kBoatMapWhite);
    s.pilot(12, d - 12, kGrey);
    s.c.set(14, d - 11, kBoatMapRed);
    s.windshield(15, d - 7);
    return s.finish();
}

PixelCanvas blueRibbon(int d) {
    Shipwright s(d);
    s.speedHull(1, 28, 5, kBoatMapWhite);
    s.band(d - 3, kBlue);
    s.keel(kShade);
    // A prize rosette with its two ribbons, the pilot behind the screen.
    s.c.fillCircle(9, d - 10, 3, kBlue);
    s.c.fillCircle(9, d - 10, 1, kBoatMapYellow);
    s.c.line({8, d - 7}, {6, d - 5}, kBlue);
    s.c.line({10, d - 7}, {12, d - 5}, kBlue);
    s.pilot(16, d - 8, kBlue);
    s.windshield(20, d - 6);
    s.outboard(d - 6);
    return s.finish();
}

PixelCanvas speedboat(int d, int x0, int x1, Color body, Color stripe, Color helmet) {
    Shipwright s(d);
    s.speedHull(x0, x1, 5, body, 3);
    s.band(d - 4, stripe);
    s.band(d - 3, stripe);
    s.keel(kShade);
    s.pilot((x0 + x1) / 2 - 3, d - 8, helmet);
    s.windshield((x0 + x1) / 2 + 1, d - 6, 3);
    s.outboard(d - 7, 5, std::max(0, x0 - 2));
    return s.finish();
}

PixelCanvas bluebird(int d) {
    Shipwright s(d);
    // A blue bird sitting on the water: round body, raised wing, orange beak, tail feathers.
    s.c.fillEllipse(15, d - 5, 12, 4, kSky);
    s.band(d - 1, kBoatMapWhite);
    s.band(d - 2, kBoatMapWhite, 12, 26);
    s.c.fillCircle(23, d - 10, 3, kSky);
    s.c.fillRect(27, d - 10, 2, 1, kOrange);
    s.c.set(24, d - 11, kBoatMapInk);
    const std::array<Point, 4> wing{{{8, d - 6}, {13, d - 13}, {17, d - 11}, {16, d - 6}}};
    s.c.fillPolygon(wing, kBlue);
    s.c.line({2, d - 8}, {5, d - 5}, kBlue);
    s.c.line({1, d - 6}, {4, d - 4}, kBlue);
    return s.finish();
}

PixelCanvas plane(int d) {
    Shipwright s(d);
    // A seaplane: two floats, the fuselage on struts, a wing, the tail fin and the propeller.
    s.c.fillRect(5, d - 2, 21, 2, kBoatMapWhite);
    s.c.fillRect(23, d - 3, 3, 1, kBoatMapWhite);
    s.c.vline(10, d - 5, d - 3, kChrome);
    s.c.vline(19, d - 5, d - 3, kChrome);
    const std::array<Point, 5> body{{{3, d - 10}, {26, d - 8}, {26, d - 5}, {6, d - 6}, {3, d - 7}}};
    s.c.fillPolygon(body, kSilver);
    s.c.hline(4, 25, d - 7, kBoatMapRed);
    const std::array<Point, 3> fin{{{2, d - 14}, {5, d - 10}, {2, d - 9}}};
    s.c.fillPolygon(fin, kBoatMapRed);
    s.c.fillRect(10, d - 12, 10, 2, kBoatMapWhite);
    s.c.fillRect(18, d - 10, 3, 1, kGlass);
    s.c.vline(28, d - 10, d - 4, kShade);
    s.c.set(27, d - 7, kGrey);
    return s.finish();
}

PixelCanvas oyster(int d) {
    Shipwright s(d);
    // An oyster shell afloat, its upper valve open on a pearl.
    s.c.fillEllipse(15, d - 3, 13, 3, kShade);
    for (int x = 4; x < 27; x += 3)
        s.c.vline(x, d - 5, d - 2, kSilver);
    s.c.fillEllipse(14, d - 5, 9, 1, kPink);
    s.c.fillCircle(15, d - 7, 2, kBoatMapWhite);
    s.c.set(14, d - 8, kCream);
    const std::array<Point, 4> lid{{{3, d - 6}, {8, d - 13}, {20, d - 14}, {24, d - 11}}};
    s.c.fillPolygon(lid, kSilver);
    s.c.line({6, d - 8}, {19, d - 13}, kShade);
    return s.finish();
}

PixelCanvas cigar(int d, int x1, Color stripe, bool twin) {
    Shipwright s(d);
    const std::array<Point, 8> hull{{{3, d - 8},
                                     {x1 - 9, d - 8},
                                     {x1 - 3, d - 7},
                                     {x1, d - 5},
                                     {x1 - 3, d - 3},
                                     {x1 - 11, d - 2},
                                     {4, d - 2},
                                     {3, d - 4}}};
    s.c.fillPolygon(hull, kBoatMapWhite);
    s.c.hline(4, x1 - 7, d - 8, stripe);
    s.c.hline(4, x1 - 4, d - 7, stripe);
    if (twin)
        s.c.hline(4, x1 - 4, d - 5, stripe);
    s.c.hline(4, x1 - 3, d - 5, twin ? stripe : kRedDark);
    s.c.hline(5, x1 - 5, d - 3, kShade);
    s.c.hline(4, x1 - 11, d - 2, kShade);
    s.band(d - 2, kShade);
    // The keel down to the bottom row.
    s.c.hline(6, x1 - 12, d - 1, kShade);
    const std::array<Point, 4> shield{{{15, d - 9}, {17, d - 12}, {19, d - 12}, {20, d - 9}}};
    s.c.fillPolygon(shield, kGlass);
    s.c.set(18, d - 11, kBoatMapWhite);
    s.pilot(12, d - 12, stripe);
    s.c.fillRect(1, d - 10, 3, 6, kChrome);
    if (twin)
        s.c.fillRect(1, d - 12, 2, 2, kChrome);
    s.c.fillRect(1, d - 4, 2, 2, kGrey);
    return s.finish();
}

PixelCanvas rocketBoatMap(int d) {
    Shipwright s(d);
    s.speedHull(3, 27, 3, kBoatMapWhite, 1);
    s.keel(kShade);
    // A rocket strapped on deck: its body, red nose cone, fins and the exhaust.
    s.c.fillRect(6, d - 7, 16, 4, kSilver);
    const std::array<Point, 3> nose{{{22, d - 7}, {27, d - 5}, {22, d - 4}}};
    s.c.fillPolygon(nose, kBoatMapRed);
    s.c.fillRect(6, d - 9, 3, 2, kBoatMapRed);
    s.c.hline(10, 20, d - 6, kShade);
    s.c.fillCircle(17, d - 5, 1, kGlass);
    s.c.fillRect(2, d - 7, 3, 4, kOrange);
    s.c.fillRect(0, d - 6, 2, 2, kBoatMapYellow);
    return s.finish();
}

PixelCanvas veyron(int d) {
    Shipwright s(d);
    // A supercar hull: low and sleek, two-tone, a cockpit bubble, wheel arches and a headlight.
    const std::array<Point, 6> body{
        {{1, d - 7}, {18, d - 8}, {28, d - 4}, {27, d - 2}, {22, d - 1}, {2, d - 1}}};
    s.c.fillPolygon(body, kSky);
    s.c.hline(2, 22, d - 5, kBlue);
    s.c.hline(2, 24, d - 4, kBlue);
    const std::array<Point, 4> cockpit{{{8, d - 7}, {11, d - 10}, {17, d - 10}, {20, d - 8}}};
    s.c.fillPolygon(cockpit, kGlass);
    s.c.hline(11, 16, d - 9, kGrey);
    for (int x : {5, 19}) {
        s.c.fillCircle(x, d - 2, 2, kGrey);
        s.c.set(x, d - 2, kChrome);
    }
    s.c.set(27, d - 4, kBoatMapYellow);
    return s.finish();
}

PixelCanvas yellowStrike(int d) {
    Shipwright s(d);
    s.speedHull(1, 28, 6, kBoatMapYellow, 2);
    s.keel(kBoatMapGold);
    // A lightning bolt down the side.
    const std::array<Point, 6> bolt{
        {{8, d - 6}, {14, d - 6}, {11, d - 4}, {17, d - 4}, {10, d - 1}, {12, d - 4}}};
    s.c.fillPolygon(bolt, kBoatMapInk);
    s.pilot(16, d - 9, kBoatMapInk);
    s.windshield(20, d - 7);
    s.outboard(d - 7, 4);
    return s.finish();
}

PixelCanvas codeX(int d) {
    Shipwright s(d);
    s.speedHull(1, 28, 7, kSilver, 2);
    s.keel(kShade);
    // A big X on the side, green figures running along the deck.
    s.c.line({9, d - 6}, {14, d - 2}, kBoatMapRed);
    s.c.line({14, d - 6}, {9, d - 2}, kBoatMapRed);
    s.c.line({10, d - 6}, {15, d - 2}, kBoatMapRed);
    s.c.line({15, d - 6}, {10, d - 2}, kBoatMapRed);
    for (int x = 3; x < 22; x += 2)
        s.c.set(x, d - 7 + (x % 3 == 0), kBoatMapLeaf);
    s.pilot(17, d - 10, kGrey);
    s.windshield(21, d - 8);
    return s.finish();
}

PixelCanvas silver(int d, bool special) {
    Shipwright s(d);
    s.speedHull(1, 28, 5, kSilver, 3);
    s.band(d - 3, special ? kBoatMapGold : kShade);
    s.keel(kShade);
    const std::array<Point, 3> fin{{{2, d - 5}, {2, d - 9}, {6, d - 5}}};
    s.c.fillPolygon(fin, special ? kBoatMapGold : kSilver);
    s.pilot(13, d - 8, special ? kBoatMapGold : kChrome);
    s.windshield(17, d - 6, 3);
    return s.finish();
}

PixelCanvas darkKnight(int d) {
    Shipwright s(d);
    s.speedHull(1, 28, 6, kShade, 2);
    s.band(d - 3, kGrey);
    s.keel(kGrey);
    // The bat emblem, a cowled head with pointed ears and a cape behind.
    s.c.fillEllipse(11, d - 4, 3, 1, kBoatMapYellow);
    s.c.set(11, d - 4, kBoatMapInk);
    s.c.set(10, d - 5, kBoatMapInk);
    s.c.set(12, d - 5, kBoatMapInk);
    const std::array<Point, 3> cape{{{8, d - 6}, {14, d - 12}, {17, d - 6}}};
    s.c.fillPolygon(cape, kGrey);
    s.c.fillRect(15, d - 12, 3, 3, kGrey);
    s.c.set(15, d - 13, kGrey);
    s.c.set(17, d - 13, kGrey);
    s.c.set(17, d - 11, kBoatMapWhite);
    s.windshield(20, d - 7);
    return s.finish();
}

PixelCanvas space(int d) {
    Shipwright s(d);
    // A flying saucer on the water: rim, lights, glass dome with its pilot, and an antenna.
    s.c.fillEllipse(15, d - 4, 14, 3, kSilver);
    s.band(d - 1, kShade);
    for (int x = 4; x < 27; x += 4)
        s.c.set(x, d - 4, x % 8 ? kBoatMapYellow : kBoatMapLeaf);
    s.c.fillEllipse(15, d - 8, 6, 3, kGlass);
    s.c.fillRect(14, d - 9, 3, 2, kBoatMapLeaf);
    s.c.set(16, d - 9, kBoatMapInk);
    s.c.vline(15, d - 14, d - 12, kChrome);
    s.c.set(15, d - 15, kBoatMapRed);
    return s.finish();
}

PixelCanvas centurion(int d) {
    Shipwright s(d);
    s.speedHull(1, 28, 5, kBoatMapGold, 2);
    s.band(d - 3, kRedDark);
    s.keel(kBoatMapWood);
    // A Roman helmet with its red crest and cheek guard, and a round shield on the side.
    s.c.fillRect(12, d - 10, 5, 4, kBoatMapGold);
    s.c.fillRect(15, d - 9, 2, 1, kBoatMapInk);
    s.c.vline(16, d - 8, d - 6, kBoatMapGold);
    s.c.fillEllipse(13, d - 12, 5, 1, kBoatMapRed);
    s.c.hline(9, 17, d - 13, kBoatMapRed);
    s.c.fillCircle(6, d - 4, 2, kBoatMapRed);
    s.c.set(6, d - 4, kBoatMapYellow);
    return s.finish();
}

PixelCanvas spearArrow(int d) {
    Shipwright s(d);
    s.speedHull(2, 24, 4, kBoatMapWhite, 1);
    s.keel(kShade);
    // An arrow the length of the boat: shaft, broad head past the bow, fletching at the stern.
    s.c.hline(1, 23, d - 7, kBoatMapWood);
    s.c.hline(1, 23, d - 6, kWoodDark);
    const std::array<Point, 3> head{{{22, d - 10}, {29, d - 7}, {22, d - 3}}};
    s.c.fillPolygon(head, kSilver);
    s.c.line({23, d - 7}, {28, d - 7}, kShade);
    for (int i = 0; i < 3; ++i) {
        s.c.line({1 + i * 2, d - 11}, {4 + i * 2, d - 8}, kBoatMapRed);
        s.c.line({1 + i * 2, d - 2}, {4 + i * 2, d - 5}, kBoatMapRed);
    }
    return s.finish();
}

PixelCanvas dolphin(int d) {
    Shipwright s(d);
    // A dolphin: a long smooth body, beak, fin, eye and a smile; the tail kicks up behind.
    s.c.fillEllipse(14, d - 3, 12, 3, kSky);
    s.band(d - 1, kBoatMapWhite);
    s.c.fillRect(24, d - 3, 5, 2, kSky);
    const std::array<Point, 3> fin{{{12, d - 5}, {14, d - 10}, {17, d - 5}}};
    s.c.fillPolygon(fin, kBlue);
    const std::array<Point, 4> tail{{{3, d - 3}, {0, d - 7}, {2, d - 8}, {5, d - 4}}};
    s.c.fillPolygon(tail, kBlue);
    s.c.set(22, d - 4, kBoatMapInk);
    s.c.hline(23, 27, d - 2, kBlue);
    return s.finish();
}

PixelCanvas redFury(int d) {
    Shipwright s(d);
    s.speedHull(1, 28, 5, kBoatMapRed, 2);
    s.band(d - 1, kRedDark);
    // Flames along the side, horns on a dark helmet.
    for (int x = 3; x < 20; x += 5) {
        const std::array<Point, 3> tongue{{{x, d - 2}, {x + 6, d - 3}, {x + 2, d - 5}}};
        s.c.fillPolygon(tongue, kOrange);
        s.c.set(x + 3, d - 3, kBoatMapYellow);
    }
    s.pilot(14, d - 8, kRedDark);
    s.c.set(13, d - 10, kCream);
    s.c.set(17, d - 10, kCream);
    s.c.set(13, d - 9, kCream);
    s.windshield(18, d - 6);
    return s.finish();
}

PixelCanvas triangleBoatMap(int d) {
    Shipwright s(d);
    s.roundHull(2, 27, 4, kBoatMapWhite);
    s.keel(kShade);
    // A great triangle standing on the deck, its stripes in three colours.
    const std::array<Point, 3> big{{{5, d - 4}, {15, d - 17}, {25, d - 4}}};
    s.c.fillPolygon(big, kBoatMapYellow);
    const std::array<Point, 3> middle{{{9, d - 4}, {15, d - 12}, {21, d - 4}}};
    s.c.fillPolygon(middle, kOrange);
    const std::array<Point, 3> small{{{12, d - 4}, {15, d - 8}, {18, d - 4}}};
    s.c.fillPolygon(small, kBoatMapRed);
    return s.finish();
}

PixelCanvas nose(int d) {
    Shipwright s(d);
    s.speedHull(1, 22, 5, kBoatMapWhite, 1);
    s.band(d - 3, kSky);
    s.keel(kShade);
    // A big pink nose out front, with its nostril, and the eyes above it on the cabin.
    s.c.fillEllipse(24, d - 5, 4, 3, kPink);
    s.c.set(26, d - 3, kRedDark);
    s.c.fillRect(12, d - 10, 8, 5, kCream);
    s.c.fillRect(14, d - 9, 2, 2, kBoatMapWhite);
    s.c.fillRect(17, d - 9, 2, 2, kBoatMapWhite);
    s.c.set(15, d - 8, kBoatMapInk);
    s.c.set(18, d - 8, kBoatMapInk);
    s.outboard(d - 6);
    return s.finish();
}

PixelCanvas mohawk(int d) {
    Shipwright s(d);
    s.speedHull(1, 28, 5, kSilver, 2);
    s.band(d - 3, kBoatMapPurple);
    s.keel(kShade);
    // A punk's head with a tall crest of spikes.
    s.c.fillRect(12, d - 9, 5, 4, kPink);
    s.c.set(16, d - 8, kBoatMapInk);
    for (int x = 11; x <= 17; x += 2) {
        const std::array<Point, 3> spike{{{x, d - 9}, {x, d - 14}, {x + 2, d - 9}}};
        s.c.fillPolygon(spike, x % 4 == 1 ? kPink : kBoatMapPurple);
    }
    s.windshield(20, d - 6);
    return s.finish();
}

PixelCanvas wingmen(int d) {
    Shipwright s(d);
    s.speedHull(2, 28, 5, kSilver, 3);
    s.band(d - 3, kBlue);
    s.keel(kShade);
    // A fighter's swept wing, its tail fin, the canopy and a missile under the wing.
    const std::array<Point, 4> wing{{{8, d - 7}, {14, d - 7}, {9, d - 13}, {6, d - 13}}};
    s.c.fillPolygon(wing, kShade);
    const std::array<Point, 3> fin{{{1, d - 5}, {1, d - 12}, {5, d - 5}}};
    s.c.fillPolygon(fin, kBlue);
    const std::array<Point, 4> canopy{{{15, d - 5}, {17, d - 8}, {21, d - 8}, {23, d - 5}}};
    s.c.fillPolygon(canopy, kGlass);
    s.c.hline(6, 12, d - 12, kBoatMapRed);
    return s.finish();
}

PixelCanvas potato(int d) {
    Shipwright s(d);
    // A potato with knobbly sides, sprouting eyes, a pair of googly eyes and a little flag.
    s.c.fillEllipse(15, d - 5, 13, 5, kBoatMapTan);
    s.c.fillCircle(7, d - 8, 3, kBoatMapTan);
    s.c.fillCircle(22, d - 3, 3, kBoatMapTan);
    for (const Point p : {Point{6, d - 4}, Point{12, d - 2}, Point{18, d - 7}, Point{25, d - 6}})
        s.c.set(p.x, p.y, kBoatMapWood);
    s.c.fillRect(19, d - 10, 2, 2, kBoatMapWhite);
    s.c.fillRect(23, d - 9, 2, 2, kBoatMapWhite);
    s.c.set(20, d - 9, kBoatMapInk);
    s.c.set(24, d - 8, kBoatMapInk);
    s.c.line({8, d - 11}, {7, d - 14}, kBoatMapLeaf);
    s.c.set(6, d - 15, kBoatMapLeaf);
    s.c.vline(13, d - 15, d - 10, kBoatMapWood);
    s.c.fillRect(14, d - 15, 3, 2, kBoatMapRed);
    return s.finish();
}

PixelCanvas cobra(int d) {
    Shipwright s(d);
    s.speedHull(1, 24, 4, kBoatMapLeaf, 1);
    s.keel(kLeafDark);
    for (int x = 3; x < 20; x += 4)
        s.c.set(x, d - 3, kBoatMapYellow);
    // The snake rears at the bow: neck, spread hood with its mark, eyes and tongue.
    s.c.fillRect(20, d - 9, 3, 6, kBoatMapLeaf);
    s.c.fillEllipse(22, d - 11, 4, 4, kBoatMapLeaf);
    s.c.fillEllipse(22, d - 11, 2, 2, kBoatMapYellow);
    s.c.set(21, d - 12, kBoatMapInk);
    s.c.set(23, d - 12, kBoatMapInk);
    s.c.hline(26, 28, d - 10, kBoatMapRed);
    s.c.set(28, d - 11, kBoatMapRed);
    return s.finish();
}

PixelCanvas cone(int d) {
    Shipwright s(d);
    // An ice cream cone lying on the water: the waffle cone, its point astern, and three scoops.
    const std::array<Point, 3> waffle{{{1, d - 4}, {20, d - 8}, {20, d - 1}}};
    s.c.fillPolygon(waffle, kBoatMapTan);
    for (int x = 6; x < 20; x += 3)
        s.c.line({x, d - 2}, {x + 2, d - 7}, kBoatMapWood);
    s.c.hline(4, 20, d - 1, kBoatMapWood);
    s.c.fillCircle(23, d - 5, 4, kPink);
    s.c.fillCircle(18, d - 11, 4, kCream);
    s.c.fillCircle(24, d - 12, 3, kBoatMapLeaf);
    s.c.set(25, d - 16, kBoatMapRed);
    s.c.set(17, d - 12, kBoatMapWood);
    s.c.set(22, d - 6, kRedDark);
    return s.finish();
}

PixelCanvas spike(int d) {
    Shipwright s(d);
    s.speedHull(1, 28, 6, kShade, 2);
    s.keel(kGrey);
    // Spikes everywhere: along the deck, on the side and out of the bow.
    for (int x = 2; x < 24; x += 3) {
        const std::array<Point, 3> point{{{x, d - 6}, {x + 1, d - 12 + (x % 2) * 2}, {x + 2, d - 6}}};
        s.c.fillPolygon(point, kSilver);
    }
    for (int x = 4; x < 22; x += 4)
        s.c.set(x, d - 3, kBoatMapWhite);
    s.c.hline(27, 29, d - 8, kSilver);
    return s.finish();
}

PixelCanvas steam(int d) {
    Shipwright s(d);
    s.roundHull(1, 28, 4, kBoatMapWhite);
    s.band(d - 3, kBoatMapRed);
    s.keel(kShade);
    // Cabin, tall funnel with its smoke, and the paddle wheel at the stern.
    s.c.fillRect(9, d - 8, 14, 4, kCream);
    for (int x = 11; x < 22; x += 3)
        s.c.set(x, d - 7, kGlass);
    s.c.fillRect(16, d - 14, 3, 6, kRedDark);
    s.c.hline(16, 18, d - 14, kBoatMapInk);
    s.c.fillCircle(14, d - 16, 1, kShade);
    s.c.fillCircle(9, d - 15, 1, kSilver);
    s.c.fillCircle(4, d - 5, 4, kBoatMapWood);
    s.c.line({0, d - 5}, {8, d - 5}, kWoodDark);
    s.c.line({4, d - 9}, {4, d - 1}, kWoodDark);
    return s.finish();
}

PixelCanvas blast(int d) {
    Shipwright s(d);
    s.speedHull(1, 28, 5, kBoatMapWhite, 2);
    s.band(d - 3, kOrange);
    s.keel(kShade);
    // A cannon on deck and the rings of its shock wave ahead of it.
    s.c.fillRect(8, d - 8, 4, 3, kGrey);
    s.c.fillRect(12, d - 9, 9, 3, kChrome);
    s.c.set(20, d - 8, kBoatMapInk);
    s.c.fillRect(7, d - 5, 6, 1, kBoatMapWood);
    s.c.line({23, d - 12}, {25, d - 9}, kBoatMapYellow);
    s.c.line({25, d - 7}, {23, d - 4}, kBoatMapYellow);
    s.c.line({26, d - 14}, {28, d - 9}, kOrange);
    s.c.line({28, d - 7}, {26, d - 2}, kOrange);
    return s.finish();
}

PixelCanvas splip(int d) {
    Shipwright s(d);
    s.speedHull(1, 28, 5, kCream, 2);
    s.band(d - 3, kBoatMapRed);
    s.keel(kShade);
    // A comic-book burst over the deck.
    const std::array<Point, 10> burst{{{14, d - 17},
                                       {16, d - 13},
                                       {21, d - 14},
                                       {18, d - 11},
                                       {22, d - 8},
                                       {17, d - 9},
                                       {14, d - 6},
                                       {12, d - 9},
                                       {7, d - 8},
                                       {11, d - 12}}};
    s.c.fillPolygon(burst, kBoatMapYellow);
    s.c.fillRect(12, d - 12, 5, 2, kBoatMapRed);
    s.c.set(13, d - 11, kBoatMapYellow);
    s.c.set(15, d - 11, kBoatMapYellow);
    s.outboard(d - 6);
    return s.finish();
}

} // namespace

std::span<const BoatMaps::Type> BoatMaps::types() {
    return kBoatTypes;
}

std::span<const Color> BoatMaps::inks() {
    return kInks;
}

PixelCanvas BoatMaps::paint(int type) {
    if (type < 0 || type >= kTypes)
        throw std::invalid_argument("no boat type " + std::to_string(type));
    const int d = kBoatTypes[std::size_t(type)].depth;
    switch (type) {
    case 0:
        return wooden(d);
    case 1:
        return chaloupe(d);
    case 2:
        return sapin(d);
    case 3:
        return flame(d);
    case 4:
        return zazoun(d, false);
    case 5:
        return lutin(d);
    case 6:
        return cocoon(d);
    case 7:
        return whale(d);
    case 8:
        return skidoo(d);
    case 9:
        return shark(d, false);
    case 10:
        return casualFriday(d);
    case 11:
        return wizard(d);
    case 12:
        return circus(d, true);
    case 13:
        return couci(d);
    case 14:
        return beast(d);
    case 15:
        return shark(d, true);
    case 16:
        return antagonist(d, false);
    case 17:
        return blueRibbon(d);
    case 18:
        return speedboat(d, 6, 24, kBoatMapWhite, kOrange, kOrange);
    case 19:
        return bluebird(d);
    case 20:
        return plane(d);
    case 21:
        return oyster(d);
    case 22:
        return circus(d, false);
    case 23:
        return cigar(d, 29, kBoatMapRed, false);
    case 24:
        return rocketBoatMap(d);
    case 25:
        return speedboat(d, 1, 28, kBoatMapWhite, kBoatMapRed, kBoatMapRed);
    case 26:
        return veyron(d);
    case 27:
        return yellowStrike(d);
    case 28:
        return codeX(d);
    case 29:
        return silver(d, false);
    case 30:
        return cigar(d, 29, kBoatMapRed, true);
    case 31:
        return darkKnight(d);
    case 32:
        return space(d);
    case 33:
        return centurion(d);
    case 34:
        return spearArrow(d);
    case 35:
        return cigar(d, 29, kBlue, false);
    case 36:
        return dolphin(d);
    case 37:
        return redFury(d);
    case 38:
        return triangleBoatMap(d);
    case 39:
        return nose(d);
    case 40:
        return mohawk(d);
    case 41:
        return wingmen(d);
    case 42:
        return potato(d);
    case 43:
        return cobra(d);
    case 44:
        return cone(d);
    case 45:
        return spike(d);
    case 46:
        return silver(d, true);
    case 47:
        return zazoun(d, true);
    case 48:
        return antagonist(d, true);
    case 49:
        return steam(d);
    case 50:
        return blast(d);
    default:
        return splip(d);
    }
}

PixelCanvas BoatMaps::paintTarget() {
    // A practice board on a pontoon, 40 x 60 points: red and white slats between two dark rails. The race
    // stands a target's centre 15 points above the water, so the pontoon sits on the water and the rows
    // below it stay empty. Shots strike a target where they have moved to after touching it, so mostly its
    // back half: the board keeps to the back of the map. Its slats leave gaps, because a machine gun at full
    // speed gets only a few hits on a target before it passes it, each breaking 4 pixels, and a tenth of
    // the pixels must go.
    constexpr int kWidth = 20, kHeight = 30, kLeftRail = 4, kRightRail = 18, kSlats = 4, kSlatPitch = 5;
    PixelCanvas c(kWidth, kHeight);
    for (int slat = 0; slat < kSlats; ++slat) {
        const bool red = slat % 2 == 0;
        c.hline(kLeftRail + 1, kRightRail - 1, slat * kSlatPitch, red ? kBoatMapRed : kBoatMapWhite);
        c.hline(kLeftRail + 1, kRightRail - 1, slat * kSlatPitch + 1, red ? kRedDark : kShade);
    }
    const int pontoon = kSlats * kSlatPitch + 1;
    c.vline(kLeftRail, 0, pontoon - 1, kWoodDark);
    c.vline(kRightRail, 0, pontoon - 1, kWoodDark);
    c.hline(kLeftRail + 2, kRightRail - 2, pontoon, kGrey);
    return c;
}

PixelCanvas BoatMaps::paintTileset(int tilePixels) {
    PixelCanvas sheet(int(kInks.size()) * tilePixels, tilePixels);
    for (std::size_t i = 0; i < kInks.size(); ++i)
        sheet.fillRect(int(i) * tilePixels, 0, tilePixels, tilePixels, kInks[i]);
    return sheet;
}

TmxMap BoatMaps::map(const PixelCanvas& art, int tilePixels, const std::string& image) {
    TmxMap m;
    m.width = art.width();
    m.height = art.height();
    m.tileWidth = m.tileHeight = tilePixels;
    TmxMap::Tileset set;
    set.name = "boatpixels";
    set.tileWidth = set.tileHeight = tilePixels;
    set.image = image;
    set.imageWidth = int(kInks.size()) * tilePixels;
    set.imageHeight = tilePixels;
    m.tilesets.push_back(set);
    TmxMap::Layer layer;
    layer.name = "layer";
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x)
            layer.gids.push_back(art.at(x, y).a == 0 ? 0 : gidOf(art.at(x, y)));
    m.layers.push_back(std::move(layer));
    return m;
}

void BoatMaps::write(BundleWriter& bundle) {
    bundle.writePng("boatpixels.png", paintTileset(kPixelPoints).image());
    bundle.writePng("boatpixels-hd.png", paintTileset(2 * kPixelPoints).image());
    auto writeMap = [&](const std::string& file, const PixelCanvas& art) {
        const std::string stem = file.substr(0, file.size() - 4);
        bundle.writeText(file, TmxWriter::write(map(art, kPixelPoints, "boatpixels.png")));
        bundle.writeText(stem + "-hd.tmx", TmxWriter::write(map(art, 2 * kPixelPoints, "boatpixels-hd.png")));
    };
    // The menu pictures: each boat once, at 2 points a pixel like the boat in a race.
    SpriteSheetPacker menu("boats", 512);
    for (int type = 0; type < kTypes; ++type) {
        const PixelCanvas art = paint(type);
        writeMap(kBoatTypes[std::size_t(type)].map, art);
        menu.add(kBoatTypes[std::size_t(type)].sprite, art.scaled(kPixelPoints));
    }
    menu.write(bundle);
    writeMap("target1.tmx", paintTarget());
}

} // namespace assetgen

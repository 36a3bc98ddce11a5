/*
 * Draws small square icons from a table that pairs each frame name with a drawing function, a pip
 * count and whether it gets a rim. A request by name finds its row, runs the function on an empty
 * canvas, adds the rim and then the pips. The drawing functions share a few parts, such as the
 * engine block, the badge and the lightning bolt, and paint back to front, so the order of calls
 * within each one matters. The name list is taken from the same table, so adding a row is enough
 * to put a new icon on the sheet.
 */
#include "tools/assetgen/draw/EquipmentIcons.h"

#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace assetgen {

namespace {

using Pt = PixelCanvas::Point;

// Light inks, so that the rarity tint shows; the rim stays dark under any tint.
constexpr Color kIconWhite = Color::hex(0xffffff);
constexpr Color kLight = Color::hex(0xdcdcdc);
constexpr Color kMid = Color::hex(0xa8a8a8);
constexpr Color kDark = Color::hex(0x6e6e6e);
constexpr Color kIconRim = Palette::kOutline;

constexpr int S = EquipmentIcons::kSize;

// A braced list does not convert to a span by itself, so this wraps it. The span only views the
// list's points, which live until the call returns.
void polygon(PixelCanvas& art, std::initializer_list<Pt> points, Color c) {
    art.fillPolygon(std::span<const Pt>(points.begin(), points.size()), c);
}

// The grade of an item: up to five pips along the bottom right, each a white dot in the rim's ink.
void pips(PixelCanvas& art, int count) {
    // Pips run leftwards from the corner, 4 pixels apart: the first has its dot at x 20 and its
    // ink from 19 to 22, the second its ink from 15 to 18, so the dark squares join into one
    // strip. A fifth starts its ink at x 3; a sixth would run off the canvas. A count of 0 draws
    // nothing.
    for (int i = 0; i < count; ++i) {
        const int x = S - 4 - i * 4, y = S - 4;
        art.fillRect(x - 1, y - 1, 4, 4, kIconRim);
        art.fillRect(x, y, 2, 2, kIconWhite);
    }
}

// ---- Brakes: a drilled disc with its caliper.

void brake(PixelCanvas& art) {
    const int c = 11;
    art.fillCircle(c, c, 8, kIconWhite);
    art.strokeCircle(c, c, 8, kMid);
    // Six holes, 60 degrees apart, on a circle of radius 5. The first falls at (16, 11), where the
    // caliper drawn later covers it, so five stay visible.
    for (int i = 0; i < 6; ++i) {
        const double a = i * 3.14159265358979 / 3;
        art.set(c + int(std::lround(5 * std::cos(a))), c + int(std::lround(5 * std::sin(a))), kDark);
    }
    art.fillCircle(c, c, 2, kMid);
    art.fillRect(15, 3, 5, 9, kLight);
    art.strokeRect(15, 3, 5, 9, kDark);
}

// ---- Engines: a block with three cylinders and what makes each kind.

void engineBlock(PixelCanvas& art) {
    // The block ends at column 16, flush with the third cylinder, which leaves the columns from 17
    // on for the part that tells the engine kinds apart.
    art.fillRect(3, 9, 14, 10, kLight);
    art.hline(3, 16, 18, kMid);
    for (int i = 0; i < 3; ++i) {
        art.fillRect(4 + i * 5, 4, 3, 5, kIconWhite);
        art.hline(4 + i * 5, 6 + i * 5, 4, kMid);
    }
    art.fillRect(6, 12, 8, 2, kDark);
}

// The wheel spans 7 pixels each way around its centre, so with cx 19 it overlaps the block by one
// column and ends at column 22.
void turbo(PixelCanvas& art, int cx, int cy) {
    art.fillCircle(cx, cy, 3, kIconWhite);
    art.strokeCircle(cx, cy, 3, kMid);
    art.set(cx, cy, kDark);
    art.set(cx + 1, cy - 1, kDark);
}

// Chooses what is attached to the right of the shared block. These icons carry no pips, so the
// attachment is the only thing that distinguishes one engine from another.
enum class EngineKind { Plain, Turbo, TwinTurbo, Jet, HighRev, Pulse };

void engine(PixelCanvas& art, EngineKind kind) {
    engineBlock(art);
    switch (kind) {
    case EngineKind::Plain:
        art.fillRect(17, 12, 3, 3, kMid);
        break;
    case EngineKind::Turbo:
        turbo(art, 19, 13);
        break;
    case EngineKind::TwinTurbo:
        // Centres 7 rows apart make the two wheels touch without overlapping: one covers rows 6 to
        // 12, the other rows 13 to 19.
        turbo(art, 19, 9);
        turbo(art, 19, 16);
        break;
    case EngineKind::Jet:
        art.fillRect(17, 11, 2, 5, kMid);
        polygon(art, {{19, 10}, {22, 13}, {19, 16}}, kIconWhite);
        break;
    case EngineKind::HighRev:
        art.fillCircle(19, 13, 3, kIconWhite);
        art.line({19, 13}, {21, 11}, kDark);
        break;
    case EngineKind::Pulse:
        // Odd columns go to row 12 and even ones to row 14, a zigzag of single pixels.
        for (int x = 17; x <= 22; ++x)
            art.set(x, 13 + (x % 2 ? -1 : 1), kIconWhite);
        break;
    }
}

// ---- Body parts: a sleek hull, an armour plate with rivets, a wing.

void hull(PixelCanvas& art) {
    // The two lines along the bottom go on after the white body to shade its underside, and the
    // cabin comes last so that it sits on the deck.
    polygon(art, {{2, 15}, {9, 9}, {19, 8}, {22, 11}, {20, 15}}, kIconWhite);
    art.hline(4, 20, 15, kMid);
    art.hline(5, 20, 14, kLight);
    polygon(art, {{11, 8}, {15, 5}, {18, 8}}, kLight);
}

void armor(PixelCanvas& art) {
    // The light plate repeats the outer shape about three pixels further in, so a white border
    // remains, and the rivets sit on that border near its edge.
    polygon(art, {{4, 3}, {19, 3}, {19, 11}, {12, 19}, {4, 11}}, kIconWhite);
    polygon(art, {{7, 6}, {16, 6}, {16, 10}, {12, 15}, {7, 10}}, kLight);
    for (const Pt& rivet : {Pt{6, 5}, Pt{17, 5}, Pt{6, 10}, Pt{17, 10}})
        art.set(rivet.x, rivet.y, kDark);
}

void wing(PixelCanvas& art) {
    polygon(art, {{2, 15}, {11, 6}, {21, 6}, {18, 10}, {8, 16}}, kIconWhite);
    art.line({5, 14}, {12, 8}, kLight);
    art.line({12, 8}, {19, 8}, kLight);
    art.fillRect(10, 15, 2, 4, kMid);
}

// ---- Guns, each family by its shape.

void pistol(PixelCanvas& art, bool large) {
    // The large pistol is 3 pixels longer and 1 thicker than the small one. The line on row 9
    // changes length with it, staying one pixel short of the barrel at both ends; the grip is the
    // same for both.
    art.fillRect(4, 8, large ? 17 : 14, large ? 5 : 4, kIconWhite);
    art.hline(5, large ? 19 : 16, 9, kLight);
    polygon(art, {{5, 12}, {10, 12}, {9, 19}, {5, 19}}, kLight);
    art.fillRect(10, 12, 3, 3, kMid);
}

void dualGun(PixelCanvas& art) {
    art.fillRect(3, 6, 18, 3, kIconWhite);
    art.fillRect(3, 11, 18, 3, kIconWhite);
    art.fillRect(3, 9, 6, 2, kMid);
    polygon(art, {{4, 14}, {9, 14}, {8, 20}, {4, 20}}, kLight);
}

void shotgun(PixelCanvas& art) {
    art.fillRect(2, 9, 20, 3, kIconWhite);
    art.fillRect(9, 12, 6, 2, kMid);
    polygon(art, {{2, 12}, {7, 12}, {5, 17}, {1, 17}}, kLight);
}

void grenadeLauncher(PixelCanvas& art, int grenades) {
    art.fillRect(3, 8, 13, 6, kIconWhite);
    art.hline(3, 15, 10, kLight);
    polygon(art, {{4, 14}, {9, 14}, {8, 19}, {4, 19}}, kLight);
    for (int i = 0; i < grenades; ++i) {
        // A single grenade sits level with the barrel at row 11. More are spread from row 5 to row
        // 17: two give 5 and 17, three give 5, 11 and 17. The single case is kept apart because
        // the spreading formula would put it at the top.
        const int cy = grenades == 1 ? 11 : 5 + i * (12 / std::max(1, grenades - 1));
        art.fillCircle(20, std::min(cy, 18), 2, kLight);
    }
}

void plasmaGun(PixelCanvas& art) {
    art.fillRect(3, 9, 11, 5, kLight);
    art.fillRect(13, 10, 3, 3, kMid);
    art.fillCircle(19, 11, 3, kIconWhite);
    art.strokeCircle(19, 11, 4, kMid);
    polygon(art, {{4, 14}, {8, 14}, {7, 19}, {4, 19}}, kLight);
}

void machineGunIcon(PixelCanvas& art) {
    art.fillRect(3, 8, 18, 4, kIconWhite);
    for (int x = 6; x < 21; x += 3)
        art.set(x, 9, kMid);
    art.fillRect(7, 12, 5, 3, kLight);
    // The belt falls like a staircase: each link starts where the last one ended and one row
    // lower, from (8, 15) to (14, 18).
    for (int i = 0; i < 4; ++i)
        art.fillRect(8 + i * 2, 15 + i, 2, 2, kMid);
}

void mineIcon(PixelCanvas& art) {
    const int c = 11;
    art.fillCircle(c, c, 6, kIconWhite);
    art.fillCircle(c - 2, c - 2, 1, kLight);
    // The diagonal spikes end 6 pixels off on both axes, about 8.5 from the centre, which nearly
    // matches the 9 of the straight ones.
    const Pt spikes[] = {{c, c - 9},     {c, c + 9},     {c - 9, c},     {c + 9, c},
                         {c - 6, c - 6}, {c + 6, c - 6}, {c - 6, c + 6}, {c + 6, c + 6}};
    for (const Pt& p : spikes)
        art.line({c, c}, p, kMid);
    // The spikes were drawn from the centre, so this disc hides their inner parts and leaves them
    // standing out from the body. It must stay after the loop.
    art.fillCircle(c, c, 5, kIconWhite);
}

// The bolt takes x to x + 7 and y to y + 12 from its top left corner. The stunner and the bolt
// badge both use it, so a change of shape shows in both.
void bolt(PixelCanvas& art, int x, int y) {
    polygon(
        art,
        {{x + 4, y}, {x, y + 7}, {x + 3, y + 7}, {x + 1, y + 12}, {x + 7, y + 4}, {x + 4, y + 4}, {x + 6, y}},
        kIconWhite);
}

void stunner(PixelCanvas& art) {
    art.fillRect(2, 10, 9, 4, kLight);
    art.fillRect(10, 8, 2, 8, kMid);
    bolt(art, 13, 5);
}

void rocketIcon(PixelCanvas& art) {
    polygon(art, {{3, 10}, {16, 10}, {21, 12}, {16, 14}, {3, 14}}, kIconWhite);
    polygon(art, {{3, 10}, {7, 10}, {3, 6}}, kLight);
    polygon(art, {{3, 14}, {7, 14}, {3, 18}}, kLight);
    art.vline(13, 10, 14, kMid);
}

void railgun(PixelCanvas& art) {
    art.fillRect(2, 7, 20, 2, kIconWhite);
    art.fillRect(2, 14, 20, 2, kIconWhite);
    // Each tie is 5 rows tall and fills exactly the gap between the rails, rows 9 to 13. Moving a
    // rail means changing the ties as well.
    for (int x = 5; x < 20; x += 4)
        art.fillRect(x, 9, 2, 5, kMid);
    polygon(art, {{3, 16}, {8, 16}, {7, 20}, {3, 20}}, kLight);
}

void laserIcon(PixelCanvas& art) {
    art.fillRect(2, 9, 9, 6, kLight);
    art.fillRect(10, 10, 3, 4, kMid);
    art.fillRect(13, 11, 10, 2, kIconWhite);
}

void torpedoIcon(PixelCanvas& art) {
    art.fillEllipse(11, 12, 8, 3, kIconWhite);
    polygon(art, {{2, 8}, {5, 12}, {2, 16}}, kLight);
    art.vline(8, 9, 15, kMid);
    art.hline(14, 17, 11, kLight);
}

void boomerangIcon(PixelCanvas& art) {
    polygon(art, {{3, 6}, {7, 4}, {13, 13}, {20, 8}, {21, 12}, {12, 19}}, kIconWhite);
    art.line({6, 6}, {12, 15}, kLight);
}

void rearGrenades(PixelCanvas& art) {
    art.fillCircle(14, 13, 5, kIconWhite);
    art.fillRect(13, 6, 3, 3, kMid);
    // The arrow points left, against the direction of the guns' barrels, to show that these
    // grenades go out behind.
    polygon(art, {{2, 12}, {7, 8}, {7, 16}}, kLight);
    art.hline(7, 8, 12, kLight);
}

void tomahawkIcon(PixelCanvas& art) {
    // The wake is a sine wave with a period of about 9 pixels, so its 14 columns show one and a
    // half waves: row 15 at x 2, row 9 at x 7. Columns three rows tall keep it unbroken where the
    // curve is steep.
    for (int x = 2; x < 16; ++x) {
        const int y = 12 + int(std::lround(3 * std::sin(x * 0.7)));
        art.fillRect(x, y - 1, 1, 3, kLight);
    }
    polygon(art, {{15, 9}, {22, 12}, {15, 15}}, kIconWhite);
}

void beamGun(PixelCanvas& art) {
    art.fillRect(2, 9, 8, 6, kLight);
    art.fillRect(9, 11, 14, 2, kIconWhite);
    art.vline(12, 9, 14, kMid);
    art.vline(16, 10, 13, kMid);
}

void blaster(PixelCanvas& art) {
    art.fillRect(2, 9, 10, 6, kLight);
    polygon(art, {{11, 8}, {14, 8}, {14, 16}, {11, 16}}, kMid);
    polygon(art, {{15, 12}, {21, 6}, {19, 12}, {21, 18}}, kIconWhite);
}

void gatling(PixelCanvas& art) {
    // The barrels start on rows 6, 10 and 14 and are 2 rows thick; the vertical band drawn last
    // runs from row 6 to row 15 and ties all three together.
    for (int i = 0; i < 3; ++i)
        art.fillRect(6, 6 + i * 4, 16, 2, kIconWhite);
    art.fillRect(3, 5, 4, 13, kLight);
    art.vline(14, 6, 15, kMid);
}

void burstGun(PixelCanvas& art) {
    art.fillRect(2, 9, 11, 5, kLight);
    for (int i = 0; i < 3; ++i)
        art.fillRect(14 + i * 3, 10, 2, 3, kIconWhite);
    polygon(art, {{3, 14}, {7, 14}, {6, 19}, {3, 19}}, kMid);
}

// ---- Systems: a badge, round for those that work by themselves, cut square for those switched on, with
// the symbol of what it does.

void badgeIcon(PixelCanvas& art, bool active) {
    // Both shapes span columns and rows 1 to 21 around (11, 11), the centre the symbols are laid
    // out for. The dark shape on top leaves a light border and a ground on which a white symbol
    // stands out.
    if (active) {
        polygon(art, {{5, 1}, {17, 1}, {21, 5}, {21, 17}, {17, 21}, {5, 21}, {1, 17}, {1, 5}}, kLight);
        polygon(art, {{6, 3}, {16, 3}, {19, 6}, {19, 16}, {16, 19}, {6, 19}, {3, 16}, {3, 6}}, kDark);
    } else {
        art.fillCircle(11, 11, 10, kLight);
        art.fillCircle(11, 11, 8, kDark);
    }
}

enum class Symbol { Rotation, Respawn, Jam, Coin, Wrench, Cross, Star, Bolt, Shield, Boost, Jump };

// Draws on top of a finished badge. Several symbols use kDark as an eraser to cut gaps, which
// works only because it is the colour of the badge's ground, so the badge has to be painted first
// and the two colours have to stay equal.
void symbol(PixelCanvas& art, Symbol symbol) {
    switch (symbol) {
    case Symbol::Rotation:
        art.strokeCircle(11, 11, 5, kIconWhite);
        // The two arrowheads are the same shape turned half a circle around (11, 11), so both
        // point the same way round the ring.
        polygon(art, {{14, 4}, {18, 6}, {14, 8}}, kIconWhite);
        polygon(art, {{8, 14}, {4, 16}, {8, 18}}, kIconWhite);
        break;
    case Symbol::Respawn:
        art.strokeCircle(11, 11, 5, kIconWhite);
        // Cuts the ring open at the upper right, where the arrowhead then goes.
        art.fillRect(11, 5, 5, 3, kDark);
        polygon(art, {{10, 3}, {14, 6}, {10, 9}}, kIconWhite);
        break;
    case Symbol::Jam:
        art.vline(11, 9, 17, kIconWhite);
        art.fillRect(9, 16, 5, 2, kIconWhite);
        art.strokeCircle(11, 9, 3, kIconWhite);
        art.strokeCircle(11, 9, 6, kIconWhite);
        // Wipes rows 10 to 15, the lower halves of both rings, so that only the arcs above remain
        // as radio waves. The mast is wiped with them, hence its second drawing below; the foot on
        // rows 16 and 17 is untouched.
        art.fillRect(4, 10, 15, 6, kDark);
        art.vline(11, 9, 17, kIconWhite);
        art.fillCircle(11, 9, 1, kIconWhite);
        break;
    case Symbol::Coin:
        art.fillCircle(11, 11, 6, kIconWhite);
        art.strokeCircle(11, 11, 6, kMid);
        art.vline(11, 6, 16, kDark);
        // The three bars, joined at the upper left and lower right by the single pixels, form an S
        // that the vertical stroke turns into a dollar sign.
        art.hline(9, 13, 8, kDark);
        art.hline(9, 13, 11, kDark);
        art.hline(9, 13, 14, kDark);
        art.set(9, 9, kDark);
        art.set(13, 12, kDark);
        art.set(13, 13, kDark);
        break;
    case Symbol::Wrench:
        // Three parallel lines one pixel apart make a thick diagonal handle. The dark square then
        // opens the jaw in the round head.
        art.line({7, 15}, {14, 8}, kIconWhite);
        art.line({8, 15}, {15, 8}, kIconWhite);
        art.line({7, 14}, {14, 7}, kIconWhite);
        art.fillCircle(15, 7, 3, kIconWhite);
        art.fillRect(15, 5, 2, 2, kDark);
        art.fillCircle(7, 15, 2, kIconWhite);
        break;
    case Symbol::Cross:
        art.fillRect(9, 5, 5, 13, kIconWhite);
        art.fillRect(5, 9, 13, 5, kIconWhite);
        break;
    case Symbol::Star:
        polygon(art,
                {{11, 3}, {13, 9}, {19, 9}, {14, 13}, {16, 19}, {11, 15}, {6, 19}, {8, 13}, {3, 9}, {9, 9}},
                kIconWhite);
        break;
    case Symbol::Bolt:
        bolt(art, 7, 5);
        break;
    case Symbol::Shield:
        polygon(art, {{6, 5}, {16, 5}, {16, 11}, {11, 17}, {6, 11}}, kIconWhite);
        art.vline(11, 6, 15, kMid);
        break;
    case Symbol::Boost:
        polygon(art, {{5, 8}, {11, 8}, {11, 5}, {17, 11}, {11, 17}, {11, 14}, {5, 14}}, kIconWhite);
        break;
    case Symbol::Jump:
        polygon(art, {{8, 17}, {8, 11}, {5, 11}, {11, 4}, {17, 11}, {14, 11}, {14, 17}}, kIconWhite);
        break;
    }
}

void emptySlot(PixelCanvas& art) {
    // Dashes of 2 with gaps of 2 start at 1, 5, 9, 13, 17 and 21, so the last ends at 22 and the
    // frame looks the same from both ends. That holds for a size of 24; another size may need
    // another step.
    for (int i = 1; i < S - 1; i += 4) {
        art.fillRect(i, 1, 2, 1, kLight);
        art.fillRect(i, S - 2, 2, 1, kLight);
        art.fillRect(1, i, 1, 2, kLight);
        art.fillRect(S - 2, i, 1, 2, kLight);
    }
    art.fillRect(11, 8, 2, 8, kMid);
    art.fillRect(8, 11, 8, 2, kMid);
}

// One row of the table. The function object lets plain drawing functions stand beside lambdas that
// carry a kind, a count or a symbol.
struct IconRecipe {
    std::function<void(PixelCanvas&)> draw;
    int grade;     // pips
    bool outlined; // the slot's frame stands without a rim
};

// The recipes in catalogue order: brakes, engines, bodies, guns, active then passive systems, and the empty
// slot.
const std::vector<std::pair<std::string, IconRecipe>>& iconRecipes() {
    // Built on the first call and kept for the rest of the run, so the references handed out stay
    // valid. Names should be unique: the lookup stops at the first match, and a second row of the
    // same name would never be drawn.
    static const std::vector<std::pair<std::string, IconRecipe>> all = [] {
        std::vector<std::pair<std::string, IconRecipe>> r;
        auto add = [&](std::string name, std::function<void(PixelCanvas&)> draw, int grade) {
            r.push_back({std::move(name), IconRecipe{std::move(draw), grade, true}});
        };
        // The number in a name is not the grade. The pips come from the last argument: brake3
        // shows two and brake2 shows three.
        add("brake.png", brake, 0);
        add("brake1.png", brake, 1);
        add("brake3.png", brake, 2);
        add("brake2.png", brake, 3);
        using E = EngineKind;
        const std::pair<const char*, E> engines[] = {
            {"engine.png", E::Plain},  {"engine4.png", E::HighRev},   {"engine2.png", E::Turbo},
            {"engine5.png", E::Pulse}, {"engine1.png", E::TwinTurbo}, {"engine3.png", E::Jet}};
        // The lambda copies the kind because the recipe outlives this local list.
        for (const auto& [name, kind] : engines)
            add(
                name, [kind = kind](PixelCanvas& art) { engine(art, kind); }, 0);
        add("body.png", hull, 0);
        for (int i = 1; i <= 4; ++i)
            add("body" + std::to_string(i) + ".png", hull, i);
        for (int i = 1; i <= 5; ++i)
            add("bodyArmor" + std::to_string(i) + ".png", armor, i);
        for (int i = 1; i <= 5; ++i)
            add("bodyWing" + std::to_string(i) + ".png", wing, i);
        add(
            "gun.png", [](PixelCanvas& art) { pistol(art, false); }, 0);
        add(
            "gun1.png", [](PixelCanvas& art) { pistol(art, true); }, 1);
        add("dualgun1.png", dualGun, 1);
        add("dualgun2.png", dualGun, 2);
        add("shotgun1.png", shotgun, 1);
        add("shotgun2.png", shotgun, 2);
        // Launchers 1 to 3 show their number in grenades and have no pips. The fourth draws three
        // grenades like the third, and its one pip tells the two apart.
        for (int i = 1; i <= 4; ++i)
            add(
                "grenadeLauncher" + std::to_string(i) + ".png",
                [i](PixelCanvas& art) { grenadeLauncher(art, i == 4 ? 3 : i); }, i == 4 ? 1 : 0);
        add("plasmaGun1.png", plasmaGun, 1);
        add("plasmaGun2.png", plasmaGun, 2);
        add("machingun3.png", machineGunIcon, 1);
        add("machingun2.png", machineGunIcon, 2);
        add("mine1.png", mineIcon, 1);
        add("mine3.png", mineIcon, 2);
        add("stunner1.png", stunner, 1);
        add("stunner2.png", stunner, 2);
        // All three share one drawing and differ only in their pips: one, none and two.
        add("rocketLauncher2.png", rocketIcon, 1);
        add("rocketLauncher3.png", rocketIcon, 0);
        add("rocketLauncher1.png", rocketIcon, 2);
        add("railgun2.png", railgun, 1);
        add("railgun4.png", railgun, 2);
        add("laser2.png", laserIcon, 1);
        add("laser4.png", laserIcon, 2);
        add("torpedoIcon.png", torpedoIcon, 0);
        add("boomrangIcon.png", boomerangIcon, 0);
        add("rearGrenadesIcon.png", rearGrenades, 0);
        add("tomahawkIcon.png", tomahawkIcon, 0);
        add("beamGunIcon.png", beamGun, 0);
        add("blasterIcon.png", blaster, 0);
        add("gatlingIcon.png", gatling, 0);
        add("burstGunIcon.png", burstGun, 0);
        using Sy = Symbol;
        // Makes a badge icon by painting the ground and then the symbol. The flag and the symbol
        // are captured by value, since the drawing runs long after this helper is gone.
        auto system = [&](int number, bool active, Sy sign, int grade) {
            add(
                "system" + std::to_string(number) + ".png",
                [active, sign](PixelCanvas& art) {
                    badgeIcon(art, active);
                    symbol(art, sign);
                },
                grade);
        };
        system(21, true, Sy::Shield, 1);
        system(22, true, Sy::Shield, 2);
        system(23, true, Sy::Boost, 1);
        system(24, true, Sy::Boost, 2);
        system(20, true, Sy::Cross, 1);
        system(17, true, Sy::Bolt, 1);
        system(18, true, Sy::Bolt, 2);
        system(25, true, Sy::Jump, 1);
        system(26, true, Sy::Jump, 2);
        add(
            "system.png",
            [](PixelCanvas& art) {
                badgeIcon(art, false);
                symbol(art, Sy::Rotation);
            },
            0);
        system(7, false, Sy::Coin, 1);
        system(8, false, Sy::Coin, 2);
        system(9, false, Sy::Coin, 3);
        system(13, false, Sy::Cross, 1);
        system(14, false, Sy::Cross, 2);
        system(5, false, Sy::Jam, 1);
        system(6, false, Sy::Jam, 2);
        system(3, false, Sy::Respawn, 1);
        system(4, false, Sy::Respawn, 2);
        system(15, false, Sy::Star, 1);
        system(16, false, Sy::Star, 2);
        system(10, false, Sy::Wrench, 1);
        system(11, false, Sy::Wrench, 2);
        system(12, false, Sy::Wrench, 3);
        // Added directly, because the helper above marks each icon as outlined and this one has to
        // stay without a rim.
        r.push_back({"empty_slot.png", IconRecipe{emptySlot, 0, false}});
        return r;
    }();
    return all;
}

} // namespace

// A copy of the table's names, made once and in table order. Since both come from one table, each
// name listed here is found by the lookup.
const std::vector<std::string>& EquipmentIcons::names() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> n;
        for (const auto& [name, recipe] : iconRecipes())
            n.push_back(name);
        return n;
    }();
    return all;
}

PixelCanvas EquipmentIcons::icon(const std::string& name) {
    for (const auto& [candidate, recipe] : iconRecipes()) {
        if (candidate != name)
            continue;
        PixelCanvas art(S, S);
        recipe.draw(art);
        // The rim goes on before the pips, which bring their own dark ink. The other way round,
        // the rim would be drawn around the pips as well.
        if (recipe.outlined)
            art.outline(kIconRim);
        pips(art, recipe.grade);
        return art;
    }
    throw std::invalid_argument("no equipment icon " + name);
}

void EquipmentIcons::addFrames(SpriteSheetPacker& sheet) {
    for (const std::string& name : names())
        sheet.add(name, icon(name));
}

} // namespace assetgen

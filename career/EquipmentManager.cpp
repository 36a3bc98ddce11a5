/*
 * Holds the equipment catalogue as constant tables and builds a fresh definition from the row of a
 * requested id. Ids are split into bands of equal size, one per category, and a row's place in its
 * table is its id minus the band's start, which a compile-time check enforces. CreateEquipmentFor
 * finds the category with categoryFor and passes the id to that category's creator; rowFor then
 * finds the row, and createFromRow makes the object, initialises it and sets its id. An unknown id
 * ends as category -1 or a null definition. Nothing built is kept here: EquipmentItem holds on to
 * what it fetched.
 */
#include "career/EquipmentManager.h"

#include "career/ActiveSystem.h"
#include "career/Body.h"
#include "career/Brake.h"
#include "career/Engine.h"
#include "career/PassiveSystem.h"
#include "career/Weapon.h"
#include "platform/core/Localization.h"

#include <iterator>
#include <span>

namespace {

// Brakes, engines and bodies: what each upgrade adds to the boat (speed, acceleration, braking, downforce,
// armour) and costs in tools.
struct AttributeRow {
    // The category's band start plus the row's index. EquipmentItem archives this number, so an id
    // has to go on meaning the same item.
    int id;
    // English text that doubles as the localisation key; rewording it changes what localizedName
    // looks up.
    const char* name;
    // Equipment::colorForRarity turns this into a colour: 0 is white, 1 green, 2 blue.
    int rarity;
    const char* icon;
    RozaAttributes upgradeStep;
    // The price of one upgrade, the same for the first as for the last.
    int upgradeCost;
};

// Add new rows at the end. Inserting or removing one in the middle shifts the ids after it, and
// saved items would then name other equipment.
constexpr AttributeRow kBrakes[] = {
    {0, "Water Brake", 0, "brake.png", {0, 0, 1, 0, 0}, 1},
    {1, "Aero Brake", 0, "brake1.png", {0, 0, 2, 0, 0}, 2},
    {2, "Turbo Brake", 0, "brake3.png", {0, 0, 3, 0, 0}, 3},
    {3, "Jet Brake", 1, "brake2.png", {0, 0, 4, 0, 0}, 4},
};

// The first two step values are speed and acceleration, so {0.5f, 1.5f, 0, 0, 0} raises speed by
// 0.5 and acceleration by 1.5 per upgrade.
constexpr AttributeRow kEngines[] = {
    {4000, "V6 Engine", 0, "engine.png", {0, 1, 0, 0, 0}, 1},
    {4001, "High Rev Engine", 0, "engine4.png", {1, 1, 0, 0, 0}, 2},
    {4002, "Turbo Engine", 0, "engine2.png", {0.5f, 1.5f, 0, 0, 0}, 2},
    {4003, "Pulse Engine", 2, "engine5.png", {0.5f, 2, 0, 0, 0}, 3},
    {4004, "Twin Turbo", 2, "engine1.png", {1, 2, 0, 0, 0}, 3},
    {4005, "Jet Engine", 2, "engine3.png", {1, 3, 0, 0, 0}, 4},
};

// The shop text prints steps with one decimal, so a step finer than 0.1 would be shown rounded.
constexpr AttributeRow kBodies[] = {
    {8000, "Aerodynamics I", 0, "body.png", {0.5f, 0, 0, 0.5f, 0}, 1},
    {8001, "Weight Reduction", 0, "body1.png", {1, 0.5f, 0.5f, 0, 0}, 2},
    {8002, "Aerodynamics II", 0, "body2.png", {1.5f, 0, 0, 1, 0}, 2},
    {8003, "Carbon Parts", 2, "body3.png", {1, 1, 1, 0, 0}, 3},
    {8004, "Aerodynamics III", 2, "body4.png", {2.5f, 0, 0, 1.5f, 0}, 4},
    {8005, "Side Armor", 2, "bodyArmor1.png", {0, 0, 0, 0, 1}, 1},
    {8006, "Kevlar Protection", 2, "bodyArmor2.png", {0, 0, 0, 0, 2}, 2},
    {8007, "Carbon Steel Armor", 2, "bodyArmor5.png", {0, 0.5f, 0, 0, 2.5f}, 3},
    {8008, "Full Plated Armor", 2, "bodyArmor3.png", {0, 0, 0, 0, 3}, 3},
    {8009, "Triple Titan Armor", 2, "bodyArmor4.png", {0, 0, 0, 0, 4}, 4},
    {8010, "Mini Wing", 2, "bodyWing1.png", {0, 0, 0, 1, 0}, 1},
    {8011, "Side Wings", 2, "bodyWing2.png", {0, 0, 0.5f, 1.5f, 0}, 2},
    {8012, "Deflectors", 2, "bodyWing3.png", {0, 0, 0, 2.5f, 0}, 2},
    {8013, "Dual Deflectors", 2, "bodyWing4.png", {0.5f, 0, 0, 2.5f, 0}, 3},
    {8014, "Super Wing", 2, "bodyWing5.png", {0, 0, 0, 4, 0}, 4},
};

// Guns (all of rarity 0): the gun type a race fires, the gun's values (damage, delay between shots, range,
// ammunition) and what each upgrade adds to them.
struct WeaponRow {
    int id;
    const char* name;
    // Also the index of the gun's text in EquipmentItem.cpp. Several rows may share a type: both
    // pistols and the "Mini Pistol" are type 3, differ in their values and show the same
    // description.
    int gunType;
    const char* icon;
    // The second value is a delay, so a smaller one means faster fire.
    GunAttributes gun;
    // Added once per upgrade, fractions included: an ammunition step of 1.5 takes 40 to 41.5 after
    // one upgrade.
    GunAttributes upgradeStep;
    int upgradeCost;
};

// EquipmentItem::gunAttributes adds the steps without a lower limit, so a negative delay step must
// leave the delay above zero after five upgrades. For the "Mini Pistol" that is 0.3 - 5 * 0.02 =
// 0.2.
constexpr WeaponRow kWeapons[] = {
    {12000, "Pistol", 3, "gun.png", {9, 0.3f, 1, 80}, {0.5f, 0, 0, 5}, 2},
    {12001, "Large Pistol", 3, "gun1.png", {15, 0.3f, 1, 80}, {1, 0, 0, 5}, 2},
    {12002, "Twin Blast", 2, "dualgun1.png", {8, 0.4f, 0.5f, 50}, {0, 0, 0.04f, 4}, 2},
    {12003, "Twin Blast II", 2, "dualgun2.png", {11, 0.4f, 0.5f, 60}, {0, 0, 0.04f, 4}, 3},
    {12004, "Shotgun", 1, "shotgun1.png", {10, 0.6f, 0.3f, 30}, {0.5f, 0, 0, 4}, 2},
    {12005, "Shotgun II", 1, "shotgun2.png", {14, 0.6f, 0.3f, 30}, {0.5f, 0, 0, 4}, 3},
    {12006, "Grenade Launcher", 4, "grenadeLauncher1.png", {45, 1, 0.9f, 20}, {2, 0, 0, 2}, 2},
    {12007, "Plasma Gun", 10, "plasmaGun1.png", {25, 0.8f, 2.2f, 25}, {1, 0, 0.1f, 0}, 2},
    {12008, "Plasma Gun II", 10, "plasmaGun2.png", {32, 0.8f, 2.2f, 20}, {1, 0, 0.1f, 0}, 3},
    {12009, "Machine Gun", 0, "machingun3.png", {4, 0.1f, 1, 110}, {0, -0.005f, 0.01f, 5}, 2},
    {12010, "Machine Gun II", 0, "machingun2.png", {5, 0.09f, 1, 130}, {0.2f, 0, 0, 3}, 3},
    {12011, "Mines", 12, "mine1.png", {60, 3, 25, 10}, {3, -0.2f, 0, 0}, 2},
    {12012, "Mines II", 12, "mine3.png", {80, 3, 25, 10}, {3, -0.2f, 0, 0}, 3},
    {12013, "Stunner", 8, "stunner1.png", {0, 0.5f, 1.4f, 40}, {0, 0, 0.1f, 2}, 2},
    {12014, "Stunner II", 8, "stunner2.png", {0, 0.3f, 1.2f, 60}, {0, 0, 0.1f, 2}, 3},
    {12015, "Rockets", 11, "rocketLauncher2.png", {60, 3, 25, 10}, {2, -0.2f, 1, 0}, 2},
    {12016, "Mini Rockets", 11, "rocketLauncher3.png", {20, 0.7f, 25, 30}, {0.5f, 0, 0, 1}, 3},
    {12017, "Large Rockets", 11, "rocketLauncher1.png", {90, 3, 25, 310}, {2, -0.2f, 1, 0}, 3},
    {12018, "Rail Gun", 13, "railgun2.png", {60, 1, 1, 20}, {0, 0, 0.1f, 2}, 2},
    {12019, "Rapid Railgun", 13, "railgun4.png", {35, 0.4f, 1, 40}, {0, 0, 0.1f, 3}, 2},
    {12020, "Dual G-Launcher", 5, "grenadeLauncher2.png", {30, 1, 0.9f, 15}, {0, -0.01f, 0, 1}, 2},
    {12021, "Laser", 9, "laser2.png", {3, 0, 1000, 200}, {0, 0, 0, 15}, 2},
    {12022, "Blue Laser", 9, "laser4.png", {6, 0, 1000, 150}, {0, 0, 0, 15}, 3},
    {12023, "Grenade Blaster", 6, "grenadeLauncher3.png", {25, 1, 0.9f, 12}, {0, -0.01f, 0, 1}, 3},
    {12024, "Grenade M-Gun", 7, "grenadeLauncher4.png", {20, 0.2f, 0.9f, 40}, {0, 0, 0, 1.5f}, 3},
    {12025, "Mini Pistol", 3, "gun.png", {4, 0.3f, 1, 80}, {1, -0.02f, 0, 5}, 2},
    {12026, "Torpedoes", 14, "torpedoIcon.png", {60, 3, 25, 10}, {2, -0.2f, 1, 0}, 2},
    {12027, "Boomrang", 15, "boomrangIcon.png", {19, 0.4f, 1.4f, 60}, {0.5f, 0, 0, 2}, 2},
    {12028, "Rear Grenades", 17, "rearGrenadesIcon.png", {30, 0.5f, 1.3f, 30}, {2, 0, 0, 2}, 2},
    {12029, "Tomahawk", 16, "tomahawkIcon.png", {25, 0.4f, 1.4f, 40}, {1, 0, 0, 2}, 3},
    {12030, "Beam Gun", 18, "beamGunIcon.png", {16, 0.4f, 1.8f, 50}, {0.5f, 0, 0, 2}, 2},
    {12031, "Blaster", 19, "blasterIcon.png", {40, 0.8f, 0.6f, 22}, {0, 0.03f, 0, 1}, 2},
    {12032, "Gatling Gun", 21, "gatlingIcon.png", {4, 0.05f, 1.4f, 120}, {0, 0, 0, 5}, 3},
    {12033, "Burst Gun", 20, "burstGunIcon.png", {15, 0.1f, 1.4f, 60}, {0, 0, 0, 4}, 3},
};

// Systems (all of rarity 1): the type and its value, the energy an active system uses or the size of a
// passive system's effect.
struct SystemRow {
    int id;
    const char* name;
    const char* icon;
    // Active and passive systems number their types separately, so the same number means different
    // things in the two tables.
    int type;
    // The unit depends on the type. Most passive values are percentages, but those of type 5 are
    // seconds taken off the respawn, such as 0.4.
    float value;
    int upgradeCost;
};

// The value is a use of energy, so the better system has the smaller number: 10 for "Active Jump
// I", 8 for "Active Jump II".
constexpr SystemRow kActiveSystems[] = {
    {16000, "Active Shield I", "system21.png", 1, 3, 10},
    {16001, "Active Shield II", "system22.png", 1, 2, 10},
    {16002, "Active Boost I", "system23.png", 2, 4, 10},
    {16003, "Active Boost II", "system24.png", 2, 3, 10},
    {16004, "Active Repair I", "system20.png", 3, 5, 10},
    {16005, "Active Repair II", "system21.png", 3, 4, 10},
    {16006, "Active Stun I", "system17.png", 4, 3, 10},
    {16007, "Active Stun II", "system18.png", 4, 2, 10},
    {16008, "Active Jump I", "system25.png", 5, 10, 10},
    {16009, "Active Jump II", "system26.png", 5, 8, 10},
};

// Rows follow the ids, not the types, which is why type 1 comes last. Here a larger value is the
// stronger effect.
constexpr SystemRow kPassiveSystems[] = {
    {20000, "Rotation Control", "system.png", 0, 0, 0},
    {20001, "Sponsor I", "system7.png", 2, 15, 5},
    {20002, "Sponsor II", "system8.png", 2, 20, 10},
    {20003, "Sponsor III", "system9.png", 2, 30, 15},
    {20004, "Repair I", "system13.png", 3, 1.5f, 5},
    {20005, "Repair II", "system14.png", 3, 2.5f, 10},
    {20006, "Electronic Jam I", "system5.png", 4, 30, 5},
    {20007, "Electronic Jam II", "system6.png", 4, 50, 10},
    {20008, "Respawn I", "system3.png", 5, 0.4f, 5},
    {20009, "Respawn II", "system4.png", 5, 0.6f, 10},
    {20010, "Power-Up Boost I", "system15.png", 6, 20, 5},
    {20011, "Power-Up Boost II", "system16.png", 6, 40, 10},
    {20012, "Mechanics I", "system10.png", 1, 20, 5},
    {20013, "Mechanics II", "system11.png", 1, 30, 10},
    {20014, "Mechanics III", "system12.png", 1, 35, 15},
};

// The tables list their band's ids in order from the band's start, so that an id finds its row by index.
template <class Row, std::size_t N>
constexpr bool listsItsBand(const Row (&table)[N], int category) {
    // Engines are category 1 and start at 4000, so the row at index 2 must have the id 4002.
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].id != category * EquipmentManager::kBandSize + int(i))
            return false;
    return true;
}
// A gap, a duplicate or a swapped row stops the build here. A table for a new category has to be
// added to this check and to the row counts in categoryFor.
static_assert(listsItsBand(kBrakes, Equipment::kBrake) && listsItsBand(kEngines, Equipment::kEngine) &&
              listsItsBand(kBodies, Equipment::kBody) && listsItsBand(kWeapons, Equipment::kWeapon) &&
              listsItsBand(kActiveSystems, Equipment::kActiveSystem) &&
              listsItsBand(kPassiveSystems, Equipment::kPassiveSystem));

// Finds the row by subtraction instead of a search. In the weapon table 12007 - 12000 gives index
// 7, the "Plasma Gun"; an id of another band falls outside the table and gives null.
template <class Row>
const Row* rowFor(std::span<const Row> table, int equipmentId) {
    // front() on an empty span is undefined, so this test must come first.
    if (table.empty())
        return nullptr;
    const long index = long(equipmentId) - table.front().id;
    if (index < 0 || index >= long(table.size()))
        return nullptr;
    // For the tables above the compile-time check already guarantees the match; the comparison
    // keeps a table with gaps from answering with the wrong row.
    return table[std::size_t(index)].id == equipmentId ? &table[std::size_t(index)] : nullptr;
}

// The lookup happens when a definition is made, so one that is kept retains its name after a
// change of language.
std::string localizedName(const char* english) {
    return platform::Localization::localized(english);
}

// A new definition of class T from the row of the id, put together by `init`; null without a row.
template <class T, class Row, class Init>
RefPtr<T> createFromRow(const Row* row, Init init) {
    if (!row)
        return nullptr;
    RefPtr<T> equipment = RefPtr<T>::make();
    // When the initialiser refuses, the RefPtr lets go of the half-made object on return and the
    // caller gets null.
    if (!init(*equipment, *row))
        return nullptr;
    // The initialisers are not given the id. Without this line a definition would keep the default
    // 0, which is the id of the "Water Brake".
    equipment->setId(row->id);
    return equipment;
}

// A brake, engine or body.
template <class T>
RefPtr<T> createWithAttributes(std::span<const AttributeRow> table, int equipmentId) {
    return createFromRow<T>(rowFor(table, equipmentId), [](T& equipment, const AttributeRow& row) {
        // The base attributes are passed empty, so the whole effect comes from upgrades: a "Jet
        // Brake" adds no braking at first and 8 after two upgrades of 4.
        return equipment.initWithName(localizedName(row.name), row.rarity, row.icon, RozaAttributes(),
                                      row.upgradeStep, row.upgradeCost);
    });
}

} // namespace

// Each call makes a new object, so two requests for one id share nothing. Callers that ask often
// should keep the result, as EquipmentItem does.
RefPtr<Equipment> EquipmentManager::CreateEquipmentFor(int equipmentId) {
    switch (categoryFor(equipmentId)) {
    case Equipment::kBrake:
        return CreateBrakeFor(equipmentId);
    case Equipment::kEngine:
        return CreateEngineFor(equipmentId);
    case Equipment::kBody:
        return CreateBodyFor(equipmentId);
    case Equipment::kWeapon:
        return CreateWeaponFor(equipmentId);
    case Equipment::kActiveSystem:
        return CreateActiveSystemFor(equipmentId);
    case Equipment::kPassiveSystem:
        return CreatePassiveSystemFor(equipmentId);
    default:
        return nullptr;
    }
}

// Can be called directly with any id: one outside the brake table finds no row and gives null. The
// other creators work the same way.
RefPtr<Brake> EquipmentManager::CreateBrakeFor(int equipmentId) {
    return createWithAttributes<Brake>(kBrakes, equipmentId);
}

RefPtr<Engine> EquipmentManager::CreateEngineFor(int equipmentId) {
    return createWithAttributes<Engine>(kEngines, equipmentId);
}

RefPtr<Body> EquipmentManager::CreateBodyFor(int equipmentId) {
    return createWithAttributes<Body>(kBodies, equipmentId);
}

RefPtr<Weapon> EquipmentManager::CreateWeaponFor(int equipmentId) {
    // The row type is spelled out because a template cannot deduce a span's element type from a
    // plain array.
    return createFromRow<Weapon>(
        rowFor<WeaponRow>(kWeapons, equipmentId), [](Weapon& weapon, const WeaponRow& row) {
            return weapon.initWithName(localizedName(row.name), 0, row.icon, row.gunType, row.gun,
                                       row.upgradeStep, row.upgradeCost);
        });
}

RefPtr<ActiveSystem> EquipmentManager::CreateActiveSystemFor(int equipmentId) {
    return createFromRow<ActiveSystem>(rowFor<SystemRow>(kActiveSystems, equipmentId),
                                       [](ActiveSystem& system, const SystemRow& row) {
                                           // The cost comes before the value here, while
                                           // PassiveSystem takes the value first. Both are
                                           // numbers, so a swap could compile unnoticed.
                                           return system.initWith(localizedName(row.name), 1, row.icon,
                                                                  row.type, row.upgradeCost, row.value);
                                       });
}

RefPtr<PassiveSystem> EquipmentManager::CreatePassiveSystemFor(int equipmentId) {
    return createFromRow<PassiveSystem>(rowFor<SystemRow>(kPassiveSystems, equipmentId),
                                        [](PassiveSystem& system, const SystemRow& row) {
                                            return system.initWith(localizedName(row.name), 1, row.icon,
                                                                   row.type, row.value, row.upgradeCost);
                                        });
}

int EquipmentManager::categoryFor(int equipmentId) {
    // Must come before the division: -4000 would give category -1 and read in front of the array
    // below. kIdLimit may not exceed six bands for the same reason.
    if (equipmentId < 0 || equipmentId >= kIdLimit)
        return -1;
    const int category = equipmentId / kBandSize;
    const int index = equipmentId % kBandSize;
    // The order has to follow the category constants, since the category is the index.
    const std::size_t rows[Equipment::kCategoryCount] = {
        std::size(kBrakes),  std::size(kEngines),       std::size(kBodies),
        std::size(kWeapons), std::size(kActiveSystems), std::size(kPassiveSystems)};
    // 4005 gives category 1 and index 5, which is below the six engine rows, so it is an engine;
    // 4006 gives index 6 and therefore -1.
    return std::size_t(index) < rows[category] ? category : -1;
}

// Needs just the id and makes no object, so EquipmentItem can check a stored count with it while
// decoding. These maxima must agree with those the definitions report, or a count reached through
// upgrade() would be cut when loaded.
int EquipmentManager::maxNumberOfUpgradeFor(int equipmentId) {
    switch (categoryFor(equipmentId)) {
    case -1:
        return 0;
    case Equipment::kActiveSystem:
    case Equipment::kPassiveSystem:
        return 1;
    // Brakes, engines, bodies and weapons; a new category would get five upgrades too unless it is
    // given a case of its own.
    default:
        return 5;
    }
}

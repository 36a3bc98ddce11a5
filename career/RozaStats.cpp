/*
 * Builds boats from a constant table of types and keeps their equipment, their lock and their
 * archived form. A build looks up the row, queues the default equipment ids in a per-thread list,
 * makes the slots of each category and then installs the queued ids into them. The lock is a flag
 * per type in the profile's save data, so it outlives any one boat. An archive holds the type and
 * the equipment; the rest is taken from the table again on reading, and equipment that differs
 * from the type's defaults is brought back to them, with upgrades carried over where items can be
 * paired.
 */
#include "career/RozaStats.h"

#include "career/ArchivedNumber.h"
#include "career/CloudUserDefaults.h"
#include "career/Equipment.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentManager.h"
#include "career/EquipmentSlots.h"
#include "career/EventManager.h"
#include "career/GlobalDataManager.h"
#include "career/LicenseBundle.h"
#include "career/PassiveSystem.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

using platform::Log;
using platform::PropertyValue;

namespace {

// Short names that keep the table's rows readable. The values are bits, so a set of classes fits
// in one mask.
constexpr int C = RozaStats::kClassC;
constexpr int B = RozaStats::kClassB;
constexpr int A = RozaStats::kClassA;
constexpr int S = RozaStats::kClassS;

// One boat type: name, class, price in gold, base attributes (top speed, acceleration, braking, downforce,
// armour), whether it is locked when first built, its unlocking rule (trophy, count), whether its guns are
// linked, its map and picture, and its default equipment in installation order.
struct RozaRow {
    const char* name;
    int rozaClass;
    int goldValue;
    RozaAttributes base;
    bool lockedAtFirstCreation;
    // A count of 0 means that trophies never unlock the type: unlockIfNeeded returns at once for a
    // count below 1.
    UnlockingCriteria unlock;
    bool weaponAreLinked;
    const char* tmxName;
    const char* spriteName;
    std::initializer_list<int> equipment;
};

// clang-format off
constexpr RozaRow kRozas[] = {
    /*  0 */ {"Driftwood", C, 100, {9, 0, 2, 6, 10}, false, {0, 0}, false,
              "woodenboat.tmx", "woodenboat.png", {8010, 0, 4000, 8005, 12000}},
    /*  1 */ {"Hunter", C, 150, {1, 12, 3, 0, 10}, false, {0, 0}, false,
              "chaloupeboat.tmx", "chaloupeboat.png", {8000, 12007, 0, 4000}},
    /*  2 */ {"Grim Lantern", C, 300, {12, 6, 16, 10, 15}, false, {0, 0}, false,
              "sapinboat.tmx", "sapinboat.png", {8000, 8005, 1, 4001, 12002}},
    /*  3 */ {"Flare", C, 400, {10, 20, 7, 15, 7}, true, {1, 4}, false,
              "flameboat.tmx", "flameboat.png", {12030, 8005, 8011, 0, 4001}},
    /*  4 */ {"Icarius", C, 600, {20, 6, 4, 4, 19}, true, {2, 5}, false,
              "zazounboat.tmx", "zazounboat.png", {12006, 8002, 8006, 0, 4002}},
    /*  5 */ {"Spida 2", C, 1000, {16, 15, 14, 22, 11}, true, {1, 6}, false,
              "lutinboat.tmx", "lutinboat.png", {8005, 8001, 12004, 1, 4001}},
    /*  6 */ {"Luxor", B, 300, {29, 12, 10, 8, 29}, false, {0, 0}, false,
              "cocoonboat.tmx", "cocoonboat.png", {12006, 8006, 8001, 0, 4001}},
    /*  7 */ {"Arc 4", B, 400, {24, 22, 22, 22, 18}, false, {0, 0}, false,
              "whaleboat.tmx", "whaleboat.png", {12002, 8010, 8006, 1, 4002}},
    /*  8 */ {"Rider", B, 500, {26, 34, 36, 9, 22}, false, {0, 0}, false,
              "skidooboat.tmx", "skidooboat.png", {8010, 8000, 12007, 1, 4002, 20001}},
    /*  9 */ {"Sharky", B, 700, {35, 27, 15, 20, 15}, true, {1, 3}, false,
              "sharkboat.tmx", "sharkboat.png", {12009, 8000, 8010, 8005, 1, 4002, 20010}},
    /* 10 */ {"Tracky", B, 900, {30, 32, 30, 29, 16}, true, {2, 4}, false,
              "casualFridayboat.tmx", "casualFridayRoza.png", {12004, 8011, 8005, 1, 4001, 4000}},
    /* 11 */ {"Ozzy", B, 1100, {42, 20, 15, 15, 25}, true, {1, 6}, false,
              "wizardboat.tmx", "wizardboat.png", {12030, 8002, 8006, 0, 4002, 20012}},
    /* 12 */ {"Glitch", B, 1300, {30, 50, 0, 45, 0}, true, {3, 7}, false,
              "circusboatII.tmx", "circusboatII.png", {12011, 8002, 8012, 0, 4003, 20008}},
    /* 13 */ {"Shadow", B, 1500, {35, 45, 40, 7, 15}, true, {1, 8}, false,
              "couciboat.tmx", "couciboat.png", {12013, 8000, 8010, 1, 4000, 4002, 20006}},
    /* 14 */ {"Monster", B, 2000, {45, 20, 10, 25, 30}, true, {3, 10}, false,
              "beastboat.tmx", "beastRoza.png", {12015, 8002, 8007, 8006, 0, 4002, 20004}},
    /* 15 */ {"Wave", B, 3000, {33, 39, 20, 43, 25}, true, {1, 11}, false,
              "sharkboatII.tmx", "sharkboatII.png", {12018, 8013, 8000, 8007, 1, 4002}},
    /* 16 */ {"Edge", B, 4000, {35, 39, 36, 38, 40}, true, {2, 12}, false,
              "antagonistboat.tmx", "antagonistboat.png", {12020, 8001, 8002, 8008, 1, 4001, 20008}},
    /* 17 */ {"Tantrum", B, 6000, {39, 43, 20, 42, 20}, true, {1, 14}, false,
              "blueribbonboat.tmx", "blueribbonboat.png", {12021, 8006, 8002, 8013, 1, 4002, 4002, 20012}},
    /* 18 */ {"Jumper", A, 800, {40, 50, 6, 25, 35}, false, {0, 0}, false,
              "miniSpeedboat.tmx", "miniSpeedRoza.png", {12030, 8006, 0, 8012, 4003, 16008}},
    /* 19 */ {"Krystal", A, 1200, {50, 40, 25, 8, 20}, true, {1, 4}, true,
              "bluebirdboat.tmx", "bluebirdboat.png", {12002, 12000, 1, 4001, 4001, 8001}},
    /* 20 */ {"Glider", A, 1500, {60, 20, 3, 4, 25}, true, {2, 4}, false,
              "planeboat.tmx", "planeRoza.png", {0, 8006, 8008, 4003, 12016, 16002}},
    /* 21 */ {"Fuzzy", A, 1500, {44, 46, 39, 39, 50}, true, {1, 7}, false,
              "oysterboat.tmx", "oysterboat.png", {12013, 12011, 8001, 2, 4003, 8011, 8008}},
    /* 22 */ {"NUFO", A, 1800, {30, 70, 80, 70, 30}, true, {3, 8}, false,
              "circusboat.tmx", "circusboat.png", {12007, 3, 4004, 8006, 8002, 16006}},
    /* 23 */ {"3-Stripes", A, 2000, {59, 53, 5, 10, 25}, true, {1, 10}, false,
              "cigarboat.tmx", "cigarboat.png", {12004, 12026, 1, 4004, 8011, 1, 8006}},
    /* 24 */ {"Fire Cracker", A, 3000, {57, 29, 10, 49, 40}, true, {2, 12}, false,
              "rocketboat.tmx", "rocketboat.png", {12023, 8007, 1, 4001, 4002, 8011, 16000}},
    /* 25 */ {"K-Ray", A, 4000, {49, 50, 62, 53, 30}, true, {3, 15}, false,
              "speedboat.tmx", "speedRoza.png", {12022, 16002, 2, 4003, 8003, 8011, 8006, 20010}},
    /* 26 */ {"Razor 22", A, 5000, {59, 53, 35, 25, 50}, true, {1, 19}, false,
              "veyronboat.tmx", "veyronboat.png", {12019, 2, 4004, 8012, 8002, 8008, 20012, 16000}},
    /* 27 */ {"Sugar Bolt", A, 6000, {62, 42, 25, 45, 35}, true, {1, 23}, false,
              "yellowstrikeboat.tmx", "yellowstrikeboat.png", {12002, 12015, 1, 4003, 8013, 8006, 20002}},
    /* 28 */ {"Stinger", A, 7000, {54, 56, 52, 58, 50}, true, {2, 18}, false,
              "codeXboat.tmx", "codeXRoza.png", {12031, 3, 4003, 4003, 8012, 8006, 16006, 20007}},
    /* 29 */ {"Knight", A, 8000, {60, 62, 35, 38, 62}, true, {2, 22}, false,
              "silverboat.tmx", "silverboat.png", {12010, 12016, 2, 4004, 8008, 8007, 8003, 20005}},
    /* 30 */ {"Vampire", S, 2000, {45, 50, 62, 60, 43}, false, {0, 0}, false,
              "supercigarboat.tmx", "supercigarboat.png", {12010, 16004, 2, 4005, 8009, 8012, 8004}},
    /* 31 */ {"Mustang", S, 2200, {60, 63, 35, 10, 40}, false, {0, 0}, false,
              "darkKnightboat.tmx", "darkKnightboat.png", {12016, 12007, 2, 4004, 4001, 8007, 8012, 8002}},
    /* 32 */ {"Pillar", S, 3200, {55, 30, 52, 80, 52}, true, {1, 5}, false,
              "spaceboat.tmx", "spaceRoza.png", {12022, 12020, 2, 4004, 4001, 8009, 8013}},
    /* 33 */ {"Centurion", S, 4000, {74, 66, 15, 10, 50}, true, {3, 9}, false,
              "centurionboat.tmx", "centurionboat.png", {12033, 16000, 1, 4004, 4004, 8009, 8002, 8003}},
    /* 34 */ {"T-Rex", S, 4500, {59, 60, 58, 60, 40}, true, {1, 12}, true,
              "spearArrowboat.tmx", "spearArrowRoza.png", {12003, 12030, 3, 4005, 8007, 8004, 8003, 20011}},
    /* 35 */ {"Fireball", S, 5000, {71, 48, 45, 32, 30}, true, {1, 17}, false,
              "cigarboatII.tmx", "cigarboatII.png", {12013, 12028, 3, 4004, 4003, 8008, 8012, 8002}},
    /* 36 */ {"Supa Nova", S, 5500, {60, 59, 35, 75, 65}, true, {2, 16}, false,
              "dolphinboat.tmx", "dolphinboat.png", {12032, 16002, 2, 4004, 4005, 8013, 8003, 20002}},
    /* 37 */ {"Fury", S, 8500, {75, 58, 45, 55, 40}, true, {2, 25}, false,
              "redfuryboat.tmx", "redfuryboat.png", {12032, 12016, 3, 4004, 4004, 8008, 8014, 8003, 20009}},
    /* 38 */ {"Beholder", S, 6500, {65, 85, 65, 80, 75}, true, {1, 28}, false,
              "triangleboat.tmx", "triangleboat.png", {12005, 16001, 2, 4005, 8009, 8013, 8004, 20007}},
    /* 39 */ {"Ice Shard", S, 10000, {67, 72, 80, 70, 60}, true, {1, 37}, false,
              "noseboat.tmx", "noseboat.png", {12033, 16005, 3, 4003, 4005, 8004, 8009, 8008, 20007}},
    /* 40 */ {"Tomahawk", S, 13000, {70, 70, 65, 80, 50}, true, {3, 25}, false,
              "mohawkboat.tmx", "mohawkboat.png",
              {12029, 12026, 3, 4004, 4005, 8004, 8003, 8009, 20005, 20010}},
    /* 41 */ {"Falcon X", S, 15000, {70, 75, 72, 70, 65}, true, {2, 37}, false,
              "wingmenboat.tmx", "wingmenboat.png",
              {12027, 12014, 3, 4005, 4004, 8009, 8014, 8004, 20007, 20009}},
    /* 42 */ {"Boatatoe", A, 1000, {37, 31, 40, 35, 40}, false, {0, 0}, false,
              "potatoeboat.tmx", "potatoeboat.png", {12021, 8007, 1, 4001, 8011, 16004}},
    /* 43 */ {"Cobra", A, 2500, {54, 45, 39, 35, 30}, true, {1, 15}, true,
              "cobraboat.tmx", "cobraboat.png", {12009, 12009, 1, 4003, 8005, 8002}},
    /* 44 */ {"Delicious", S, 2800, {50, 75, 10, 45, 60}, true, {3, 4}, false,
              "coneboat.tmx", "coneboat.png", {12027, 12026, 1, 4004, 8007, 8008, 8013, 20003}},
    /* 45 */ {"Spiky", S, 4500, {60, 53, 25, 38, 85}, true, {2, 13}, false,
              "spikeboat.tmx", "spikeboat.png", {12024, 12011, 2, 4004, 8008, 8014, 8003, 20005}},
    /* 46 */ {"Knight", A, 8000, {60, 62, 35, 38, 62}, true, {0, 0}, false,
              "silverboatSpecial.tmx", "silverboatSpecial.png",
              {12032, 12016, 2, 4004, 8008, 8007, 8003, 20005}},
    /* 47 */ {"Icarius", C, 600, {20, 15, 9, 9, 25}, true, {0, 0}, false,
              "zazounboatSpecial.tmx", "zazounboatSpecial.png", {12009, 16000, 8002, 8006, 0, 4002}},
    /* 48 */ {"Edge", B, 4000, {35, 39, 36, 38, 40}, true, {0, 0}, false,
              "antagonistboatSpecial.tmx", "antagonistboatSpecial.png",
              {12030, 12020, 8001, 8002, 8008, 1, 4001, 20008}},
    /* 49 */ {"Steam Roza", S, 3500, {72, 60, 50, 75, 75}, false, {0, 0}, false,
              "steamboat.tmx", "steamboat.png", {12032, 12028, 1, 4004, 8007, 20007}},
    /* 50 */ {"Shockwave", S, 3500, {70, 15, 40, 65, 40}, true, {2, 8}, false,
              "blastboat.tmx", "blastboat.png", {12019, 16006, 3, 4004, 8003, 8002, 8008, 20013}},
    /* 51 */ {"Bam 3000", S, 6000, {69, 65, 70, 63, 55}, true, {1, 24}, false,
              "splipboat.tmx", "splipboat.png", {12031, 12021, 3, 4004, 4003, 8008, 8013, 8002, 20013}},
};
// clang-format on
static_assert(std::size(kRozas) == RozaStats::kRozaTypeCount, "one row per boat type");

// The menu's boat types of each class, C first. Type 30, a class-S boat, closes the class-A list; types 46 to
// 49 are in none.
constexpr std::initializer_list<int> kMenuOrder[] = {
    {0, 1, 2, 3, 4, 5},
    {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
    {18, 42, 19, 20, 21, 22, 23, 43, 24, 25, 26, 27, 28, 29, 30},
    {31, 44, 32, 50, 33, 34, 45, 35, 36, 51, 38, 37, 39, 40, 41},
};

// The weapon of each gun type.
constexpr int kWeaponOfGunType[] = {12009, 12004, 12002, 12000, 12006, 12020, 12023, 12024,
                                    12013, 12021, 12007, 12015, 12011, 12018, 12026, 12027,
                                    12029, 12028, 12030, 12031, 12033, 12032};
// What weaponIdForGunType gives for a number outside the table above.
constexpr int kPistolId = 12000;

// The one range check for the table: types 0 to 51 have a row, while -1, 52 and the like give
// null. Callers test for null before they read the row.
const RozaRow* statsRowFor(int rozaType) {
    return rozaType >= 0 && rozaType < RozaStats::kRozaTypeCount ? &kRozas[rozaType] : nullptr;
}

// Type 3 gives "cro3ute". Stored profiles hold their locks under these names, so changing the
// pattern would lose them.
std::string lockKey(int rozaType) {
    return "cro" + std::to_string(rozaType) + "ute";
}

// The stored lock of a type, if a flag is stored; anything else counts as nothing stored.
std::optional<bool> storedLock(int rozaType) {
    const std::string key = lockKey(rozaType);
    const PropertyValue stored = CloudUserDefaults::objectForKey(key);
    // The type is tested rather than converted, so a stored number or text is never taken for a
    // lock. Missing and wrongly typed values both end as nothing stored, but only the second is
    // logged.
    if (stored.type() == PropertyValue::Type::Bool)
        return stored.toBool();
    if (!stored.isNull())
        Log::warning("RozaStats: \"%s\" holds a %s, not a flag; read as nothing stored", key.c_str(),
                     PropertyValue::typeName(stored.type()));
    return std::nullopt;
}

// The ids a build installs. Each thread has its own, so that boats built on a worker queue (the race's
// accounting) and on the main thread (the menus) at once never take each other's ids.
thread_local std::optional<std::vector<int>> pendingEquipment;

// Makes sure that the calling thread has a list before it is dereferenced; the optional starts out
// empty on each thread.
std::vector<int>& pending() {
    RozaStats::InitEquipArray();
    return *pendingEquipment;
}

bool containsId(const std::vector<RefPtr<EquipmentItem>>& items, int equipmentId) {
    return std::any_of(items.begin(), items.end(), [equipmentId](const RefPtr<EquipmentItem>& item) {
        return item->equipId() == equipmentId;
    });
}

// The items of `items` whose ids `others` lacks, in order.
std::vector<RefPtr<EquipmentItem>> itemsMissingFrom(const std::vector<RefPtr<EquipmentItem>>& items,
                                                    const std::vector<RefPtr<EquipmentItem>>& others) {
    // Ids are matched by presence, not by count: two items 4002 are both held to be present in a
    // list that has a single 4002. Upgrades play no part.
    std::vector<RefPtr<EquipmentItem>> missing;
    for (const RefPtr<EquipmentItem>& item : items)
        if (!containsId(others, item->equipId()))
            missing.push_back(item);
    return missing;
}

} // namespace

// ---- Class operations

RozaStats* RozaStats::createRozaStatsFromType(int rozaType, bool withEquipment, bool) {
    // Ids left on this thread by an earlier call of Equip would otherwise be installed into this
    // boat too.
    pending().clear();
    const RozaRow* row = statsRowFor(rozaType);
    RozaInfos infos;
    // The number is kept even when it has no row. Such a boat is still built, with class 0, zero
    // base attributes, no map and no equipment.
    infos.rozaType = rozaType;
    infos.rozaTmxName = tmxNameForRozaType(rozaType).value_or("");
    RozaAttributes base;
    bool lockedAtFirstCreation = false;
    UnlockingCriteria criteria;
    if (row) {
        for (int equipmentId : row->equipment)
            Equip(equipmentId);
        infos.rozaName = row->name;
        infos.rozaClass = row->rozaClass;
        infos.goldValue = row->goldValue;
        infos.weaponAreLinked = row->weaponAreLinked;
        base = row->base;
        lockedAtFirstCreation = row->lockedAtFirstCreation;
        criteria = row->unlock;
    }
    RozaStats* boat = newAutoreleased<RozaStats>();
    // This has to come before the equipment is installed, since it makes the slots that
    // addEquipement puts the items into.
    const bool made = boat->initWithInfos(infos, base, lockedAtFirstCreation);
    // Without `withEquipment` the slots stay bare and the queued ids are thrown away.
    // initWithCoder relies on this to fill them from the archive instead.
    if (made && withEquipment)
        EquipArrayToRozaStats(boat);
    // Cleared before the failure test, so that a failed build leaves nothing behind for the next
    // one on this thread.
    pending().clear();
    if (!made)
        return nullptr;
    boat->applyUnlockCriteria(criteria);
    return boat;
}

RozaStats* RozaStats::createRozaStatsFromType(int rozaType) {
    return createRozaStatsFromType(rozaType, true, false);
}

// An unknown type gives nothing here, whereas spriteNameForRozaType falls back to a default
// picture.
std::optional<std::string> RozaStats::tmxNameForRozaType(int rozaType) {
    const RozaRow* row = statsRowFor(rozaType);
    return row ? std::optional<std::string>(row->tmxName) : std::nullopt;
}

std::string RozaStats::spriteNameForRozaType(int rozaType) {
    const RozaRow* row = statsRowFor(rozaType);
    return row ? row->spriteName : kDefaultSprite;
}

// Bit i of the mask selects list i. Mask 5 (classes C and A) gives 0 to 5, then 18, 42, 19 and so
// on up to 30. The lists come in class order whatever the mask, a mask of 0 gives an empty result,
// and bits above the fourth select nothing.
std::vector<int> RozaStats::RozaOrderForMenu(int classMask) {
    std::vector<int> types;
    for (std::size_t i = 0; i < std::size(kMenuOrder); ++i)
        if (classMask & (1 << i))
            types.insert(types.end(), kMenuOrder[i].begin(), kMenuOrder[i].end());
    return types;
}

// The table's starting value, not the present state: isLocked tells what the profile has stored.
bool RozaStats::lockedAtFirstCreation(int rozaType) {
    const RozaRow* row = statsRowFor(rozaType);
    return row && row->lockedAtFirstCreation;
}

std::vector<int> RozaStats::defaultEquipmentForRozaType(int rozaType) {
    const RozaRow* row = statsRowFor(rozaType);
    return row ? std::vector<int>(row->equipment) : std::vector<int>();
}

// Gun type 1 gives 12004 and 21, the last, gives 12032; 22 or any negative number gives the
// pistol, 12000.
int RozaStats::weaponIdForGunType(int gunType) {
    return gunType >= 0 && gunType < int(std::size(kWeaponOfGunType)) ? kWeaponOfGunType[gunType] : kPistolId;
}

// Reads the save data alone. A type with nothing stored counts as unlocked here, even one the
// table locks, until its first build stores the flag.
bool RozaStats::isLocked(int rozaType) {
    return storedLock(rozaType).value_or(false);
}

void RozaStats::unlock(int rozaType) {
    // Stores false instead of removing the flag. With no flag stored, initWithInfos would lock a
    // type that is locked at first creation all over again.
    CloudUserDefaults::setBool(false, lockKey(rozaType));
}

// Only queues the id; the item itself is made in EquipArrayToRozaStats. The queue belongs to the
// calling thread, so both calls must come from the same one.
void RozaStats::Equip(int equipmentId) {
    pending().push_back(equipmentId);
}

// Installs in queue order, which is the order of the table row. An id without a category is passed
// over, as addEquipement's result is not looked at. The queue is left as it is;
// createRozaStatsFromType clears it.
void RozaStats::EquipArrayToRozaStats(RozaStats* boat) {
    for (int equipmentId : pending())
        boat->addEquipement(EquipmentItem::equipmentItemWithId(equipmentId));
}

void RozaStats::InitEquipArray() {
    // An existing list keeps its ids: this creates the list and does not empty it.
    if (!pendingEquipment)
        pendingEquipment.emplace();
}

// ---- Life

RozaStats::RozaStats() = default;

RozaStats::~RozaStats() {
    releaseEquipments();
}

bool RozaStats::init() {
    return true;
}

bool RozaStats::initWithInfos(const RozaInfos& infos, const RozaAttributes& baseAttributes,
                              bool lockedAtFirstCreation, bool) {
    mRozaInfos = infos;
    mBaseAttributes = baseAttributes;
    // A stored flag wins over the table. The first build of type 3 finds none, locks the boat and
    // stores true; after `unlock` the stored false makes later builds start unlocked. A type that
    // starts unlocked writes nothing.
    if (const std::optional<bool> stored = storedLock(infos.rozaType)) {
        mIsLocked = *stored;
    } else if (lockedAtFirstCreation) {
        mIsLocked = true;
        CloudUserDefaults::setBool(true, lockKey(infos.rozaType));
    } else {
        mIsLocked = false;
    }
    // Every category gets new slots, so a second call drops the equipment held before. On a
    // failure the boat is left partly set up, and createRozaStatsFromType then returns null
    // instead of it.
    for (RefPtr<EquipmentSlots>& slots : mEquipSlot) {
        slots = RefPtr<EquipmentSlots>::make();
        if (!slots->init())
            return false;
    }
    return true;
}

bool RozaStats::initWithInfos(const RozaInfos& infos, const RozaAttributes& baseAttributes,
                              bool lockedAtFirstCreation) {
    return initWithInfos(infos, baseAttributes, lockedAtFirstCreation, false);
}

// Changes this boat and the stored flag of its type. Other boats of the type that are already
// built keep their own copy of the lock.
void RozaStats::unlock() {
    mIsLocked = false;
    unlock(mRozaInfos.rozaType);
}

// Type 3 has the rule {1, 4}: it opens once at least 4 events of its class's licence category are
// completed with at least trophy 1. The rule can only open a boat; too few trophies leave the lock
// as it is.
void RozaStats::unlockIfNeeded() {
    if (mUnlockCriteria.nbOfTrophyToUnlock < 1)
        return;
    // Events are counted by licence category, not by class bit, hence the conversion.
    const int category = LicenseBundle::licenseEquivalentTo(mRozaInfos.rozaClass);
    if (EventManager::completedWithAtLeast(mUnlockCriteria.trophyType, category) >=
        mUnlockCriteria.nbOfTrophyToUnlock)
        unlock();
}

bool RozaStats::hasLicense() const {
    // A category for which no bundle is found counts as a licence not held.
    const LicenseBundle* bundle = GlobalDataManager::sharedInstance()->getLicenseForCategory(
        LicenseBundle::licenseEquivalentTo(mRozaInfos.rozaClass));
    return bundle && !bundle->isLocked();
}

bool RozaStats::isLicenseCompleted() const {
    // Completion is asked of the bundle by itself; whether the bundle is locked is not tested
    // here.
    const LicenseBundle* bundle = GlobalDataManager::sharedInstance()->getLicenseForCategory(
        LicenseBundle::licenseEquivalentTo(mRozaInfos.rozaClass));
    return bundle && bundle->isCompleted();
}

// Leaves null in every category. The methods that read the slots test for this, so the boat can
// still be asked for its stats, which are then the base values alone.
void RozaStats::releaseEquipments() {
    for (RefPtr<EquipmentSlots>& slots : mEquipSlot)
        slots.reset();
}

// ---- Equipment

EquipmentSlots* RozaStats::getEquipmentSlots(int category) const {
    // The category may come straight from a caller, so it is checked before it indexes the array.
    // Null is also the answer for a valid category whose slots are not made yet or were released;
    // that case is not logged.
    if (category < 0 || category >= Equipment::kCategoryCount) {
        Log::error("RozaStats: no equipment category %d (0 to %d)", category, Equipment::kCategoryCount - 1);
        return nullptr;
    }
    return mEquipSlot[std::size_t(category)].get();
}

// Returns the category's number of slots after the addition, or -1 when nothing was added: no
// item, an id without a category, or no slots. decodeEquipments tells the two apart by the sign.
int RozaStats::addEquipement(EquipmentItem* item) {
    if (!item)
        return -1;
    const int category = EquipmentManager::categoryFor(item->equipId());
    if (category < 0)
        return -1;
    EquipmentSlots* slots = getEquipmentSlots(category);
    if (!slots)
        return -1;
    slots->addEquipment(item);
    return slots->nbOfSlot();
}

void RozaStats::removeEquipement(const EquipmentItem* item) {
    if (!item)
        return;
    // The category is found from the id, as in addEquipement, so an item is looked for where it
    // would have been put.
    const int category = EquipmentManager::categoryFor(item->equipId());
    if (category < 0)
        return;
    if (EquipmentSlots* slots = getEquipmentSlots(category))
        slots->removeEquipment(item);
}

RozaAttributes RozaStats::getEquipmentStats() const {
    RozaAttributes total;
    for (const RefPtr<EquipmentSlots>& slots : mEquipSlot)
        if (slots)
            total += slots->getTotalAttributes();
    return total;
}

// Added up anew on each call, so a change of equipment or upgrades shows at once and there is no
// cached total to refresh.
RozaAttributes RozaStats::getTotalStats() const {
    return mBaseAttributes + getEquipmentStats();
}

// The equipment's share alone: unlike getTotalStats, this leaves out the base attributes, and a
// caller who wants the whole boat has to add them.
RozaAttributes RozaStats::getMaxUpgradeStats() const {
    RozaAttributes total;
    for (const RefPtr<EquipmentSlots>& slots : mEquipSlot)
        if (slots)
            total += slots->getMaxUpgradeAttributes();
    return total;
}

PassiveSystem* RozaStats::installedPassiveSystemFor(int passiveType) const {
    const EquipmentSlots* slots = mEquipSlot[Equipment::kPassiveSystem].get();
    if (!slots)
        return nullptr;
    for (const RefPtr<EquipmentItem>& item : slots->equipmentArray()) {
        // An item with no upgrade does not count as installed, even though it sits in a slot.
        if (item->nbUpgrade() < 1)
            continue;
        // The cast gives null for equipment of another kind, which is then skipped. The first
        // system of the wanted type is returned.
        auto* system = dynamic_cast<PassiveSystem*>(item->fetchEquipment());
        if (system && system->type() == passiveType)
            return system;
    }
    return nullptr;
}

// -1 leaves a slot as it is; any other number outside the gun table puts in the pistol. The two
// slots are handled separately, and a slot the boat lacks is not created: with one weapon slot the
// secondary type is ignored.
void RozaStats::equipWeaponOfType(int primaryGunType, int secondaryGunType) {
    EquipmentSlots* weapons = mEquipSlot[Equipment::kWeapon].get();
    if (!weapons)
        return;
    if (primaryGunType != -1 && weapons->nbOfSlot() >= 1)
        weapons->setOrReplaceEquipmentAt(
            0, EquipmentItem::equipmentItemWithId(weaponIdForGunType(primaryGunType)));
    if (secondaryGunType != -1 && weapons->nbOfSlot() >= 2)
        weapons->setOrReplaceEquipmentAt(
            1, EquipmentItem::equipmentItemWithId(weaponIdForGunType(secondaryGunType)));
}

// Weapons and active systems are counted together, so one slot of each already makes two and gives
// true.
bool RozaStats::hasMultipleWeaponSlots() const {
    int count = 0;
    for (int category : {Equipment::kWeapon, Equipment::kActiveSystem})
        if (const EquipmentSlots* slots = mEquipSlot[std::size_t(category)].get())
            count += slots->nbOfSlot();
    return count > 1;
}

// A slot counts as empty when its position holds a null item. An unknown category gives false,
// after getEquipmentSlots has logged it.
bool RozaStats::hasEmptySlotForCategory(int category) const {
    const EquipmentSlots* slots = getEquipmentSlots(category);
    if (!slots)
        return false;
    const auto& items = slots->equipmentArray();
    return std::any_of(items.begin(), items.end(), [](const RefPtr<EquipmentItem>& item) { return !item; });
}

bool RozaStats::isRozaMaxUpgraded() const {
    // Categories without slots are passed over, so a boat with no slots at all counts as fully
    // upgraded.
    return std::all_of(mEquipSlot.begin(), mEquipSlot.end(),
                       [](const RefPtr<EquipmentSlots>& slots) { return !slots || slots->isMaxUpgraded(); });
}

// Compares ids position by position and ignores upgrades. The same items in another order
// therefore count as different.
bool RozaStats::hasDifferentEquipmentThan(const RozaStats& other) const {
    static const std::vector<RefPtr<EquipmentItem>> none;
    for (std::size_t category = 0; category < mEquipSlot.size(); ++category) {
        const auto& mine = mEquipSlot[category] ? mEquipSlot[category]->equipmentArray() : none;
        const auto& theirs = other.mEquipSlot[category] ? other.mEquipSlot[category]->equipmentArray() : none;
        // Besides settling unequal lists early, this keeps the index below within both of them.
        if (mine.size() != theirs.size())
            return true;
        for (std::size_t i = 0; i < mine.size(); ++i)
            if (mine[i]->equipId() != theirs[i]->equipId())
                return true;
    }
    return false;
}

// ---- Archiving

std::string RozaStats::equipmentKey() const {
    // Type 7 gives "bo7ty". As the type is part of the key, a reader must know the type before it
    // can find the list.
    return "bo" + std::to_string(mRozaInfos.rozaType) + "ty";
}

// Name, class, price, base attributes and lock are not written: reading takes them from the table
// and the stored flag, so a changed table row also reaches boats archived earlier.
void RozaStats::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(kTypeKey, mRozaInfos.rozaType);
    encodeEquipments(coder);
}

void RozaStats::encodeEquipments(platform::KeyedArchiver& coder) const {
    // One flat list for all categories, in category order. No category is written, because
    // addEquipement finds it again from each id.
    PropertyValue::Array items;
    for (const RefPtr<EquipmentSlots>& slots : mEquipSlot)
        if (slots)
            for (const RefPtr<EquipmentItem>& item : slots->equipmentArray())
                items.emplace_back(RefPtr<Ref>(item.get()));
    coder.encode(equipmentKey(), PropertyValue(std::move(items)));
}

// Works as a factory: the boat returned is a new one, and the object it is called on is not
// filled. Callers must use the result, which is null when the type is missing, not a whole number
// or not in the table.
RozaStats* RozaStats::initWithCoder(platform::KeyedUnarchiver& coder) {
    const std::optional<std::int32_t> rozaType = ArchivedNumber::wholeNumber(coder, kTypeKey);
    if (!rozaType) {
        Log::warning("RozaStats: \"%s\" is missing or not a whole number; the boat is dropped", kTypeKey);
        return nullptr;
    }
    if (!statsRowFor(*rozaType)) {
        Log::warning("RozaStats: \"%s\" %d is not a boat type; the boat is dropped", kTypeKey,
                     int(*rozaType));
        return nullptr;
    }
    // Built bare, or the archived items would be added on top of the default ones.
    RozaStats* boat = createRozaStatsFromType(*rozaType, false, false);
    if (boat)
        boat->decodeEquipments(coder);
    return boat;
}

void RozaStats::decodeEquipments(platform::KeyedUnarchiver& coder) {
    const std::string key = equipmentKey();
    // No key at all leaves the boat without equipment. A key whose value is not a list goes on as
    // an empty list instead, and restoreDefaultEquipment then installs the defaults.
    if (!coder.containsKey(key))
        return;
    const PropertyValue stored = coder.decode(key);
    const PropertyValue::Array* list = stored.array();
    if (!list)
        Log::warning("RozaStats %d: \"%s\" holds a %s, not a list; read as an empty list",
                     mRozaInfos.rozaType, key.c_str(), PropertyValue::typeName(stored.type()));
    // Zero for a value that is not a list, which also keeps the loop below from dereferencing the
    // null `list`.
    const std::size_t count = list ? list->size() : 0;
    if (count > kMaxArchivedItems)
        Log::warning("RozaStats %d: \"%s\" holds %zu items; only the first %zu are read", mRozaInfos.rozaType,
                     key.c_str(), count, kMaxArchivedItems);
    // The cap bounds the work that a damaged or oversized list can cause.
    for (std::size_t i = 0; i < std::min(count, kMaxArchivedItems); ++i) {
        const EquipmentItem* stored = (*list)[i].objectAs<EquipmentItem>();
        if (!stored) {
            Log::warning("RozaStats %d: item %zu of \"%s\" is not an equipment item; left out",
                         mRozaInfos.rozaType, i, key.c_str());
            continue;
        }
        // A copy: an archive may name one item object twice, or in two boats, and each position owns its
        // own item.
        EquipmentItem* item = EquipmentItem::equipmentItemWithId(stored->equipId());
        // The id and the upgrade level are what the copy takes over from the archived item.
        item->setUpgradeTo(stored->nbUpgrade());
        if (addEquipement(item) < 0)
            Log::warning("RozaStats %d: equipment %d is not in the catalogue; left out", mRozaInfos.rozaType,
                         item->equipId());
    }
    // Runs after the whole list is read, since it compares complete equipment: an item still to
    // come would be taken for a missing one.
    restoreDefaultEquipment();
}

// Brings the boat back to its type's default ids, category by category, and saves upgrades where
// it can. If a boat of type 0 was archived with weapon 12004 in place of its default 12000, then
// 12004 is foreign and 12000 is missing, so 12000 takes over that position and the upgrade level
// of 12004.
void RozaStats::restoreDefaultEquipment() {
    // A complete second boat built from the table, used for comparison and as the source of the
    // items put back. Building it uses and clears this thread's queue, which is free again by now.
    RozaStats* defaults = createRozaStatsFromType(mRozaInfos.rozaType);
    if (!defaults || !hasDifferentEquipmentThan(*defaults))
        return;
    for (int category = 0; category < Equipment::kCategoryCount; ++category) {
        EquipmentSlots* slots = mEquipSlot[std::size_t(category)].get();
        const EquipmentSlots* defaultSlots = defaults->mEquipSlot[std::size_t(category)].get();
        if (!slots || !defaultSlots)
            continue;
        // Both lists are taken before anything changes and hold references, so the items stay
        // alive while the slots are altered below.
        std::vector<RefPtr<EquipmentItem>> foreign =
            itemsMissingFrom(slots->equipmentArray(), defaultSlots->equipmentArray());
        std::vector<RefPtr<EquipmentItem>> missing =
            itemsMissingFrom(defaultSlots->equipmentArray(), slots->equipmentArray());
        // Each missing default item takes the place and the upgrades of a foreign one, when there are
        // enough foreign ones for all of them.
        std::size_t paired = 0;
        // With 2 foreign items and 1 missing, the first foreign item is replaced and the second
        // removed below. With 1 foreign and 2 missing nothing is paired: the foreign item is
        // removed, its upgrades go with it, and both defaults are added.
        if (foreign.size() >= missing.size()) {
            for (; paired < missing.size(); ++paired) {
                // The upgrade level is handed on before the swap, and the position is looked up
                // while the foreign item is still in its slot.
                missing[paired]->setUpgradeTo(foreign[paired]->nbUpgrade());
                slots->setOrReplaceEquipmentAt(int(slots->getEquipmentPosFor(foreign[paired].get())),
                                               missing[paired].get());
            }
        }
        // Removes the foreign items that were not replaced: the surplus after pairing, or all of
        // them when `paired` stayed 0.
        for (std::size_t i = paired; i < foreign.size(); ++i)
            slots->removeEquipment(foreign[i].get());
        // Adds something only when there were fewer foreign items than missing ones; after
        // pairing, `paired` equals missing.size() and the loop ends at once.
        for (std::size_t i = paired; i < missing.size(); ++i)
            addEquipement(missing[i].get());
    }
}

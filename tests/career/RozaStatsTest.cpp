/*
 * Checks how a boat is built from its type number, what its equipment adds up to, and how it
 * survives being archived. createRozaStatsFromType fills one slot list per category from the
 * type's default ids, and slotsOf and idsOf flatten these lists for comparison. Several decoding
 * tests take another way in: they build records by hand, damaged ones included, and send them
 * through roundTrip, which gives null when the boat is refused. Locks are also kept outside the
 * boat, as stored flags per type, so creating a boat can write to the defaults.
 */
#include "career/RozaStats.h"

#include "CareerTestSupport.h"
#include "career/CloudUserDefaults.h"
#include "career/Equipment.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentManager.h"
#include "career/EquipmentSlots.h"
#include "career/PassiveSystem.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

namespace {

using platform::PropertyValue;
using RozaStatsTest = CareerTest;

// A boat's equipment as (id, upgrades) per slot list.
using Slots = std::vector<std::vector<std::pair<int, int>>>;

// The outer index is the category, and an empty list is kept as an empty entry, so the result can
// be indexed with Equipment::kBrake and the like. The order within a list is kept too and counts
// in comparisons.
Slots slotsOf(const RozaStats& boat) {
    Slots slots;
    for (int category = 0; category < Equipment::kCategoryCount; ++category) {
        slots.emplace_back();
        for (const RefPtr<EquipmentItem>& item : boat.getEquipmentSlots(category)->equipmentArray())
            slots.back().emplace_back(item->equipId(), item->nbUpgrade());
    }
    return slots;
}

std::vector<int> idsOf(const RozaStats& boat) {
    std::vector<int> ids;
    for (const auto& slot : slotsOf(boat))
        for (const auto& [id, upgrades] : slot)
            ids.push_back(id);
    return ids;
}

// What an archive of the boat decodes to.
RefPtr<RozaStats> roundTrip(const PropertyValue& archived) {
    const PropertyValue::Data bytes = rawArchive(archived);
    return platform::KeyedUnarchiver::unarchiveObject<RozaStats>(bytes);
}

PropertyValue items(std::initializer_list<std::pair<int, int>> stored) {
    PropertyValue::Array list;
    for (const auto& [id, upgrades] : stored)
        list.emplace_back(rawItem({{"equipId", id}, {"upgradeNb", upgrades}}));
    return PropertyValue(std::move(list));
}

TEST_F(RozaStatsTest, TypeZeroCarriesItsDefaultEquipmentAndSumsIt) {
    RozaStats* boat = RozaStats::createRozaStatsFromType(0);
    ASSERT_TRUE(boat);
    EXPECT_EQ(slotsOf(*boat), (Slots{{{0, 0}}, {{4000, 0}}, {{8010, 0}, {8005, 0}}, {{12000, 0}}, {}, {}}));
    EXPECT_EQ(boat->getTotalStats(), (RozaAttributes{9, 0, 2, 6, 10}));
    // One engine upgrade raises the second value from 0 to 1. The total is the type's base plus
    // this part, while getMaxUpgradeStats leaves the base out: its first value is 0 although the
    // base there is 9.
    boat->getEquipmentSlots(Equipment::kEngine)->getEquipmentAt(0)->upgrade();
    EXPECT_EQ(boat->getTotalStats(), (RozaAttributes{9, 1, 2, 6, 10}));
    EXPECT_EQ(boat->getEquipmentStats(), (RozaAttributes{0, 1, 0, 0, 0}));
    EXPECT_EQ(boat->getMaxUpgradeStats(), (RozaAttributes{0, 5, 5, 5, 5}));
    EXPECT_EQ(boat->rozaInfos().rozaTmxName, "woodenboat.tmx");
    EXPECT_EQ(boat->rozaInfos().rozaClass, RozaStats::kClassC);
    EXPECT_EQ(boat->rozaInfos().goldValue, 100);
}

TEST_F(RozaStatsTest, ALockIsStoredOnlyForATypeThatStartsLocked) {
    const std::string key3 = CloudUserDefaults::mirroredKey("cro3ute");
    EXPECT_FALSE(RozaStats::isLocked(3)) << "nothing stored yet";
    // Creating the boat is what stores the lock: before this call the key is absent and reads as
    // unlocked, after it the key holds true.
    EXPECT_TRUE(RozaStats::createRozaStatsFromType(3)->isLocked());
    EXPECT_EQ(platform::Defaults::standard().object(key3), PropertyValue(true));
    EXPECT_TRUE(RozaStats::isLocked(3));

    // Unlocking stores false and does not remove the key. An absent key would make the next
    // createRozaStatsFromType(3) lock the type again.
    RozaStats::unlock(3);
    EXPECT_FALSE(RozaStats::createRozaStatsFromType(3)->isLocked()) << "a stored NO is never locked again";
    EXPECT_EQ(platform::Defaults::standard().object(key3), PropertyValue(false));

    EXPECT_FALSE(RozaStats::createRozaStatsFromType(0)->isLocked());
    EXPECT_FALSE(CloudUserDefaults::valueForKey("cro0ute")) << "a type that starts unlocked writes nothing";

    RozaStats* boat = RozaStats::createRozaStatsFromType(9);
    ASSERT_TRUE(boat->isLocked());
    boat->unlock();
    EXPECT_FALSE(boat->isLocked());
    EXPECT_FALSE(RozaStats::isLocked(9));

    // A value of another kind than a flag is taken as nothing stored.
    for (const PropertyValue& odd :
         {PropertyValue("NO"), PropertyValue(0), PropertyValue(PropertyValue::Data{1})}) {
        // The two questions differ for such a value: isLocked alone answers no, but creating the
        // boat replaces the value with a proper true. Each turn therefore overwrites the flag that
        // the turn before left.
        CloudUserDefaults::setObject(odd, "cro4ute");
        EXPECT_FALSE(RozaStats::isLocked(4));
        EXPECT_TRUE(RozaStats::createRozaStatsFromType(4)->isLocked());
        EXPECT_EQ(CloudUserDefaults::objectForKey("cro4ute"), PropertyValue(true));
    }
}

// A stored boat comes back with its type's default equipment, each default item that was missing taking the
// place and the upgrades of a stored item that is not a default one.
TEST_F(RozaStatsTest, DecodingBringsTheEquipmentBackToTheDefaultSet) {
    // In the first case 8002 is missing and 8000 is foreign to type 4, so 8002 takes its place
    // with its 3 upgrades, while 8006 stays with 1. With one foreign item for two missing ones,
    // type 2 gets both 8000 and 8005 at 0, and the 4 upgrades of 8003 are not passed on. A foreign
    // item with nothing to replace is dropped, as id 1 is in the last case.
    const struct {
        const char* what;
        int type;
        PropertyValue stored; // null: no "bo%dty" key
        Slots slots;
    } cases[] = {
        {"type 4 with an older body", 4, items({{12006, 2}, {8000, 3}, {8006, 1}, {0, 0}, {4002, 4}}),
         Slots{{{0, 0}}, {{4002, 4}}, {{8002, 3}, {8006, 1}}, {{12006, 2}}, {}, {}}},
        {"an empty list", 9, items({}),
         Slots{{{1, 0}}, {{4002, 0}}, {{8000, 0}, {8010, 0}, {8005, 0}}, {{12009, 0}}, {}, {{20010, 0}}}},
        {"no list", 9, PropertyValue(), Slots{{}, {}, {}, {}, {}, {}}},
        {"a list that is not a list", 1, PropertyValue("8000"),
         Slots{{{0, 0}}, {{4000, 0}}, {{8000, 0}}, {{12007, 0}}, {}, {}}},
        {"ids outside the catalogue", 1,
         items({{0, 2}, {4000, 1}, {8000, 5}, {12007, 3}, {4, 5}, {24001, 1}}),
         Slots{{{0, 2}}, {{4000, 1}}, {{8000, 5}}, {{12007, 3}}, {}, {}}},
        {"fewer foreign items than missing ones", 2, items({{8003, 4}, {1, 1}, {4001, 2}, {12002, 1}}),
         Slots{{{1, 1}}, {{4001, 2}}, {{8000, 0}, {8005, 0}}, {{12002, 1}}, {}, {}}},
        {"an extra foreign item", 0, items({{0, 1}, {1, 3}, {4000, 0}, {8010, 0}, {8005, 0}, {12000, 0}}),
         Slots{{{0, 1}}, {{4000, 0}}, {{8010, 0}, {8005, 0}}, {{12000, 0}}, {}, {}}},
    };
    for (const auto& c : cases) {
        // The list's key has the type number inside, "bo4ty" for type 4. A null case leaves that
        // key out, which is not the same as a bad value: without the key the boat has no
        // equipment, with text under it the boat gets its defaults at 0 upgrades.
        PropertyValue::Dictionary keys{{"boty", c.type}};
        if (!c.stored.isNull())
            keys["bo" + std::to_string(c.type) + "ty"] = c.stored;
        const RefPtr<RozaStats> boat = roundTrip(PropertyValue(rawBoat(keys)));
        ASSERT_TRUE(boat) << c.what;
        EXPECT_EQ(boat->rozaInfos().rozaType, c.type) << c.what;
        EXPECT_EQ(slotsOf(*boat), c.slots) << c.what;
    }
}

// The type is not guessed from the list's key: "bo0ty" without "boty" is refused. Decoding is
// stricter than createRozaStatsFromType, which answers 52 and -1 with an empty boat.
TEST_F(RozaStatsTest, DecodingRefusesABoatWithoutAType) {
    const struct {
        const char* what;
        PropertyValue::Dictionary keys;
    } cases[] = {
        {"no type", {{"bo0ty", items({})}}},
        {"a type that is text", {{"boty", "0"}, {"bo0ty", items({})}}},
        {"a type that is no boat", {{"boty", 52}, {"bo52ty", items({})}}},
        {"a negative type", {{"boty", -1}, {"bo-1ty", items({})}}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(roundTrip(PropertyValue(rawBoat(c.keys)))) << c.what;
}

// An item without an id is not read as the "Water Brake" (id 0); a list of thousands of items is read only as
// far as a boat can hold.
TEST_F(RozaStatsTest, DamagedItemListsAreReadSafely) {
    PropertyValue::Array list{PropertyValue(rawItem({{"equipId", 0}, {"upgradeNb", 3}})),
                              PropertyValue(rawItem({{"upgradeNb", 5}})), PropertyValue(7)};
    const RefPtr<RozaStats> boat =
        roundTrip(PropertyValue(rawBoat({{"boty", 0}, {"bo0ty", PropertyValue(list)}})));
    ASSERT_TRUE(boat);
    // If the record without an id were read as id 0, a second pair (0, 5) would stand here.
    EXPECT_EQ(slotsOf(*boat)[Equipment::kBrake], (std::vector<std::pair<int, int>>{{0, 3}}));

    PropertyValue::Array many(5000, PropertyValue(rawItem({{"equipId", 0}, {"upgradeNb", 1}})));
    const RefPtr<RozaStats> crowded =
        roundTrip(PropertyValue(rawBoat({{"boty", 0}, {"bo0ty", PropertyValue(std::move(many))}})));
    ASSERT_TRUE(crowded);
    // Id 0 is a default item of type 0, so the copies stay in the brake list instead of giving way
    // to the missing defaults, and its length shows where reading stopped.
    EXPECT_EQ(crowded->getEquipmentSlots(Equipment::kBrake)->nbOfSlot(), int(RozaStats::kMaxArchivedItems));
}

// An archive may name one item object at two positions (or in two boats); each position still owns an item
// of its own, so that upgrading one leaves the other as it was.
TEST_F(RozaStatsTest, AnItemStoredTwiceComesBackAsTwoItems) {
    RawRecord<1>* engine = rawItem({{"equipId", 4001}, {"upgradeNb", 2}});
    const PropertyValue::Array list{PropertyValue(rawItem({{"equipId", 1}})),
                                    PropertyValue(engine),
                                    PropertyValue(engine),
                                    PropertyValue(rawItem({{"equipId", 8001}})),
                                    PropertyValue(rawItem({{"equipId", 12002}})),
                                    PropertyValue(rawItem({{"equipId", 12000}}))};
    const RefPtr<RozaStats> boat =
        roundTrip(PropertyValue(rawBoat({{"boty", 19}, {"bo19ty", PropertyValue(list)}})));
    ASSERT_TRUE(boat);
    EquipmentSlots* engines = boat->getEquipmentSlots(Equipment::kEngine);
    ASSERT_EQ(engines->nbOfSlot(), 2);
    // Two distinct objects are needed before the upgrade: with one shared item both entries would
    // read 3 afterwards, instead of 3 and 2.
    ASSERT_NE(engines->getEquipmentAt(0), engines->getEquipmentAt(1));
    engines->getEquipmentAt(0)->upgrade();
    EXPECT_EQ(slotsOf(*boat)[Equipment::kEngine], (std::vector<std::pair<int, int>>{{4001, 3}, {4001, 2}}));
}

// Every boat type with its default equipment and random upgrades archives and comes back equal.
TEST_F(RozaStatsTest, EveryTypeArchivesAndComesBackEqual) {
    // The fixed seed gives the same upgrades in each run, so a failure can be repeated. A draw is
    // taken modulo the item's maximum plus one, which includes the maximum itself: a maximum of 5
    // gives 0 to 5.
    std::mt19937 random(28);
    for (int type = 0; type < RozaStats::kRozaTypeCount; ++type) {
        RozaStats* boat = RozaStats::createRozaStatsFromType(type);
        for (int category = 0; category < Equipment::kCategoryCount; ++category)
            for (const RefPtr<EquipmentItem>& item : boat->getEquipmentSlots(category)->equipmentArray())
                item->setUpgradeTo(
                    int(random() % unsigned(EquipmentManager::maxNumberOfUpgradeFor(item->equipId()) + 1)));
        const auto bytes = platform::KeyedArchiver::archive(PropertyValue(boat));
        ASSERT_TRUE(bytes) << type;
        const RefPtr<RozaStats> decoded = platform::KeyedUnarchiver::unarchiveObject<RozaStats>(*bytes);
        ASSERT_TRUE(decoded) << type;
        EXPECT_EQ(decoded->rozaInfos(), boat->rozaInfos()) << type;
        EXPECT_EQ(decoded->baseAttributes(), boat->baseAttributes()) << type;
        EXPECT_EQ(decoded->unlockCriteria(), boat->unlockCriteria()) << type;
        EXPECT_EQ(decoded->isLocked(), boat->isLocked()) << type;
        EXPECT_EQ(slotsOf(*decoded), slotsOf(*boat)) << type;
        EXPECT_FALSE(decoded->hasDifferentEquipmentThan(*boat)) << type;
    }
}

// Every default id is in the catalogue and lands in its band's list, in table order within a list.
TEST_F(RozaStatsTest, DefaultEquipmentExistsAndFillsItsBandsList) {
    for (int type = 0; type < RozaStats::kRozaTypeCount; ++type) {
        RozaStats* boat = RozaStats::createRozaStatsFromType(type);
        RozaStats* bare = RozaStats::createRozaStatsFromType(type, false, false);
        EXPECT_EQ(idsOf(*bare), std::vector<int>()) << type;
        EXPECT_FALSE(boat->rozaInfos().rozaName.empty()) << type;
        EXPECT_TRUE(RozaStats::tmxNameForRozaType(type)) << type;
        const std::vector<int> defaults = RozaStats::defaultEquipmentForRozaType(type);
        EXPECT_GE(defaults.size(), 4u) << type;
        for (int category = 0; category < Equipment::kCategoryCount; ++category) {
            // The band is found by integer division, so 8010 and 8005 both belong to category 2
            // and 12000 to category 3. Comparing whole vectors also catches a wrong order and an
            // item installed twice.
            std::vector<int> expected;
            for (int id : defaults)
                if (id / EquipmentManager::kBandSize == category)
                    expected.push_back(id);
            std::vector<int> installed;
            for (const RefPtr<EquipmentItem>& item : boat->getEquipmentSlots(category)->equipmentArray()) {
                installed.push_back(item->equipId());
                EXPECT_TRUE(item->fetchEquipment()) << type << ": " << item->equipId();
                EXPECT_EQ(item->category(), category) << type << ": " << item->equipId();
            }
            EXPECT_EQ(installed, expected) << type << ", category " << category;
        }
        EXPECT_EQ(boat->getTotalStats(), boat->baseAttributes()) << "no upgrades yet: " << type;
    }
}

TEST_F(RozaStatsTest, ATypeOutsideTheTableIsAnEmptyBoat) {
    // No null comes back for an unknown type: the boat keeps the number it was asked for, and its
    // other infos are empty, 0 or false. The two name lookups differ, since tmxNameForRozaType
    // answers none while spriteNameForRozaType falls back to the wooden boat.
    for (int type : {-1, 52, 1000}) {
        RozaStats* boat = RozaStats::createRozaStatsFromType(type);
        ASSERT_TRUE(boat);
        EXPECT_EQ(boat->rozaInfos(), (RozaInfos{type, "", "", 0, 0, false})) << type;
        EXPECT_EQ(boat->baseAttributes(), RozaAttributes()) << type;
        EXPECT_EQ(idsOf(*boat), std::vector<int>()) << type;
        EXPECT_FALSE(RozaStats::tmxNameForRozaType(type)) << type;
        EXPECT_EQ(RozaStats::spriteNameForRozaType(type), "woodenboat.png") << type;
    }
    EXPECT_EQ(RozaStats::spriteNameForRozaType(10), "casualFridayRoza.png");
}

TEST_F(RozaStatsTest, GunTypesMenuOrderAndWeaponSwaps) {
    const std::pair<int, int> guns[] = {{0, 12009}, {3, 12000}, {21, 12032}, {22, 12000}, {-1, 12000}};
    for (const auto& [gunType, weapon] : guns)
        EXPECT_EQ(RozaStats::weaponIdForGunType(gunType), weapon) << gunType;

    const std::vector<int> order = RozaStats::RozaOrderForMenu(6);
    // The menu order is not plain number order: 42 comes between 18 and 19, and 43 between 23 and
    // 24.
    EXPECT_EQ(order, (std::vector<int>{6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 42,
                                       19, 20, 21, 22, 23, 43, 24, 25, 26, 27, 28, 29, 30}));
    EXPECT_EQ(RozaStats::RozaOrderForMenu().size(), 48u);
    EXPECT_EQ(RozaStats::RozaOrderForMenu(1), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    RozaStats* oneGun = RozaStats::createRozaStatsFromType(1);
    // Position 9 lies past the end of both weapon lists. The one-gun boat swaps its only weapon
    // all the same, from 12007 to 12000, while on the two-gun boat the 12000 that type -1 stands
    // for does not appear.
    oneGun->equipWeaponOfType(3, 9);
    EXPECT_EQ(slotsOf(*oneGun)[Equipment::kWeapon], (std::vector<std::pair<int, int>>{{12000, 0}}));
    RozaStats* twoGuns = RozaStats::createRozaStatsFromType(19);
    twoGuns->equipWeaponOfType(-1, 9);
    EXPECT_EQ(slotsOf(*twoGuns)[Equipment::kWeapon],
              (std::vector<std::pair<int, int>>{{12002, 0}, {12021, 0}}));
}

TEST_F(RozaStatsTest, SlotListsOutsideTheCategoriesAreNone) {
    RozaStats* boat = RozaStats::createRozaStatsFromType(0);
    for (int category : {-1, 6, 1 << 20}) {
        EXPECT_EQ(boat->getEquipmentSlots(category), nullptr) << category;
        EXPECT_FALSE(boat->hasEmptySlotForCategory(category)) << category;
    }
    for (int category = 0; category < Equipment::kCategoryCount; ++category) {
        EXPECT_NE(boat->getEquipmentSlots(category), nullptr) << category;
        // False does not mean that the list is filled: lists 4 and 5 of type 0 are empty and still
        // report no empty slot.
        EXPECT_FALSE(boat->hasEmptySlotForCategory(category)) << category;
    }
    EXPECT_EQ(boat->addEquipement(EquipmentItem::equipmentItemWithId(4)), -1) << "not in the catalogue";
    // The answer is the new length of the list and not a position: category 2 held 8010 and 8005,
    // so with the added item there are three.
    EXPECT_EQ(boat->addEquipement(EquipmentItem::equipmentItemWithId(8000)), 3);
}

TEST_F(RozaStatsTest, InstalledSystemsWeaponSlotsAndFullUpgrades) {
    RozaStats* rider = RozaStats::createRozaStatsFromType(8); // one gun, "Sponsor I" (coin gains)
    EXPECT_EQ(rider->installedPassiveSystemFor(PassiveSystem::kCoinGains), nullptr) << "not upgraded yet";
    // An item at 0 upgrades does not count as an installed system; one upgrade is enough to have
    // it found.
    rider->getEquipmentSlots(Equipment::kPassiveSystem)->getEquipmentAt(0)->upgrade();
    PassiveSystem* sponsor = rider->installedPassiveSystemFor(PassiveSystem::kCoinGains);
    ASSERT_NE(sponsor, nullptr);
    EXPECT_EQ(sponsor->equipementId(), 20001);
    EXPECT_EQ(rider->installedPassiveSystemFor(PassiveSystem::kRepair), nullptr);
    EXPECT_FALSE(rider->hasMultipleWeaponSlots());
    EXPECT_TRUE(RozaStats::createRozaStatsFromType(19)->hasMultipleWeaponSlots());
    EXPECT_TRUE(RozaStats::createRozaStatsFromType(18)->hasMultipleWeaponSlots())
        << "a gun and an active system";

    // A boat without equipment counts as fully upgraded, as it has no item below its maximum, so
    // the answer alone does not prove that anything was upgraded.
    EXPECT_TRUE(RozaStats::createRozaStatsFromType(0, false, false)->isRozaMaxUpgraded());
    RozaStats* boat = RozaStats::createRozaStatsFromType(0);
    EXPECT_FALSE(boat->isRozaMaxUpgraded());
    for (int category = 0; category < Equipment::kCategoryCount; ++category)
        for (const RefPtr<EquipmentItem>& item : boat->getEquipmentSlots(category)->equipmentArray())
            item->setUpgradeTo(5);
    EXPECT_TRUE(boat->isRozaMaxUpgraded());
}

// The race's accounting builds boats on a worker queue while the menus build them on the main thread.
TEST_F(RozaStatsTest, TwoThreadsBuildingBoatsNeverMixTheirEquipment) {
    auto defaultIds = [](int type) {
        AutoreleasePool pool;
        return idsOf(*RozaStats::createRozaStatsFromType(type));
    };
    // Both lists are worked out before the worker starts and are then only read, so the threads
    // need no lock for them.
    const std::vector<int> expected[2] = {defaultIds(0), defaultIds(41)};
    std::atomic<int> mixed{0};
    auto build = [&](int which, int type) {
        // Each thread has a pool of its own for the boats it creates; draining it in each turn
        // keeps 300 boats from piling up until the end.
        AutoreleasePool pool;
        for (int i = 0; i < 300; ++i) {
            if (idsOf(*RozaStats::createRozaStatsFromType(type)) != expected[which])
                ++mixed;
            pool.drain();
        }
    };
    std::thread worker(build, 1, 41);
    build(0, 0);
    // The join comes before the count is read and before the locals captured by reference go out
    // of scope; a std::thread still joinable at its destruction would end the program.
    worker.join();
    EXPECT_EQ(mixed.load(), 0);
}

} // namespace

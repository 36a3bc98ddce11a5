/*
 * Checks an equipment item, which is an id plus an upgrade count whose values are worked out from
 * the definition found under that id. The tests follow items from their creation by id through
 * upgrades, shop texts and archiving, and then put several into a slot list that sums them. One
 * rule runs through them: the count stays within what the definition allows, whether it came from
 * upgrade() or from stored data. An id without a definition still gives an item, with neutral
 * values.
 */
#include "career/EquipmentItem.h"

#include "CareerTestSupport.h"
#include "career/Equipment.h"
#include "career/EquipmentSlots.h"

namespace {

using platform::PropertyValue;
using EquipmentItemTest = CareerTest;

// Upgrades one step at a time and does not check the limit itself, so asking for more than the
// definition allows is fine: item(4002, 7) ends at 5.
RefPtr<EquipmentItem> item(int id, int upgrades = 0) {
    RefPtr<EquipmentItem> made = EquipmentItem::equipmentItemWithId(id);
    for (int i = 0; i < upgrades; ++i)
        made->upgrade();
    return made;
}

TEST_F(EquipmentItemTest, ValuesAreTheDefinitionsPlusTheUpgradesTimesTheirSteps) {
    const RefPtr<EquipmentItem> machineGun = item(12009);
    EXPECT_EQ(machineGun->gunAttributes(), (GunAttributes{4, 0.1f, 1, 110}));
    // Two steps take the rate from 0.1 to 0.09 and the ammo from 110 to 120, so one step is -0.005
    // and +5. The rate is a delay between shots, hence an upgrade lowers it.
    machineGun->upgrade();
    machineGun->upgrade();
    const GunAttributes upgraded = machineGun->gunAttributes();
    EXPECT_FLOAT_EQ(upgraded.damage, 4);
    EXPECT_FLOAT_EQ(upgraded.rate, 0.09f);
    EXPECT_FLOAT_EQ(upgraded.range, 1.02f);
    EXPECT_FLOAT_EQ(upgraded.ammo, 120);
    EXPECT_EQ(machineGun->rozaAttributes(), RozaAttributes()) << "a gun adds nothing to the boat";

    EXPECT_EQ(item(4002, 3)->rozaAttributes(), (RozaAttributes{1.5f, 4.5f, 0, 0, 0}));
    EXPECT_EQ(item(4002)->gunAttributes(), GunAttributes()) << "only weapons have gun values";
    EXPECT_TRUE(item(12009)->isWeapon());
    EXPECT_TRUE(item(16004)->isActiveSystem());
    EXPECT_TRUE(item(20004)->isPassiveSystem());
    EXPECT_FALSE(item(4002)->isWeapon());
}

TEST_F(EquipmentItemTest, UpgradesStopAtTheDefinitionsMaximum) {
    const struct {
        int id;
        int upgrades;
        int count;
        int left;
    } cases[] = {
        {4002, 0, 0, 5},  {4002, 5, 5, 0},  {4002, 7, 5, 0}, // five steps
        {20004, 3, 1, 0}, {16004, 1, 1, 0},                  // systems have one
        {20000, 0, 1, 0}, {20000, 1, 1, 0},                  // "Rotation Control" comes with it
    };
    for (const auto& c : cases) {
        const RefPtr<EquipmentItem> made = item(c.id, c.upgrades);
        EXPECT_EQ(made->nbUpgrade(), c.count) << c.id << " upgraded " << c.upgrades << " times";
        EXPECT_EQ(made->nbUpgradeLeft(), c.left) << c.id;
    }
}

TEST_F(EquipmentItemTest, AnIdWithoutADefinitionIsAnEmptyItem) {
    // Id 4 lies just past the four brakes, ids 0 to 3. Its maximum is 0, so the three upgrades
    // asked for here leave the count at 0.
    const RefPtr<EquipmentItem> unknown = item(4, 3);
    EXPECT_EQ(unknown->fetchEquipment(), nullptr);
    EXPECT_EQ(unknown->category(), -1);
    EXPECT_EQ(unknown->rarity(), -1);
    EXPECT_EQ(unknown->upgradeCost(), 0);
    EXPECT_EQ(unknown->icon(), "");
    EXPECT_EQ(unknown->name(), "");
    EXPECT_EQ(unknown->rozaAttributes(), RozaAttributes());
    EXPECT_EQ(unknown->nbUpgrade(), 0) << "it cannot be upgraded";
    EXPECT_EQ(unknown->formattedCurrentStatsString(), "Upgrade Effects:");
    EXPECT_EQ(unknown->formattedUpgradeString(), "");
}

// Without a translation table every text is its English key, so a weapon's parts follow "Increase" without
// a blank.
TEST_F(EquipmentItemTest, TheShopsTexts) {
    const struct {
        int id;
        const char* description;
        const char* upgrade;
    } cases[] = {
        {12009, "A gun with a high rate of fire.", "Increaserate, range, ammo"},
        {12000, "A pistol with decent range.", "Increasedamage, ammo"},
        {12021, "Emits a continuous energy beam\nat long range.", "Increaseammo"},
        {12032, "A ultra-fast gun.", "Increaseammo"},
        {4002, "Upgrade Effects:", "Acceleration +1.5  \nSpeed +0.5  "},
        {8007, "Upgrade Effects:", "Acceleration +0.5  \nArmor +2.5  "},
        {8011, "Upgrade Effects:", "Braking +0.5  \nDownforce +1.5  "},
        {3, "Upgrade Effects:", "Braking +4.0  "},
        {16004, "Repairs your ship for 12% / sec and consumes 20% energy / sec", ""},
        {16000, "Shield that consumes 12% energy / sec", ""},
        {16008, "Consumes 10% energy / jump", ""},
        {20000, "Controls the orientation of the\nboat in the air.", ""},
        {20004, "Repairs 1.5% every second.", ""},
        {20008, "The boat will respawn 0.4s faster.", ""},
        {20013, "Boosts tool gains by 30%.", ""},
    };
    // Both texts are read at zero upgrades: the upgrade text tells what one step adds, not what
    // the item has gained so far. Steps of zero are left out, so the machine gun, whose damage
    // stays at 4, lists only rate, range and ammo.
    for (const auto& c : cases) {
        EXPECT_EQ(item(c.id)->formattedCurrentStatsString(), c.description) << c.id;
        EXPECT_EQ(item(c.id)->formattedUpgradeString(), c.upgrade) << c.id;
    }
}

// Stored items come from save files and the cloud. An item without a readable id is dropped rather than
// read as id 0, the "Water Brake"; a count outside what the definition allows is brought into range.
TEST_F(EquipmentItemTest, DecodingDropsItemsWithoutIdAndKeepsCountsInRange) {
    const struct {
        const char* what;
        PropertyValue::Dictionary keys;
        // The rows with -1 hold ids that a loose conversion would turn into 0: 1 << 32 cut to 32
        // bits is 0, and so are false and 0.5 as integers.
        int id; // -1: no item
        int count;
    } cases[] = {
        {"as stored", {{"equipId", 12009}, {"upgradeNb", 2}}, 12009, 2},
        {"20000 at 0 stays 0", {{"equipId", 20000}, {"upgradeNb", 0}}, 20000, 0},
        {"at the maximum", {{"equipId", 4002}, {"upgradeNb", 5}}, 4002, 5},
        {"above the maximum", {{"equipId", 4002}, {"upgradeNb", 20000}}, 4002, 5},
        {"a system above its one", {{"equipId", 20004}, {"upgradeNb", 2}}, 20004, 1},
        {"negative", {{"equipId", 4002}, {"upgradeNb", -3}}, 4002, 0},
        {"no count", {{"equipId", 8005}}, 8005, 0},
        {"a count that is text", {{"equipId", 8005}, {"upgradeNb", "3"}}, 8005, 0},
        {"a whole real id", {{"equipId", 12009.0}, {"upgradeNb", 1}}, 12009, 1},
        {"an id outside the catalogue", {{"equipId", 4}, {"upgradeNb", 3}}, 4, 0},
        {"no id", {{"upgradeNb", 3}}, -1, 0},
        {"an id that is text", {{"equipId", "0"}, {"upgradeNb", 3}}, -1, 0},
        {"an id that is a flag", {{"equipId", false}}, -1, 0},
        {"an id with a fraction", {{"equipId", 0.5}}, -1, 0},
        {"an id beyond 32 bits", {{"equipId", std::int64_t(1) << 32}}, -1, 0},
    };
    for (const auto& c : cases) {
        // The archive is built from raw keys because upgrade() stops at the maximum and so could
        // not produce an item with a count of 20000.
        const PropertyValue::Data bytes = rawArchive(PropertyValue(rawItem(c.keys)));
        // Checked first, so that an archive that failed to build is not mistaken for an item that
        // was dropped on decoding.
        ASSERT_FALSE(bytes.empty()) << c.what;
        const RefPtr<EquipmentItem> decoded =
            platform::KeyedUnarchiver::unarchiveObject<EquipmentItem>(bytes);
        if (c.id < 0) {
            EXPECT_FALSE(decoded) << c.what;
            continue;
        }
        ASSERT_TRUE(decoded) << c.what;
        EXPECT_EQ(decoded->equipId(), c.id) << c.what;
        EXPECT_EQ(decoded->nbUpgrade(), c.count) << c.what;
    }
}

TEST_F(EquipmentItemTest, AnItemArchivesAsItsIdAndCount) {
    // Four is neither zero nor the maximum of five, so a count that was lost or filled up would
    // show.
    const RefPtr<EquipmentItem> original = item(8011, 4);
    const auto bytes = platform::KeyedArchiver::archive(PropertyValue(original.get()));
    ASSERT_TRUE(bytes);
    const RefPtr<EquipmentItem> decoded = platform::KeyedUnarchiver::unarchiveObject<EquipmentItem>(*bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->equipId(), 8011);
    EXPECT_EQ(decoded->nbUpgrade(), 4);
}

TEST_F(EquipmentItemTest, SlotListsSumTheirItemsAndReplaceOnlyWhatTheyHold) {
    const RefPtr<EquipmentSlots> slots = RefPtr<EquipmentSlots>::make();
    ASSERT_TRUE(slots->init());
    EXPECT_TRUE(slots->isMaxUpgraded()) << "an empty list";
    EXPECT_EQ(slots->getTotalAttributes(), RozaAttributes());

    // Turbo stands at 3 of 5 and highRev at its full 5, so only the first can still grow.
    const RefPtr<EquipmentItem> turbo = item(4002, 3), highRev = item(4001, 5), other = item(4000);
    slots->addEquipment(turbo.get());
    slots->addEquipment(highRev.get());
    // Turbo adds 1.5 and 4.5, highRev 5 and 5. Fully upgraded, turbo would give 2.5 and 7.5, hence
    // the 7.5 and 12.5 expected for the maximum.
    EXPECT_EQ(slots->getTotalAttributes(), (RozaAttributes{6.5f, 9.5f, 0, 0, 0}));
    EXPECT_EQ(slots->getMaxUpgradeAttributes(), (RozaAttributes{7.5f, 12.5f, 0, 0, 0}));
    EXPECT_FALSE(slots->isMaxUpgraded());

    // The list holds indexes 0 and 1, so 2 is one past its end and -1 lies before it. Neither
    // these calls nor the one with a null item may change the list.
    slots->setOrReplaceEquipmentAt(2, other.get());
    slots->setOrReplaceEquipmentAt(-1, other.get());
    slots->setOrReplaceEquipmentAt(0, nullptr);
    EXPECT_EQ(slots->nbOfSlot(), 2) << "never appends";
    EXPECT_EQ(slots->getEquipmentAt(0), turbo.get());
    EXPECT_EQ(slots->getEquipmentAt(2), nullptr);
    EXPECT_EQ(slots->getEquipmentPosFor(other.get()), EquipmentSlots::kNotFound);

    slots->setOrReplaceEquipmentAt(0, other.get());
    EXPECT_EQ(slots->getEquipmentAt(0), other.get());
    // Removal takes the entry out rather than leaving an empty slot, so highRev alone remains and
    // decides the answer below.
    slots->removeEquipment(other.get());
    EXPECT_EQ(slots->nbOfSlot(), 1);
    EXPECT_TRUE(slots->isMaxUpgraded()) << "only the fully upgraded engine is left";
}

} // namespace

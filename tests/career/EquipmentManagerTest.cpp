/*
 * Checks the catalogue that turns an equipment id into a definition. The ids are cut into six
 * equal bands, one for each category: dividing an id by the band size gives the category, and the
 * remainder gives the row within it. Callers can ask for any id or for one category only, and get
 * nothing when the id has no row there. Further tests cover boosts to a gun, translated names, the
 * choice of an icon and cloning, which the systems refuse.
 */
#include "career/EquipmentManager.h"

#include "CareerTestSupport.h"
#include "career/ActiveSystem.h"
#include "career/Body.h"
#include "career/Brake.h"
#include "career/Engine.h"
#include "career/PassiveSystem.h"
#include "career/Weapon.h"
#include "engine/core/files/VLFileUtils.h"
#include "platform/core/Localization.h"

#include <typeinfo>

namespace {

using EquipmentManagerTest = CareerTest;

TEST_F(EquipmentManagerTest, IdsWithoutARowGiveNoDefinition) {
    // These ids sit mostly at edges: 4, 4006, 12034 and 20015 come right after the last rows of
    // their bands, 3999 ends the brakes' band, and 24000 is the first id past all bands.
    for (int id : {4, 3999, -1, 24000, 4006, 12034, 20015, 1 << 30})
        EXPECT_FALSE(EquipmentManager::CreateEquipmentFor(id)) << id;

    const RefPtr<Equipment> jet = EquipmentManager::CreateEquipmentFor(3);
    ASSERT_TRUE(jet);
    EXPECT_TRUE(dynamic_cast<Brake*>(jet.get()));
    EXPECT_EQ(jet->name(), "Jet Brake");
    EXPECT_EQ(jet->rarity(), 1);
    EXPECT_EQ(jet->upgradeAttributes(), (RozaAttributes{0, 0, 4, 0, 0}));
    EXPECT_EQ(jet->upgradeCost(), 4);
    EXPECT_EQ(jet->maxNumberOfUpgrade(), 5);
    EXPECT_EQ(jet->category(), 0);
    EXPECT_EQ(jet->equipementId(), 3);

    const RefPtr<Weapon> rockets = EquipmentManager::CreateWeaponFor(12017);
    ASSERT_TRUE(rockets);
    EXPECT_EQ(rockets->name(), "Large Rockets");
    EXPECT_EQ(rockets->gunAttributes(), (GunAttributes{90, 3, 25, 310})) << "310 rounds, not 10";

    const RefPtr<PassiveSystem> rotation = EquipmentManager::CreatePassiveSystemFor(20000);
    ASSERT_TRUE(rotation);
    EXPECT_EQ(rotation->upgradeCost(), 0);
    EXPECT_EQ(rotation->value(), 0);
    EXPECT_EQ(rotation->maxNumberOfUpgrade(), 1);
}

// Every id of 0-23999 either has no definition or one of its band's class and category, with its id set,
// and the table look-ups that boats use off the main thread agree with the definitions.
TEST_F(EquipmentManagerTest, EachBandHoldsExactlyItsRows) {
    const int expected[6] = {4, 6, 15, 34, 10, 15};
    const std::type_info* classes[6] = {&typeid(Brake),  &typeid(Engine),       &typeid(Body),
                                        &typeid(Weapon), &typeid(ActiveSystem), &typeid(PassiveSystem)};
    int found[6] = {};
    for (int id = 0; id < EquipmentManager::kIdLimit; ++id) {
        const int band = id / EquipmentManager::kBandSize;
        const RefPtr<Equipment> equipment = EquipmentManager::CreateEquipmentFor(id);
        ASSERT_EQ(EquipmentManager::categoryFor(id), equipment ? band : -1) << id;
        if (!equipment) {
            ASSERT_EQ(EquipmentManager::maxNumberOfUpgradeFor(id), 0) << id;
            continue;
        }
        ++found[band];
        // The counter was raised just above, so id 4002 has remainder 2 and is the third engine, 3
        // - 1. A gap would make the remainder run ahead of the count and stop the test.
        ASSERT_EQ(id % EquipmentManager::kBandSize, found[band] - 1) << "rows start the band, without gaps";
        // Given a reference to a polymorphic object, typeid reports its actual class. The
        // comparison is exact: a subclass of the expected class would fail here, where a
        // dynamic_cast would let it through.
        const Equipment& definition = *equipment;
        EXPECT_EQ(typeid(definition), *classes[band]) << id;
        EXPECT_EQ(equipment->category(), band) << id;
        EXPECT_EQ(equipment->equipementId(), id);
        EXPECT_EQ(equipment->maxNumberOfUpgrade(), band >= Equipment::kActiveSystem ? 1 : 5) << id;
        EXPECT_EQ(EquipmentManager::maxNumberOfUpgradeFor(id), equipment->maxNumberOfUpgrade()) << id;
        EXPECT_EQ(equipment->rozaAttributes(), RozaAttributes()) << "no equipment adds anything by itself";
        EXPECT_FALSE(equipment->name().empty()) << id;
        EXPECT_FALSE(equipment->icon().empty()) << id;
    }
    // The check for gaps cannot notice rows missing from the end of a band, so the totals are
    // compared as well.
    for (int band = 0; band < 6; ++band)
        EXPECT_EQ(found[band], expected[band]) << "band " << band;

    // The per-band forms answer for their own band only.
    EXPECT_TRUE(EquipmentManager::CreateEngineFor(4005));
    // The argument is the full id, not a row within the band: 5 is refused although 4005 exists.
    EXPECT_FALSE(EquipmentManager::CreateEngineFor(5));
    EXPECT_FALSE(EquipmentManager::CreateBrakeFor(4000));
    EXPECT_FALSE(EquipmentManager::CreateActiveSystemFor(20000));
}

TEST_F(EquipmentManagerTest, NamesAreLocalised) {
    platform::Localization::shared().setTable("Localizable", {{"Water Brake", "Wasserbremse"}});
    const RefPtr<Equipment> brake = EquipmentManager::CreateEquipmentFor(0);
    // The table is shared, so it is emptied before the first assertion that could leave the test.
    // The German name is still expected afterwards, which shows that it is looked up when the
    // definition is made, not when name() is called.
    platform::Localization::shared().setTable("Localizable", {});
    ASSERT_TRUE(brake);
    EXPECT_EQ(brake->name(), "Wasserbremse");
}

TEST_F(EquipmentManagerTest, BoostsAddToAGunButNeverBringItsDelayBelowTheFloor) {
    const RefPtr<Weapon> gatling = EquipmentManager::CreateWeaponFor(12032);
    ASSERT_TRUE(gatling);
    // The delay would go from 0.05 to -0.05 and is held at the floor, while the other values are
    // plain sums, such as ammo 120 + 10 = 130.
    gatling->addBoostStats({1, -0.1f, 0.5f, 10});
    EXPECT_EQ(gatling->gunAttributes(), (GunAttributes{5, Weapon::kMinimumRate, 1.9f, 130}));

    const RefPtr<Weapon> pistol = EquipmentManager::CreateWeaponFor(12000);
    pistol->addBoostStats({0, -0.1f, 0, 0});
    EXPECT_FLOAT_EQ(pistol->gunAttributes().rate, 0.2f) << "above the floor the boost applies as it is";
    EXPECT_EQ(EquipmentManager::CreateWeaponFor(12032)->gunAttributes().rate, 0.05f)
        << "a boost changes one definition, not the catalogue";
}

TEST(EquipmentTablesTest, RarityColoursAndCategoryIcons) {
    const struct {
        // Serves as a rarity for the colour and as a category for the icon. Values out of range
        // fall back to white and the empty slot; 5 is past the last coloured rarity but still a
        // category.
        int value;
        vlColor3B colour;
        const char* icon;
    } cases[] = {
        {-1, {255, 255, 255}, "empty_slot.png"}, {0, {255, 255, 255}, "brake.png"},
        {1, {0, 255, 0}, "engine.png"},          {2, {0, 0, 255}, "body.png"},
        {3, {255, 0, 255}, "gun.png"},           {4, {255, 127, 0}, "system.png"},
        {5, {255, 255, 255}, "system.png"},      {6, {255, 255, 255}, "empty_slot.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Equipment::colorForRarity(c.value), c.colour) << c.value;
        EXPECT_EQ(Equipment::getIconForEquipmentCategory(c.value), c.icon) << c.value;
    }
}

// The icons come from the interface sheet, or from a texture loaded under the icon's name; a name that is
// neither shows the category's icon. A small sheet in place of the bundle's lacks "brake1.png".
TEST_F(EquipmentManagerTest, AnIconMissingFromTheArtShowsItsCategoryIcon) {
    VLFileUtils* files = VLFileUtils::sharedFileUtils();
    // The file utilities are shared, so the bundle is kept here and put back at the end; otherwise
    // later tests would go on looking in this test's directory.
    const std::string bundle = files->bundle();
    writeQuadrants("window.png", 32, 16);
    writeQuadrants("shotgun1.png", 4, 4);
    writeText(
        "window.plist",
        plist("<key>metadata</key><dict><key>format</key><integer>2</integer></dict><key>frames</key><dict>"
              "<key>brake.png</key><dict><key>frame</key><string>{{0,0},{16,16}}</string></dict>"
              "<key>engine2.png</key><dict><key>frame</key><string>{{16,0},{16,16}}</string></dict>"
              "</dict>"));
    files->setBundle(_dir.root());
    files->purgeCachedEntries();
    ASSERT_TRUE(VLTextureCache::sharedTextureCache()->addImage("shotgun1.png"));

    const struct {
        int id;
        const char* icon;
    } cases[] = {
        {0, "brake.png"}, // in the sheet
        {1, "brake.png"}, // "brake1.png" is not: the brakes' icon
        {4002, "engine2.png"}, {4001, "engine.png"},  {12004, "shotgun1.png"}, // a texture of that name
        {12005, "gun.png"},    {16000, "system.png"}, {20001, "system.png"},
    };
    // The category's icon is given by name, whether or not the sheet has it: engine.png, gun.png
    // and system.png are expected although this sheet holds only brake.png and engine2.png.
    for (const auto& c : cases) {
        const RefPtr<Equipment> equipment = EquipmentManager::CreateEquipmentFor(c.id);
        ASSERT_TRUE(equipment) << c.id;
        EXPECT_EQ(equipment->icon(), c.icon) << c.id;
    }
    EXPECT_TRUE(VLSpriteFrameCache::sharedSpriteFrameCache()->hasLoadedFile("window.plist"));
    EXPECT_TRUE(VLTextureCache::sharedTextureCache()->textureForKey("window.png"));
    files->setBundle(bundle);
    files->purgeCachedEntries();
}

TEST_F(EquipmentManagerTest, BrakesEnginesAndBodiesCloneAndSystemsDoNot) {
    const RefPtr<Equipment> body = EquipmentManager::CreateEquipmentFor(8007);
    const RefPtr<Body> copy = RefPtr<Body>::make();
    ASSERT_TRUE(copy->initByCloning(*body));
    EXPECT_EQ(copy->name(), body->name());
    EXPECT_EQ(copy->icon(), body->icon());
    EXPECT_EQ(copy->rarity(), body->rarity());
    EXPECT_EQ(copy->upgradeAttributes(), body->upgradeAttributes());
    EXPECT_EQ(copy->upgradeCost(), body->upgradeCost());
    EXPECT_EQ(copy->category(), Equipment::kBody);
    // The id is not copied. The clone's 0 is also the id of the Water Brake, so it must not be
    // used to look up the clone's definition.
    EXPECT_EQ(copy->equipementId(), 0);

    const RefPtr<ActiveSystem> active = RefPtr<ActiveSystem>::make();
    EXPECT_FALSE(active->initByCloning(*EquipmentManager::CreateEquipmentFor(16000)));
    const RefPtr<PassiveSystem> passive = RefPtr<PassiveSystem>::make();
    EXPECT_FALSE(passive->initByCloning(*EquipmentManager::CreateEquipmentFor(20000)));
}

} // namespace

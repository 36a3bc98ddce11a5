#pragma once

#include "career/RozaAttributes.h"
#include "engine/core/base/VLTypes.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <string>

// The definition of one piece of equipment: its name, rarity, icon, what it adds to a boat and what each of
// its upgrades adds and costs. Definitions come from EquipmentManager, one new object per request; a
// subclass per category (Brake, Engine, Body, Weapon, ActiveSystem, PassiveSystem) sets the category and
// holds what is particular to it.
//
// Making a definition loads the shared interface art ("window.png" and the frames of "window.plist") and
// keeps the given icon only when a sprite frame or a texture of that name is loaded; otherwise the icon of
// the category stands in. It touches the texture caches, so definitions are made on the main thread.
class Equipment : public Ref {
public:
    // The categories, which are also the indices of a boat's slot lists.
    static constexpr int kBrake = 0;
    static constexpr int kEngine = 1;
    static constexpr int kBody = 2;
    static constexpr int kWeapon = 3;
    static constexpr int kActiveSystem = 4;
    static constexpr int kPassiveSystem = 5;
    static constexpr int kCategoryCount = 6;

    static constexpr const char* kEmptySlotIcon = "empty_slot.png";

    // White for rarity 0 and anything unknown; green, blue, magenta, orange for 1 to 4.
    static vlColor3B colorForRarity(int rarity);
    // The icon shown for a category ("brake.png", "engine.png", "body.png", "gun.png", "system.png" for both
    // systems), "empty_slot.png" for anything else.
    static std::string getIconForEquipmentCategory(int category);

    Equipment() = default;

    // Stores the values and resolves the icon (see above); the icon stays empty when refused, for the
    // subclass to replace. Upgrades up to 5.
    [[nodiscard]] bool initWithName(std::string name, int rarity, std::string icon, RozaAttributes attributes,
                                    RozaAttributes upgradeStep, int upgradeStepCost);
    // No attributes, no upgrade step, cost 0.
    [[nodiscard]] bool initWithName(std::string name, int rarity, std::string icon);

    void setId(int equipmentId) { mEquipmentId = equipmentId; }

    const std::string& icon() const { return mIcon; }
    const std::string& name() const { return mName; }
    int rarity() const { return mRarity; }
    int category() const { return mCategory; }
    const RozaAttributes& rozaAttributes() const { return mEquipmentAttributes; }
    const RozaAttributes& upgradeAttributes() const { return mUpgradableAttributeStep; }
    int upgradeCost() const { return mUpgradeStepCost; }
    int maxNumberOfUpgrade() const { return mMaxNumberUpgrade; }
    int equipementId() const { return mEquipmentId; }

protected:
    // Sets the subclass's category, and its category icon when the given icon was refused.
    void takeCategory(int category);
    // The initialiser with attributes, then the category.
    [[nodiscard]] bool initInCategory(int category, std::string name, int rarity, std::string icon,
                                      RozaAttributes attributes, RozaAttributes upgradeStep,
                                      int upgradeStepCost);

    std::int32_t mEquipmentId = 0;
    std::string mIcon;
    std::string mName;
    std::int32_t mRarity = 0;
    RozaAttributes mEquipmentAttributes;
    std::int32_t mCategory = 0;
    RozaAttributes mUpgradableAttributeStep;
    std::int32_t mUpgradeStepCost = 0;
    std::int32_t mMaxNumberUpgrade = 0;
};

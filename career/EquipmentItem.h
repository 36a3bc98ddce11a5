#pragma once

#include "career/GunAttributes.h"
#include "career/RozaAttributes.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <string>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

class Equipment;

// One piece of equipment on one owned boat: an equipment id and how often it has been upgraded. It asks
// the catalogue for its definition when first asked for anything the definition knows, keeps it, and
// answers the effective values (definition plus upgrades) and the shop's two texts. An id without a
// definition is no error: the item then has category and rarity -1, cost 0, no icon or name, zero values,
// and cannot be upgraded.
//
// Archived as "equipId" and "upgradeNb" under the class name "EquipmentItem" (registerCareerCoders).
// Reading the definition touches the texture caches (see Equipment): main thread. Only the id and the
// count are safe to read elsewhere.
class EquipmentItem : public Ref {
public:
    static constexpr const char* kCodingClassName = "EquipmentItem";
    static constexpr const char* kIdKey = "equipId";
    static constexpr const char* kUpgradeKey = "upgradeNb";
    // "Rotation Control" comes with its single upgrade.
    static constexpr int kRotationControlId = 20000;

    // Autoreleased.
    [[nodiscard]] static EquipmentItem* equipmentItemWithId(int equipmentId);

    EquipmentItem() = default;
    ~EquipmentItem() override;

    // No upgrade yet, except the one of "Rotation Control"; no definition fetched yet.
    [[nodiscard]] bool initWithId(int equipmentId);

    // Autoreleased; null (logged) when "equipId" is missing or not a whole number, since no item is better
    // than one read as a "Water Brake" (id 0). The stored count is taken as it is when it lies between 0 and
    // the definition's maximum, and brought into that range (logged) otherwise.
    [[nodiscard]] static EquipmentItem* initWithCoder(platform::KeyedUnarchiver& coder);
    void encodeWithCoder(platform::KeyedArchiver& coder) const;

    // The kept definition, fetched from the catalogue the first time; null without one.
    Equipment* fetchEquipment() const;
    Equipment* equipmentRef() const { return fetchEquipment(); }

    // The definition's, empty without one.
    std::string icon() const;
    std::string name() const;
    // The definition's, -1 without one.
    int rarity() const;
    int category() const;
    // The definition's, 0 without one.
    int upgradeCost() const;
    // The definition's attributes plus the upgrades times its step.
    RozaAttributes rozaAttributes() const;
    RozaAttributes upgradeAttributes() const;
    // For a weapon its gun's values plus the upgrades times its gun step; zero for anything else.
    GunAttributes gunAttributes() const;
    GunAttributes gunUpgradeAttributes() const;

    // One more upgrade, while the definition allows.
    void upgrade();
    // Any count: no range check.
    void setUpgradeTo(int count) { mUpgradeSteps = count; }
    int nbUpgrade() const { return mUpgradeSteps; }
    int equipId() const { return mEquipmentId; }
    // The definition's maximum minus the count.
    int nbUpgradeLeft() const;

    bool isWeapon() const;
    bool isActiveSystem() const;
    bool isPassiveSystem() const;

    // What the item does: a weapon's gun, a system's effect, else "Upgrade Effects:".
    std::string formattedCurrentStatsString() const;
    // What one upgrade adds, as the shop shows it.
    std::string formattedUpgradeString() const;

private:
    mutable RefPtr<Equipment> mEquipmentCacheRef;
    std::int32_t mEquipmentId = 0;
    std::int32_t mUpgradeSteps = 0;
};

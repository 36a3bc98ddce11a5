/*
 * Answers questions about one owned item by combining its id and upgrade count with a definition
 * that EquipmentManager builds from the id. Nearly every getter goes through fetchEquipment, which
 * makes the definition on first use and keeps it in mEquipmentCacheRef, so they share one object
 * and its main thread rule. Effective values are worked out on each call as base plus count times
 * step and are not stored. Archiving writes the id and the count alone, and reading them back
 * checks the count against the catalogue without making a definition. The helpers at the top turn
 * definitions and upgrade steps into the localised shop texts.
 */
#include "career/EquipmentItem.h"

#include "career/ActiveSystem.h"
#include "career/ArchivedNumber.h"
#include "career/EquipmentManager.h"
#include "career/LocalizedFormat.h"
#include "career/PassiveSystem.h"
#include "career/Weapon.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <iterator>

namespace {

// What each gun type does, by gun type.
constexpr const char* kGunDescriptions[] = {
    "A gun with a high rate of fire.",
    "A short range triple bullets\nshooter.",
    "Fires 2 bullets at medium range.",
    "A pistol with decent range.",
    "Throws explosive grenades in an\narc trajectory.",
    "Throws 2 explosive grenades in an\narc trajectory.",
    "Throws a volley of 3 explosive grenades.",
    "Throws explosive grenades at a\nfast rate.",
    "Long range projectiles that\nslow opponents and stall their guns.",
    "Emits a continuous energy beam\nat long range.",
    "Fires a large, high damage, long\nrange slow moving energy ball.",
    "High damage homing missiles.",
    "Drops explosive mines behind you.",
    "Fires a high velocity projectile that\ncan pierce through several boats.",
    "High damage homing torpedoes.",
    "Projectiles that come back\nto attack behind.",
    "Projectiles that move in\nwaves.",
    "Throws explosive grenades\nbehind you.",
    "Long range beam gun.",
    "Short range blasts.",
    "Fires 3 beams in rapid succession.",
    "A ultra-fast gun.",
};

// What each passive system does, by type; all but the first take the system's value.
constexpr const char* kPassiveDescriptions[] = {
    "Controls the orientation of the\nboat in the air.",
    "Boosts tool gains by %.0f%%.",
    "Boosts coin gains by %.0f%%.",
    "Repairs %.1f%% every second.",
    "Has %.0f%% chance of disabling nearby\nguns, missiles and mines.",
    "The boat will respawn %.1fs faster.",
    "Increases the power of power-ups by %.0f%%.",
};

// An active system's energy use shows as a rate per second of four times its value.
constexpr float kEnergyPerSecond = 4;
// The repair rate that the repair systems' text shows.
constexpr float kActiveRepairRate = 12;

// The type is the index into kPassiveDescriptions, so the table's order must follow the type
// numbers; a type outside it gives an empty text. A type 3 system of value 1.5 uses "Repairs
// %.1f%% every second." and shows 1.5%.
std::string passiveDescription(const PassiveSystem& system) {
    const int type = system.type();
    if (type < 0 || type >= int(std::size(kPassiveDescriptions)))
        return {};
    if (type == PassiveSystem::kRotationControl)
        return LocalizedFormat::format(kPassiveDescriptions[type]);
    return LocalizedFormat::format(kPassiveDescriptions[type], {double(system.value())});
}

// The rate is the primary value times four, so a value of 3 shows as 12% energy per second. A jump
// is paid for once per jump, so its value is shown unscaled: 10 stays 10%. An unknown type gives
// an empty text.
std::string activeDescription(const ActiveSystem& system) {
    const double perSecond = double(system.primaryValue() * kEnergyPerSecond);
    switch (system.type()) {
    case ActiveSystem::kShield:
        return LocalizedFormat::format("Shield that consumes %.0f%% energy / sec", {perSecond});
    case ActiveSystem::kBoost:
        return LocalizedFormat::format("Boosts top speed/acceleration and consumes %.0f%% energy / sec",
                                       {perSecond});
    case ActiveSystem::kRepair:
        return LocalizedFormat::format("Repairs your ship for %.0f%% / sec and consumes %.0f%% energy / sec",
                                       {double(kActiveRepairRate), perSecond});
    case ActiveSystem::kStun:
        return LocalizedFormat::format("Stuns nearby opponents and consumes %.0f%% energy / sec.",
                                       {perSecond});
    case ActiveSystem::kJump:
        return LocalizedFormat::format("Consumes %.0f%% energy / jump", {double(system.primaryValue())});
    default:
        return {};
    }
}

// "Increase" followed by the gun values an upgrade raises, each part put in through the localised
// "%@%@..." format with the text so far and a separator.
std::string gunUpgradeText(const GunAttributes& step) {
    std::string text = platform::Localization::localized("Increase");
    bool added = false;
    auto part = [&](bool applies, const char* format) {
        if (!applies)
            return;
        // The text already holds "Increase" before the first part, so an empty check alone would
        // put a comma straight after it; the flag records that a real part came before.
        const std::string separator = added && !text.empty() ? ", " : "";
        text = LocalizedFormat::format(format, {text, separator});
        added = true;
    };
    part(step.damage > 0, "%@%@damage");
    // The rate is a delay between shots, and a faster gun has a negative step, such as -0.005.
    // Testing for greater than zero, as for the other values, would leave it out.
    part(step.rate != 0, "%@%@rate");
    part(step.range > 0, "%@%@range");
    part(step.ammo > 0, "%@%@ammo");
    return text;
}

// The attributes an upgrade raises, one per line, acceleration first.
std::string attributeUpgradeText(const RozaAttributes& step) {
    std::string text;
    if (step.acceleration > 0)
        text += LocalizedFormat::format("Acceleration +%.1f  ", {double(step.acceleration)});
    auto part = [&](float value, const char* format) {
        if (!(value > 0))
            return;
        // The line break goes before a part, and only when something precedes it, so the text
        // neither starts nor ends with one. A step of 1 in speed, acceleration and braking gives
        // three lines: acceleration, braking, speed.
        const std::string separator = text.empty() ? "" : "\n";
        text = LocalizedFormat::format(format, {text, separator, double(value)});
    };
    part(step.armor, "%@%@Armor +%.1f  ");
    part(step.braking, "%@%@Braking +%.1f  ");
    part(step.downforce, "%@%@Downforce +%.1f  ");
    part(step.topSpeed, "%@%@Speed +%.1f  ");
    return text;
}

} // namespace

EquipmentItem* EquipmentItem::equipmentItemWithId(int equipmentId) {
    // The autorelease pool owns the new item, so a caller that keeps it must retain it.
    EquipmentItem* item = newAutoreleased<EquipmentItem>();
    return item->initWithId(equipmentId) ? item : nullptr;
}

EquipmentItem::~EquipmentItem() = default;

bool EquipmentItem::initWithId(int equipmentId) {
    // A definition already kept is not dropped here, so the id has to be set before the first call
    // that fetches one.
    mEquipmentId = equipmentId;
    mUpgradeSteps = equipmentId == kRotationControlId ? 1 : 0;
    return true;
}

EquipmentItem* EquipmentItem::initWithCoder(platform::KeyedUnarchiver& coder) {
    const std::optional<std::int32_t> id = ArchivedNumber::wholeNumber(coder, kIdKey);
    if (!id) {
        platform::Log::warning("EquipmentItem: \"%s\" is missing or not a whole number; the item is dropped",
                               kIdKey);
        return nullptr;
    }
    EquipmentItem* item = newAutoreleased<EquipmentItem>();
    if (!item->initWithId(*id))
        return nullptr;
    const std::optional<std::int32_t> stored = ArchivedNumber::wholeNumber(coder, kUpgradeKey);
    // The maximum is asked for by id rather than from the definition, so decoding an item does not
    // make one and stays clear of the texture caches.
    const int maximum = EquipmentManager::maxNumberOfUpgradeFor(*id);
    // The stored count replaces the one initWithId set. For a brake, whose maximum is 5, a stored
    // 9 becomes 5 and -2 becomes 0; an id without a row has maximum 0, so its count becomes 0.
    const int count = std::clamp(stored.value_or(0), 0, maximum);
    // A missing count is tested first, so the optional is read only when it holds a number. The
    // temporary string behind c_str() lives until the logging call returns.
    if (!stored || count != *stored)
        platform::Log::warning("EquipmentItem %d: \"%s\" %s; read as %d", int(*id), kUpgradeKey,
                               stored ? ("of " + std::to_string(*stored) + " is out of range").c_str()
                                      : "is missing or not a whole number",
                               count);
    item->mUpgradeSteps = count;
    return item;
}

void EquipmentItem::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // Names, steps and costs are not archived, so a saved item takes them from the current tables
    // when loaded. The keys must match those initWithCoder reads.
    coder.encodeInt(kIdKey, mEquipmentId);
    coder.encodeInt(kUpgradeKey, mUpgradeSteps);
}

Equipment* EquipmentItem::fetchEquipment() const {
    // Only a found definition is kept: for an id without one the catalogue is asked again on each
    // call. The item owns the object, so the returned pointer must not outlive the item unless
    // retained.
    if (!mEquipmentCacheRef)
        mEquipmentCacheRef = EquipmentManager::CreateEquipmentFor(mEquipmentId);
    return mEquipmentCacheRef.get();
}

std::string EquipmentItem::icon() const {
    const Equipment* equipment = fetchEquipment();
    return equipment ? equipment->icon() : std::string();
}

std::string EquipmentItem::name() const {
    const Equipment* equipment = fetchEquipment();
    return equipment ? equipment->name() : std::string();
}

int EquipmentItem::rarity() const {
    // Zero is a real rarity, hence -1 to mark an item without a definition.
    const Equipment* equipment = fetchEquipment();
    return equipment ? equipment->rarity() : -1;
}

int EquipmentItem::category() const {
    const Equipment* equipment = fetchEquipment();
    return equipment ? equipment->category() : -1;
}

int EquipmentItem::upgradeCost() const {
    const Equipment* equipment = fetchEquipment();
    return equipment ? equipment->upgradeCost() : 0;
}

RozaAttributes EquipmentItem::rozaAttributes() const {
    const Equipment* equipment = fetchEquipment();
    if (!equipment)
        return {};
    // With a step of 0.5 speed and 1.5 acceleration, three upgrades add 1.5 and 4.5 to the base.
    return equipment->rozaAttributes() + float(mUpgradeSteps) * equipment->upgradeAttributes();
}

RozaAttributes EquipmentItem::upgradeAttributes() const {
    const Equipment* equipment = fetchEquipment();
    return equipment ? equipment->upgradeAttributes() : RozaAttributes();
}

GunAttributes EquipmentItem::gunAttributes() const {
    // The cast gives null both for another kind of equipment and for a missing definition, so one
    // test covers both.
    const auto* weapon = dynamic_cast<const Weapon*>(fetchEquipment());
    if (!weapon)
        return {};
    // A pistol with damage 9 and ammunition 80, gaining 0.5 and 5 per upgrade, reaches 11.5 and
    // 105 after five.
    return weapon->gunAttributes() + float(mUpgradeSteps) * weapon->gunUpgradeAttributes();
}

GunAttributes EquipmentItem::gunUpgradeAttributes() const {
    const auto* weapon = dynamic_cast<const Weapon*>(fetchEquipment());
    return weapon ? weapon->gunUpgradeAttributes() : GunAttributes();
}

void EquipmentItem::upgrade() {
    const Equipment* equipment = fetchEquipment();
    // At the maximum, or without a definition, nothing changes and the caller is not told. No cost
    // is taken here either, so check nbUpgradeLeft before charging for it.
    if (equipment && mUpgradeSteps < equipment->maxNumberOfUpgrade())
        ++mUpgradeSteps;
}

int EquipmentItem::nbUpgradeLeft() const {
    const Equipment* equipment = fetchEquipment();
    // This goes negative when setUpgradeTo has put the count above the maximum, so test for
    // greater than zero rather than for not zero.
    return (equipment ? equipment->maxNumberOfUpgrade() : 0) - mUpgradeSteps;
}

bool EquipmentItem::isWeapon() const {
    return dynamic_cast<const Weapon*>(fetchEquipment()) != nullptr;
}

bool EquipmentItem::isActiveSystem() const {
    return dynamic_cast<const ActiveSystem*>(fetchEquipment()) != nullptr;
}

bool EquipmentItem::isPassiveSystem() const {
    return dynamic_cast<const PassiveSystem*>(fetchEquipment()) != nullptr;
}

std::string EquipmentItem::formattedCurrentStatsString() const {
    const Equipment* equipment = fetchEquipment();
    if (const auto* weapon = dynamic_cast<const Weapon*>(equipment)) {
        // The gun type indexes kGunDescriptions, so a new type needs its text at the same
        // position; a type beyond the table gives an empty text.
        const int type = weapon->gunType();
        return type >= 0 && type < int(std::size(kGunDescriptions))
                   ? LocalizedFormat::format(kGunDescriptions[type])
                   : std::string();
    }
    if (const auto* passive = dynamic_cast<const PassiveSystem*>(equipment))
        return passiveDescription(*passive);
    if (const auto* active = dynamic_cast<const ActiveSystem*>(equipment))
        return activeDescription(*active);
    // Brakes, engines and bodies end here, and so does an item without a definition.
    return platform::Localization::localized("Upgrade Effects:");
}

std::string EquipmentItem::formattedUpgradeString() const {
    const Equipment* equipment = fetchEquipment();
    if (dynamic_cast<const Weapon*>(equipment))
        return gunUpgradeText(gunUpgradeAttributes());
    if (dynamic_cast<const PassiveSystem*>(equipment))
        return {};
    // Without a definition the step is zero, no part applies and the text is empty.
    return attributeUpgradeText(upgradeAttributes());
}

#pragma once

#include "career/RozaAttributes.h"
#include "career/RozaInfos.h"
#include "career/UnlockingCriteria.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

class EquipmentItem;
class EquipmentSlots;
class PassiveSystem;

// One boat: the definition of a boat type (name, class, price, base attributes, map and picture, default
// equipment, unlocking rule), one of 52 numbered 0 to 51, together with what the player owns with it: the
// installed equipment, one ordered slot list per equipment category, and the lock of its type.
//
// A boat's totals are its base attributes plus, for each installed item, the item's upgrades times its
// step. The lock of a type lives in the profile's save data under "cro%dute"; a type that starts locked
// stores it when a boat of it is first built.
//
// Archived under the class name "RozaStats" (registerCareerCoders) as its type ("boty") and its items
// ("bo%dty"); everything else comes from the boat table again when it is read back, and its equipment is
// brought back to its type's default set keeping the upgrades.
//
// Building and decoding boats use the catalogue's tables only, never the equipment definitions, so boats can
// be built on any thread; the pending list behind Equip is each thread's own. Reading attributes, icons and
// texts fetches definitions: main thread.
class RozaStats : public Ref {
public:
    static constexpr int kRozaTypeCount = 52;
    // The class bits, and the mask of every class.
    static constexpr int kClassC = 1;
    static constexpr int kClassB = 2;
    static constexpr int kClassA = 4;
    static constexpr int kClassS = 8;
    static constexpr int kAllClasses = 15;

    static constexpr const char* kCodingClassName = "RozaStats";
    static constexpr const char* kTypeKey = "boty";
    // A stored boat never holds more items than this; more are damage and are left out (logged).
    static constexpr std::size_t kMaxArchivedItems = 64;
    // The picture of boat type 0 and of every number that is not a boat type.
    static constexpr const char* kDefaultSprite = "woodenboat.png";

    // A new boat of the type; autoreleased. With equipment it carries its type's default items. A number that
    // is not a boat type gives a boat of that number with no name, class, price, attributes, map or items.
    [[nodiscard]] static RozaStats* createRozaStatsFromType(int rozaType, bool withEquipment, bool unused);
    // With equipment.
    [[nodiscard]] static RozaStats* createRozaStatsFromType(int rozaType);
    // The boat's tile map; nothing outside 0-51.
    static std::optional<std::string> tmxNameForRozaType(int rozaType);
    // The boat's picture in menus.
    static std::string spriteNameForRozaType(int rozaType);
    // The boat types of the classes in the mask, in menu order, class C first.
    static std::vector<int> RozaOrderForMenu(int classMask = kAllClasses);
    // What the boat table says of a type, for reports: whether it starts locked, and its default equipment
    // in installation order (nothing outside 0-51).
    static bool lockedAtFirstCreation(int rozaType);
    static std::vector<int> defaultEquipmentForRozaType(int rozaType);
    // The weapon id that fires a gun type; the pistol (12000) for anything else.
    static int weaponIdForGunType(int gunType);
    // The stored lock of the type; NO when nothing (or a value that is not a flag) is stored.
    static bool isLocked(int rozaType);
    // Stores the type as unlocked.
    static void unlock(int rozaType);
    // The pending equipment list of the calling thread, with which a build installs its items.
    static void Equip(int equipmentId);
    static void EquipArrayToRozaStats(RozaStats* boat);
    static void InitEquipArray();

    // The state before any initialiser: type -1, no names, class 0, no price, zero attributes, no slot lists.
    RozaStats();
    ~RozaStats() override;

    // Stays as before any initialiser.
    [[nodiscard]] bool init();
    // Stores the infos and base attributes, reads (or first stores) the lock of the type, and makes the six
    // empty slot lists.
    [[nodiscard]] bool initWithInfos(const RozaInfos& infos, const RozaAttributes& baseAttributes,
                                     bool lockedAtFirstCreation, bool unused);
    [[nodiscard]] bool initWithInfos(const RozaInfos& infos, const RozaAttributes& baseAttributes,
                                     bool lockedAtFirstCreation);

    const RozaInfos& rozaInfos() const { return mRozaInfos; }
    const RozaAttributes& baseAttributes() const { return mBaseAttributes; }
    bool isLocked() const { return mIsLocked; }
    const UnlockingCriteria& unlockCriteria() const { return mUnlockCriteria; }
    void applyUnlockCriteria(const UnlockingCriteria& criteria) { mUnlockCriteria = criteria; }
    // Unlocks this boat and stores its type as unlocked.
    void unlock();
    // Unlocks the boat when its class's event bundle holds enough results of its trophy type (a rule of 0
    // never does), whatever its lock was.
    void unlockIfNeeded();
    // Whether the licence category of the boat's class is open; NO for a class without one.
    bool hasLicense() const;
    // Whether every test of that licence category has a medal; NO for a class without one.
    bool isLicenseCompleted() const;

    // The slot list of a category 0-5; null (logged) for any other number or before an initialiser.
    EquipmentSlots* getEquipmentSlots(int category) const;
    // Appends the item to the list of its category and returns that list's new length; an id outside the
    // catalogue is not added and gives -1.
    int addEquipement(EquipmentItem* item);
    // Removes this very item from the list of its category.
    void removeEquipement(const EquipmentItem* item);
    // The sum of every installed item's attributes.
    RozaAttributes getEquipmentStats() const;
    // The base attributes plus the equipment's.
    RozaAttributes getTotalStats() const;
    // What upgrading every installed item to its maximum would add.
    RozaAttributes getMaxUpgradeStats() const;
    // The definition of the first passive system of the type that is installed (upgraded at least once).
    PassiveSystem* installedPassiveSystemFor(int passiveType) const;
    // Puts the weapons of two gun types (-1 for none) in the first and second weapon positions, where the
    // boat has them; never adds a position.
    void equipWeaponOfType(int primaryGunType, int secondaryGunType);
    // Whether the weapon and active-system lists hold more than one item together.
    bool hasMultipleWeaponSlots() const;
    // Whether a non-empty list of the category has an empty position, which a list never has.
    bool hasEmptySlotForCategory(int category) const;
    // Whether no installed item can be upgraded any more.
    bool isRozaMaxUpgraded() const;
    // Whether some category's list differs from the other boat's in length or in an id at some position.
    bool hasDifferentEquipmentThan(const RozaStats& other) const;

    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    // A fresh boat of the stored type, with the stored items brought to the type's default set; autoreleased.
    // Null (logged) when "boty" is missing, not a whole number or not a boat type.
    [[nodiscard]] static RozaStats* initWithCoder(platform::KeyedUnarchiver& coder);
    // The items, slot 0 first, under "bo%dty".
    void encodeEquipments(platform::KeyedArchiver& coder) const;
    // Adds the stored items, then brings them to the type's default set (see initWithCoder).
    void decodeEquipments(platform::KeyedUnarchiver& coder);
    void releaseEquipments();

private:
    // The key of the items of this boat's type.
    std::string equipmentKey() const;
    // Replaces and removes items so that every category holds its default ids, upgrades passed on.
    void restoreDefaultEquipment();

    RozaInfos mRozaInfos;
    RozaAttributes mBaseAttributes;
    std::array<RefPtr<EquipmentSlots>, 6> mEquipSlot;
    bool mIsLocked = false;
    UnlockingCriteria mUnlockCriteria;
};

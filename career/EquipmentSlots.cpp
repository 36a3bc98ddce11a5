/*
 * Keeps the ordered, owning item list of one category and adds up what its items give. Entries are
 * matched by object identity, and null items are turned away on entry, which is why the sums and
 * the upgrade check use each entry without testing it.
 */
#include "career/EquipmentSlots.h"

#include "career/Equipment.h"
#include "career/EquipmentItem.h"

#include <algorithm>

EquipmentSlots::EquipmentSlots() = default;
EquipmentSlots::~EquipmentSlots() = default;

bool EquipmentSlots::init() {
    mEquipmentArray.clear();
    return true;
}

void EquipmentSlots::addEquipment(EquipmentItem* item) {
    if (item)
        mEquipmentArray.emplace_back(item);
}

void EquipmentSlots::removeEquipment(const EquipmentItem* item) {
    std::erase_if(mEquipmentArray,
                  [item](const RefPtr<EquipmentItem>& entry) { return entry.get() == item; });
}

void EquipmentSlots::setOrReplaceEquipmentAt(int position, EquipmentItem* item) {
    if (item && position >= 0 && position < nbOfSlot())
        mEquipmentArray[std::size_t(position)] = item;
}

std::size_t EquipmentSlots::getEquipmentPosFor(const EquipmentItem* item) const {
    for (std::size_t i = 0; i < mEquipmentArray.size(); ++i)
        if (mEquipmentArray[i].get() == item)
            return i;
    return kNotFound;
}

EquipmentItem* EquipmentSlots::getEquipmentAt(int position) const {
    // The position is tested before the cast, as a negative one would become a huge index.
    return position >= 0 && position < nbOfSlot() ? mEquipmentArray[std::size_t(position)].get() : nullptr;
}

RozaAttributes EquipmentSlots::getTotalAttributes() const {
    RozaAttributes total;
    for (const RefPtr<EquipmentItem>& item : mEquipmentArray)
        total += item->rozaAttributes();
    return total;
}

RozaAttributes EquipmentSlots::getMaxUpgradeAttributes() const {
    RozaAttributes total;
    for (const RefPtr<EquipmentItem>& item : mEquipmentArray) {
        const Equipment* equipment = item->fetchEquipment();
        // An item whose definition cannot be fetched adds nothing. Otherwise one upgrade's
        // attributes count once per possible upgrade, so 5 upgrades add five times
        // upgradeAttributes, whatever the item has already had.
        const float maximum = equipment ? float(equipment->maxNumberOfUpgrade()) : 0;
        total += maximum * item->upgradeAttributes();
    }
    return total;
}

bool EquipmentSlots::isMaxUpgraded() const {
    return std::none_of(mEquipmentArray.begin(), mEquipmentArray.end(),
                        [](const RefPtr<EquipmentItem>& item) { return item->nbUpgradeLeft() > 0; });
}

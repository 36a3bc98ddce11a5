#pragma once

#include "career/RozaAttributes.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstddef>
#include <vector>

class EquipmentItem;

// The items of one equipment category on one boat, in order; the list owns them. A boat has one per
// category and archives their items itself.
class EquipmentSlots : public Ref {
public:
    // What getEquipmentPosFor answers for an item that is not in the list.
    static constexpr std::size_t kNotFound = 0x7fffffff;

    EquipmentSlots();
    ~EquipmentSlots() override;

    // An empty list.
    [[nodiscard]] bool init();

    int nbOfSlot() const { return int(mEquipmentArray.size()); }
    const std::vector<RefPtr<EquipmentItem>>& equipmentArray() const { return mEquipmentArray; }

    // Appends; a null item is not added.
    void addEquipment(EquipmentItem* item);
    // Removes every entry that is this very item.
    void removeEquipment(const EquipmentItem* item);
    // Puts the item at a position the list already has; nothing for a null item or any other position (it
    // never appends).
    void setOrReplaceEquipmentAt(int position, EquipmentItem* item);
    // The position of this very item, else kNotFound.
    std::size_t getEquipmentPosFor(const EquipmentItem* item) const;
    // Null outside the list.
    EquipmentItem* getEquipmentAt(int position) const;

    // The sum of the items' attributes; zero for an empty list.
    RozaAttributes getTotalAttributes() const;
    // What upgrading every item to its maximum would add.
    RozaAttributes getMaxUpgradeAttributes() const;
    // Whether no item can be upgraded any more; YES for an empty list.
    bool isMaxUpgraded() const;

private:
    std::vector<RefPtr<EquipmentItem>> mEquipmentArray;
};

#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLMenuItem.h"
#include "platform/core/RefPtr.h"

#include <array>
#include <cstdint>
#include <string>

class EquipmentItem;
class VLDrawNode;
class VLSprite;

// One slot of the boat shop: an outlined rectangle holding the icon of a piece of equipment, or the icon of
// the slot's category when empty. A tap lights it (and puts out the other slots of its menu); a second tap
// puts it out. The slot menus move equipment between slots by drag and drop (WKLSlotMenu).
//
// A slot redraws its rectangle when it lights or goes out; a change of equipment only changes the icon.
class WKLSlot : public VLMenuItem {
public:
    static constexpr vlColor4F kEquipmentActiveFill{0, 0.7f, 0.3f, 1};
    static constexpr vlColor4F kEquipmentInactiveFill{0.2f, 0.5f, 1, 1};
    // An owned piece of single-upgrade equipment that is not upgraded yet.
    static constexpr vlColor4F kNotUpgradedFill{1, 0.1f, 0.1f, 1};
    static constexpr vlColor4F kNoFill{0, 0, 0, 0};
    // The alpha of an empty slot's outline and fill when not lit.
    static constexpr float kEmptyAlpha = 0.2f;
    // Phone value; doubled on a tablet.
    static constexpr float kOutlineWidth = 1.2f;
    // Any category is accepted.
    static constexpr int kAnyCategory = -1;

    static float outlineWidth();

    WKLSlot();
    ~WKLSlot() override;

    // The designated initializer: not lit, of the size, in the four colours, with the icon of that name (see
    // createSlotImage; none for an empty name), accepting any category.
    [[nodiscard]] bool initWithSize(CGSize size, vlColor4F borderActive, vlColor4F fillerActive,
                                    vlColor4F borderInactive, vlColor4F fillerInactive,
                                    const std::string& image, Block block);
    // No icon, no block.
    [[nodiscard]] bool initWithSize(CGSize size, vlColor4F borderActive, vlColor4F fillerActive,
                                    vlColor4F borderInactive, vlColor4F fillerInactive);
    // Transparent fills, no icon.
    [[nodiscard]] bool initWithSize(CGSize size, vlColor4F borderActive, vlColor4F borderInactive,
                                    Block block);
    // Transparent fills.
    [[nodiscard]] bool initWithImage(const std::string& image, CGSize size, vlColor4F borderActive,
                                     vlColor4F borderInactive, Block block);
    // A slot showing the item (green when lit, blue when not), whose content grows by `extraSize` beyond the
    // drawn rectangle. A null item gives an empty slot.
    [[nodiscard]] bool initWithEquipmentItem(EquipmentItem* item, CGSize size, CGSize extraSize,
                                             vlColor4F borderActive, vlColor4F borderInactive, bool owned,
                                             Block block);

    // The colours of the slot's state: an empty slot's outline and fill fade to kEmptyAlpha when not lit; an
    // owned single-upgrade item without its upgrade fills red; any other item fills blue, green when lit.
    void refreshColors(bool owned);
    // Draws the rectangle anew in the colours of the current state.
    void refreshDraw();

    // A touch down lights the slot or puts it out.
    void selected() override;
    void unselected() override;
    // Lights the slot, having its menu put the others out first; a lit slot goes out instead.
    void activating();
    void deactivate();
    // Puts out every slot among the children of a slot menu.
    static void deactivateSlotsOf(const VLNode& menu);
    // Stored for the next redraw.
    void changeInactiveColor(vlColor4F filler, vlColor4F border);
    void changeActiveColor(vlColor4F filler, vlColor4F border);

    // Null empties the slot. Another item takes the slot with its icon, tinted by its rarity.
    void setEquipment(EquipmentItem* item);
    // Shows the icon of the slot's category.
    void emptyTheSlot();
    // An empty slot then shows the category's icon.
    void setSlotEquipmentCategory(int category);
    // The icon of that name, from a sprite frame or else an image file, centred in the slot, in place of the
    // old one. An empty name changes nothing; a name with neither frame nor file leaves the slot without
    // icon.
    void createSlotImage(const std::string& image);

    // ---- Fields
    bool isActivated() const { return mIsActivated; }
    bool isOwned() const { return mIsOwned; }
    VLSprite* slotImage() const { return mSlotImage.get(); }
    EquipmentItem* equipment() const { return mEquipment.get(); }
    int slotEquipmentCategory() const { return mSlotEquipmentCategory; }
    vlColor4F borderInactiveColor() const { return mBorderInactiveColor; }
    vlColor4F borderActiveColor() const { return mBorderActiveColor; }
    vlColor4F fillerInactiveColor() const { return mFillerInactiveColor; }
    vlColor4F fillerActiveColor() const { return mFillerActiveColor; }
    VLDrawNode* drawNode() const { return mDrawNode.get(); }
    const std::array<CGPoint, 4>& vertices() const { return mVertices; }

private:
    RefPtr<VLDrawNode> mDrawNode;
    std::array<CGPoint, 4> mVertices{};
    bool mIsActivated = false;
    vlColor4F mBorderInactiveColor{};
    vlColor4F mFillerInactiveColor{};
    vlColor4F mBorderActiveColor{};
    vlColor4F mFillerActiveColor{};
    RefPtr<VLSprite> mSlotImage;
    RefPtr<EquipmentItem> mEquipment;
    std::int32_t mSlotEquipmentCategory = kAnyCategory;
    bool mIsOwned = false;
};

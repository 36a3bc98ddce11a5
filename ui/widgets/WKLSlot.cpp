/*
 * Draws an outlined rectangle round an equipment icon and keeps its look in four stored colours,
 * an activated flag and the held item. The initializers all end in the longest initWithSize, which
 * makes the draw node, corners and icon but draws no outline; that comes with refreshDraw. A touch
 * runs from selected to activating, which has the parent menu deactivate its slots and then lights
 * this one. A change of state sets the flag, lets refreshColors choose the colours and only then
 * calls refreshDraw, which reads both.
 */
#include "ui/widgets/WKLSlot.h"

#include "app/settings/GlobalSettings.h"
#include "career/Equipment.h"
#include "career/EquipmentItem.h"
#include "engine/nodes/VLDrawNode.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"
#include "ui/widgets/WKLSlotMenu.h"
#include "ui/widgets/menus/WKLScrollingSlotMenu.h"

namespace {

vlColor4F withAlpha(vlColor4F color, float alpha) {
    color.a = alpha;
    return color;
}

} // namespace

// Constructor and destructor are defaulted here, where the types behind the RefPtr members are
// complete; the header only declares them.
WKLSlot::WKLSlot() = default;
WKLSlot::~WKLSlot() = default;

float WKLSlot::outlineWidth() {
    return GlobalSettings::sharedInstance()->isOnIpad() ? kOutlineWidth * 2 : kOutlineWidth;
}

// ---- Creation

bool WKLSlot::initWithSize(CGSize size, vlColor4F borderActive, vlColor4F fillerActive,
                           vlColor4F borderInactive, vlColor4F fillerInactive, const std::string& image,
                           Block block) {
    if (!initWithBlock(std::move(block)))
        return false;
    mDrawNode = VLDrawNode::node();
    if (!mDrawNode) {
        platform::Log::error("WKLSlot: no draw node for the outline");
        return false;
    }
    mDrawNode->setAnchorPoint({0, 0});
    addChild(mDrawNode.get());
    // The corners run round the rectangle, since the polygon joins each to the next; swapping two
    // neighbours would cross its sides.
    mVertices = {CGPoint{0, 0}, CGPoint{0, size.height}, CGPoint{size.width, size.height},
                 CGPoint{size.width, 0}};
    mBorderActiveColor = borderActive;
    mFillerActiveColor = fillerActive;
    mBorderInactiveColor = borderInactive;
    mFillerInactiveColor = fillerInactive;
    mIsActivated = false;
    // The size must be set before the icon is made: createSlotImage centres the icon by
    // contentSize().
    setContentSize(size);
    createSlotImage(image);
    mSlotEquipmentCategory = kAnyCategory;
    return true;
}

bool WKLSlot::initWithSize(CGSize size, vlColor4F borderActive, vlColor4F fillerActive,
                           vlColor4F borderInactive, vlColor4F fillerInactive) {
    return initWithSize(size, borderActive, fillerActive, borderInactive, fillerInactive, "", nullptr);
}

bool WKLSlot::initWithSize(CGSize size, vlColor4F borderActive, vlColor4F borderInactive, Block block) {
    return initWithSize(size, borderActive, kNoFill, borderInactive, kNoFill, "", std::move(block));
}

bool WKLSlot::initWithImage(const std::string& image, CGSize size, vlColor4F borderActive,
                            vlColor4F borderInactive, Block block) {
    return initWithSize(size, borderActive, kNoFill, borderInactive, kNoFill, image, std::move(block));
}

bool WKLSlot::initWithEquipmentItem(EquipmentItem* item, CGSize size, CGSize extraSize,
                                    vlColor4F borderActive, vlColor4F borderInactive, bool owned,
                                    Block block) {
    const std::string icon = item ? item->icon() : "";
    if (!initWithSize(size, borderActive, kEquipmentActiveFill, borderInactive, kEquipmentInactiveFill, icon,
                      std::move(block)))
        return false;
    // Set before refreshColors, which takes a slot without mEquipment for an empty one and would
    // fade its colours.
    mEquipment = item;
    if (item && mSlotImage)
        mSlotImage->setColor(Equipment::colorForRarity(item->rarity()));
    if (!item)
        emptyTheSlot();
    refreshColors(owned);
    refreshDraw();
    mIsOwned = owned;
    // Grown only now, so that the icon made above is centred in the drawn rectangle: with a size
    // of 40 x 40 and an extra of 20 x 0 it sits at (20, 20), while the content becomes 60 x 40.
    setContentSize({size.width + extraSize.width, size.height + extraSize.height});
    return true;
}

// ---- Colours and drawing

void WKLSlot::refreshColors(bool owned) {
    // Only the alpha changes, so the outline's colour survives the slot being empty and returns
    // once the alpha is set back to 1. The active colours stay as they are.
    if (!mEquipment) {
        mFillerInactiveColor = withAlpha(mFillerInactiveColor, kEmptyAlpha);
        mBorderInactiveColor = withAlpha(mBorderInactiveColor, kEmptyAlpha);
        return;
    }
    // A slot that was empty before shows its new item with its whole outline again.
    mBorderInactiveColor = withAlpha(mBorderInactiveColor, 1);
    const Equipment* definition = mEquipment->equipmentRef();
    // Red needs all four conditions: an owned item with 0 of 1 upgrades gets it, one with 0 of 3
    // or one not owned gets blue. Only the inactive fill turns red; the active one is left alone.
    if (owned && definition && definition->maxNumberOfUpgrade() == 1 && mEquipment->nbUpgrade() == 0) {
        mFillerInactiveColor = kNotUpgradedFill;
    } else {
        mFillerInactiveColor = kEquipmentInactiveFill;
        mFillerActiveColor = kEquipmentActiveFill;
    }
}

void WKLSlot::refreshDraw() {
    if (!mDrawNode)
        return;
    // The node keeps what was drawn into it, so without the clear the translucent fills of an
    // empty slot would pile up with each redraw.
    mDrawNode->clear();
    mDrawNode->drawPolyWithVerts(mVertices.data(), mVertices.size(),
                                 mIsActivated ? mFillerActiveColor : mFillerInactiveColor, outlineWidth(),
                                 mIsActivated ? mBorderActiveColor : mBorderInactiveColor);
}

// Shown by calling refreshDraw directly. Activating and deactivating go through refreshColors
// first, which replaces the filler of a slot holding an item and sets the border's alpha.
void WKLSlot::changeInactiveColor(vlColor4F filler, vlColor4F border) {
    mFillerInactiveColor = filler;
    mBorderInactiveColor = border;
}

void WKLSlot::changeActiveColor(vlColor4F filler, vlColor4F border) {
    mFillerActiveColor = filler;
    mBorderActiveColor = border;
}

// ---- Lighting

void WKLSlot::selected() {
    VLMenuItem::selected();
    activating();
}

// Lifting the finger changes no colour: the slot stays lit until it is touched again or its menu
// puts it out.
void WKLSlot::unselected() {
    VLMenuItem::unselected();
}

void WKLSlot::activating() {
    if (mIsActivated) {
        deactivate();
        return;
    }
    // The menu's rule may touch this slot too; it stays alive across it.
    RefPtr<WKLSlot> self(this);
    if (auto* menu = dynamic_cast<WKLSlotMenu*>(parent()))
        menu->deactivateAll();
    else if (auto* scrolling = dynamic_cast<WKLScrollingSlotMenu*>(parent()))
        scrolling->deactivateAll();
    else if (parent())
        // Two slots of one row would then both show as chosen.
        platform::Log::error("WKLSlot: activated outside a slot menu; the others stay active");
    // Set after the menu's sweep, which covers this slot too; set earlier, it would be put out
    // again at once.
    mIsActivated = true;
    refreshColors(mIsOwned);
    refreshDraw();
}

void WKLSlot::deactivate() {
    mIsActivated = false;
    refreshColors(mIsOwned);
    refreshDraw();
}

void WKLSlot::deactivateSlotsOf(const VLNode& menu) {
    // A copy: a slot's redraw must not meet a list that changes under it.
    const Children items = menu.children();
    for (const RefPtr<VLNode>& child : items)
        if (auto* slot = dynamic_cast<WKLSlot*>(child.get()))
            slot->deactivate();
}

// ---- Equipment and icon

void WKLSlot::setEquipment(EquipmentItem* item) {
    if (!item) {
        emptyTheSlot();
        return;
    }
    // The same item again keeps its icon, without building the sprite anew.
    if (item == mEquipment.get())
        return;
    // Held until the new icon is made: the item may be the only owner of its definition.
    RefPtr<EquipmentItem> old = std::move(mEquipment);
    mEquipment = item;
    createSlotImage(item->icon());
    // The new sprite carries no tint yet, and there is none to tint when the name led to no
    // picture.
    if (mSlotImage)
        mSlotImage->setColor(Equipment::colorForRarity(item->rarity()));
}

void WKLSlot::emptyTheSlot() {
    mEquipment = nullptr;
    createSlotImage(Equipment::getIconForEquipmentCategory(mSlotEquipmentCategory));
}

void WKLSlot::setSlotEquipmentCategory(int category) {
    mSlotEquipmentCategory = category;
    // With an item in the slot only the number is stored; the category's icon then appears when
    // emptyTheSlot runs.
    if (!mEquipment)
        createSlotImage(Equipment::getIconForEquipmentCategory(category));
}

void WKLSlot::createSlotImage(const std::string& image) {
    if (image.empty())
        return;
    // The old icon goes before the new one is looked up, so a failed lookup leaves no picture of
    // the former item behind.
    if (mSlotImage) {
        mSlotImage->removeFromParentAndCleanup(true);
        mSlotImage = nullptr;
    }
    // The frame cache is asked first, so a frame wins over an image file of the same name.
    VLSprite* icon = VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(image)
                         ? VLSprite::spriteWithSpriteFrameName(image)
                         : VLSprite::spriteWithFile(image);
    if (!icon) {
        platform::Log::error("WKLSlot: no icon %s, as frame or file", image.c_str());
        return;
    }
    const CGSize size = contentSize();
    icon->setPosition({size.width / 2, size.height / 2});
    addChild(icon);
    mSlotImage = icon;
}

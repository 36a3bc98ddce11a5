/*
 * Sets up the fields common to all equipment and chooses rarity colours and category icons.
 * Subclasses enter through initInCategory, which runs initWithName and then takeCategory. That
 * order matters: initWithName leaves the icon empty when the art lacks the picture, and
 * takeCategory fills in only an empty icon.
 */
#include "career/Equipment.h"

#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/DispatchQueue.h"

#include <cassert>

namespace {

constexpr const char* kSharedTexture = "window.png";
constexpr const char* kSharedSheet = "window.plist";

// Whether the interface art holds a picture of that name, after making sure that art is loaded. The frame
// cache skips a sheet it has read, so the many definitions of one menu read it once.
bool iconIsLoaded(const std::string& icon) {
    assert(platform::DispatchQueue::isMainThread() &&
           "equipment definitions touch the texture caches and are made on the main thread only");
    VLTextureCache* textures = VLTextureCache::sharedTextureCache();
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    (void)textures->addImage(kSharedTexture);
    frames->addSpriteFramesWithFile(kSharedSheet);
    // The name may be a sprite frame or a whole texture; an empty one is refused, but only after
    // the art is loaded.
    return !icon.empty() && (frames->spriteFrameByName(icon) || textures->textureForKey(icon));
}

} // namespace

vlColor3B Equipment::colorForRarity(int rarity) {
    switch (rarity) {
    case 1:
        return {0, 255, 0};
    case 2:
        return {0, 0, 255};
    case 3:
        return {255, 0, 255};
    case 4:
        return {255, 127, 0};
    default:
        // Any rarity outside 1 to 4, such as 0, is white.
        return {255, 255, 255};
    }
}

std::string Equipment::getIconForEquipmentCategory(int category) {
    switch (category) {
    case kBrake:
        return "brake.png";
    case kEngine:
        return "engine.png";
    case kBody:
        return "body.png";
    case kWeapon:
        return "gun.png";
    case kActiveSystem:
    case kPassiveSystem:
        return "system.png";
    default:
        return kEmptySlotIcon;
    }
}

bool Equipment::initWithName(std::string name, int rarity, std::string icon, RozaAttributes attributes,
                             RozaAttributes upgradeStep, int upgradeStepCost) {
    mName = std::move(name);
    mRarity = rarity;
    mEquipmentAttributes = attributes;
    mUpgradableAttributeStep = upgradeStep;
    mUpgradeStepCost = upgradeStepCost;
    // The condition is evaluated before the move, so the name is still whole when it is tested.
    mIcon = iconIsLoaded(icon) ? std::move(icon) : std::string();
    mMaxNumberUpgrade = 5;
    return true;
}

bool Equipment::initWithName(std::string name, int rarity, std::string icon) {
    return initWithName(std::move(name), rarity, std::move(icon), {}, {}, 0);
}

// Needs mIcon already decided: a brake whose picture was refused gets "brake.png", while an
// accepted picture stays. The category's icon is not itself checked against the loaded art.
void Equipment::takeCategory(int category) {
    mCategory = category;
    if (mIcon.empty())
        mIcon = getIconForEquipmentCategory(category);
}

bool Equipment::initInCategory(int category, std::string name, int rarity, std::string icon,
                               RozaAttributes attributes, RozaAttributes upgradeStep, int upgradeStepCost) {
    if (!initWithName(std::move(name), rarity, std::move(icon), attributes, upgradeStep, upgradeStepCost))
        return false;
    takeCategory(category);
    return true;
}

/*
 * Makes sprite menu items from image files or sprite frames. The shorter factories fill in an
 * empty disabled name or a null block and end in the longest one, whose init call loads up to
 * three sprites and passes them to the sprite item underneath. That base class decides which
 * images are required and which one is shown.
 */
#include "engine/nodes/VLMenuItemImage.h"

#include "engine/nodes/VLSprite.h"
#include "platform/core/Log.h"

namespace {

// Null for an empty name, and (with a log line naming it) for a file that gives no sprite.
VLSprite* spriteFor(const std::string& file) {
    // Tested before loading, so an image left out on purpose gives no warning.
    if (file.empty())
        return nullptr;
    VLSprite* sprite = VLSprite::spriteWithFile(file);
    if (!sprite)
        platform::Log::warning("VLMenuItemImage: image \"%s\" cannot be loaded", file.c_str());
    return sprite;
}

} // namespace

VLMenuItemImage* VLMenuItemImage::itemWithNormalImage(const std::string& normal,
                                                      const std::string& selected) {
    // The empty string becomes a null disabled sprite in spriteFor, and a disabled item then goes
    // on showing its normal image.
    return itemWithNormalImage(normal, selected, std::string(), nullptr);
}

VLMenuItemImage* VLMenuItemImage::itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                      const std::string& disabled) {
    return itemWithNormalImage(normal, selected, disabled, nullptr);
}

VLMenuItemImage* VLMenuItemImage::itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                      Block block) {
    return itemWithNormalImage(normal, selected, std::string(), std::move(block));
}

VLMenuItemImage* VLMenuItemImage::itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                      const std::string& disabled, Block block) {
    auto* item = newAutoreleased<VLMenuItemImage>();
    return item->initWithNormalImage(normal, selected, disabled, std::move(block)) ? item : nullptr;
}

bool VLMenuItemImage::initWithNormalImage(const std::string& normal, const std::string& selected,
                                          const std::string& disabled, Block block) {
    // The item is made with the images that load; without its normal one it has nothing to show.
    VLSprite* normalSprite = spriteFor(normal);
    // A null here or for the disabled sprite is accepted by initWithNormalSprite; only a null
    // normal sprite makes it fail.
    VLSprite* selectedSprite = spriteFor(selected);
    VLSprite* disabledSprite = spriteFor(disabled);
    return initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, std::move(block));
}

// Goes through setNormalImage, so the item also takes the size of the new image.
void VLMenuItemImage::setNormalSpriteFrame(VLSpriteFrame* frame) {
    if (frame)
        setNormalImage(VLSprite::spriteWithSpriteFrame(frame));
}

void VLMenuItemImage::setSelectedSpriteFrame(VLSpriteFrame* frame) {
    // Since a null frame changes nothing, the way to take the image away is setSelectedImage with
    // null.
    if (frame)
        setSelectedImage(VLSprite::spriteWithSpriteFrame(frame));
}

void VLMenuItemImage::setDisabledSpriteFrame(VLSpriteFrame* frame) {
    // On an item that is already disabled the new sprite is shown at once, because
    // setDisabledImage works out the visibility again.
    if (frame)
        setDisabledImage(VLSprite::spriteWithSpriteFrame(frame));
}

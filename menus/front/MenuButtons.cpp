/*
 * Builds the background and the buttons that the front end's screens share. The text, image and
 * frame makers all end in a menu item whose tap runs the caller's action, and the image and frame
 * makers go through one helper for the dimmed pressed look. Text button sizes are scaled by the
 * device factor here, so callers pass unscaled phone points. A failed load comes back as null,
 * which the caller has to test before placing the result.
 */
#include "menus/front/MenuButtons.h"

#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "ui/widgets/WKLWindow.h"

namespace {

constexpr std::uint8_t kPressedOpacity = 128;

// The action moves into the item's callback. It may be empty, and calling an empty std::function
// throws, so it is tested at the tap.
VLMenuItemSprite* buttonOf(VLSprite* normal, VLSprite* pressed, MenuButtons::Action action) {
    if (!normal || !pressed)
        return nullptr;
    pressed->setOpacity(kPressedOpacity);
    return VLMenuItemSprite::itemWithNormalSprite(normal, pressed, [action = std::move(action)](VLMenuItem*) {
        if (action)
            action();
    });
}

} // namespace

float MenuButtons::deviceFactor() {
    return GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
}

void MenuButtons::playSound(int sound, float pitch) {
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFXWithPitch(pitch, 0, sound, false);
}

const char* MenuButtons::backgroundImageName() {
    const GlobalSettings* settings = GlobalSettings::sharedInstance();
    if (settings->isOnIpad())
        return "mainBG_ipad.png";
    return settings->isOnRetina4() ? "mainBGRetina4.png" : "mainBG.png";
}

VLSprite* MenuButtons::background() {
    const char* image = backgroundImageName();
    VLSprite* background = VLSprite::spriteWithFile(image);
    if (!background) {
        platform::Log::error("menus: no background %s", image);
        return nullptr;
    }
    // Pixel art: neighbours are never blended.
    background->texture()->setAliasTexParameters();
    background->setAnchorPoint({0, 0});
    background->setPosition({0, 0});
    return background;
}

VLMenuItemSprite* MenuButtons::textButton(const std::string& label, CGSize size, int style,
                                          vlColor3B cornerColor, vlColor3B centerAndSideColor, Action action,
                                          std::uint8_t backgroundOpacity) {
    const float k = deviceFactor();
    auto* face = newAutoreleased<WKLWindow>();
    // A size of {122, 45} stays 122 by 45 on a phone and becomes 244 by 90 on a tablet; a caller
    // that scaled it too would double it twice.
    if (!face->initWithSize({size.width * k, size.height * k}, backgroundOpacity,
                            platform::Localization::localized(label), 100000, {0, 0}, false, 4, style,
                            cornerColor, centerAndSideColor))
        return nullptr;
    return WKLWindow::buttonWithFace(face, WKLWindow::PressedLook::Greyed,
                                     [action = std::move(action)](VLMenuItem*) {
                                         if (action)
                                             action();
                                     });
}

VLMenuItemSprite* MenuButtons::imageButton(const std::string& file, Action action) {
    VLSprite* normal = VLSprite::spriteWithFile(file);
    if (!normal) {
        platform::Log::error("menus: no image %s", file.c_str());
        return nullptr;
    }
    normal->texture()->setAliasTexParameters();
    // The file is loaded into a second sprite because the pressed opacity is set on the sprite
    // itself; sharing one would dim the normal look as well.
    return buttonOf(normal, VLSprite::spriteWithFile(file), std::move(action));
}

VLMenuItemSprite* MenuButtons::frameButton(const std::string& frameName, Action action) {
    VLSprite* normal = VLSprite::spriteWithSpriteFrameName(frameName);
    if (!normal) {
        platform::Log::error("menus: no frame %s", frameName.c_str());
        return nullptr;
    }
    // The filtering is left alone here, as the texture belongs to the whole sheet and not to this
    // frame.
    return buttonOf(normal, VLSprite::spriteWithSpriteFrameName(frameName), std::move(action));
}

#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"

#include <cstdint>
#include <functional>
#include <string>

class VLMenuItemSprite;
class VLSprite;

// What the front end's screens build alike: the device's full-screen background, framed text buttons and
// image buttons, and the device factor that doubles a phone's lengths on a tablet.
class MenuButtons {
public:
    using Action = std::function<void()>;

    // 2 on a tablet, 1 on a phone.
    static float deviceFactor();
    // A press's effect at the pitch, when the sound catalogue is up.
    static void playSound(int sound, float pitch = 1.0f);
    // "mainBG_ipad.png" on a tablet, "mainBGRetina4.png" on a 4-inch phone, "mainBG.png" on other phones.
    static const char* backgroundImageName();
    // The background, anchored at its bottom-left corner at (0, 0), drawn without blending its pixels; null
    // (logged) when the image is missing. Autoreleased.
    static VLSprite* background();

    // A framed window of `size` (phone points, doubled on a tablet) with the localised label, the
    // background opacity and centred text in `style`, as a button whose pressed image is the window flipped
    // and greyed. Null when the window cannot be made. Autoreleased.
    static VLMenuItemSprite* textButton(const std::string& label, CGSize size, int style,
                                        vlColor3B cornerColor, vlColor3B centerAndSideColor, Action action,
                                        std::uint8_t backgroundOpacity = 250);
    // An image button: the file, and a second copy at half opacity while pressed. Null (logged) when the
    // image is missing. Autoreleased.
    static VLMenuItemSprite* imageButton(const std::string& file, Action action);
    // The same from a sprite frame of a loaded sheet.
    static VLMenuItemSprite* frameButton(const std::string& frameName, Action action);
};

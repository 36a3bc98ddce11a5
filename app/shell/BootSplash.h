#pragma once

#include "platform/DeviceProfile.h"

#include <string>

// The splash picture shown from the first frame, drawn with plain GL so that the window shows the game's
// face before anything else is up.
class BootSplash {
public:
    BootSplash() = default;
    ~BootSplash();
    BootSplash(const BootSplash&) = delete;
    BootSplash& operator=(const BootSplash&) = delete;

    // The splash image the device shows: its name and the "-hd" variant tried first on retina and tablets.
    static std::string imageNameFor(const platform::DeviceProfile& device);

    // Loads the image from the bundle and prepares GL; false (with a log line) when it cannot, in which
    // case `draw` clears to the splash's dusk colour only.
    bool load(const platform::DeviceProfile& device);
    void draw(int viewportWidth, int viewportHeight);

private:
    unsigned _texture = 0;
    unsigned _program = 0;
    int _imageWidth = 0;
    int _imageHeight = 0;
};

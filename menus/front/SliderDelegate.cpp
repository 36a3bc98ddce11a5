#include "menus/front/SliderDelegate.h"

#include "app/sounds/WKLSounds.h"

void SliderDelegate::valueChanged(float value, int tag) {
    WKLSounds* sounds = WKLSounds::sharedInstance();
    if (tag == kSfxTag) {
        sounds->adjustSfxVolume(value);
        sounds->playSFXWithPitch(1.0f, 0, kSfxSound, false);
    } else if (tag == kMusicTag) {
        sounds->adjustMusicVolume(value);
    }
    sounds->save();
}

#include "menus/front/SliderDelegate.h"

#include "app/sounds/WKLSounds.h"
#include "career/CloudUserDefaults.h"
#include "platform/core/Log.h"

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

void SliderDelegate::valueSettled(float /*value*/, int /*tag*/) {
    WKLSounds::sharedInstance()->save();
    if (!CloudUserDefaults::synchronize())
        platform::Log::error("options: the volumes could not be written to disk");
}

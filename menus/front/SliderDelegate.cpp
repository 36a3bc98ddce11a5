#include "menus/front/SliderDelegate.h"

#include "app/sounds/WKLSounds.h"
#include "career/CloudUserDefaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/RefPtr.h"

void SliderDelegate::valueChanged(float value, int tag) {
    WKLSounds* sounds = WKLSounds::sharedInstance();
    if (tag == kSfxTag) {
        sounds->adjustSfxVolume(value);
        sounds->playSFXWithPitch(1.0f, 0, kSfxSound, false);
    } else if (tag == kMusicTag) {
        sounds->adjustMusicVolume(value);
    }
    sounds->save();
    // Touches arrive with the frame's events, and the main queue is drained after them and before the frame
    // is drawn: the moves of one frame make one write, and it is done before that frame shows.
    if (mWriteQueued)
        return;
    mWriteQueued = true;
    // The write does not wait for the screen: it is done even when the options went meanwhile.
    platform::DispatchQueue::main().async([weak = WeakRef<SliderDelegate>(this)] {
        if (SliderDelegate* self = weak.get())
            self->mWriteQueued = false;
        writeVolumes();
    });
}

void SliderDelegate::valueSettled(float /*value*/, int /*tag*/) {
    WKLSounds::sharedInstance()->save();
    writeVolumes();
}

void SliderDelegate::writeVolumes() {
    if (!CloudUserDefaults::synchronize())
        platform::Log::error("options: the volumes could not be written to disk");
}

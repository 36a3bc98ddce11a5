#pragma once

#include "platform/core/Ref.h"
#include "ui/widgets/VLSliderControlDelegate.h"

// The options' volume sliders (tag 100 music, 101 effects) set the sound catalogue's volumes and save them
// for the profile at every change; the effects play a sound at the new level so that it can be heard. The
// volume a slider is let go at is written to disk at once, so that no way out of the game loses it.
class SliderDelegate : public Ref, public VLSliderControlDelegate {
public:
    static constexpr int kMusicTag = 100;
    static constexpr int kSfxTag = 101;
    static constexpr int kSfxSound = 34;

    void valueChanged(float value, int tag) override;
    void valueSettled(float value, int tag) override;
};

#pragma once

#include "platform/core/Ref.h"
#include "ui/widgets/VLSliderControlDelegate.h"

// The options' volume sliders (tag 100 music, 101 effects) set the sound catalogue's volumes and save them
// for the profile at every change; the effects play a sound at the new level so that it can be heard. Each
// change reaches the disk before the frame it was made in is drawn (a drag's changes of one frame in one
// write), so that no way out of the game, a kill during a drag included, loses the volume the slider shows.
class SliderDelegate : public Ref, public VLSliderControlDelegate {
public:
    static constexpr int kMusicTag = 100;
    static constexpr int kSfxTag = 101;
    static constexpr int kSfxSound = 34;

    void valueChanged(float value, int tag) override;
    void valueSettled(float value, int tag) override;

private:
    // Writes the saved volumes to disk now.
    static void writeVolumes();

    // A write is queued for the main queue's next drain, which comes before the frame is drawn.
    bool mWriteQueued = false;
};

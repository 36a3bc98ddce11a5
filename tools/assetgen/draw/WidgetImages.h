#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"

namespace assetgen {

// The loose images of the widgets, each at the bundle root in 1x and "-hd": the options' slider track
// ("sliders.png", a groove with a rising volume wedge), the maker's round logo button that is also the
// slider's thumb ("mainmenu_QVLogobtn.png"), the Game Center button ("mainmenu_gamecenterbtn.png", four
// bubbles on a disc) and the social panel's round buttons: Facebook ("mainmenu_facebookbtn.png", a white
// "f" on blue), Twitter ("mainmenu_twitterbtn.png", a white bird on sky blue), mail
// ("mainmenu_sharebtn.png", an envelope on green) and the gift ("mainmenu_giftbtn.png", a ribboned box on
// purple). Painted at half the point size in chunky pixels, enlarged by whole factors.
class WidgetImages {
public:
    // Logical sizes; the 1x files are twice as large, the "-hd" files four times.
    static constexpr int kTrackWidth = 160;
    static constexpr int kTrackHeight = 12;
    static constexpr int kButtonSide = 32;

    static PixelCanvas sliderTrack();
    static PixelCanvas logoButton();
    static PixelCanvas gameCenterButton();
    static PixelCanvas facebookButton();
    static PixelCanvas twitterButton();
    static PixelCanvas shareButton();
    static PixelCanvas giftButton();

    static void write(BundleWriter& bundle);
};

} // namespace assetgen

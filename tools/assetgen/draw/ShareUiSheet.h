#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"

#include <string_view>

namespace assetgen {

// The sharing screens' small sheet, "sheets/share-ui": nine-piece boxes cut from one drawn box each
// ("panel", "button", "cancel", "bar", "barbutton", "focus"; pieces "<box>_0.png" .. "<box>_8.png" row by
// row from the top left, 4 x 4 points), the switch on and off ("switch_on.png", "switch_off.png"), the
// check mark ("check.png"), the disclosure arrow ("disclosure.png"), eight spinner frames ("spinner_0.png"
// .. "spinner_7.png"), the text caret ("caret.png") and the password bullet ("bullet.png").
class ShareUiSheet {
public:
    static constexpr int kCorner = 4;
    static constexpr int kSpinnerFrames = 8;

    // The whole 12 x 12 box the pieces are cut from.
    static PixelCanvas box(std::string_view kind);
    static PixelCanvas switchArt(bool on);
    static PixelCanvas check();
    static PixelCanvas disclosure();
    static PixelCanvas spinner(int frame);

    static void write(BundleWriter& bundle);
};

} // namespace assetgen

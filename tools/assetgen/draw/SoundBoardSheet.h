#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"

#include <string_view>

namespace assetgen {

// The buttons of the engine demo's sound board, "sheets/soundboard": one per sound id ("sound_0.png" ...
// "sound_51.png"), one per tune ("tune_0.png" ... "tune_7.png") and a music stop ("stop.png"), each with a
// lit twin ("sound_0_lit.png" ...) for while it sounds. A button shows its id and a short name, coloured by
// the sound's source group; the ids without a file are grey.
class SoundBoardSheet {
public:
    static constexpr int kWidth = 56;
    static constexpr int kHeight = 30;
    static constexpr int kSounds = 52;
    static constexpr int kTunes = 8;

    // `title` is the top line (the id), `name` the second.
    static PixelCanvas button(std::string_view title, std::string_view name, int group, bool lit);
    // "SOUND BOARD" in large letters ("title.png").
    static PixelCanvas title();
    static std::string_view soundName(int soundId);
    static std::string_view tuneName(int tune);

    static void write(BundleWriter& bundle);
};

} // namespace assetgen

#pragma once

#include "engine/core/base/VLTypes.h"

// What the demo's scenes share on screen: the caption font and its band, the harbour picture, and colours
// written as bytes the way an artist gives them.
struct DemoLook {
    static constexpr const char* kCaptionFont = "zozazFontOutline2.fnt";
    static constexpr float kCaptionBand = 22;
    static constexpr const char* kPicture = "splash_retina3_5.png";

    static constexpr vlColor4F rgb(int r, int g, int b, float a = 1) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a};
    }
};

#pragma once

#include "ui/widgets/hud/TranslucentDrawNode.h"

// The determinate indicator of the progress overlay, 37 points square: a faint white disc with a white
// rim, filled clockwise from the top by a white pie as far as the progress goes. A progress outside 0..1 is
// kept as given and drawn clamped.
class RoundProgressView : public TranslucentDrawNode {
public:
    static constexpr float kSide = 37;
    // Corners of a whole circle; a pie takes its share of them.
    static constexpr int kCircleCorners = 64;

    // Autoreleased; null when the GL objects cannot be made.
    [[nodiscard]] static RoundProgressView* view();
    [[nodiscard]] bool init() override;

    float progress() const { return _progress; }
    // Redraws when the value changes.
    void setProgress(float progress);

private:
    void drawRect();

    float _progress = 0;
};

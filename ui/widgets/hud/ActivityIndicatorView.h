#pragma once

#include "ui/widgets/hud/TranslucentDrawNode.h"

// The large white activity indicator of the progress overlay: twelve white spokes round a 37-point square,
// fading from the leading one, turned clockwise once a second while it animates.
class ActivityIndicatorView : public TranslucentDrawNode {
public:
    static constexpr float kSide = 37;
    static constexpr int kSpokes = 12;
    static constexpr float kTurnSeconds = 1;
    static constexpr int kTurnActionTag = 1;

    // Autoreleased, not yet animating; null when the GL objects cannot be made.
    [[nodiscard]] static ActivityIndicatorView* indicator();
    [[nodiscard]] bool init() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;
};

#pragma once

#include "engine/core/base/VLGeometry.h"

// Where the HUD puts its labels, buttons, gauges, icons, lights and mini-map for a game mode on a screen:
// phone distances from the screen's edges, doubled on a tablet, and the labels a mode shows. Worked out apart
// from the nodes, so that every mode and device can be checked as a table.
//
// A label's scale is the same on every device: the bundle's fonts carry their density, so the "-hd" font a
// retina phone reads keeps a label's size in points, and the same font read by a tablet at content scale 1
// draws it twice as large, as the tablet's layout wants.
struct HudLayout {
    struct Label {
        bool present = false;
        CGPoint anchor{0.5f, 0.5f};
        CGPoint position{0, 0};
        float scale = 1;
    };

    Label timeToGoal;
    Label powerUpNotice;
    Label bestTime;
    Label bestAllTime;
    // Its y is the top from which the best label's height is taken off.
    Label lastLap;
    Label lap;
    Label speed;

    CGPoint gazButton{0, 0};
    CGPoint gunButton{0, 0};
    CGPoint gunButton2{0, 0};
    CGPoint speedMiniIcon{0, 0};
    CGPoint damageMiniIcon{0, 0};
    CGPoint magnetMiniIcon{0, 0};
    CGPoint pauseButton{0, 0};
    CGPoint speedGauge{0, 0};
    CGPoint ammoGauge{0, 0};
    CGPoint ammoGaugeB{0, 0};
    bool hasMiniMap = false;
    CGPoint miniMap{0, 0};
    // The lights wait above the top edge and come down by their height.
    CGPoint lights{0, 0};
    // The lap message, the elimination message and the victory stand here.
    CGPoint message{0, 0};
    // The licence trophy row: bronze, silver, gold.
    CGPoint trophyRow[3]{};

    // The layout of the mode on a screen of `size` points.
    static HudLayout forMode(int mode, CGSize size, bool tablet);
    // The scale of a message in the middle of the screen (the lap and elimination messages).
    static constexpr float kMessageScale = 0.5f;
    // Modes with best-time labels (2-5), a lap label (2-6) and a mini-map (1-6).
    static bool hasBestLabels(int mode) { return mode >= 2 && mode <= 5; }
    static bool hasLapLabel(int mode) { return mode >= 2 && mode <= 6; }
    static bool hasMiniMapFor(int mode) { return mode >= 1 && mode <= 6; }
};

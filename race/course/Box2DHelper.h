#pragma once

// The physics units. A metre is 32 points; on a retina screen the content scale makes it 64 pixels, and the
// water's outline, scaled by metres per pixel, stands at half the boats' scale there.
class Box2DHelper {
public:
    static float pointsPerMeter() { return 32; }
    static float metersPerPoint() { return 1 / pointsPerMeter(); }
    // pointsPerMeter times the content scale factor (1, or 2 on retina screens).
    static float pixelsPerMeter();
    static float metersPerZozaz() { return 1 / pixelsPerMeter(); }
};

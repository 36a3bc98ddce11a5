/*
 * Computes every HUD position for a mode and screen size as plain values, with no nodes involved.
 * Distances from the edges are multiplied by k, while the mini-map, lights and message use shares
 * of the screen.
 */
#include "race/session/HudLayout.h"

HudLayout HudLayout::forMode(int mode, CGSize size, bool tablet) {
    const float k = tablet ? 2.0f : 1.0f;
    const float w = size.width;
    const float h = size.height;
    HudLayout l;

    // On a 480 x 320 phone this gives (477, 305); on a 1024 x 768 tablet, (1018, 738).
    l.timeToGoal = {true, {1, 0.5f}, {w - 3 * k, h - 15 * k}, 0.5f};
    l.powerUpNotice = {true, {0.5f, 0.5f}, {170 * k, h - 30 * k}, 0.5f};
    const bool best = hasBestLabels(mode);
    const float timeX = l.timeToGoal.position.x;
    // The best-time labels share the clock's x, so moving the clock moves them too.
    l.bestTime = {best, {1, 1}, {timeX, h - 28 * k}, 0.4f};
    l.bestAllTime = {best, {1, 1}, {timeX, h - 50 * k}, 0.4f};
    l.lastLap = {best, {1, 1}, {timeX, h - 45 * k}, 0.35f};
    l.lap = {hasLapLabel(mode), {0, 0.5f}, {w - 150 * k, h - 15 * k}, 0.45f};
    // The speed keeps its size on every screen, its figures' tops clear of the speed gauge's foot.
    l.speed = {true, {0, 0.5f}, {55 * k, h - 37 * k}, 0.7f};

    l.gazButton = {w - 70 * k, 70 * k};
    l.gunButton = {110 * k, 50 * k};
    l.gunButton2 = {50 * k, 110 * k};
    l.speedMiniIcon = {135 * k, h - 15 * k};
    l.damageMiniIcon = {165 * k, h - 15 * k};
    l.magnetMiniIcon = {195 * k, h - 15 * k};
    l.pauseButton = {20 * k, h - 20 * k};
    l.speedGauge = {80 * k, h - 20 * k};
    l.ammoGauge = {94 * k, h - 22 * k};
    l.ammoGaugeB = {102 * k, h - 33 * k};
    // Shares of the screen: the same on every device.
    l.hasMiniMap = hasMiniMapFor(mode);
    // Mode 1 has its own spot, further left and lower: (141.6, 288) on a 480 x 320 screen.
    l.miniMap = mode == 1 ? CGPoint{0.295f * w, 0.9f * h} : CGPoint{0.38f * w, 0.95f * h};
    l.lights = {0.24f * w, h};
    l.message = {w / 2, 2 * h / 3};
    l.trophyRow[0] = {w / 2 - 60 * k, h - 20 * k};
    l.trophyRow[1] = {w / 2, h - 20 * k};
    l.trophyRow[2] = {w / 2 + 60 * k, h - 20 * k};
    return l;
}

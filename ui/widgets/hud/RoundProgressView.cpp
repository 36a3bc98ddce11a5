#include "ui/widgets/hud/RoundProgressView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

RoundProgressView* RoundProgressView::view() {
    auto* view = newAutoreleased<RoundProgressView>();
    return view->init() ? view : nullptr;
}

bool RoundProgressView::init() {
    if (!TranslucentDrawNode::init())
        return false;
    setContentSize({kSide, kSide});
    setAnchorPoint({0.5f, 0.5f});
    _progress = 0;
    drawRect();
    return true;
}

void RoundProgressView::setProgress(float progress) {
    if (progress == _progress)
        return;
    _progress = progress;
    drawRect();
}

void RoundProgressView::drawRect() {
    constexpr float pi = std::numbers::pi_v<float>;
    const CGPoint center{kSide / 2, kSide / 2};
    // Inset by 2 on every side: the disc's rim, two points wide, stays inside the square.
    const float radius = (kSide - 4) / 2;
    std::array<CGPoint, kCircleCorners + 2> corners{};
    beginShapes();
    for (int i = 0; i < kCircleCorners; ++i) {
        const float angle = 2 * pi * static_cast<float>(i) / kCircleCorners;
        corners[static_cast<std::size_t>(i)] = {center.x + radius * std::cos(angle),
                                                center.y + radius * std::sin(angle)};
    }
    drawPolyWithVerts(corners.data(), kCircleCorners, {1, 1, 1, 0.1f}, 1, {1, 1, 1, 1});

    const float shown = std::isnan(_progress) ? 0 : std::clamp(_progress, 0.0f, 1.0f);
    if (shown >= 1) {
        drawPolyWithVerts(corners.data(), kCircleCorners, {1, 1, 1, 1}, 0, {});
    } else if (shown > 0) {
        // Filled from the top, clockwise on screen (the angle falls from pi / 2), and listed
        // counter-clockwise like the disc, from the pie's far edge back to the top.
        const int steps = std::max(2, static_cast<int>(std::ceil(shown * kCircleCorners)));
        corners[0] = center;
        for (int i = 0; i <= steps; ++i) {
            const float angle =
                pi / 2 - 2 * pi * shown * static_cast<float>(steps - i) / static_cast<float>(steps);
            corners[static_cast<std::size_t>(i + 1)] = {center.x + radius * std::cos(angle),
                                                        center.y + radius * std::sin(angle)};
        }
        drawPolyWithVerts(corners.data(), static_cast<std::size_t>(steps + 2), {1, 1, 1, 1}, 0, {});
    }
    endShapes();
}

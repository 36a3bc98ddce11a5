/*
 * Turns a direction and two colours into four vertex colours, which the base class draws and the
 * GPU blends between. The setters here store their value and call updateColor, which works out the
 * four corners afresh. The base initialiser calls updateColor as well, so initWithColor fills the
 * fields before handing over to it.
 */
#include "engine/nodes/VLLayerGradient.h"

#include "engine/core/scene/VLDirector.h"

#include <cmath>

VLLayerGradient* VLLayerGradient::layerWithColor(vlColor4B start, vlColor4B end) {
    auto* layer = newAutoreleased<VLLayerGradient>();
    return layer->initWithColor(start, end) ? layer : nullptr;
}

VLLayerGradient* VLLayerGradient::layerWithColor(vlColor4B start, vlColor4B end, CGPoint vector) {
    auto* layer = newAutoreleased<VLLayerGradient>();
    return layer->initWithColor(start, end, vector) ? layer : nullptr;
}

VLLayerGradient* VLLayerGradient::node() {
    auto* layer = newAutoreleased<VLLayerGradient>();
    return layer->init() ? layer : nullptr;
}

bool VLLayerGradient::init() {
    return initWithColor({0, 0, 0, 255}, {0, 0, 0, 255});
}

bool VLLayerGradient::initWithColor(vlColor4B start, vlColor4B end) {
    return initWithColor(start, end, {0, -1});
}

bool VLLayerGradient::initWithColor(vlColor4B start, vlColor4B end, CGPoint vector) {
    _endColor = {end.r, end.g, end.b};
    _endOpacity = end.a;
    _startOpacity = start.a;
    _vector = vector;
    _compressedInterpolation = true;
    const CGSize size = VLDirector::sharedDirector()->winSize();
    // The start alpha lives in _startOpacity while the layer itself begins at 255, so the layer's
    // opacity later fades both ends together.
    return VLLayerColor::initWithColor({start.r, start.g, start.b, 255}, size.width, size.height);
}

void VLLayerGradient::setEndColor(vlColor3B color) {
    _endColor = color;
    updateColor();
}

void VLLayerGradient::setStartOpacity(std::uint8_t opacity) {
    _startOpacity = opacity;
    updateColor();
}

void VLLayerGradient::setEndOpacity(std::uint8_t opacity) {
    _endOpacity = opacity;
    updateColor();
}

void VLLayerGradient::setVector(CGPoint vector) {
    _vector = vector;
    updateColor();
}

void VLLayerGradient::setCompressedInterpolation(bool compressed) {
    _compressedInterpolation = compressed;
    updateColor();
}

void VLLayerGradient::updateColor() {
    // A flat fill with the layer's colour, which stays if the vector's length is zero or not
    // finite.
    VLLayerColor::updateColor();
    const float h = std::hypot(_vector.x, _vector.y);
    if (h == 0 || !std::isfinite(h))
        return;
    constexpr float c = 1.4142135f;
    CGPoint u{_vector.x / h, _vector.y / h};
    if (_compressedInterpolation) {
        // Stretches u until |x| + |y| equals c, so that the weights below span exactly 0 to 1. (0,
        // -1) becomes about (0, -1.41), while for (1, 1) k is already 1.
        const float k = c / (std::fabs(u.x) + std::fabs(u.y));
        u = {u.x * k, u.y * k};
    }
    const float opacity = displayedOpacity() / 255.0f;
    const vlColor3B d = displayedColor();
    const vlColor4F s{d.r / 255.0f, d.g / 255.0f, d.b / 255.0f, _startOpacity * opacity / 255.0f};
    const vlColor4F e{_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f,
                      _endOpacity * opacity / 255.0f};
    // The start colour's share at each corner, in the base's vertex order. For (0, -1) the shares
    // are 0, 0, 1, 1, or about 0.15 and 0.85 without compression.
    const float t[4] = {(c + u.x + u.y) / (2 * c), (c - u.x + u.y) / (2 * c), (c + u.x - u.y) / (2 * c),
                        (c - u.x - u.y) / (2 * c)};
    vlColor4F* colours = squareColorsForUpdate();
    for (int i = 0; i < 4; ++i)
        colours[i] = {e.r + (s.r - e.r) * t[i], e.g + (s.g - e.g) * t[i], e.b + (s.b - e.b) * t[i],
                      e.a + (s.a - e.a) * t[i]};
}

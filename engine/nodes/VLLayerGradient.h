#pragma once

#include "engine/nodes/VLLayerColor.h"

// A colour layer that blends from its start colour (the layer's colour) to an end colour along a direction.
// With compressed interpolation the full range also reaches the corners for diagonal directions.
class VLLayerGradient : public VLLayerColor {
public:
    // Vertical: the start colour at the top, the end colour at the bottom.
    [[nodiscard]] static VLLayerGradient* layerWithColor(vlColor4B start, vlColor4B end);
    [[nodiscard]] static VLLayerGradient* layerWithColor(vlColor4B start, vlColor4B end, CGPoint vector);
    [[nodiscard]] static VLLayerGradient* node();

    // Opaque black to opaque black.
    [[nodiscard]] bool init() override;
    using VLLayerColor::initWithColor;
    [[nodiscard]] bool initWithColor(vlColor4B start, vlColor4B end);
    [[nodiscard]] bool initWithColor(vlColor4B start, vlColor4B end, CGPoint vector);

    vlColor3B startColor() const { return color(); }
    void setStartColor(vlColor3B color) { setColor(color); }
    vlColor3B endColor() const { return _endColor; }
    void setEndColor(vlColor3B color);
    std::uint8_t startOpacity() const { return _startOpacity; }
    void setStartOpacity(std::uint8_t opacity);
    std::uint8_t endOpacity() const { return _endOpacity; }
    void setEndOpacity(std::uint8_t opacity);
    CGPoint vector() const { return _vector; }
    void setVector(CGPoint vector);
    bool compressedInterpolation() const { return _compressedInterpolation; }
    void setCompressedInterpolation(bool compressed);

protected:
    void updateColor() override;

private:
    vlColor3B _endColor;
    std::uint8_t _startOpacity = 255;
    std::uint8_t _endOpacity = 255;
    CGPoint _vector{0, -1};
    bool _compressedInterpolation = true;
};

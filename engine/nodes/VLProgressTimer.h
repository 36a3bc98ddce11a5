#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLNodeRGBA.h"
#include "platform/core/RefPtr.h"

#include <vector>

class VLSprite;

// Draws part of a sprite's picture by a percentage: a pie sweeping about a centre (radial) or a rectangle
// growing from a point (bar). It never draws the sprite; it reads the sprite's quad and texture and builds
// its own vertices, drawn as one triangle fan or as triangle strips.
class VLProgressTimer : public VLNodeRGBA {
public:
    static constexpr int kVLProgressTimerTypeRadial = 0;
    static constexpr int kVLProgressTimerTypeBar = 1;

    explicit VLProgressTimer(VLSprite* sprite = nullptr);
    [[nodiscard]] static VLProgressTimer* progressWithSprite(VLSprite* sprite);

    int type() const { return _type; }
    void setType(int type);
    float percentage() const { return _percentage; }
    // Clamped into 0..100.
    void setPercentage(float percentage);
    VLSprite* sprite() const { return _sprite.get(); }
    void setSprite(VLSprite* sprite);
    bool reverseDirection() const { return _reverseDirection; }
    void setReverseDirection(bool reverse);
    // In the sprite's unit square, clamped into it.
    CGPoint midpoint() const { return _midpoint; }
    void setMidpoint(CGPoint midpoint);
    CGPoint barChangeRate() const { return _barChangeRate; }
    void setBarChangeRate(CGPoint rate) { _barChangeRate = rate; }

    int vertexDataCount() const { return static_cast<int>(_vertexData.size()); }
    const vlV2F_C4B_T2F* vertexData() const { return _vertexData.empty() ? nullptr : _vertexData.data(); }

    // Colour and opacity are the sprite's ((0, 0, 0) and 0 without one).
    vlColor3B color() const override;
    void setColor(vlColor3B color) override;
    std::uint8_t opacity() const override;
    void setOpacity(std::uint8_t opacity) override;

    void updateProgress();
    void updateColor();
    vlTex2F textureCoordFromAlphaPoint(CGPoint alpha) const;
    vlVertex2F vertexFromAlphaPoint(CGPoint alpha) const;
    // Corner 0..3 of the unit square in sweep order; (0, 0) above 3.
    CGPoint boundaryTexCoord(unsigned index) const;

    void draw() override;

private:
    void updateRadial();
    void updateBar();
    void setVertex(std::size_t index, CGPoint alpha);

    int _type = kVLProgressTimerTypeRadial;
    float _percentage = 0;
    RefPtr<VLSprite> _sprite;
    std::vector<vlV2F_C4B_T2F> _vertexData;
    CGPoint _midpoint{0.5f, 0.5f};
    CGPoint _barChangeRate{1, 1};
    bool _reverseDirection = false;
};

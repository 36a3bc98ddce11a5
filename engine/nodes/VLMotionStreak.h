#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLNodeRGBA.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class VLTexture2D;

// A fading ribbon that follows a moving point. Setting the position moves the ribbon's head (not the node,
// which stays at the origin); each frame a point is added where the head has moved far enough, every point
// fades over the fade time and faded points are dropped, and the rest are drawn as a textured triangle
// strip of the stroke's width. All buffers are sized once from the fade time (60 points a second, plus
// 2); nothing is allocated per frame.
class VLMotionStreak : public VLNodeRGBA {
public:
    // A minimum segment of exactly -1 means a fifth of the stroke. Null, with a log line, for a fade that
    // is not positive, a stroke that is negative, or a fade long enough to need more than kMaxPoints.
    [[nodiscard]] static VLMotionStreak* streakWithFade(float fade, float minSeg, float stroke,
                                                        vlColor3B color, VLTexture2D* texture);
    // The texture comes from the shared texture cache; a file that cannot be loaded gives a streak
    // without texture.
    [[nodiscard]] static VLMotionStreak* streakWithFade(float fade, float minSeg, float stroke,
                                                        vlColor3B color, const std::string& path);
    static constexpr unsigned kMaxPoints = 1u << 16;

    VLMotionStreak();
    ~VLMotionStreak() override;

    [[nodiscard]] bool initWithFade(float fade, float minSeg, float stroke, vlColor3B color,
                                    VLTexture2D* texture);
    [[nodiscard]] bool initWithFade(float fade, float minSeg, float stroke, vlColor3B color,
                                    const std::string& path);

    // Moves the head of the ribbon; the node itself stays where it is.
    void setPosition(CGPoint position) override;
    // The point capacity stays the one the initial fade gave. A fade that is not positive is ignored.
    void setFade(float seconds);
    void tintWithColor(vlColor3B color);
    // The streak's transparency comes only from its fading: opacity is always 0 and cannot be set.
    void setOpacity(std::uint8_t) override {}
    std::uint8_t opacity() const override { return 0; }
    // Drops every point at once.
    void reset();

    void update(float dt) override;
    void draw() override;

    VLTexture2D* texture() const { return _texture.get(); }
    void setTexture(VLTexture2D* texture);
    vlBlendFunc blendFunc() const { return _blendFunc; }
    void setBlendFunc(vlBlendFunc blendFunc) { _blendFunc = blendFunc; }
    bool isFastMode() const { return _fastMode; }
    void setFastMode(bool fastMode) { _fastMode = fastMode; }

    CGPoint headPosition() const { return _positionR; }
    float stroke() const { return _stroke; }
    void setStroke(float stroke) { _stroke = stroke; }
    float minSeg() const { return _minSeg; }
    unsigned maxPoints() const { return _maxPoints; }
    unsigned nuPoints() const { return _nuPoints; }
    // The points in use, oldest first: positions, remaining life (1 new, towards 0), two edge vertices,
    // two texture coordinates and two colours each.
    std::span<const CGPoint> pointVertexes() const { return {_pointVertexes.data(), _nuPoints}; }
    std::span<const float> pointState() const { return {_pointState.data(), _nuPoints}; }
    std::span<const vlVertex2F> vertices() const { return {_vertices.data(), _nuPoints * 2}; }
    std::span<const vlTex2F> texCoords() const { return {_texCoords.data(), _nuPoints * 2}; }
    std::span<const vlColor4B> colors() const { return {_colorPointer.data(), _nuPoints * 2}; }

private:
    RefPtr<VLTexture2D> _texture;
    vlBlendFunc _blendFunc{770, 771};
    CGPoint _positionR;
    bool _startingPositionInitialized = false;
    float _stroke = 0;
    float _fadeDelta = 0;
    float _minSeg = 0;
    unsigned _maxPoints = 0;
    unsigned _nuPoints = 0;
    unsigned _previousNuPoints = 0;
    bool _fastMode = true;
    std::vector<CGPoint> _pointVertexes;
    std::vector<float> _pointState;
    std::vector<vlVertex2F> _vertices;
    std::vector<vlTex2F> _texCoords;
    std::vector<vlColor4B> _colorPointer;
};

#pragma once

#include "engine/nodes/VLSprite.h"
#include "platform/core/RefPtr.h"

#include <vector>

class GameLayer;

// The HUD's progress line: a bar that stands for one lap (or a licence test's distance) with one numbered
// marker per race position, placed at the progress within the lap of the racer who holds that position.
// Gold, silver and bronze mark the first three opponents' places, the player's marker is green and above
// all, better places above worse ones; an eliminated racer's marker leaves the bar for good. The layer
// itself is invisible: only its bar and markers show.
class MiniMapLayer : public VLSprite {
public:
    // The bar's width in phone points (doubled on a tablet), and the markers there are frames for.
    static constexpr float kLineWidth = 140;
    static constexpr int kMaxMarkers = 21;
    static constexpr int kHeroZ = 101;
    static constexpr float kHeroScale = 1.2f;
    static constexpr vlColor3B kHeroColor{0, 255, 0};
    static constexpr vlColor3B kGold{255, 215, 0};
    static constexpr vlColor3B kSilver{192, 192, 192};
    static constexpr vlColor3B kBronze{205, 127, 50};
    static constexpr vlColor3B kOther{255, 255, 255};

    // Autoreleased; null when the base frame is missing.
    [[nodiscard]] static MiniMapLayer* layerWith(GameLayer* game);
    MiniMapLayer();
    ~MiniMapLayer() override;
    // The bar, a marker per racer (at most kMaxMarkers; more are logged and left out) and the length.
    [[nodiscard]] bool initWith(GameLayer* game);

    // The point along the bar of a course x: fmod(x, length) / (length / bar width); 0 without a length.
    float getRelativePosOnLine(float x) const;
    static float relativePosOnLine(float x, float length, float lineWidth);
    // The colour of an opponent's marker by its position.
    static vlColor3B colorForPosition(int position);
    void update(float dt) override;
    void update() { update(0); }

    float lenght() const { return mLenght; }
    float lineWidth() const { return mLineWidth; }
    VLSprite* line() const { return mLine.get(); }
    const std::vector<RefPtr<VLSprite>>& markers() const { return mPosSpriteArray; }
    // The markers still on the bar.
    int markersOnLine() const;

private:
    WeakRef<GameLayer> mGameLayerRef;
    RefPtr<VLSprite> mLine;
    std::vector<RefPtr<VLSprite>> mPosSpriteArray;
    float mLenght = 0;
    float mLineWidth = kLineWidth;
};

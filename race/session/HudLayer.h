#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/RefPtr.h"
#include "race/actors/RaceHud.h"

class LightStartLayer;
class RaceLayer;

// The race's heads-up layer, over the race layer. It holds the weather, far below, and the start lights;
// the race's messages reach it through RaceHud, where its gauges and labels will answer them.
class HudLayer : public VLLayer, public RaceHud {
public:
    // The z order the weather takes on the HUD.
    static constexpr int kWeatherZ = -100;
    // The lights stand at this share of the screen's width, high on the screen.
    static constexpr float kLightX = 0.24f;

    [[nodiscard]] static HudLayer* node();
    HudLayer();
    ~HudLayer() override;

    // The race this HUD shows; not owned.
    void setGameRef(RaceLayer* game);
    RaceLayer* gameRef() const { return mGameRef.get(); }

    void updateLapLbl(int, int, bool) override {}
    void updateLapLbl(int, int) override {}
    void showLastLap(float, bool) override {}
    void setBestTimeDisabledLook(bool) override {}
    void racerEliminated() override {}
    void forceUpdate() override {}
    void showLight() override;
    float startLightCountdown() override;
    void hideLight() override;
    void getRidOfButtons() override {}
    void showTrophyFor(int) override {}
    void startVictoryAnim() override {}

    LightStartLayer* lightLayer() const { return mLightLayer.get(); }

private:
    WeakRef<RaceLayer> mGameRef;
    RefPtr<LightStartLayer> mLightLayer;
};

#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/RefPtr.h"

class RaceLayer;

// The race's heads-up layer, over the race layer. For now it holds the weather, far below where its
// gauges and messages will stand.
class HudLayer : public VLLayer {
public:
    // The z order the weather takes on the HUD.
    static constexpr int kWeatherZ = -100;

    [[nodiscard]] static HudLayer* node();

    // The race this HUD shows; not owned.
    void setGameRef(RaceLayer* game);
    RaceLayer* gameRef() const { return mGameRef.get(); }

private:
    WeakRef<RaceLayer> mGameRef;
};

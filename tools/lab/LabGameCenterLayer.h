#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"

#include <string>

class GkLayer;
class VLLabelBMFont;
class VLScene;

// The widget gallery's "gamecenter" page: the Game Center button on the simulated service. A press signs
// the player in when signed out (WAKELOOP_GAMECENTER=fail or cancel makes that fail) and opens the
// leaderboard screen with the local best scores; "Done" closes it. The sign-in state and the screen's
// coming and going are shown and printed ("gamecenter: signed in as NAME").
class LabGameCenterLayer : public VLLayer {
public:
    // Autoreleased, with the layer in it; null when the page cannot be built.
    [[nodiscard]] static VLScene* scene();

    [[nodiscard]] bool init() override;
    void update(float dt) override;

private:
    void showState();
    void poll();
    RefPtr<GkLayer> _gameCenter;
    RefPtr<VLLabelBMFont> _status;
    std::string _shown;
};

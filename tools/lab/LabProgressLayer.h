#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"

class ProgressHUD;
class VLNode;
class VLScene;

// The widget gallery's "progress" page: the store's progress overlay on the root view, in turn a spinner
// (mode 0), a pie filling over two seconds (mode 1) and the game's small icon (mode 2), each zooming and
// fading in and out, round and round. Every step is printed ("progress: mode 1 shown").
class LabProgressLayer : public VLLayer {
public:
    // Seconds from the start of a round at which each mode shows, and the round's length.
    static constexpr float kSpinnerAt = 0;
    static constexpr float kPieAt = 2.5f;
    static constexpr float kIconAt = 5.3f;
    static constexpr float kShowFor = 2;
    static constexpr float kRound = 7.8f;

    // Autoreleased, with the layer in it; null when the page cannot be built.
    [[nodiscard]] static VLScene* scene();

    [[nodiscard]] bool init() override;
    void update(float dt) override;
    void onExit() override;

private:
    // The view the overlay covers: the root view controller's, or this layer outside the launched game.
    VLNode* view();
    void showMode(int mode);

    float _clock = 0;
    // The step of the round last taken: 0 spinner, 1 its hide, 2 pie, 3 its hide, 4 icon, 5 its hide.
    int _step = -1;
    int _percentShown = -1;
    WeakRef<ProgressHUD> _hud;
};

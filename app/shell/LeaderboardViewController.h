#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"

#include <string>
#include <vector>

class ControlProfile;
class GkLayer;
class VLLabelBMFont;

namespace platform {
class GameCenter;
}

// The leaderboard screen of the simulated Game Center: a layer over the whole screen, presented as the
// root view controller's modal screen. It lists each board of the catalogue with the player's best score
// of the time scope (lap boards as times, totals as counts); "Done" tells the delegate, which dismisses it.
class LeaderboardViewController : public VLLayer {
public:
    // Above every screen's touches, as a notice's.
    static constexpr int kTouchPriority = -1000;

    // Null (logged) when the screen cannot be built, as when its font is missing.
    [[nodiscard]] static LeaderboardViewController* controller(platform::GameCenter& center);

    explicit LeaderboardViewController(platform::GameCenter& center);
    [[nodiscard]] bool init() override;
    // Reads the scores again each time it is shown, and takes the keys while it is.
    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;

    void setLeaderboardDelegate(GkLayer* delegate);
    GkLayer* leaderboardDelegate() const { return _delegate.get(); }
    int timeScope() const { return _timeScope; }
    void setTimeScope(int scope) { _timeScope = scope; }

    // The "Done" button.
    void done();
    // The rows as shown: "title  score".
    std::vector<std::string> rows() const;

    // A best lap in hundredths as the game writes times ("1:03.28").
    static std::string formatLap(long long hundredths);

private:
    void refresh();

    platform::GameCenter& _center;
    WeakRef<GkLayer> _delegate;
    int _timeScope = 0;
    std::vector<RefPtr<VLLabelBMFont>> _scores;
    std::vector<std::string> _rows;
    RefPtr<ControlProfile> _controlProfile;
};

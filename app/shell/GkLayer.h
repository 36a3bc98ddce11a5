#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"

#include <string>

class LeaderboardViewController;
class TouchButton;
class TouchButtonSkinnedBase;

// Game Center's side of the screens: the board of each track and the score submission, and a layer with
// the Game Center button, which signs the player in when needed and opens the leaderboard screen.
class GkLayer : public VLLayer {
public:
    static constexpr const char* kButtonImage = "mainmenu_gamecenterbtn.png";
    static constexpr int kButtonSound = 34;
    static constexpr const char* kOpponentsDestroyed = "grp.OpponentsDestroyed";
    static constexpr const char* kTotalRaces = "grp.TotalRaces";
    static constexpr const char* kSilverTrophies = "grp.SilverTrophies";
    static constexpr const char* kGoldTrophies = "grp.GoldTrophies";

    // The best-lap board of track types 0-15; "" (no board) for any other.
    static std::string getLeaderboardFor(int trackType);
    // Nothing without a board or for a score not above 0; else updateGCScore on the track's board.
    static void submitMapTime(float score, int trackType);
    // Nothing unless the value is above 0.
    static void submitOpponentKilled(float value);
    static void submitTotalRaces(float value);
    static void submitSilverTrophies(float value);
    static void submitGoldTrophies(float value);
    // Reports ceil(value) as the score and its context. A value that is not finite or beyond a 64-bit
    // whole number is not sent (logged): the conversion would be undefined.
    static void updateGCScore(float value, const std::string& leaderboard);

    // Whether a press of the button asked for the leaderboards once its sign-in succeeds.
    static bool leaderboardRequested();

    GkLayer();
    ~GkLayer() override;
    [[nodiscard]] bool init() override;
    void setTouchEnabled(bool enabled) override;

    void onGKButton();
    void showGameCenter();
    void showGameCenterLeaderboardAndLogin();
    void showGameCenterLeaderboard();
    void leaderboardViewControllerDidFinish(LeaderboardViewController* controller);

    TouchButton* gameCenterButton() const { return mGameCenterButton.get(); }
    TouchButtonSkinnedBase* buttonBase() const { return _base.get(); }
    LeaderboardViewController* leaderboardController() const { return mLeaderboardController.get(); }

private:
    RefPtr<TouchButton> mGameCenterButton;
    RefPtr<TouchButtonSkinnedBase> _base;
    RefPtr<LeaderboardViewController> mLeaderboardController;
};

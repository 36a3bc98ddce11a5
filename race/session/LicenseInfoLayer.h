#pragma once

#include "app/shell/RootViewController.h"
#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"
#include "ui/widgets/ControlProtocol.h"

#include <functional>
#include <string>
#include <vector>

class ControlProfile;
class GameLayer;
class License;
class Navig2DMenuContainer;
class VLLabelBMFont;
class VLMenuItemSprite;
class VLNode;
class WKLWindow;

// The windows of a licence test, over the race. The start window shows the test's name and description
// until any touch (or the controller's A, B or right) closes it. The result window announces the verdict
// and shows the time or the hint, the medal, and the buttons: "retry" always, then "Next" (or "Menu" after
// a bundle's last test) once the test has a medal; a test of no bundle still offers "Menu", so that a touch
// player is never left without a way out. When the bundle's trophy rose it shows the reward, which the race
// has already credited: the window itself changes nothing of the career, however often it is built.
class LicenseInfoLayer : public VLLayer, public ControlProtocol {
public:
    static constexpr int kTouchPriority = -128;
    static constexpr float kSlideDelay = 2.0f;
    static constexpr float kSlideTime = 0.25f;
    static constexpr float kRewardDelay = 3.0f;
    // The verdict's banner starts at this scale times the layout's doubling and the content scale, and grows
    // to the end scale, the same on every screen.
    static constexpr float kVerdictStartScale = 0.5f;
    static constexpr float kVerdictEndScale = 1.2f;

    // The buttons a result offers, in menu order.
    enum class Button { Retry, Next, Menu };
    static std::vector<Button> buttonsFor(bool hasBundle, bool hasTrophy, bool hasNext);
    // The hint after a failed test: the test's tip, where a figure test names what tilts the boat on the
    // input in use (a controller's motion, its stick, or the Up and Down keys).
    static std::string hintFor(const License& license, RootViewController::TiltInput input);

    // Autoreleased; null when the window cannot be built. `race` (held weakly: the window stands over it)
    // takes the controller back when the window closes, and pauses at the controller's pause.
    [[nodiscard]] static LicenseInfoLayer* layerLicenseStart(License* license, GameLayer* race);
    [[nodiscard]] static LicenseInfoLayer* layerLicenseOver(License* license, bool success, int trophy,
                                                            float time, bool newRecord, int gain,
                                                            GameLayer* race);

    LicenseInfoLayer();
    ~LicenseInfoLayer() override;
    [[nodiscard]] bool initLicenseStart(License* license, GameLayer* race);
    [[nodiscard]] bool initLicenseOver(License* license, bool success, int trophy, float time, bool newRecord,
                                       int gain, GameLayer* race);
    void closeLayer();
    void createNavig(const std::vector<VLNode*>& items);

    void registerWithTouchDispatcher() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch*, VLEvent*) override {}
    void setupControllerForLayer() override;
    void handleControl(bool pressed, int code);
    void onExit() override;

    WKLWindow* window() const { return mWindow.get(); }
    const std::vector<Button>& buttons() const { return mButtons; }
    // The title, the time (or hint) and the reward texts shown.
    const std::string& title() const { return mTitle; }
    const std::string& timeText() const { return mTimeText; }
    const std::string& rewardText() const { return mRewardText; }
    bool isClosing() const { return mIsClosing; }
    bool isStartWindow() const { return mIsStartWindow; }
    // While the instructor's tip due over the start window has not come, a touch, A, B or right takes nothing
    // away (the pause still pauses): pressed on the race's first frames, it would start the test under the
    // tip.
    void setWaitingForTip(bool waiting) { mWaitingForTip = waiting; }
    bool isWaitingForTip() const { return mWaitingForTip; }

private:
    VLMenuItemSprite* button(const std::string& text, vlColor3B corner, vlColor3B center, CGPoint anchor,
                             CGPoint position, std::function<void()> action);

    RefPtr<WKLWindow> mWindow;
    WeakRef<GameLayer> mParentLayer;
    RefPtr<ControlProfile> mControlProfile;
    RefPtr<Navig2DMenuContainer> mNavigButton;
    RefPtr<VLMenuItemSprite> mRetryLicenseButItem;
    RefPtr<VLMenuItemSprite> mLicenseButItem;
    std::vector<Button> mButtons;
    std::string mTitle;
    std::string mTimeText;
    std::string mRewardText;
    bool mIsClosing = false;
    bool mIsStartWindow = false;
    bool mWaitingForTip = false;
};

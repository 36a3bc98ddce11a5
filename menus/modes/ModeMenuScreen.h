#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "menus/front/ModeMenuLayer.h"
#include "menus/modes/MenuSlide.h"
#include "platform/RefPtr.h"

#include <functional>
#include <span>
#include <string>

class ControlProfile;
class Navig2DMenuContainer;
class VLLabelBMFont;
class VLMenuItemSprite;
class VLSprite;
class WKLWindow;

// What every mode menu does alike: its elements slide in and out by their MenuSlide, the pad walks a grid
// of its buttons (presses only: a release does nothing on these screens) with one control profile per
// screen, given up when the screen leaves the stage, and its windows, buttons and sounds are made the same
// way. Lengths are a phone's points; `k()` doubles them on a tablet.
class ModeMenuScreen : public ModeMenuLayer {
public:
    // The effects the mode menus play.
    static constexpr int kSoundCardSelected = 35;
    static constexpr int kSoundConfirm = 36;
    static constexpr int kSoundRaceStart = 37;
    static constexpr int kSoundRefused = 38;
    static constexpr float kBackPitch = 0.7f;

    ModeMenuScreen();
    ~ModeMenuScreen() override;

    // A control event as the screen's profile delivers it; releases are ignored.
    void controlEvent(bool pressed, int code);
    // Takes the controller: the grid's selection lit while a controller is in use, this screen's profile
    // made once and made current.
    virtual void setupControllerForLayer();
    void onExit() override;

    Navig2DMenuContainer* navigation() const { return mNavigButton.get(); }
    ControlProfile* controlProfile() const { return mControlProfile.get(); }
    const MenuSlide& slide() const { return mSlide; }

    // A window of `size` (already scaled) with the localised text, not fitted to it, but widened where the
    // text would run past its frame. Autoreleased; null when it cannot be made.
    static WKLWindow* window(CGSize size, std::uint8_t opacity, const std::string& text, int textAnchor,
                             int style, vlColor3B corners, vlColor3B centreAndSides);
    // A button whose face is the window and whose pressed look is its texture greyed.
    static VLMenuItemSprite* button(WKLWindow* face, std::function<void()> action);
    // The label at `scale`, or smaller where its text would be wider than `maxWidth`.
    static void fitLabel(VLLabelBMFont* label, float scale, float maxWidth);
    // The effect at the pitch, as the menus play it: no gain adjustment, no loop.
    static void play(int soundId, float pitch = 1.0f);
    // 2 on a tablet, 1 on a phone.
    static float k();

protected:
    // Leaving the screen: its other actions stopped, then in sequence its hideMenu, a delay, and `then`.
    void hideThen(float delay, std::function<void()> then);
    // A sprite of the frame; null (logged) without it.
    static VLSprite* frame(const std::string& name);
    // A press on this screen.
    virtual void handlePress(int code) = 0;
    // A grid of `columns` x `rows` over the items, wrapping around, replacing any earlier one; then takes the
    // controller.
    void createNavig(std::span<VLNode* const> items, int columns, int rows);

    MenuSlide mSlide;
    RefPtr<Navig2DMenuContainer> mNavigButton;
    RefPtr<ControlProfile> mControlProfile;
};

#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"
#include "ui/widgets/ControlProtocol.h"

#include <string>
#include <vector>

class TouchButton;
class VLLabelBMFont;
class VLScene;
class WKLWindow;

// The lab's widget gallery, one page at a time, shown as the first scene with no loading screen and no save
// data.
//
//     windows   the nine text anchors, header, footer and borderless windows, a fitted one, a live window
//               changing colour, and two confirm windows ("Yes"/"No" and "Ok") that the arrows and Return,
//               or a pad, drive: the highlighted button has white corners and pulses
//     controls  a plain, a holdable and a toggle skinned button with their values, and a slider reporting
//               its value
//     menus     the sliding, scrolling and paged menus of window buttons (LabMenusLayer)
//     progress  the progress overlay in its three modes (LabProgressLayer)
//     grids     the results tables of a race and a long table (LabGridsLayer)
//     slots     a boat's equipment slots and the owned items, dragged between them (LabSlotsLayer)
//     gamecenter  the Game Center button: signs in and opens the leaderboards (LabGameCenterLayer)
//
// Every answer, press and value is printed on standard output as well ("widgets: ...").
class LabWidgetsLayer : public VLLayer, public ControlProtocol {
public:
    struct Settings {
        std::string page = "windows";
    };
    static Settings& settings();
    static const std::vector<std::string>& pages();
    // "PAGE": one of pages(); none keeps "windows".
    static bool takeArguments(const std::vector<std::string>& words, std::string& error);

    // Autoreleased, with the layer in it; null when the page cannot be built.
    [[nodiscard]] static VLScene* scene();

    [[nodiscard]] bool init() override;
    // What the loading screen would have done: the cabinet's reader (the keyboard) and the pads.
    void onEnter() override;
    void update(float dt) override;
    // The controller goes to the confirm window still open, if any.
    void setupControllerForLayer() override;

    // The "Yes"/"No" window's answer, through its target and selector.
    void answered(VLNode* node, int data);

private:
    bool buildWindows();
    // Printed, and shown on the windows page.
    void showAnswer(const std::string& answer);
    bool buildControls();
    // A caption in the lab's small font, added to the layer.
    VLLabelBMFont* caption(const std::string& text, CGPoint anchor, CGPoint position, float scale = 1);

    RefPtr<WKLWindow> _liveWindow;
    float _clock = 0;
    int _colorStep = -1;
    // The controls page: the three buttons and the label that shows their values.
    std::vector<RefPtr<TouchButton>> _buttons;
    RefPtr<VLLabelBMFont> _buttonValues;
    std::string _shownValues;
    WeakRef<WKLWindow> _okWindow;
    RefPtr<VLLabelBMFont> _answer;
};

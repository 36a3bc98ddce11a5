#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/LaunchOptions.h"
#include "tools/labrules/LayoutRules.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

class VLScene;

// The lab's layout check: every screen the game names, opened in turn inside the launched game on a profile
// the debug menu's UNLOCK ALL leaves (in a data home of its own, so the player's saves are never touched),
// each inspected once its animations have settled (or at a moment of one, as a box fading out). It reports
// every label whose letters leave its window or framed button, cross another label's or a window's rule, or
// leave the screen, every button or arrow cut by the screen's edge or touching a corner piece of the window
// it stands in, every table cell in which its window's corner piece shows and every activity spinner drawn
// without its box, as "layout: SCREEN: TEXT ..." lines; the run exits with status 1 when any was reported.
// With
// --shots DIR each inspected screen is also written as DIR/DEVICE-SCREEN.png.
class LabLayoutCheck : public VLNode {
public:
    static constexpr int kTag = 0x1a70;

    using Label = LayoutRules::Label;

    static std::span<const platform::LaunchOptions::Extra> options();
    // Autoreleased: the title scene with the check's walker on the root view; null when it cannot be built.
    [[nodiscard]] static VLScene* scene();
    // What ends the lab's run once every screen has been checked.
    static void setFinish(std::function<void()> finish);
    // The problems reported so far.
    static int reports();

    // The visible labels under `roots`, drawn one after the other, in drawing order.
    static std::vector<Label> labelsUnder(std::span<const VLNode* const> roots);

    void update(float dt) override;

private:
    struct Step;
    static const std::vector<Step>& steps();
    static std::vector<Step> careerRaceSteps();
    static std::vector<Step> raceMomentSteps();
    void inspect(const std::string& screen);

    std::size_t mStep = 0;
    int mWaited = 0;
    bool mActed = false;
    bool mArrived = false;
};

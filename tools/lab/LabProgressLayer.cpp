/*
 * Runs a timed loop that shows and hides a ProgressHUD in three modes. update() turns the running
 * clock into a step of the round and acts only when that step changes: even steps call showMode(),
 * odd ones hide the overlay. During the pie's step it also feeds progress to the overlay through a
 * weak reference. The overlay is a child of whatever view() returns, so onExit() has to take it
 * down itself.
 */
#include "tools/lab/LabProgressLayer.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/RootViewController.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayerGradient.h"
#include "engine/nodes/VLSprite.h"
#include "tools/lab/LabWidgets.h"
#include "ui/widgets/hud/ProgressHUD.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace {} // namespace

VLScene* LabProgressLayer::scene() {
    return lab::sceneWith<LabProgressLayer>();
}

bool LabProgressLayer::init() {
    if (!VLLayer::init())
        return false;
    addChild(VLLayerGradient::layerWithColor({24, 32, 64, 255}, {70, 110, 150, 255}), -10);
    lab::report("progress", "page progress");
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    if (VLLabelBMFont* title = lab::label(this, {255, 236, 170}, {0.5f, 1},
                                          {screen.width / 2, screen.height - lab::points(3)}, 20))
        title->setString("PROGRESS OVERLAY   MODES 0, 1 AND 2 IN TURN");
    scheduleUpdate();
    return true;
}

VLNode* LabProgressLayer::view() {
    if (RootViewController* root = AppDelegate::getViewController())
        return root->view();
    return this;
}

void LabProgressLayer::showMode(int mode) {
    // As the store shows it, but zooming as well as fading.
    VLNode* covered = view();
    // Autoreleased, so the early return below needs no clean-up; once added, the covered view
    // keeps it alive.
    auto* hud = newAutoreleased<ProgressHUD>();
    if (!hud->initWithView(covered))
        return;
    // Set before show(), so that the entrance already zooms.
    hud->setAnimationType(ProgressHUD::kAnimationZoom);
    covered->addChild(hud);
    hud->show(true);
    if (mode == ProgressHUD::kModeCustomView) {
        if (VLSprite* icon = VLSprite::spriteWithFile("Icon-Small.png"))
            hud->setCustomView(icon);
        hud->setMode(mode);
        hud->setLabelText("Purchase complete");
        hud->setDetailsLabelText("+3000 gold");
    } else if (mode == ProgressHUD::kModeDeterminate) {
        hud->setMode(mode);
        hud->setLabelText("Downloading");
        hud->setDetailsLabelText("0%");
        // Matches the "0%" just set, so update() neither sets nor logs it again on the first
        // frame.
        _percentShown = 0;
    } else {
        hud->setLabelText("Loading products");
        hud->setDetailsLabelText("Contacting the store");
    }
    // Held weakly: it reads null once the overlay is gone, and update() then leaves the pie alone.
    _hud = hud;
    lab::report("progress", "mode " + std::to_string(mode) + " shown");
}

void LabProgressLayer::update(float dt) {
    _clock += dt;
    const float t = std::fmod(_clock, kRound);
    // Comes to 0, 2, 2.5, 4.5, 5.3 and 7.3 seconds; the order must stay ascending for the search
    // below.
    const std::array<float, 6> starts{kSpinnerAt, kSpinnerAt + kShowFor, kPieAt, kPieAt + kShowFor,
                                      kIconAt,    kIconAt + kShowFor};
    int step = 0;
    // Finds the last start not after t: at 4.6 s that is index 3, the pie's hide. Past 7.8 s t
    // wraps to zero and step 0 comes round again.
    while (step + 1 < static_cast<int>(starts.size()) && t >= starts[static_cast<std::size_t>(step + 1)])
        ++step;
    if (step != _step) {
        _step = step;
        // Halving the step gives the mode: steps 0, 2 and 4 show modes 0, 1 and 2, and the odd
        // step after each hides it.
        if (step % 2 == 0) {
            showMode(step / 2);
        } else if (ProgressHUD::hideHUDForView(view(), true)) {
            lab::report("progress", "mode " + std::to_string(step / 2) + " hidden");
        }
    }
    // The pie fills over its two seconds; the percentage follows in steps of ten.
    if (ProgressHUD* hud = _hud.get(); hud && step == 2) {
        const float progress = std::clamp((t - kPieAt) / kShowFor, 0.0f, 1.0f);
        hud->setProgress(progress);
        // Cut down to whole tens: at 3.6 s progress is 0.55, which gives 5 and then 50.
        const int percent = static_cast<int>(progress * 10) * 10;
        if (percent != _percentShown) {
            _percentShown = percent;
            hud->setDetailsLabelText(std::to_string(percent) + "%");
            lab::report("progress", "progress " + std::to_string(percent) + "%");
        }
    }
}

void LabProgressLayer::onExit() {
    // The overlay sits on the root view, which outlives this page.
    while (ProgressHUD::hideHUDForView(view(), false)) {
    }
    VLLayer::onExit();
}

/*
 * Builds a page around the game's Game Center button and turns the service's state into one line
 * of text. init() places the button and the status label, then starts two routes into showState():
 * the scheduled update() and the self-renewing block of poll(). showState() compares its line with
 * _shown, so both routes may run in one frame and a change still goes out once.
 */
#include "tools/lab/LabGameCenterLayer.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/GameKitManager.h"
#include "app/shell/GkLayer.h"
#include "app/shell/LeaderboardViewController.h"
#include "app/shell/RootViewController.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayerGradient.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/GameCenter.h"
#include "tools/lab/LabWidgets.h"

#include <cstdio>

namespace {} // namespace

VLScene* LabGameCenterLayer::scene() {
    return lab::sceneWith<LabGameCenterLayer>();
}

bool LabGameCenterLayer::init() {
    if (!VLLayer::init())
        return false;
    addChild(VLLayerGradient::layerWithColor({24, 32, 64, 255}, {70, 110, 150, 255}), -10);
    lab::report("gamecenter", "page gamecenter");
    // As the loading screen's data start-up would: the manager keeps "gcAuthenticated" up to date.
    GameKitManager::sharedInstance();
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    if (VLLabelBMFont* title = lab::label(this, {255, 236, 170}, {0.5f, 1},
                                          {screen.width / 2, screen.height - lab::points(3)}, 20))
        title->setString("GAME CENTER   CLICK THE BUTTON");
    auto* gameCenter = newAutoreleased<GkLayer>();
    if (!gameCenter->init())
        return false;
    gameCenter->setPosition({screen.width / 2, screen.height * 0.55f});
    addChild(gameCenter);
    // showState() uses _gameCenter without a null check, so it is set before poll() and
    // scheduleUpdate() start.
    _gameCenter = gameCenter;
    _status = lab::label(this, {200, 230, 255}, {0.5f, 0.5f}, {screen.width / 2, screen.height * 0.22f}, 20);
    // The director is paused under the leaderboards: the page looks at the service from the main queue,
    // once a frame, rather than from its own update.
    poll();
    scheduleUpdate();
    return true;
}

void LabGameCenterLayer::update(float) {
    showState();
}

// Each block queues the next, so one call from init() is enough and a second would start a second
// chain. The weak reference ends the chain once the layer is gone.
void LabGameCenterLayer::poll() {
    platform::DispatchQueue::main().async([self = WeakRef<LabGameCenterLayer>(this)] {
        if (LabGameCenterLayer* layer = self.get()) {
            layer->showState();
            layer->poll();
        }
    });
}

void LabGameCenterLayer::showState() {
    platform::GameCenter& service = platform::GameCenter::defaultCenter();
    std::string shown =
        service.isAuthenticated() ? "SIGNED IN AS " + service.alias() : std::string("SIGNED OUT");
    RootViewController* root = AppDelegate::getViewController();
    LeaderboardViewController* board = _gameCenter->leaderboardController();
    // Without the test on board, a null controller would match a null visible one and count as
    // open.
    const bool open = root && board && root->visibleViewController() == board;
    if (open)
        shown += "   LEADERBOARDS OPEN";
    // The rows below go out only with a changed line, not every frame.
    if (shown == _shown)
        return;
    _shown = shown;
    if (_status)
        _status->setString(shown);
    lab::report("gamecenter", shown);
    if (open)
        for (const std::string& row : board->rows())
            lab::report("gamecenter", "  " + row);
}

/*
 * Turns what the input devices do into lines of text. onEnter() starts the devices and hooks up
 * two sources, the connection notices and a control profile, whose callbacks end in show(), which
 * prints the line and puts it in the label. The tilt is polled instead: update() reads it each
 * frame and prints it when its text changes. onExitTransitionDidStart() unhooks both sources. The
 * settings must be filled in before onEnter() reads them.
 */
#include "tools/lab/LabInputLayer.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/GameKitManager.h"
#include "app/shell/RootViewController.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayerColor.h"
#include "engine/nodes/VLScene.h"
#include "platform/core/GameController.h"

#include <array>
#include <cstdio>

using platform::GameController;
using platform::LaunchOptions;
using platform::NotificationCenter;

namespace {

constexpr const char* kFont = "zozazFontOutline2.fnt";

// Lines go out at once: the monitor is read as it runs, and by tests through a pipe.
void print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

// One instance for the whole program, made at the first call, so the command line can write to it
// before any layer exists.
LabInputLayer::Settings& LabInputLayer::settings() {
    static Settings s;
    return s;
}

std::span<const LaunchOptions::Extra> LabInputLayer::options() {
    static const std::array<LaunchOptions::Extra, 1> extras{{
        {"--cabinet", "", "input: the keyboard is an arcade cabinet, typed letters are its inputs",
         [](const std::string&, std::string&) { return settings().cabinet = true; }},
    }};
    return extras;
}

VLScene* LabInputLayer::scene() {
    VLScene* scene = VLScene::node();
    auto* layer = newAutoreleased<LabInputLayer>();
    if (!layer->init())
        return nullptr;
    scene->addChild(layer);
    return scene;
}

// Any code without a case here is named a cabinet button. Those share one name, and the number
// printed before it tells them apart.
std::string LabInputLayer::buttonName(int button) {
    switch (button) {
    case 0:
        return "right stick";
    case ControlEvent::kUp:
        return "up";
    case ControlEvent::kRight:
        return "right";
    case ControlEvent::kDown:
        return "down";
    case ControlEvent::kLeft:
        return "left";
    case ControlEvent::kA:
        return "A";
    case ControlEvent::kB:
        return "B";
    case ControlEvent::kX:
        return "X";
    case ControlEvent::kY:
        return "Y";
    case ControlEvent::kPause:
        return "pause";
    case ControlEvent::kLeftTrigger:
        return "left trigger";
    case ControlEvent::kRightTrigger:
        return "right trigger";
    case ControlEvent::kLeftShoulder:
        return "left shoulder";
    case ControlEvent::kRightShoulder:
        return "right shoulder";
    default:
        return "cabinet button";
    }
}

bool LabInputLayer::init() {
    if (!VLLayer::init())
        return false;
    const CGSize win = VLDirector::sharedDirector()->winSize();
    if (VLLayerColor* back = VLLayerColor::layerWithColor({16, 24, 48, 255}, win.width, win.height))
        addChild(back, -1);
    if (VLLabelBMFont* title = VLLabelBMFont::labelWithString("input monitor: see the terminal", kFont)) {
        title->setPosition({win.width / 2, win.height * 0.65f});
        addChild(title);
    }
    // Starts with a space as its text, so that the label is already in place for show() to fill.
    _lastLine = VLLabelBMFont::labelWithString(" ", kFont);
    if (_lastLine) {
        _lastLine->setPosition({win.width / 2, win.height * 0.4f});
        addChild(_lastLine.get());
    }
    return true;
}

void LabInputLayer::onEnter() {
    VLLayer::onEnter();
    // What the loading screen would have done: the cabinet's reader and the controller start-up.
    RootViewController* root = AppDelegate::getViewController();
    if (!root) {
        print("no root view controller: the input devices are not there");
        return;
    }
    // The "or" lets --cabinet switch the mode on but never switch off one that was on already.
    root->setKeyboardIsCabinet(root->keyboardIsCabinet() || settings().cabinet);
    root->turniCadeOn();
    GameKitManager::sharedInstance();
    GameKitManager::launchDiscovery();
    // Covers the controllers that are already there; the observers below report later arrivals and
    // departures.
    listControllers();
    // The callbacks hold the layer weakly. The layer owns the profile and the profile its block,
    // so a strong reference there would be a cycle that keeps the layer alive for good.
    WeakRef<LabInputLayer> self(this);
    // One handler serves both notices and tells them apart by name, then prints the whole list
    // afresh.
    const auto changed = [self](const platform::Notification& notification) {
        if (LabInputLayer* layer = self.get()) {
            layer->show(notification.name == GameController::kDidConnectNotification ? "controller connected"
                                                                                     : "controller gone");
            layer->listControllers();
        }
    };
    // Subscribed before setupMFIController(), so that an arrival announced during that set-up is
    // heard too.
    _connectObserver =
        NotificationCenter::defaultCenter().observe(GameController::kDidConnectNotification, changed);
    _disconnectObserver =
        NotificationCenter::defaultCenter().observe(GameController::kDidDisconnectNotification, changed);

    root->setupMFIController();
    // Made once and kept: when the layer is entered again, the same profile is handed back to the
    // root controller.
    if (!_profile)
        _profile = ControlProfile::profileWithBlock([self](bool pressed, int button) {
            if (LabInputLayer* layer = self.get())
                layer->show(std::string(pressed ? "press " : "release ") + std::to_string(button) + " " +
                            buttonName(button));
        });
    root->setControlProfile(_profile.get());
    print(
        std::string(
            "keyboard: arrows, Return/Space A, Backspace B, Left Shift X, Left Ctrl Y, Escape pause; Up/Down "
            "also tilt without a controller's motion sensor") +
        (root->keyboardIsCabinet() ? "; typed letters are a cabinet's" : ""));
    scheduleUpdate();
}

// Undoes the hooks of onEnter() as the transition begins, so the page no longer reports input
// while the next scene comes in. _profile itself is kept for another onEnter().
void LabInputLayer::onExitTransitionDidStart() {
    if (RootViewController* root = AppDelegate::getViewController())
        root->removeControlProfile(_profile.get());
    _connectObserver.reset();
    _disconnectObserver.reset();
    VLLayer::onExitTransitionDidStart();
}

void LabInputLayer::listControllers() {
    const std::vector<int> devices = GameController::listedDevices();
    if (devices.empty())
        print("controllers: none");
    for (const int device : devices) {
        // Held for this turn of the loop only, long enough to read its name and abilities. A
        // device that cannot be opened is passed over without a line, so "none" means that no
        // device was listed at all.
        const RefPtr<GameController> controller = GameController::open(device);
        if (!controller)
            continue;
        print("controller " + std::to_string(device) + ": " + controller->name() + ", " +
              (controller->isExtended() ? "extended" : "basic") + ", " +
              (controller->hasAccelerometer() ? "accelerometer" : "no accelerometer"));
    }
}

// The terminal gets the line even when the label could not be made.
void LabInputLayer::show(const std::string& line) {
    print(line);
    if (_lastLine)
        _lastLine->setString(line);
}

void LabInputLayer::update(float) {
    RootViewController* root = AppDelegate::getViewController();
    if (!root)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "tilt %.2f %.2f", root->accelerationX(), root->accelerationY());
    // Compares the rounded text, not the values: a move from 0.101 to 0.104 reads 0.10 both times
    // and prints nothing. _tilt starts empty, so the first reading is always printed.
    if (_tilt != text) {
        _tilt = text;
        print(_tilt);
    }
}

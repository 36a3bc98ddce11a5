#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RefPtr.h"

#include <span>
#include <string>

class ControlProfile;
class VLLabelBMFont;
class VLScene;

// The lab's input monitor, shown inside the launched game: it lists the game controllers SDL offers (name,
// basic or extended, with an accelerometer or not), again at every arrival or departure, and prints
// every control event that reaches its control profile ("press 16 A", "release 1 up") and the filtered
// tilt whenever it changes, on standard output and on screen. The arcade cabinet's reader is on, and with
// --cabinet typed letters are a cabinet's too.
class LabInputLayer : public VLLayer {
public:
    struct Settings {
        bool cabinet = false;
    };
    static Settings& settings();
    // --cabinet.
    static std::span<const platform::LaunchOptions::Extra> options();

    // Autoreleased, with the layer in it.
    [[nodiscard]] static VLScene* scene();
    // What a button code stands for: "up", "A", "pause", "right stick", ...
    static std::string buttonName(int button);

    [[nodiscard]] bool init() override;
    void onEnter() override;
    void onExitTransitionDidStart() override;
    void update(float dt) override;

private:
    void listControllers();
    void show(const std::string& line);

    RefPtr<ControlProfile> _profile;
    RefPtr<VLLabelBMFont> _lastLine;
    std::string _tilt;
    platform::NotificationCenter::Subscription _connectObserver;
    platform::NotificationCenter::Subscription _disconnectObserver;
};

#pragma once

#include "LaunchedGame.h"
#include "VirtualPad.h"

#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/GameKitManager.h"
#include "app/shell/RootViewController.h"

#include <memory>
#include <vector>

inline bool operator==(const ControlEvent& a, const ControlEvent& b) {
    return a.pressed == b.pressed && a.button == b.button;
}

inline std::ostream& operator<<(std::ostream& out, const ControlEvent& event) {
    return out << (event.pressed ? "press " : "release ") << event.button;
}

// The launched game past its loading (the controller manager made, the cabinet's reader on), with a
// recording control profile current in place of the loading screen's.
class ControlledGame : public LaunchedGame {
protected:
    using Events = std::vector<ControlEvent>;

    void SetUp() override {
        // Joystick events reach a program whether or not its window has the keyboard's focus; the
        // offscreen window may never get it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        LaunchedGame::SetUp();
        frames(2);
        ASSERT_NE(root(), nullptr);
        _recorder = ControlProfile::profileWithBlock([this](bool pressed, int button) {
            _events.push_back({pressed, button});
        });
        root()->setControlProfile(_recorder.get());
    }

    RootViewController* root() const { return AppDelegate::getViewController(); }
    static GameKitManager* manager() { return GameKitManager::sharedInstance(); }

    // A pad plugged in, and a frame for SDL to report it.
    std::unique_ptr<VirtualPad> plug(const SDL_VirtualJoystickDesc& desc = VirtualPad::standard()) {
        auto pad = std::make_unique<VirtualPad>(desc);
        frame();
        return pad;
    }

    // The events since the last look.
    Events take() { return std::exchange(_events, {}); }

    RefPtr<ControlProfile> _recorder;
    Events _events;
};

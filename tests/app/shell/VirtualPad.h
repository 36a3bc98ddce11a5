#pragma once

#include <SDL.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>

// A game controller plugged in through SDL's virtual joysticks: SDL gives it a mapping of its own from the
// buttons and axes it has, and its changes travel SDL's real event path (joystick, then controller events)
// at the next event pump. Needs SDL's controller support started (the game's controller manager does it).
class VirtualPad {
public:
    // The full pad: every button and axis of SDL's standard controller, so an extended one.
    static SDL_VirtualJoystickDesc standard(const char* name = "virtual pad") {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        return desc;
    }
    // Face buttons, shoulders and start only: no direction pad, triggers or sticks.
    static SDL_VirtualJoystickDesc faceButtonsOnly() {
        SDL_VirtualJoystickDesc desc = standard("face buttons only");
        desc.naxes = 0;
        desc.nbuttons = 7;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_A) | (1u << SDL_CONTROLLER_BUTTON_B) |
                           (1u << SDL_CONTROLLER_BUTTON_X) | (1u << SDL_CONTROLLER_BUTTON_Y) |
                           (1u << SDL_CONTROLLER_BUTTON_START) | (1u << SDL_CONTROLLER_BUTTON_LEFTSHOULDER) |
                           (1u << SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        return desc;
    }

    explicit VirtualPad(const SDL_VirtualJoystickDesc& desc = standard()) {
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        _joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        EXPECT_NE(_joystick, nullptr) << SDL_GetError();
        _id = _joystick ? SDL_JoystickInstanceID(_joystick) : -1;
        std::fill(std::begin(_buttonIndex), std::end(_buttonIndex), -1);
        // SDL's own mapping counts buttons in its order and only those the pad has.
        for (int b = 0, next = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            if (!desc.button_mask || (desc.button_mask & (1u << b)))
                _buttonIndex[b] = next++;
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    SDL_JoystickID instanceId() const { return _id; }

    void set(SDL_GameControllerButton button, bool down) {
        ASSERT_GE(_buttonIndex[button], 0) << "the pad has no such button";
        SDL_JoystickSetVirtualButton(_joystick, _buttonIndex[button], down ? SDL_PRESSED : SDL_RELEASED);
    }
    // The stick axes as SDL's controller reports them, -32768 to 32767.
    void set(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(_joystick, axis, value);
    }
    // A trigger from 0 (rest) to 1: the raw axis runs over the whole range for it.
    void setTrigger(SDL_GameControllerAxis axis, float value) {
        SDL_JoystickSetVirtualAxis(_joystick, axis, static_cast<Sint16>(-32768 + value * 65535));
    }

    // Pulls it out; SDL reports the departure at the next pump.
    void unplug() {
        if (!_joystick)
            return;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == _id)
                SDL_JoystickDetachVirtual(i);
        SDL_JoystickClose(_joystick);
        _joystick = nullptr;
    }

private:
    SDL_Joystick* _joystick = nullptr;
    SDL_JoystickID _id = -1;
    int _buttonIndex[SDL_CONTROLLER_BUTTON_MAX];
};

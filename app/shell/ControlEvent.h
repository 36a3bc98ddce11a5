#pragma once

// What every input besides touches reaches a screen as: a press (YES) or a release (NO) of one button code.
//
//     1 up, 2 right, 4 down, 8 left, 16 A, 32 B, 64 X, 128 Y, 1024 pause,
//     4096 left trigger, 8192 right trigger, 16384 left shoulder, 32768 right shoulder;
//     256, 512 and 2048 come only from an arcade cabinet; 0 is a right-stick movement (always a release).
struct ControlEvent {
    static constexpr int kUp = 1;
    static constexpr int kRight = 2;
    static constexpr int kDown = 4;
    static constexpr int kLeft = 8;
    static constexpr int kA = 16;
    static constexpr int kB = 32;
    static constexpr int kX = 64;
    static constexpr int kY = 128;
    static constexpr int kPause = 1024;
    static constexpr int kLeftTrigger = 4096;
    static constexpr int kRightTrigger = 8192;
    static constexpr int kLeftShoulder = 16384;
    static constexpr int kRightShoulder = 32768;

    // Back on a menu: B, or the pause (Escape on a keyboard, as desktop games leave a screen).
    static constexpr bool isBack(int button) { return button == kB || button == kPause; }

    bool pressed = false;
    int button = 0;
};

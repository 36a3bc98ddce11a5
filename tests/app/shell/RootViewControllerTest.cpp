#include "ControlledGame.h"

#include "app/shell/MotionManager.h"
#include "app/shell/iCadeReaderView.h"
#include "engine/nodes/VLAccelerometer.h"
#include "platform/core/GameController.h"

#include <cmath>
#include <optional>

namespace {

using Button = platform::GameController::Button;
using Pad = platform::GameController::Pad;

class RootViewControllerTest : public ControlledGame {
protected:
    // A profile that records into its own list.
    RefPtr<ControlProfile> recording(Events& into) {
        return ControlProfile::profileWithBlock([&into](bool pressed, int button) {
            into.push_back({pressed, button});
        });
    }
};

// ---- Control profiles

TEST_F(RootViewControllerTest, AnOverlayHidesTheScreensProfileUntilItRemovesItsOwn) {
    Events screen, overlay;
    const RefPtr<ControlProfile> screenProfile = recording(screen);
    const RefPtr<ControlProfile> overlayProfile = recording(overlay);
    root()->setControlProfile(screenProfile.get());
    root()->addControlProfile(overlayProfile.get());
    root()->triggerEvent({true, 16});
    EXPECT_EQ(overlay, (Events{{true, 16}}));
    EXPECT_TRUE(screen.empty());

    root()->removeControlProfile(screenProfile.get());
    EXPECT_EQ(root()->currentControlProfile(), overlayProfile.get()) << "only the current one goes";
    EXPECT_EQ(root()->lastControlProfile(), screenProfile.get());

    root()->removeControlProfile(overlayProfile.get());
    EXPECT_EQ(root()->currentControlProfile(), screenProfile.get());
    EXPECT_EQ(root()->lastControlProfile(), nullptr);
    root()->triggerEvent({false, 16});
    EXPECT_TRUE(screen.empty()) << "the overlay took the press: its release is not the screen's";
    root()->triggerEvent({false, 16});
    EXPECT_EQ(screen, (Events{{false, 16}})) << "a release of no press seen still reaches the screen";

    root()->removeControlProfile(screenProfile.get());
    EXPECT_EQ(root()->currentControlProfile(), nullptr);
    root()->triggerEvent({true, 32}); // dropped
    EXPECT_EQ(screen.size(), 1u);
    EXPECT_EQ(overlay.size(), 1u);
}

// A notice comes up over whatever screen runs, whatever keys are down then: the release of a key the
// screen heard pressed still reaches that screen, or its throttle (or lit button) would stay held; what is
// pressed while the notice is up is the notice's alone, release included.
TEST_F(RootViewControllerTest, AKeyPressedBeforeANoticeCameUpIsReleasedOnItsScreen) {
    Events notice;
    const RefPtr<ControlProfile> noticeProfile = recording(notice);
    root()->triggerEvent({true, ControlEvent::kRight});
    root()->setTopControlProfile(noticeProfile.get());
    root()->triggerEvent({true, ControlEvent::kA});
    root()->triggerEvent({false, ControlEvent::kRight});
    root()->triggerEvent({false, ControlEvent::kA});
    EXPECT_EQ(take(), (Events{{true, ControlEvent::kRight}, {false, ControlEvent::kRight}}));
    EXPECT_EQ(notice, (Events{{true, ControlEvent::kA}, {false, ControlEvent::kA}}));

    // A screen that went beneath the notice since the press does not hand its release to the next one.
    notice.clear();
    root()->setTopControlProfile(nullptr);
    root()->triggerEvent({true, ControlEvent::kRight});
    root()->setTopControlProfile(noticeProfile.get());
    Events next;
    const RefPtr<ControlProfile> nextScreen = recording(next);
    root()->setControlProfile(nextScreen.get());
    root()->triggerEvent({false, ControlEvent::kRight});
    EXPECT_EQ(take(), (Events{{true, ControlEvent::kRight}}));
    EXPECT_TRUE(next.empty());
    EXPECT_TRUE(notice.empty());
    root()->setTopControlProfile(nullptr);
}

TEST_F(RootViewControllerTest, SettingAProfileForgetsTheRememberedOne) {
    Events a, b, c;
    const RefPtr<ControlProfile> first = recording(a), second = recording(b), third = recording(c);
    root()->setControlProfile(first.get());
    root()->addControlProfile(second.get());
    root()->setControlProfile(third.get());
    root()->removeControlProfile(third.get());
    EXPECT_EQ(root()->currentControlProfile(), nullptr);
}

// A screen that dies without removing its profile must not leave the root calling into freed memory.
TEST_F(RootViewControllerTest, AProfileFreedWithoutRemovalIsNeverCalled) {
    Events screen;
    const RefPtr<ControlProfile> screenProfile = recording(screen);
    root()->setControlProfile(screenProfile.get());
    int overlayCalls = 0;
    {
        const RefPtr<ControlProfile> overlay =
            ControlProfile::profileWithBlock([&](bool, int) { ++overlayCalls; });
        root()->addControlProfile(overlay.get());
        _host->loop().pool().drain();
    }
    EXPECT_EQ(root()->currentControlProfile(), nullptr);
    root()->triggerEvent({true, 16});
    EXPECT_EQ(overlayCalls, 0);
    EXPECT_TRUE(screen.empty()) << "a freed current profile does not bring the remembered one back";

    root()->removeControlProfile(screenProfile.get());
    EXPECT_EQ(root()->lastControlProfile(), screenProfile.get());
}

// ---- Controller handlers, on SDL's event path

TEST_F(RootViewControllerTest, ButtonsPressOnceReleaseEveryTimeAndStartOnlyPresses) {
    auto pad = plug();
    const struct {
        SDL_GameControllerButton button;
        int code;
    } buttons[] = {{SDL_CONTROLLER_BUTTON_A, 16},
                   {SDL_CONTROLLER_BUTTON_B, 32},
                   {SDL_CONTROLLER_BUTTON_X, 64},
                   {SDL_CONTROLLER_BUTTON_Y, 128},
                   {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 16384},
                   {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 32768}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.code);
        pad->set(b.button, true);
        frame();
        pad->set(b.button, false);
        frame();
        EXPECT_EQ(take(), (Events{{true, b.code}, {false, b.code}}));
    }
    pad->set(SDL_CONTROLLER_BUTTON_START, true);
    frame();
    pad->set(SDL_CONTROLLER_BUTTON_START, false);
    frame();
    EXPECT_EQ(take(), (Events{{true, 1024}})) << "the pause button has no release";
    EXPECT_TRUE(GlobalSettings::sharedInstance()->isControllerActivated());

    // Analog values: every unpressed value releases, a pressed one while held says nothing.
    platform::GameController* controller = manager()->gameController();
    controller->changeValue(Button::LeftTrigger, 0.2f);
    controller->changeValue(Button::LeftTrigger, 0.3f);
    controller->changeValue(Button::LeftTrigger, 0.7f);
    controller->changeValue(Button::LeftTrigger, 0.9f);
    controller->changeValue(Button::LeftTrigger, 0.5f);
    EXPECT_EQ(take(), (Events{{false, 4096}, {false, 4096}, {true, 4096}, {false, 4096}}));
}

// What is held reads the same whichever profile took the presses, or none: the cabinet's inputs (the
// keyboard's Right) and the controller's buttons and directions, as one mask of codes.
TEST_F(RootViewControllerTest, HeldControlsAreReadWhateverProfileTookThem) {
    auto pad = plug();
    const auto key = [](SDL_Keycode sym, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        SDL_PushEvent(&event);
    };
    key(SDLK_RIGHT, true);
    pad->set(SDL_CONTROLLER_BUTTON_A, true);
    frame();
    EXPECT_EQ(root()->heldControls(), ControlEvent::kRight | ControlEvent::kA);
    root()->setControlProfile(nullptr);
    pad->set(SDL_CONTROLLER_BUTTON_A, false);
    pad->set(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    frame();
    EXPECT_EQ(root()->heldControls(), ControlEvent::kRight | ControlEvent::kDown) << "with no profile";
    key(SDLK_RIGHT, false);
    pad->set(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    frame();
    EXPECT_EQ(root()->heldControls(), 0);
}

TEST_F(RootViewControllerTest, TriggersPressAboveHalfWayThroughSDL) {
    auto pad = plug();
    pad->setTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.8f);
    frame();
    pad->setTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f);
    frame();
    pad->setTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    frame();
    EXPECT_EQ(take(), (Events{{true, 8192}, {false, 8192}}));
}

TEST_F(RootViewControllerTest, TheDirectionPadRollsWithoutReleasingAndLetsGoRightFirst) {
    auto pad = plug();
    pad->set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    frame();
    // Rolling to up without passing the centre: up held, right remains held.
    pad->set(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    frame();
    pad->set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    frame();
    EXPECT_EQ(take(), (Events{{true, 2}, {true, 1}}));
    EXPECT_TRUE(root()->isButtonPressed("right"));
    pad->set(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    frame();
    EXPECT_EQ(take(), (Events{{false, 2}, {false, 1}}));
}

TEST_F(RootViewControllerTest, PadsAndSticksCountAsCentredUpToTheirThresholds) {
    auto pad = plug();
    platform::GameController* controller = manager()->gameController();
    const struct {
        Pad pad;
        float x, y;
        Events expected;
    } cases[] = {
        {Pad::DirectionPad, 0.1f, 0.1f, {}},          {Pad::DirectionPad, 0.11f, 0, {{true, 2}}},
        {Pad::DirectionPad, 0, -0.5f, {{true, 4}}},   {Pad::LeftThumbstick, 0.85f, 0.85f, {}},
        {Pad::LeftThumbstick, -0.9f, 0, {{true, 8}}}, {Pad::LeftThumbstick, 0.3f, 0.86f, {{true, 1}}},
        {Pad::RightThumbstick, 1, 1, {{false, 0}}},   {Pad::RightThumbstick, 0, 0, {{false, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.pad) << " " << c.x << "," << c.y);
        controller->changeValue(c.pad, c.x, c.y);
        EXPECT_EQ(take(), c.expected);
        controller->changeValue(Pad::DirectionPad, 0, 0); // back to the centre, releases discarded
        take();
    }
}

TEST_F(RootViewControllerTest, TheLeftStickSteersThroughSDLWithYUp) {
    auto pad = plug();
    pad->set(SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed away: up
    frame();
    pad->set(SDL_CONTROLLER_AXIS_LEFTY, 0);
    frame();
    pad->set(SDL_CONTROLLER_AXIS_LEFTX, -32000);
    frame();
    pad->set(SDL_CONTROLLER_AXIS_RIGHTX, 20000);
    frame();
    EXPECT_EQ(take(), (Events{{true, 1}, {false, 1}, {true, 8}, {false, 0}}));
}

// ---- Tilt

TEST_F(RootViewControllerTest, TiltFiltersSamplesSeventyThirty) {
    root()->accelerometerSample(nullptr);
    EXPECT_EQ(root()->accelerationX(), 0);
    const VLAcceleration one{1, -1, 0, 0};
    const VLAcceleration zero{};
    root()->accelerometerSample(&one);
    EXPECT_DOUBLE_EQ(root()->accelerationX(), 0.7);
    EXPECT_DOUBLE_EQ(root()->accelerationY(), -0.7);
    root()->accelerometerSample(&zero);
    EXPECT_NEAR(root()->accelerationX(), 0.21, 1e-12);
    root()->accelerometerSample(nullptr); // no data counts as 0
    EXPECT_NEAR(root()->accelerationX(), 0.063, 1e-12);
}

// The samples come from a scheduler timer every 0.05 s, from the connected controller: one without an
// accelerometer gives samples without data, so the tilt settles at 0.
TEST_F(RootViewControllerTest, TiltIsSampledEveryTwentiethOfASecond) {
    MotionManager* motion = root()->motionManager();
    ASSERT_NE(motion, nullptr);
    EXPECT_DOUBLE_EQ(motion->accelerometerUpdateInterval(), 0.05);
    EXPECT_TRUE(motion->isAccelerometerActive());

    auto pad = plug();
    ASSERT_FALSE(manager()->gameController()->hasAccelerometer());
    const VLAcceleration one{1, 1, 0, 0};
    root()->accelerometerSample(&one);
    frames(30);
    EXPECT_NEAR(root()->accelerationX(), 0, 1e-3);

    int samples = 0;
    motion->setSource([&]() -> std::optional<VLAcceleration> {
        ++samples;
        return VLAcceleration{1, 0.5, 0, 0};
    });
    frames(60);
    EXPECT_NEAR(samples, 20, 1);
    EXPECT_NEAR(root()->accelerationX(), 1, 1e-6);
    EXPECT_NEAR(root()->accelerationY(), 0.5, 1e-6);
}

// Without a controller accelerometer the Up/Down keys and the left stick play the tilt, as a phone's
// reading of 1 g turned about its long axis; nothing held gives no reading, as a desktop has none.
TEST(RootViewControllerTiltTest, HeldKeysAndStickGiveAPhonesReading) {
    const double full = RootViewController::kFullTilt;
    const struct {
        bool up, down;
        float stickY;
        std::optional<double> y;
    } cases[] = {
        {false, false, 0, std::nullopt},
        {false, false, 0.2f, std::nullopt}, // a resting stick
        {true, false, 0, full},
        {false, true, 0, -full},
        {true, true, 0, 0},
        {false, false, 1, full},
        {false, false, -0.5f, -full / 2},
        {true, false, 1, full}, // never past full tilt
        {true, false, -1, 0},
        {false, true, 0.5f, -full / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "up " << c.up << " down " << c.down << " stick " << c.stickY);
        const auto reading = RootViewController::emulatedTilt(c.up, c.down, c.stickY);
        ASSERT_EQ(reading.has_value(), c.y.has_value());
        if (!reading) {
            continue;
        }
        EXPECT_NEAR(reading->y, *c.y, 1e-6);
        EXPECT_EQ(reading->x, 0);
        EXPECT_NEAR(std::hypot(reading->y, reading->z), 1, 1e-9);
        EXPECT_LT(reading->z, 0);
    }
}

// The keys are followed as the game receives them (a scripted key never reaches SDL's key state), and they
// still reach the current profile as the cabinet's directions; the tilt is said to be the keys' until a
// controller without a motion sensor makes it the stick's.
TEST_F(RootViewControllerTest, TheArrowKeysAndTheLeftStickTiltWithoutAnAccelerometer) {
    const auto key = [](SDL_Keycode sym, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        SDL_PushEvent(&event);
    };
    const double full = RootViewController::kFullTilt;
    key(SDLK_UP, true);
    frames(30);
    EXPECT_NEAR(root()->accelerationY(), full, 1e-3);
    EXPECT_EQ(root()->accelerationX(), 0);
    key(SDLK_UP, false);
    key(SDLK_DOWN, true);
    frames(30);
    EXPECT_NEAR(root()->accelerationY(), -full, 1e-3);
    key(SDLK_DOWN, false);
    frames(30);
    EXPECT_NEAR(root()->accelerationY(), 0, 1e-3);
    EXPECT_EQ(take(), (Events{{true, 1}, {false, 1}, {true, 4}, {false, 4}}));

    EXPECT_EQ(root()->tiltInput(), RootViewController::TiltInput::Keys);
    auto pad = plug();
    ASSERT_FALSE(manager()->gameController()->hasAccelerometer());
    EXPECT_EQ(root()->tiltInput(), RootViewController::TiltInput::Stick);
    pad->set(SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed away: up
    frames(30);
    EXPECT_NEAR(root()->accelerationY(), full, 1e-3);
    pad->set(SDL_CONTROLLER_AXIS_LEFTY, 0);
    frames(30);
    EXPECT_NEAR(root()->accelerationY(), 0, 1e-3);
}

// While a text field takes the keyboard, keys and text are its alone: the cabinet reader gives up its focus,
// so Return presses no A, and takes it back with the keyboard.
TEST_F(RootViewControllerTest, AFieldThatTakesTheKeyboardKeepsKeysFromTheScreen) {
    root()->turniCadeOn();
    iCadeReaderView* reader = root()->iCadeControl();
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->isFirstResponder());
    const auto key = [](SDL_Keycode sym, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = sym;
        SDL_PushEvent(&event);
    };
    std::vector<Uint32> typed;
    root()->takeKeyboard([&typed](const SDL_Event& event) { typed.push_back(event.type); });
    EXPECT_FALSE(reader->isFirstResponder());
    key(SDLK_RETURN, true);
    key(SDLK_RETURN, false);
    frames(2);
    EXPECT_EQ(take(), Events{});
    EXPECT_EQ(typed, (std::vector<Uint32>{SDL_KEYDOWN, SDL_KEYUP}));

    root()->giveKeyboardBack();
    EXPECT_TRUE(reader->isFirstResponder());
    key(SDLK_RETURN, true);
    frames(2);
    EXPECT_EQ(take(), (Events{{true, 16}}));
    EXPECT_EQ(typed.size(), 2u);
    key(SDLK_RETURN, false);
    frames(2);
}

} // namespace

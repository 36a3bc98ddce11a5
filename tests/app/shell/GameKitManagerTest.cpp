#include "ControlledGame.h"

#include "platform/core/GameController.h"

namespace {

using Pad = platform::GameController::Pad;

class GameKitManagerTest : public ControlledGame {};

TEST_F(GameKitManagerTest, APluggedControllerIsConnectedOnceAndAnUnpluggedOneClearsEverything) {
    EXPECT_FALSE(manager()->controllerConnected());
    ASSERT_TRUE(SDL_IsScreenSaverEnabled());

    auto pad = plug();
    EXPECT_TRUE(manager()->controllerConnected());
    ASSERT_NE(manager()->gameController(), nullptr);
    EXPECT_EQ(manager()->gameController()->instanceId(), pad->instanceId());
    EXPECT_TRUE(manager()->gameController()->isExtended());
    EXPECT_TRUE(GlobalSettings::sharedInstance()->isControllerActivated());
    EXPECT_TRUE(root()->isMFISetupped());
    EXPECT_FALSE(SDL_IsScreenSaverEnabled()) << "the screen stays on while a controller is there";

    // A second look at the same controller installs nothing again: the handlers it has stay its own.
    bool replaced = false;
    manager()->gameController()->setValueChangedHandler(Pad::RightThumbstick,
                                                        [&](float, float) { replaced = true; });
    GameKitManager::connectController();
    root()->setupMFIController();
    manager()->gameController()->changeValue(Pad::RightThumbstick, 1, 0);
    EXPECT_TRUE(replaced);

    pad->unplug();
    frame();
    EXPECT_FALSE(manager()->controllerConnected());
    EXPECT_EQ(manager()->gameController(), nullptr);
    EXPECT_FALSE(GlobalSettings::sharedInstance()->isControllerActivated());
    EXPECT_FALSE(root()->isMFISetupped());
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

// SDL lets go of whatever was held as a controller goes; the game hears nothing more from it. The press it
// saw stays unanswered, and the next controller's first press of the same button must still count.
TEST_F(GameKitManagerTest, AControllerPulledOutWhileHeldSendsNothingMoreAndTheNextOnesPressCounts) {
    auto pad = plug();
    pad->set(SDL_CONTROLLER_BUTTON_A, true);
    frame();
    EXPECT_EQ(take(), (Events{{true, 16}}));

    pad->unplug();
    frame();
    EXPECT_EQ(take(), Events{}) << "no release from a controller that is gone";
    EXPECT_FALSE(root()->isButtonPressed("butA"));

    auto next = plug();
    next->set(SDL_CONTROLLER_BUTTON_A, true);
    frame();
    EXPECT_EQ(take(), (Events{{true, 16}}));
}

// With two controllers, pulling out the first leaves the second as the first listed; it must take the
// handlers over, or it would be connected and dead.
TEST_F(GameKitManagerTest, TheSecondControllerTakesOverWhenTheFirstIsPulledOut) {
    auto first = plug();
    auto second = plug();
    ASSERT_EQ(manager()->gameController()->instanceId(), first->instanceId());
    second->set(SDL_CONTROLLER_BUTTON_B, true);
    frame();
    EXPECT_EQ(take(), Events{}) << "only the first listed controller drives the game";

    first->unplug();
    frame();
    ASSERT_NE(manager()->gameController(), nullptr);
    EXPECT_EQ(manager()->gameController()->instanceId(), second->instanceId());
    EXPECT_TRUE(root()->isMFISetupped());
    second->set(SDL_CONTROLLER_BUTTON_B, false);
    frame();
    second->set(SDL_CONTROLLER_BUTTON_B, true);
    frame();
    EXPECT_EQ(take(), (Events{{false, 32}, {true, 32}}));
}

TEST_F(GameKitManagerTest, EachScreensSetupInstallsTheHandlersWhenTheyAreMissing) {
    auto pad = plug();
    root()->turnOffMFI();
    ASSERT_FALSE(root()->isMFISetupped());
    pad->set(SDL_CONTROLLER_BUTTON_X, true);
    frame();
    EXPECT_EQ(take(), Events{}) << "handlers off";

    root()->setupMFIController();
    EXPECT_TRUE(root()->isMFISetupped());
    EXPECT_TRUE(GlobalSettings::sharedInstance()->isControllerActivated());
    pad->set(SDL_CONTROLLER_BUTTON_X, false);
    frame();
    pad->set(SDL_CONTROLLER_BUTTON_X, true);
    frame();
    EXPECT_EQ(take(), (Events{{false, 64}, {true, 64}}));
}

TEST_F(GameKitManagerTest, BecomingActiveConnectsAControllerAfreshAndWithoutOneDoesNothing) {
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frame();
    EXPECT_FALSE(manager()->controllerConnected());

    auto pad = plug();
    root()->turnOffMFI();
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frame();
    EXPECT_TRUE(manager()->controllerConnected());
    EXPECT_TRUE(root()->isMFISetupped());
}

// A mapping without direction pad, triggers or sticks is a standard controller whose missing elements
// never speak; its buttons work.
TEST_F(GameKitManagerTest, AControllerWithFaceButtonsOnlyIsAStandardOne) {
    auto pad = plug(VirtualPad::faceButtonsOnly());
    ASSERT_NE(manager()->gameController(), nullptr);
    EXPECT_FALSE(manager()->gameController()->isExtended());
    EXPECT_FALSE(manager()->gameController()->hasHandler(platform::GameController::Button::LeftTrigger));
    EXPECT_TRUE(manager()->gameController()->hasHandler(Pad::DirectionPad));
    pad->set(SDL_CONTROLLER_BUTTON_Y, true);
    pad->set(SDL_CONTROLLER_BUTTON_START, true);
    frame();
    EXPECT_EQ(take(), (Events{{true, 128}, {true, 1024}}));
}

} // namespace

#include "app/shell/LaunchedGame.h"

#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "platform/ScriptedInput.h"
#include "ui/WKLWindow.h"

#include <SDL.h>

namespace {

class WindowInGameTest : public LaunchedGame {
protected:
    void SetUp() override {
        LaunchedGame::SetUp();
        frames(2); // past the loading screen's preload: the keyboard reader is on
    }

    // A key going down and coming up, handed out by the next frame's events.
    void key(int keycode) {
        platform::ScriptedInput input;
        input.addKey({keycode, true, 0});
        input.addKey({keycode, false, 0});
        input.play(0);
        frame();
    }
};

// The keyboard's arrows and Return reach the window through the root view controller: the window's profile
// is current while it is up, and gone when it closes.
TEST_F(WindowInGameTest, ArrowsAndReturnAnswerAConfirmWindow) {
    std::vector<bool> answers;
    // Held here: the frames drain the pool, and the window lets go of itself when answered.
    const RefPtr<WKLWindow> window(newAutoreleased<WKLWindow>());
    ASSERT_TRUE(window->initConfirmWindowWithTxt("Race again?", 4, WKLWindow::kStyleYesNo, {255, 255, 0},
                                                 {0, 0, 255}, [&](bool yes) { answers.push_back(yes); }));
    _director->runningScene()->addChild(window.get());
    RootViewController* root = AppDelegate::getViewController();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->currentControlProfile(), window->controlProfile());
    key(SDLK_RIGHT);
    key(SDLK_RETURN);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_EQ(root->currentControlProfile(), nullptr);
}

} // namespace

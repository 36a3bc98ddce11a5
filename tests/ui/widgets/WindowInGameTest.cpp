#include "app/shell/LaunchedGame.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "platform/core/ScriptedInput.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLWindow.h"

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
// is current while it is up, and gone when it closes. The button Return would press is lit from the moment
// the window opens, before any key was pressed.
TEST_F(WindowInGameTest, ArrowsAndReturnAnswerAConfirmWindow) {
    std::vector<bool> answers;
    // Held here: the frames drain the pool, and the window lets go of itself when answered.
    const RefPtr<WKLWindow> window(newAutoreleased<WKLWindow>());
    ASSERT_TRUE(window->initConfirmWindowWithTxt("Race again?", 4, WKLWindow::kStyleYesNo, {255, 255, 0},
                                                 {0, 0, 255}, [&](bool yes) { answers.push_back(yes); }));
    // On the screen, its buttons hanging below it, where a click could press them.
    window->setPosition({100, 160});
    _director->runningScene()->addChild(window.get());
    RootViewController* root = AppDelegate::getViewController();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->currentControlProfile(), window->controlProfile());
    ASSERT_FALSE(GlobalSettings::sharedInstance()->isControllerActivated());
    Navig2DMenuContainer* focus = window->navigButton();
    ASSERT_NE(focus, nullptr);
    auto lit = [&](int column) {
        auto* item = dynamic_cast<VLMenuItemSprite*>(focus->itemAt(column, 0));
        auto* face = item ? dynamic_cast<WKLWindow*>(item->normalImage()) : nullptr;
        return face &&
               face->piece(WKLWindow::Piece::TopLeft)->color() == Navig2DMenuContainer::kHighlightColor;
    };
    frame();
    EXPECT_TRUE(lit(0)) << "\"Yes\" shows the focus before any key";
    EXPECT_FALSE(lit(1));
    key(SDLK_RIGHT);
    EXPECT_FALSE(lit(0));
    EXPECT_TRUE(lit(1));
    key(SDLK_RETURN);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_EQ(root->currentControlProfile(), nullptr);
}

} // namespace

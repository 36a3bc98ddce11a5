#include "ui/widgets/NoticeWindow.h"

#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/LaunchedGame.h"
#include "app/shell/RootViewController.h"
#include "platform/core/ScriptedInput.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace {

// The launched game with a screen whose keys a recording profile takes, under the notices a test shows.
class NoticeWindowTest : public LaunchedGame {
protected:
    void SetUp() override {
        LaunchedGame::SetUp();
        frames(2); // past the loading screen's preload: the keyboard reader is on
        ASSERT_NE(root(), nullptr);
        _behind = ControlProfile::profileWithBlock([this](bool pressed, int button) {
            heardBehind.push_back((pressed ? "press " : "release ") + std::to_string(button));
        });
        root()->setControlProfile(_behind.get());
    }
    void TearDown() override {
        // A key marks a controller in use for the process; the next test starts without one.
        GlobalSettings::sharedInstance()->setIsControllerActivated(false);
        LaunchedGame::TearDown();
    }

    static RootViewController* root() { return AppDelegate::getViewController(); }

    // The notices up on the root view.
    static std::size_t noticesUp() {
        std::size_t up = 0;
        for (const RefPtr<VLNode>& child : root()->view()->children())
            up += dynamic_cast<NoticeWindow*>(child.get()) ? 1 : 0;
        return up;
    }

    // A key pressed and let go, as the player's keyboard does, and the frames that follow, the main queue
    // drained with each as the frame loop drains it.
    void press(SDL_Keycode key) {
        platform::ScriptedInput keys;
        keys.addKey({key, true, 0});
        keys.addKey({key, false, 1});
        keys.play(0);
        keys.play(1);
        settle();
    }
    // A key going down, or up, alone.
    void hold(SDL_Keycode key, bool down) {
        platform::ScriptedInput keys;
        keys.addKey({key, down, 0});
        keys.play(0);
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            frame();
            platform::DispatchQueue::main().drain();
        }
    }

    std::vector<std::string> heardBehind;

private:
    RefPtr<ControlProfile> _behind;
};

// Escape and Backspace go back wherever a Back button does; on a notice that is its "No", or its "Ok" where
// it only tells: the notice goes answered, a question's action (the login) does not run, and the screen
// behind hears neither the press nor the release.
TEST_F(NoticeWindowTest, EscapeOrBackspaceAnswersNoAndNothingBehindHearsIt) {
    struct Case {
        const char* name;
        SDL_Keycode key;
        bool asks;
    };
    const Case cases[] = {
        {"Escape on a question", SDLK_ESCAPE, true},
        {"Backspace on a question", SDLK_BACKSPACE, true},
        {"Escape on a notice", SDLK_ESCAPE, false},
        {"Backspace on a notice", SDLK_BACKSPACE, false},
    };
    for (const Case& c : cases) {
        int actions = 0;
        int answers = 0;
        NoticeBoard::Notice notice{
            "Your share to Twitter is waiting for you to log in. Log in now?", nullptr, {}};
        if (c.asks)
            notice.action = [&actions] { ++actions; };
        ASSERT_TRUE(static_cast<bool>(NoticeWindow::show(notice, [&answers] { ++answers; }))) << c.name;
        ASSERT_EQ(noticesUp(), 1u) << c.name;
        press(c.key);
        EXPECT_EQ(answers, 1) << c.name;
        EXPECT_EQ(actions, 0) << c.name;
        EXPECT_EQ(noticesUp(), 0u) << c.name;
        EXPECT_EQ(root()->topControlProfile(), nullptr) << c.name << ": the keys go back to the screen";
        EXPECT_TRUE(heardBehind.empty()) << c.name << ": heard " << heardBehind.front();
        heardBehind.clear();
    }

    // Return still presses the lit answer, "Yes"; the screen has its keys again after it.
    int actions = 0;
    int answers = 0;
    ASSERT_TRUE(static_cast<bool>(
        NoticeWindow::show({"Log in now?", [&actions] { ++actions; }, {}}, [&answers] { ++answers; })));
    press(SDLK_RETURN);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(noticesUp(), 0u);
    EXPECT_TRUE(heardBehind.empty());
    press(SDLK_ESCAPE);
    EXPECT_EQ(heardBehind, (std::vector<std::string>{"press " + std::to_string(ControlEvent::kPause),
                                                     "release " + std::to_string(ControlEvent::kPause)}));
}

// A key the screen heard pressed before the notice came up (Right held as the throttle, Return on a menu's
// button) is released on that screen while the notice is up, so that nothing stays held behind it; the
// notice, which heard no press, hears no release either, and still takes the keys pressed on it.
TEST_F(NoticeWindowTest, AKeyHeldBeforeTheNoticeIsReleasedOnTheScreenThatHeardItsPress) {
    for (const SDL_Keycode held : {SDLK_RIGHT, SDLK_RETURN}) {
        const std::string name = SDL_GetKeyName(held);
        hold(held, true);
        ASSERT_EQ(heardBehind.size(), 1u) << name;
        int answers = 0;
        ASSERT_TRUE(static_cast<bool>(NoticeWindow::show(
            {"Your share to Twitter has been sent.", nullptr, {}}, [&answers] { ++answers; })))
            << name;
        hold(held, false);
        ASSERT_EQ(heardBehind.size(), 2u) << name;
        EXPECT_EQ(heardBehind[1], "release" + heardBehind[0].substr(heardBehind[0].find(' '))) << name;
        EXPECT_EQ(answers, 0) << name << ": the notice heard no press";
        EXPECT_EQ(noticesUp(), 1u) << name;
        press(SDLK_RETURN);
        EXPECT_EQ(answers, 1) << name;
        EXPECT_EQ(heardBehind.size(), 2u) << name << ": the notice's own keys stay its own";
        heardBehind.clear();
    }
}

} // namespace

#include "ControlledGame.h"

#include "app/shell/RootViewController.h"
#include "app/shell/iCadeReaderView.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRNavigationController.h"
#include "sharing/screens/SHRFormControllerLargeTextField.h"

namespace {

using SharingScreenHostTest = LaunchedGame;

// The kit's screens are the root view controller's modal screen: the director is not the visible view
// controller while one is up, so the lifecycle's handlers stand aside, and it comes back once it has gone.
TEST_F(SharingScreenHostTest, TheKitsScreensAreTheRootsModalScreen) {
    for (int i = 0; i < 10 && !SHRConfiguration::isConfigured(); ++i)
        frames(1);
    ASSERT_TRUE(SHRConfiguration::isConfigured()) << "the loading screen configures the kit";
    RootViewController* root = AppDelegate::getViewController();
    ASSERT_NE(root, nullptr);
    SHR* shr = SHR::currentHelper();
    ASSERT_NE(shr->screenHost(), nullptr);

    RefPtr<SHRViewController> screen = RefPtr<SHRViewController>::make();
    shr->showViewController(screen.get());
    ASSERT_NE(shr->currentView(), nullptr);
    EXPECT_EQ(root->visibleViewController(), shr->currentView());
    EXPECT_EQ(shr->currentView()->navigationController()->topViewController(), screen.get());
    EXPECT_FALSE(root->isDirectorVisible());

    shr->hideCurrentViewController();
    EXPECT_TRUE(root->isDirectorVisible());
    // The host's completion, then the presenter's own step after it.
    platform::DispatchQueue::main().drain();
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(shr->currentView(), nullptr);
    EXPECT_FALSE(shr->isDismissingView());
}

} // namespace

namespace {

// A share form typed into on a desktop whose keyboard stands in for a cabinet.
class ShareTypingTest : public ControlledGame {
protected:
    static void pushKey(SDL_Keycode key, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    static void pushText(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, text, sizeof event.text.text);
        SDL_PushEvent(&event);
    }
};

// Letters typed into a share field would otherwise hold the cabinet's inputs and steer the game, and
// Backspace would press its B.
TEST_F(ShareTypingTest, AFocusedShareFieldKeepsTheKeyboardFromTheCabinetReader) {
    for (int i = 0; i < 10 && !SHRConfiguration::isConfigured(); ++i)
        frames(1);
    ASSERT_TRUE(SHRConfiguration::isConfigured());
    root()->setKeyboardIsCabinet(true);
    iCadeReaderView* reader = root()->iCadeControl();
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->isFirstResponder());

    SHRFormControllerLargeTextField* form = SHRFormControllerLargeTextField::formWithDelegate(nullptr);
    ASSERT_NE(form, nullptr);
    SHR::currentHelper()->showViewController(form);
    ASSERT_TRUE(form->hasTextFocus());
    EXPECT_FALSE(reader->isFirstResponder());
    pushText("w");
    pushText("a");
    pushText("\xC3\xA9");
    pushKey(SDLK_BACKSPACE, true);
    pushKey(SDLK_BACKSPACE, false);
    pushKey(SDLK_UP, true);
    frame();
    EXPECT_EQ(form->text(), "wa") << "Backspace removed both bytes of the e acute";
    EXPECT_EQ(reader->iCadeState(), 0);
    EXPECT_EQ(take(), Events{});

    // Once the form has gone the keyboard is the cabinet's again.
    SHR::currentHelper()->hideCurrentViewController();
    frame();
    EXPECT_TRUE(reader->isFirstResponder());
    EXPECT_EQ(root()->currentControlProfile(), _recorder.get());
    pushKey(SDLK_RETURN, true);
    frame();
    EXPECT_EQ(take(), (Events{{true, 16}}));
}

} // namespace

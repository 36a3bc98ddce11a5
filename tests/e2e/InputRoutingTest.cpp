// Keys reach a screen the way touches do: only once its scene runs and while it is shown, only a button a
// click could press (never one slid off the screen), a press and its release on the same screen, Escape as
// Back on the menus and the credits and as the pause in a race, and a throttle held from the press that
// shows the start lights, through a pause too.
#include "PlayedGame.h"
#include "PrivateHome.h"
#include "menus/front/DebugLayer.h"
#include "race/actors/Hero.h"
#include "story/DialogWindow.h"
#include "story/StoryCoordinator.h"

namespace {

class InputRoutingTest : public PlayedGame {
protected:
    // A key held for `frames` frames, then `settle` frames.
    void hold(SDL_Keycode key, int frames, int settle) {
        _input.addKey({key, true, _frame});
        _input.addKey({key, false, _frame + frames});
        this->frames(frames + settle);
    }
    // Escape, then frames until the screen of the name shows.
    ::testing::AssertionResult escapeTo(const std::string& screen) {
        press(SDLK_ESCAPE, 1);
        if (!waitFor(screen, 120))
            return ::testing::AssertionFailure()
                   << "Escape showed '" << VisibleScreen::name() << "', not '" << screen << "'";
        frames(60);
        return ::testing::AssertionSuccess();
    }
    // The pages of the dialog the conversation over the running scene shows.
    std::size_t tipPages() const {
        const ConversationWindow* conversation = find<ConversationWindow>(_director->runningScene());
        const auto* dialog =
            conversation ? dynamic_cast<const DialogWindow*>(conversation->currentDialogShowed()) : nullptr;
        return dialog ? dialog->dialogElements().size() : 0;
    }
    template <class T>
    static const T* find(const VLNode* node) {
        if (!node)
            return nullptr;
        if (const auto* found = dynamic_cast<const T*>(node))
            return found;
        for (const RefPtr<VLNode>& child : node->children())
            if (const T* found = find<T>(child.get()))
                return found;
        return nullptr;
    }
    // An arcade race against one opponent from the title menu, by clicks, up to its scene.
    void arcadeRace() {
        ASSERT_TRUE(clickTo(820, 440, "arcade"));
        for (int i = 0; i < 4; ++i)
            click(625, 420, 15);
        ASSERT_TRUE(clickTo(840, 580, "race"));
        ASSERT_NE(race(), nullptr);
        ASSERT_FALSE(race()->isRaceStarted());
    }
};

TEST_F(InputRoutingTest, KeysDuringTheFadeToTheTitleStartNothingAndALockedEntryNeverStarts) {
    ASSERT_TRUE(waitFor("start"));
    // The second Return comes while "Touch to Start" fades to the title; Arcade is locked on a new profile.
    press(SDLK_RETURN, 40);
    press(SDLK_RETURN, 160);
    EXPECT_EQ(VisibleScreen::name(), "title");
    EXPECT_EQ(race(), nullptr);
    // Down onto the locked Arcade, then Return: still the title menu.
    press(SDLK_DOWN, 10);
    press(SDLK_RETURN, 120);
    EXPECT_EQ(VisibleScreen::name(), "title");
    EXPECT_EQ(race(), nullptr);
}

TEST_F(InputRoutingTest, AKeyPressFinishesOnTheScreenItStartedOn) {
    ASSERT_TRUE(waitFor("start"));
    ASSERT_TRUE(clickTo(480, 320, "title"));
    _autopilot = false;
    // Past the tutorial's opening, up to the licences.
    StoryCoordinator::current()->unlockUntilConvo(4);
    ASSERT_TRUE(clickTo(820, 320, "career", 60 * 20));
    ASSERT_TRUE(clickTo(820, 200, "licences", 60 * 20));
    ASSERT_TRUE(clickTo(135, 245, "licence tests"));
    // Start by Return held as a player holds it: the instructor's tip comes up before it is let go, and
    // takes a press for each of its pages.
    hold(SDLK_RETURN, 20, 2);
    ASSERT_TRUE(waitFor("race", 10));
    ASSERT_TRUE(conversationUp());
    EXPECT_FALSE(find<ConversationWindow>(_director->runningScene())->hasClickInProgress())
        << "the release of Start's Return read the tip";
    const std::size_t pages = tipPages();
    ASSERT_GT(pages, 1u);
    std::size_t presses = 0;
    // The tip read by Return to its end leaves the test waiting, its window up.
    for (; presses < 40 && conversationUp(); ++presses)
        hold(SDLK_RETURN, 3, 3);
    ASSERT_FALSE(conversationUp());
    EXPECT_GE(presses, pages);
    frames(60);
    ASSERT_NE(race(), nullptr);
    EXPECT_FALSE(race()->isRaceStarted());
    // A pause from the window, and its end, hand the keys back to the window, not to the race under it.
    ASSERT_TRUE(escapeTo("pause"));
    ASSERT_TRUE(escapeTo("race"));
    // Return takes the window away and nothing more; Right then starts the test with the throttle.
    hold(SDLK_RETURN, 8, 60);
    EXPECT_FALSE(race()->isRaceStarted());
    hold(SDLK_RIGHT, 30, 0);
    EXPECT_TRUE(race()->isRaceStarted());
    EXPECT_GT(race()->hero()->getSpeed(), 0);
}

TEST_F(InputRoutingTest, EscapeGoesBackOnTheMenusAndPausesARaceFromItsLights) {
    ASSERT_TRUE(waitFor("start"));
    ASSERT_TRUE(DebugLayer::unlockAll());
    ASSERT_TRUE(clickTo(480, 320, "title"));
    ASSERT_TRUE(clickTo(820, 320, "career"));
    ASSERT_TRUE(escapeTo("title"));
    ASSERT_TRUE(clickTo(820, 320, "career"));
    ASSERT_TRUE(clickTo(820, 200, "licences"));
    ASSERT_TRUE(escapeTo("career"));
    ASSERT_TRUE(clickTo(820, 440, "shop"));
    ASSERT_TRUE(escapeTo("career"));
    ASSERT_TRUE(clickTo(820, 560, "training 1"));
    ASSERT_TRUE(escapeTo("career"));
    ASSERT_TRUE(escapeTo("title"));
    ASSERT_TRUE(clickTo(820, 440, "arcade"));
    ASSERT_TRUE(escapeTo("title"));
    ASSERT_TRUE(clickTo(820, 560, "options"));
    ASSERT_TRUE(escapeTo("title"));
    ASSERT_TRUE(clickTo(620, 604, "profiles"));
    // The name field edits from the start: the first Escape leaves it, the second the screen.
    press(SDLK_ESCAPE, 10);
    ASSERT_TRUE(escapeTo("title"));

    _autopilot = false;
    arcadeRace();
    press(SDLK_RIGHT, 5);
    ASSERT_TRUE(race()->isInCountdown());
    ASSERT_TRUE(escapeTo("pause"));
    EXPECT_FALSE(race()->isRaceStarted());
}

TEST_F(InputRoutingTest, AThrottleHeldFromThePressThatShowsTheLightsGetsTheWeakBoost) {
    ASSERT_TRUE(waitFor("start"));
    ASSERT_TRUE(DebugLayer::unlockAll());
    ASSERT_TRUE(clickTo(480, 320, "title"));
    _autopilot = false;
    arcadeRace();
    // Green comes at most 2.8 s after the lights; Right stays down from the first press until well after.
    _input.addKey({SDLK_RIGHT, true, _frame});
    for (int i = 0; i < 240 && !race()->isRaceStarted(); ++i)
        frame();
    ASSERT_TRUE(race()->isRaceStarted());
    EXPECT_FLOAT_EQ(race()->hero()->accelerateBooster(), GameLayer::kWeakBoost);
    EXPECT_TRUE(race()->hero()->isGazButtonPressed());
    _input.addKey({SDLK_RIGHT, false, _frame});
    frame();
}

TEST_F(InputRoutingTest, TheCreditsAreLeftByBackspaceOrEscapeWhileTheKeysDriveTheBoat) {
    ASSERT_TRUE(waitFor("start"));
    ASSERT_TRUE(clickTo(480, 320, "title"));
    _autopilot = false;
    for (const SDL_Keycode back : {SDLK_BACKSPACE, SDLK_ESCAPE}) {
        SCOPED_TRACE(SDL_GetKeyName(back));
        if (VisibleScreen::name() != "options") {
            ASSERT_TRUE(clickTo(820, 560, "options"));
        }
        ASSERT_TRUE(clickTo(160, 320, "credits"));
        ASSERT_NE(race(), nullptr);
        _input.addKey({SDLK_RIGHT, true, _frame});
        _input.addKey({SDLK_LCTRL, true, _frame});
        frames(30);
        EXPECT_TRUE(race()->hero()->isGazButtonPressed());
        EXPECT_TRUE(race()->hero()->getIsShooting());
        _input.addKey({SDLK_RIGHT, false, _frame});
        _input.addKey({SDLK_LCTRL, false, _frame});
        frames(2);
        press(back, 0);
        EXPECT_TRUE(waitFor("options", 120)) << "the credits stayed";
        frames(60);
    }
}

TEST_F(InputRoutingTest, KeysPressOnlyTheButtonsOnTheScreenWhileTheMenusSlide) {
    ASSERT_TRUE(waitFor("start"));
    ASSERT_TRUE(DebugLayer::unlockAll());
    click(480, 320, 0);
    ASSERT_TRUE(waitFor("title"));
    // The title's buttons are still below the screen as it comes: Return presses nothing.
    press(SDLK_RETURN, 60);
    ASSERT_EQ(VisibleScreen::name(), "title") << "Return pressed Career before it came onto the screen";
    // Career, then Arcade once it has slid away: only the career submenu opens.
    press(SDLK_RETURN, 20);
    press(SDLK_DOWN, 5);
    press(SDLK_RETURN, 60);
    ASSERT_EQ(VisibleScreen::name(), "career") << "Return pressed Arcade after it left the screen";
    // Licenses, then Escape once Back has slid away: the licences open and stay.
    frames(30);
    press(SDLK_RETURN, 20);
    press(SDLK_ESCAPE, 0);
    EXPECT_TRUE(waitFor("licences", 120));
    frames(60);
    ASSERT_EQ(VisibleScreen::name(), "licences") << "Escape pressed Back after it left the screen";
    // A category's tests, Back, then Return once Start has slid away with them: no test starts.
    ASSERT_TRUE(clickTo(135, 245, "licence tests"));
    press(SDLK_ESCAPE, 22);
    press(SDLK_RETURN, 60);
    EXPECT_EQ(VisibleScreen::name(), "licences");
    EXPECT_EQ(race(), nullptr) << "Return pressed Start after it left the screen";
}

TEST_F(InputRoutingTest, AThrottleHeldThroughAPauseByEscapeDuringTheLightsKeepsTheWeakBoost) {
    ASSERT_TRUE(waitFor("start"));
    ASSERT_TRUE(DebugLayer::unlockAll());
    ASSERT_TRUE(clickTo(480, 320, "title"));
    _autopilot = false;
    for (const bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "let go under the pause" : "held through the pause");
        if (VisibleScreen::name() != "title") {
            ASSERT_TRUE(escapeTo("title"));
        }
        arcadeRace();
        // Return shows the lights and stays down; Escape pauses before green, Backspace resumes.
        _input.addKey({SDLK_RETURN, true, _frame});
        frames(10);
        ASSERT_TRUE(race()->isInCountdown());
        ASSERT_TRUE(escapeTo("pause"));
        if (letGo) {
            _input.addKey({SDLK_RETURN, false, _frame});
            frames(10);
        }
        press(SDLK_BACKSPACE, 1);
        ASSERT_TRUE(waitFor("race", 60));
        for (int i = 0; i < 240 && !race()->isRaceStarted(); ++i)
            frame();
        ASSERT_TRUE(race()->isRaceStarted());
        EXPECT_FLOAT_EQ(race()->hero()->accelerateBooster(), letGo ? 1.0f : GameLayer::kWeakBoost);
        EXPECT_EQ(race()->hero()->isGazButtonPressed(), !letGo);
        if (!letGo)
            _input.addKey({SDLK_RETURN, false, _frame});
        // The results' way out is long: the pause menu's leave to the title.
        ASSERT_TRUE(escapeTo("pause"));
        ASSERT_TRUE(clickTo(480, 420, "title"));
    }
}

} // namespace

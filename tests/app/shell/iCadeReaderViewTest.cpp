/*
 * Tests the cabinet reader at two levels. The first fixture feeds text straight into a reader and
 * looks at the reports its delegate gets and at the switching of text input. The second pushes SDL
 * events into the launched game and looks at the button events that come out after a frame. In
 * both, a take call empties the record, so each check covers only what happened since the one
 * before.
 */
#include "app/shell/iCadeReaderView.h"

#include "ControlledGame.h"

#include "platform/core/AutoreleasePool.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Records every report as a line: "down 16", "state 16", "up 16".
class Recorder : public Ref, public iCadeEventDelegate {
public:
    explicit Recorder(Answers answers = {}) : _answers(answers) {}
    Answers iCadeAnswers() const override { return _answers; }
    void stateChanged(int state) override { lines.push_back("state " + std::to_string(state)); }
    void buttonDown(int button) override { lines.push_back("down " + std::to_string(button)); }
    void buttonUp(int button) override { lines.push_back("up " + std::to_string(button)); }
    // Leaves the list empty, so lines already checked do not turn up in the next comparison.
    std::vector<std::string> take() { return std::exchange(lines, {}); }

    std::vector<std::string> lines;

private:
    Answers _answers;
};

using Lines = std::vector<std::string>;

// A reader fed directly, its text input switched through a shim that records the switches.
class iCadeReaderViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        _reader = iCadeReaderView::viewWithFrame({});
        ASSERT_NE(_reader, nullptr);
        // The shim goes in before the reader is made active, so the switch that activation causes
        // reaches it. That first entry is then cleared, and each test starts with a focused reader
        // and an empty list.
        _reader->setTextInputSwitch([this](bool on) { _switches.push_back(on); });
        _reader->setDelegate(_recorder.get());
        _reader->setActive(true);
        _switches.clear();
    }

    // Declared first and so destroyed last: the reader and the recorder are released while the
    // pool still exists.
    AutoreleasePool _pool;
    RefPtr<Recorder> _recorder = RefPtr<Recorder>::make();
    RefPtr<iCadeReaderView> _reader;
    std::vector<bool> _switches;
};

// One letter presses an input and another releases it. The button is reported before the new
// state, for a release as well as for a press.
TEST_F(iCadeReaderViewTest, PressAndReleaseLettersSetAndClearTheirBits) {
    _reader->insertText("y");
    _reader->insertText("t");
    EXPECT_EQ(_recorder->take(), (Lines{"down 16", "state 16", "up 16", "state 0"}));

    // Each position of the maps is its own bit.
    for (int i = 0; i < iCadeReaderView::kInputCount; ++i) {
        _reader->insertText(std::string(1, iCadeReaderView::kPressLetters[i]));
        // The inputs stay held as the loop goes on, so after step i the bits 0 to i are all set: 1
        // at i = 0, 31 at i = 4.
        EXPECT_EQ(_reader->iCadeState(), (2 << i) - 1);
    }
    _recorder->take();
    // With all twelve inputs held the state is 4095, and taking away bit 1 leaves 4094.
    _reader->insertText("e"); // up released
    EXPECT_EQ(_recorder->take(), (Lines{"up 1", "state 4094"}));
}

// "w" holds bit 1, and "c" releases bit 2, which was never pressed. Both reports still come, with
// the state unchanged at 1.
TEST_F(iCadeReaderViewTest, ReleasingAnInputNotHeldStillReports) {
    _reader->insertText("w");
    _recorder->take();
    _reader->insertText("c");
    EXPECT_EQ(_recorder->take(), (Lines{"up 2", "state 1"}));
}

// Only the first character counts; anything that is not a letter of the maps changes nothing and says
// nothing: other letters, capitals, none at all, a multi-byte character, the zero character.
TEST_F(iCadeReaderViewTest, OnlyTheFirstCharacterOfTheMapsChangesAnything) {
    // Had the "t" been read as well, it would have released 16 again. The input stays held through
    // the loop below, so a wrongly read letter would have something to change.
    _reader->insertText("yt");
    EXPECT_EQ(_recorder->take(), (Lines{"down 16", "state 16"}));
    for (const std::string& text :
         std::vector<std::string>{"b", "Y", "", std::string("\0y", 2), "\xc3\xbd", "\xe2\x82\xac", " "}) {
        SCOPED_TRACE(text);
        _reader->insertText(text);
        EXPECT_EQ(_reader->iCadeState(), 16);
        EXPECT_TRUE(_recorder->take().empty());
    }
}

TEST_F(iCadeReaderViewTest, ADelegateHearsOnlyWhatItAnswers) {
    // Only the middle flag is set, and of the reports that "h" and "r" cause only the press comes
    // through. The recorder that was replaced must hear nothing either.
    const RefPtr<Recorder> quiet = RefPtr<Recorder>::make(iCadeEventDelegate::Answers{false, true, false});
    _reader->setDelegate(quiet.get());
    _reader->insertText("h");
    _reader->insertText("r");
    EXPECT_EQ(quiet->take(), (Lines{"down 32"}));
    EXPECT_TRUE(_recorder->take().empty());
}

TEST_F(iCadeReaderViewTest, AGoneDelegateIsNotCalled) {
    // Drops the test's reference, which ends the recorder, because the reader does not keep its
    // delegate alive. The state must still follow the letters with nobody listening.
    _recorder = nullptr;
    _reader->insertText("y");
    EXPECT_EQ(_reader->iCadeState(), 16);
}

// Every text counts, letters of the maps or not: the focus is given up and taken back at the 21st text
// and every 21 texts after it.
TEST_F(iCadeReaderViewTest, TheFocusIsRenewedAtThe21stTextAndEvery21After) {
    // The count is the process's, and earlier tests typed too: it starts afresh at a renewal.
    for (int text = 0; text <= iCadeReaderView::kTextsBeforeRenewal && _switches.empty(); ++text)
        _reader->insertText("?");
    // Giving up the focus and taking it back shows as false, then true. The count now stands at
    // its start, so the texts below can be numbered from 1.
    ASSERT_EQ(_switches, (std::vector<bool>{false, true}));
    _switches.clear();
    std::vector<int> renewedAt;
    for (int text = 1; text <= 63; ++text) {
        // Alternates a letter of the maps with one outside them, so a count that skipped either
        // kind would renew at other texts than 21, 42 and 63.
        _reader->insertText(text % 2 ? "y" : "?");
        if (!_switches.empty()) {
            EXPECT_EQ(_switches, (std::vector<bool>{false, true}));
            renewedAt.push_back(text);
            _switches.clear();
        }
    }
    EXPECT_EQ(renewedAt, (std::vector<int>{21, 42, 63}));
    EXPECT_TRUE(_reader->isFirstResponder());
}

TEST_F(iCadeReaderViewTest, ActivityAndTheBackgroundMoveTheFocus) {
    _reader->setActive(true); // unchanged: nothing
    EXPECT_TRUE(_switches.empty());
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(platform::NotificationCenter::kDidEnterBackground);
    EXPECT_FALSE(_reader->isFirstResponder());
    center.post(platform::NotificationCenter::kDidBecomeActive);
    EXPECT_TRUE(_reader->isFirstResponder());
    _reader->setActive(false);
    center.post(platform::NotificationCenter::kDidBecomeActive);
    EXPECT_FALSE(_reader->isFirstResponder()) << "an inactive reader does not take the focus back";
    // One entry each for going to the background, coming back and being made inactive. The last
    // notification adds none.
    EXPECT_EQ(_switches, (std::vector<bool>{false, true, false}));
}

// ---- The keyboard as a cabinet, through the launched game's event path

class KeyboardCabinetTest : public ControlledGame {
protected:
    // Only queues the event; the game sees it when the test next runs a frame.
    static void pushKey(SDL_Keycode key, bool down, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = key;
        event.key.repeat = repeat;
        SDL_PushEvent(&event);
    }
    static void pushText(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, text, sizeof event.text.text);
        SDL_PushEvent(&event);
    }
};

// The press, its repeat and the release make just one pair of events, because the repeat is
// dropped.
TEST_F(KeyboardCabinetTest, KeysThatTypeNoTextAreTheCabinetsInputsAndRepeatsAreIgnored) {
    ASSERT_NE(root()->iCadeControl(), nullptr) << "the loading screen turned the reader on";
    pushKey(SDLK_RETURN, true);
    pushKey(SDLK_RETURN, true, true);
    pushKey(SDLK_RETURN, false);
    frame();
    EXPECT_EQ(take(), (Events{{true, 16}, {false, 16}}));

    const struct {
        SDL_Keycode key;
        int code;
    } keys[] = {{SDLK_UP, 1},      {SDLK_RIGHT, 2},   {SDLK_DOWN, 4},
                {SDLK_LEFT, 8},    {SDLK_SPACE, 16},  {SDLK_BACKSPACE, 32},
                {SDLK_LSHIFT, 64}, {SDLK_LCTRL, 128}, {SDLK_ESCAPE, 1024}};
    // Each key is released before the next is pressed, so a code that stayed held could not hide
    // behind another key. Tab, tried afterwards, belongs to no input and gives nothing.
    for (const auto& k : keys) {
        SCOPED_TRACE(k.code);
        pushKey(k.key, true);
        pushKey(k.key, false);
        frame();
        EXPECT_EQ(take(), (Events{{true, k.code}, {false, k.code}}));
    }
    pushKey(SDLK_TAB, true);
    frame();
    EXPECT_EQ(take(), Events{});
}

// A player typing a name on a desktop keyboard must not be holding "left" after an "a".
TEST_F(KeyboardCabinetTest, TypedLettersHoldInputsOnlyInCabinetMode) {
    // Outside cabinet mode the text neither sends an event nor touches the reader's state.
    pushText("a");
    frame();
    EXPECT_EQ(take(), Events{});
    EXPECT_EQ(root()->iCadeControl()->iCadeState(), 0);

    root()->setKeyboardIsCabinet(true);
    pushText("a");
    frame();
    EXPECT_EQ(take(), (Events{{true, 8}}));
    // "q" is the letter that releases what "a" pressed, so the same bit 8 goes up.
    pushText("q");
    frame();
    EXPECT_EQ(take(), (Events{{false, 8}}));
}

TEST_F(KeyboardCabinetTest, TheCabinetModeComesFromTheCommandLineOrTheDefaults) {
    EXPECT_FALSE(root()->keyboardIsCabinet());
    platform::Defaults& defaults = platform::Defaults::standard();
    for (const bool commandLine : {false, true})
        for (const bool stored : {false, true}) {
            AppDelegate::setKeyboardIsCabinet(commandLine);
            defaults.set(AppDelegate::kCabinetKeyboardKey, stored);
            // Either source is enough: of the four combinations only false with false leaves the
            // mode off.
            EXPECT_EQ(AppDelegate::keyboardIsCabinet(), commandLine || stored);
        }
    defaults.set(AppDelegate::kCabinetKeyboardKey, "YES");
    // With the command line's flag off, only the stored text could turn the mode on. This also
    // leaves the flag off for later tests.
    AppDelegate::setKeyboardIsCabinet(false);
    EXPECT_FALSE(AppDelegate::keyboardIsCabinet()) << "a value of another kind is no YES";
    defaults.remove(AppDelegate::kCabinetKeyboardKey);
}

} // namespace

#pragma once

#include "app/shell/iCadeEventDelegate.h"
#include "engine/core/base/VLDelegate.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RefPtr.h"

#include <functional>
#include <string_view>

union SDL_Event;

// An arcade cabinet reaches the computer as a keyboard: a press of each of its twelve inputs types one
// letter, the release another. This invisible view takes the keyboard's text while it holds the focus and
// keeps the bits of the held inputs, reporting each change to its delegate:
//
//     press   w d x a y  h  u  j   i   k   o    l
//     release e c z q t  r  f  n   m   p   g    v
//     bit     1 2 4 8 16 32 64 128 256 512 1024 2048
//     (up, right, down, left, A, B, X, Y; 1024 is the pause)
//
// A desktop keyboard can stand in for a cabinet: keys that type no text send the letters of the inputs
// they stand for (arrows, Return or Space for A, Backspace for B, Left Shift for X, Left Ctrl for Y, Escape
// for the pause). Typed letters are taken as a cabinet's only when the keyboard is said to be one, so that
// a player typing a name on a desktop holds nothing down.
class iCadeReaderView : public VLNode {
public:
    static constexpr std::string_view kPressLetters = "wdxayhujikol";
    static constexpr std::string_view kReleaseLetters = "eczqtrfnmpgv";
    static constexpr int kInputCount = 12;
    // The focus is given up and taken again after this many texts: a cabinet left alone long enough lost
    // its keyboard connection otherwise.
    static constexpr int kTextsBeforeRenewal = 20;

    // Turns the platform's text input on (true) or off; SDL's by default.
    using TextInputSwitch = std::function<void(bool on)>;

    // An autoreleased reader; it observes the application going to the background and becoming active.
    [[nodiscard]] static iCadeReaderView* viewWithFrame(const CGRect& frame);
    bool initWithFrame(const CGRect& frame);

    // Empty: the text-input view, so that no keyboard is drawn on screen.
    VLNode* inputView() const { return _inputView.get(); }

    int iCadeState() const { return _iCadeState; }
    void setiCadeState(int state) { _iCadeState = state; }
    // Not retained.
    iCadeEventDelegate* delegate() const { return _delegate.get(); }
    void setDelegate(VLDelegate<iCadeEventDelegate> delegate);

    bool active() const { return _active; }
    // Takes the keyboard's focus (YES) or gives it up (NO); nothing when unchanged.
    void setActive(bool active);
    void didEnterBackground();
    void didBecomeActive();

    bool canBecomeFirstResponder() const { return true; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return _isFirstResponder; }
    bool hasText() const { return false; }
    void deleteBackward() {}

    // One typed text: its first character only. Press and release letters set and clear their bits and are
    // reported; any other character (none, a multi-byte one, the zero character) changes nothing. Every
    // text counts towards the renewal of the focus.
    void insertText(std::string_view text);

    bool keyboardIsCabinet() const { return _keyboardIsCabinet; }
    void setKeyboardIsCabinet(bool cabinet) { _keyboardIsCabinet = cabinet; }
    // The letter a keyboard key sends as it goes down or comes up, or 0 for keys that stand for no input.
    static char letterForKey(int keycode, bool down);
    // Takes SDL's key and text events while the view holds the focus: true when it took the event.
    bool handleEvent(const SDL_Event& event);

    void setTextInputSwitch(TextInputSwitch textInput) { _textInput = std::move(textInput); }

private:
    void switchTextInput(bool on) const;

    RefPtr<VLNode> _inputView;
    int _iCadeState = 0;
    VLDelegate<iCadeEventDelegate> _delegate;
    iCadeEventDelegate::Answers _delegateFlags{false, false, false};
    bool _active = false;
    bool _isFirstResponder = false;
    bool _keyboardIsCabinet = false;
    TextInputSwitch _textInput;
    platform::NotificationCenter::Subscription _backgroundObserver;
    platform::NotificationCenter::Subscription _activeObserver;
};

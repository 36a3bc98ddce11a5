/*
 * Turns keyboard events into the bits of a cabinet's held inputs and reports them to a delegate.
 * Events enter through handleEvent, which refuses them unless the view holds the focus; a key is
 * first translated to a cabinet letter, typed text is taken only from a keyboard said to be a
 * cabinet, and both end in insertText, where events change the bits. setActive records whether the
 * focus is wanted, and the application's notifications give it up and take it back while that wish
 * stands. Each change of focus also switches the platform's text input.
 */
#include "app/shell/iCadeReaderView.h"

#include <SDL.h>
#include <array>
#include <atomic>

using platform::NotificationCenter;

namespace {

// Counted for the whole process, whichever reader the text reached.
std::atomic<int>& textsSinceRenewal() {
    static std::atomic<int> count{0};
    return count;
}

struct KeyInput {
    SDL_Keycode key;
    int input; // position in the letter maps
};

// Return and Space share input 4 and so one bit, 1 << 4 = 16; inputs 8, 9 and 11 have no key.
constexpr std::array<KeyInput, 10> kKeyboardCabinet{{
    {SDLK_UP, 0},
    {SDLK_RIGHT, 1},
    {SDLK_DOWN, 2},
    {SDLK_LEFT, 3},
    {SDLK_RETURN, 4},
    {SDLK_SPACE, 4},
    {SDLK_BACKSPACE, 5},
    {SDLK_LSHIFT, 6},
    {SDLK_LCTRL, 7},
    {SDLK_ESCAPE, 10},
}};

} // namespace

iCadeReaderView* iCadeReaderView::viewWithFrame(const CGRect& frame) {
    auto* view = newAutoreleased<iCadeReaderView>();
    return view->initWithFrame(frame) ? view : nullptr;
}

bool iCadeReaderView::initWithFrame(const CGRect& frame) {
    setPosition(frame.origin);
    setContentSize(frame.size);
    _inputView = RefPtr<VLNode>::make();
    // The observers capture a weak handle, so they neither keep the view alive nor touch it once
    // it is freed.
    WeakRef<iCadeReaderView> self(this);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    _backgroundObserver = center.observe(NotificationCenter::kDidEnterBackground, [self](const auto&) {
        if (iCadeReaderView* view = self.get())
            view->didEnterBackground();
    });
    _activeObserver = center.observe(NotificationCenter::kDidBecomeActive, [self](const auto&) {
        if (iCadeReaderView* view = self.get())
            view->didBecomeActive();
    });
    return true;
}

void iCadeReaderView::setDelegate(VLDelegate<iCadeEventDelegate> delegate) {
    _delegate = delegate;
    // The answers are asked for once, here: a receiver that changes them later must be set again.
    if (iCadeEventDelegate* receiver = _delegate.get())
        _delegateFlags = receiver->iCadeAnswers();
}

void iCadeReaderView::setActive(bool active) {
    if (active == _active)
        return;
    _active = active;
    if (active)
        becomeFirstResponder();
    else
        resignFirstResponder();
}

// Leaves _active as it is, so that didBecomeActive knows the focus is to be taken back.
void iCadeReaderView::didEnterBackground() {
    if (_active)
        resignFirstResponder();
}

void iCadeReaderView::didBecomeActive() {
    if (_active)
        becomeFirstResponder();
}

bool iCadeReaderView::becomeFirstResponder() {
    _isFirstResponder = true;
    switchTextInput(true);
    return true;
}

bool iCadeReaderView::resignFirstResponder() {
    _isFirstResponder = false;
    switchTextInput(false);
    return true;
}

// An installed switch replaces SDL's calls altogether; SDL is reached only when none is set.
void iCadeReaderView::switchTextInput(bool on) const {
    if (_textInput)
        _textInput(on);
    else if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void iCadeReaderView::insertText(std::string_view text) {
    // Only a plain one-byte character can be a letter of the maps; a multi-byte character's first byte is
    // 0x80 or above, and the zero character is no letter either (a search of a C string would find it).
    const char ch = text.empty() ? '\0' : text.front();
    const bool candidate = ch != '\0' && static_cast<unsigned char>(ch) < 0x80;
    const auto pressAt = candidate ? kPressLetters.find(ch) : std::string_view::npos;
    const auto releaseAt =
        candidate && pressAt == std::string_view::npos ? kReleaseLetters.find(ch) : std::string_view::npos;
    // The reports may free the delegate; the handle then reads null.
    if (pressAt != std::string_view::npos) {
        // The letter's position is the bit's number: 'x' is third in the press letters, so 1 << 2
        // = 4 is set, and 'z', third in the release letters, clears the same 4.
        const int bit = 1 << pressAt;
        _iCadeState |= bit;
        if (iCadeEventDelegate* receiver = _delegate.get(); receiver && _delegateFlags.buttonDown)
            receiver->buttonDown(bit);
    } else if (releaseAt != std::string_view::npos) {
        const int bit = 1 << releaseAt;
        _iCadeState &= ~bit;
        if (iCadeEventDelegate* receiver = _delegate.get(); receiver && _delegateFlags.buttonUp)
            receiver->buttonUp(bit);
    }
    // Comes after the button's own report, and also when the letter left the bits as they were, as
    // a second 'w' in a row does.
    if (pressAt != std::string_view::npos || releaseAt != std::string_view::npos)
        if (iCadeEventDelegate* receiver = _delegate.get(); receiver && _delegateFlags.stateChanged)
            receiver->stateChanged(_iCadeState);

    std::atomic<int>& count = textsSinceRenewal();
    // The text that finds the count at 20 renews the focus and is not counted itself, so the
    // renewal falls on every 21st text.
    if (count.load() >= kTextsBeforeRenewal) {
        count = 0;
        resignFirstResponder();
        becomeFirstResponder();
    } else {
        ++count;
    }
}

char iCadeReaderView::letterForKey(int keycode, bool down) {
    // Left is input 3, for example: 'a' as it goes down, 'q' as it comes up.
    for (const KeyInput& entry : kKeyboardCabinet)
        if (entry.key == keycode)
            return (down ? kPressLetters : kReleaseLetters)[static_cast<std::size_t>(entry.input)];
    return '\0';
}

bool iCadeReaderView::handleEvent(const SDL_Event& event) {
    if (!_isFirstResponder)
        return false;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const char letter = letterForKey(event.key.keysym.sym, event.type == SDL_KEYDOWN);
        // A held key repeats its press; the cabinet's input is already held.
        if (!letter || event.key.repeat)
            return letter != '\0';
        insertText(std::string_view(&letter, 1));
        return true;
    }
    case SDL_TEXTINPUT:
        // Refused text stays available to other takers; the keys of the table work in either mode.
        if (!_keyboardIsCabinet)
            return false;
        insertText(event.text.text);
        return true;
    default:
        return false;
    }
}

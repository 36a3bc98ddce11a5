/*
 * Connects the sharing screens and alerts to the root controller's modal slot, its control events
 * and the keyboard. Showing a screen or an alert calls attach, which lays one profile and one
 * event handler over the game's; they stay until neither a screen nor an alert is left. Who gets a
 * control event is decided as it arrives, by inputTarget. Changes of screen, alert or text focus
 * lead to syncKeyboard, which compares the wanted state with the current one. Screens and alerts
 * are held weakly, so the host never keeps one alive.
 */
#include "app/shell/SharingScreenHost.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/shell/iCadeReaderView.h"
#include "platform/core/DispatchQueue.h"
#include "sharing/core/SHRViewController.h"
#include "sharing/screens/ShareTextField.h"

#include <SDL.h>

#include <algorithm>

SharingScreenHost::SharingScreenHost() {
    // The block holds the host weakly: a strong reference kept by the host's own subscription
    // would stop the host from ever being destroyed.
    _focusObserver = platform::NotificationCenter::defaultCenter().observe(
        ShareTextField::kFocusChanged,
        [self = WeakRef<SharingScreenHost>(this)](const platform::Notification&) {
            if (SharingScreenHost* host = self.get())
                host->syncKeyboard();
        });
}

SharingScreenHost::~SharingScreenHost() = default;

bool SharingScreenHost::presentViewController(SHRViewController* screen, bool) {
    RootViewController* root = AppDelegate::getViewController();
    if (!root || !screen)
        return false;
    root->presentViewController(screen);
    // Must come before syncKeyboard, which lets a screen type only while isPresented holds.
    screen->setPresented(true);
    _screen = screen;
    attach();
    syncKeyboard();
    return true;
}

void SharingScreenHost::dismissViewController(SHRViewController* screen, bool,
                                              std::function<void()> completion) {
    RootViewController* root = AppDelegate::getViewController();
    // Kept alive through its farewell.
    const RefPtr<SHRViewController> gone(screen);
    // The modal slot is cleared only while it still shows this screen; a later presentation may
    // have replaced it and has to stay.
    if (root && screen && root->visibleViewController() == screen)
        root->dismissViewController();
    if (screen) {
        screen->setPresented(false);
        if (_screen.get() == screen)
            _screen = nullptr;
    }
    syncKeyboard();
    if (!_screen.get() && _alerts.empty())
        detach();
    if (screen)
        screen->viewDidDisappear();
    // Queued rather than called, so it runs after viewDidDisappear and not inside this call.
    if (completion)
        platform::DispatchQueue::main().async(std::move(completion));
}

void SharingScreenHost::alertShown(SHRViewController* alert) {
    if (!alert)
        return;
    _alerts.emplace_back(alert);
    attach();
    syncKeyboard();
}

void SharingScreenHost::alertGone(SHRViewController* alert) {
    // Entries whose alert has already died go too. Left in, they would keep the list non-empty,
    // which blocks both typing and detach.
    std::erase_if(_alerts, [alert](const WeakRef<SHRViewController>& shown) {
        return !shown.get() || shown.get() == alert;
    });
    syncKeyboard();
    if (!_screen.get() && _alerts.empty())
        detach();
}

SHRViewController* SharingScreenHost::inputTarget() const {
    // The newest living alert wins. With alert A and then B over a screen, B gets the events, A
    // once B is gone, and the screen last.
    for (auto it = _alerts.rbegin(); it != _alerts.rend(); ++it)
        if (SHRViewController* alert = it->get())
            return alert;
    return _screen.get();
}

void SharingScreenHost::attach() {
    RootViewController* root = AppDelegate::getViewController();
    // A screen followed by an alert attaches twice but adds one profile. A second one would make
    // the root remember the host's own profile as the one to return to.
    if (!root || _profile)
        return;
    const WeakRef<SharingScreenHost> self(this);
    _profile = ControlProfile::profileWithBlock([self](bool pressed, int button) {
        SharingScreenHost* host = self.get();
        // Held strongly during the call, because the event may make the target close itself.
        if (const RefPtr<SHRViewController> target = host ? host->inputTarget() : nullptr)
            target->controlEvent(pressed, button);
    });
    root->addControlProfile(_profile.get());
    root->setPresentedEventHandler([self](const SDL_Event& event) {
        SharingScreenHost* host = self.get();
        // Typing is the screen's only while no alert covers it.
        if (!host || !host->_alerts.empty())
            return false;
        const RefPtr<SHRViewController> screen = host->_screen.get();
        return screen && screen->handleEvent(event);
    });
}

void SharingScreenHost::detach() {
    RootViewController* root = AppDelegate::getViewController();
    // Taken out of the member first, so that even without a root the host counts as detached and a
    // later attach starts afresh.
    const RefPtr<ControlProfile> profile = std::move(_profile);
    _profile = nullptr;
    if (!root)
        return;
    root->setPresentedEventHandler({});
    if (profile && root->currentControlProfile() == profile.get())
        root->removeControlProfile(profile.get());
}

void SharingScreenHost::syncKeyboard() {
    RootViewController* root = AppDelegate::getViewController();
    iCadeReaderView* reader = root ? root->iCadeControl() : nullptr;
    const SHRViewController* screen = _screen.get();
    const bool typing = screen && screen->isPresented() && _alerts.empty() && screen->hasTextFocus();
    // Only a change goes on. Running the start branch twice would record the state the first run
    // had set, and the restore below would bring back the wrong one.
    if (typing == _typing)
        return;
    _typing = typing;
    if (typing) {
        // Both earlier states are noted before they are changed below.
        _textInputWasActive = SDL_IsTextInputActive();
        _readerResigned = reader && reader->isFirstResponder();
        if (_readerResigned)
            reader->resignFirstResponder();
        SDL_StartTextInput();
        return;
    }
    // A reader that gave up its focus here takes it back. Otherwise text input is stopped only if
    // it was off before typing began.
    if (_readerResigned && reader)
        reader->becomeFirstResponder();
    else if (!_textInputWasActive)
        SDL_StopTextInput();
    _readerResigned = false;
}

#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/RefPtr.h"
#include "sharing/core/SHRScreenHost.h"

#include <vector>

class ControlProfile;
class RootViewController;

// Shows the sharing kit's screens as the root view controller's modal screen, so that the lifecycle's
// handlers stand aside while one is up (the director is then not the visible view controller). The root
// controller is looked up at each call: the kit is configured before the window exists.
//
// While a screen or an alert is up, the keys and controller buttons reach it (the alert first) through a
// control profile laid over the game's, and typing and the wheel reach the screen before the cabinet
// reader. While a text field of the screen has the focus the reader gives up the keyboard, so that neither
// typed letters nor Backspace and Return (the cabinet's B and A) reach the game; it takes it back after.
class SharingScreenHost : public SHRScreenHost {
public:
    SharingScreenHost();
    ~SharingScreenHost() override;

    bool presentViewController(SHRViewController* screen, bool animated) override;
    // The screen goes at once; the completion follows from the main queue.
    void dismissViewController(SHRViewController* screen, bool animated,
                               std::function<void()> completion) override;
    void alertShown(SHRViewController* alert) override;
    void alertGone(SHRViewController* alert) override;

    // Whether the keyboard is the screen's now (the reader has given it up).
    bool isTyping() const { return _typing; }

private:
    void attach();
    void detach();
    void syncKeyboard();
    SHRViewController* inputTarget() const;

    WeakRef<SHRViewController> _screen;
    std::vector<WeakRef<SHRViewController>> _alerts;
    RefPtr<ControlProfile> _profile;
    bool _typing = false;
    bool _readerResigned = false;
    bool _textInputWasActive = false;
    platform::NotificationCenter::Subscription _focusObserver;
};

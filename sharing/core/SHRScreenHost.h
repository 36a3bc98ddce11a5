#pragma once

#include "platform/core/Ref.h"

#include <functional>

class SHRViewController;

// Where the kit's screens are shown: the shell's root view controller in the game, a fake in tests. The
// shell sets one at start-up (SHR::setScreenHost); without one, the kit shows nothing.
class SHRScreenHost : public Ref {
public:
    // Shows the screen over the game; false when there is nowhere to show it.
    virtual bool presentViewController(SHRViewController* screen, bool animated) = 0;
    // Takes the screen away; `completion` runs once it is gone (later, on the main thread).
    virtual void dismissViewController(SHRViewController* screen, bool animated,
                                       std::function<void()> completion) = 0;
    // An alert has come up over everything (or gone): while one is up the keys are its.
    virtual void alertShown(SHRViewController* alert) { (void)alert; }
    virtual void alertGone(SHRViewController* alert) { (void)alert; }
};

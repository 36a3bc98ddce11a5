#pragma once

#include "platform/core/Ref.h"

#include <functional>
#include <string>

class PageViewControllerDelegate;

// A controller whose screen changes count as page views: a navigation controller or a tab-bar controller
// with a replaceable delegate (which it does not own). The game has neither; the analytics component counts
// through this interface so that any such controller can be tracked.
class PageViewSource : public Ref {
public:
    enum class Kind { Other, NavigationController, TabBarController };

    virtual Kind kind() const = 0;
    virtual PageViewControllerDelegate* delegate() const = 0;
    virtual void setDelegate(PageViewControllerDelegate* delegate) = 0;
    // Called with the new delegate after every change of it; an empty function stops the calls.
    virtual void observeDelegate(std::function<void(PageViewControllerDelegate*)> observer) = 0;
    std::string description() const override = 0;
};

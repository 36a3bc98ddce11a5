#pragma once

#include "sharing/core/SHRViewController.h"

#include <functional>
#include <vector>

// A stack of kit screens under one bar: the presenter wraps a screen in one before showing it, and the
// sharers are ones themselves. It keeps the stack and the bar's looks; drawing them is the share screens'.
class SHRNavigationController : public SHRViewController {
public:
    // An autoreleased controller with `root` as its first page (none when null), of the kind the share
    // screens installed (drawn), else this bare one.
    [[nodiscard]] static SHRNavigationController*
    navigationControllerWithRootViewController(SHRViewController* root);
    // What makes the controllers above: the share screens' drawn one once installed; empty for this one.
    using Maker = std::function<SHRNavigationController*()>;
    static void setMaker(Maker maker);

    std::string className() const override { return "UINavigationController"; }
    SHRNavigationController* navigationController() override { return this; }

    virtual void pushViewController(SHRViewController* controller);
    // The top page, taken off; null when only the root is left.
    virtual RefPtr<SHRViewController> popViewController();
    const std::vector<RefPtr<SHRViewController>>& viewControllers() const { return _viewControllers; }
    SHRViewController* topViewController() const {
        return _viewControllers.empty() ? nullptr : _viewControllers.back().get();
    }

    // The bar's and toolbar's style (0 default, 1 black, 2 black translucent) and the bar's tint
    // ("#RRGGBBAA", empty for the platform's).
    int navigationBarStyle() const { return _navigationBarStyle; }
    void setNavigationBarStyle(int style) { _navigationBarStyle = style; }
    int toolbarStyle() const { return _toolbarStyle; }
    void setToolbarStyle(int style) { _toolbarStyle = style; }
    const std::string& navigationBarTint() const { return _navigationBarTint; }
    virtual void setNavigationBarTint(std::string tint) { _navigationBarTint = std::move(tint); }

private:
    std::vector<RefPtr<SHRViewController>> _viewControllers;
    int _navigationBarStyle = 0;
    int _toolbarStyle = 0;
    std::string _navigationBarTint;
};

#pragma once

#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "sharing/core/SHRNavigationController.h"

#include <string>

class VLLabelTTF;

// The drawn navigation controller of the share screens: a bar with the top page's title and its left and
// right buttons over the stack of pages, a push sliding the new page in from the right and a pop sliding
// it back out, each in 0.3 s. A page above the first without a left button of its own gets a back button.
//
// Input goes to the top page first; what it leaves, the bar takes: B and Escape press the left button (back
// or Cancel), X the right one. It takes every touch its pages leave, so nothing reaches the game under it.
// A bar tint ("#RRGGBBAA") colours the bar and its buttons.
class ShareNavigation : public SHRNavigationController, public VLTouchOneByOneDelegate {
public:
    static constexpr float kBarHeight = 32;
    static constexpr double kSlideDuration = 0.3;
    static constexpr int kX = 64;

    [[nodiscard]] static ShareNavigation* navigationWithRootViewController(SHRViewController* root);
    // From now on the presenter wraps its screens in one of these.
    static void install();

    void pushViewController(SHRViewController* controller) override;
    RefPtr<SHRViewController> popViewController() override;
    // A push or pop is still sliding.
    bool isSliding() const { return _outgoing != nullptr; }

    // The bar as shown: empty titles where there is no button.
    std::string barTitle() const;
    std::string leftButtonTitle() const;
    std::string rightButtonTitle() const;
    bool isRightButtonEnabled() const;
    // Presses the button as a tap would; false when there is none (or it is off).
    bool pressLeftButton();
    bool pressRightButton();

    bool controlEvent(bool pressed, int button) override;
    bool handleEvent(const SDL_Event& event) override;
    bool hasTextFocus() const override;
    void viewDidDisappear() override;
    void pageItemsChanged(SHRViewController* page) override;
    void setNavigationBarTint(std::string tint) override;

    void onEnter() override;
    void onExit() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;

private:
    enum class BarButton { None, Left, Right };

    void slide(SHRViewController* incoming, SHRViewController* outgoing, bool forward);
    void finishSlide();
    void layOutBar();
    BarButton barButtonAt(CGPoint local) const;

    RefPtr<VLNode> _bar;
    RefPtr<SHRViewController> _outgoing;
    CGRect _leftRect;
    CGRect _rightRect;
    BarButton _touched = BarButton::None;
};
